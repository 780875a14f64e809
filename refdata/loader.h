#pragma once

#include <string>

namespace dravel {

class ByteSource;
class RawLines;
class ReferenceTree;
struct SharedImage;

// Rebuilds tree from the data file at path. On failure (Failure carries the message) the tree
// holds what was built before it and the root is not expanded; the file is always closed.
void LoadTree(ReferenceTree &tree, const std::string &path);
// The same as a reload does it: the long texts are compared with the bytes of previous, the raw
// lines of the last load, and where the file is unchanged they share them, so that a reload of
// a file of one long line does not hold it twice.
void LoadTree(ReferenceTree &tree, const std::string &path, const RawLines &previous);

// Reloads lines from the file at path into the file image of tree, loaded from it just before,
// so that the bytes of the tree's long texts are held once. A failure leaves tree as it was.
void ReloadRawLines(RawLines &lines, const std::string &path, ReferenceTree &tree);
// The file image of tree as a raw line list's read takes it (see SharedImage).
SharedImage ImageOf(ReferenceTree &tree);

// Builds the tree from bytes read from source, then closes source and expands the root by one
// level. Expects an empty tree.
//
// The first line is the header. A line starting with "." opens a category (its name is the line
// without its dots); the line "EOF" ends the tree; any other line is a verb under the current
// category, named by its text before the first "(". Empty lines make no node, the end of the
// file ends the tree like "EOF", and verbs before the first category go under a category with
// an empty name, so nothing is lost and every verb stays a category's child.
void LoadTree(ReferenceTree &tree, ByteSource &source);

// Whether the texts of a loaded tree and raw line list are to be shown as UTF-8: every byte of
// them that can reach the screen is valid UTF-8, the raw lines' (the file up to its first NUL)
// and the tree's, whose reader reads on past a NUL.
bool ShownTextsAreUtf8(const ReferenceTree &tree, const RawLines &lines);

// Whether the texts a reload left are shown as UTF-8: when it read the raw line list, as
// ShownTextsAreUtf8 says; when it stopped before, whether the tree it left has texts and every
// one of them is.
bool ReloadShowsUtf8(const ReferenceTree &tree, const RawLines &lines, bool linesRead);

} // namespace dravel
