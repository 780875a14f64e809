#pragma once

#include <exception>
#include <string>

namespace dravel {

class ByteSource;
class RawLines;
class ReferenceTree;

// Rebuilds tree from the data file at path. On failure (Failure carries the message) the tree
// holds what was built before it and the root is not expanded; the file is always closed.
void LoadTree(ReferenceTree &tree, const std::string &path);

// Builds the tree from bytes read from source, then closes source and expands the root by one
// level. Expects an empty tree.
//
// The first line is the header. A line starting with "." opens a category (its name is the line
// without its dots); the line "EOF" ends the tree; any other line is a verb under the current
// category, named by its text before the first "(". Empty lines make no node, the end of the
// file ends the tree like "EOF", and verbs before the first category go under a category with
// an empty name, so nothing is lost and every verb stays a category's child.
void LoadTree(ReferenceTree &tree, ByteSource &source);

// How a reload ended, for the window that shows its result.
struct ReloadOutcome {
    // Whether the texts are to be shown as UTF-8: the whole file is valid UTF-8 or, when the
    // reload failed before the raw line list was read, every text of the tree it left is.
    bool utf8 = false;
    // What ended the reload part-way, or nothing.
    std::exception_ptr failure;

    // Throws the failure again, if there was one.
    void ThrowIfFailed() const
    {
        if (failure)
            std::rethrow_exception(failure);
    }
};

// Whether the texts of a loaded tree and raw line list are to be shown as UTF-8: every byte of
// them that can reach the screen is valid UTF-8, the raw lines' (the file up to its first NUL)
// and the tree's, whose reader reads on past a NUL.
bool ShownTextsAreUtf8(const ReferenceTree &tree, const RawLines &lines);

// The whole reload: the tree first, then the raw line list. A failure of the tree stops it with
// the raw line list unchanged. A failure does not leave this function: it is handed back in the
// outcome, so that the caller can show what the reload left before reporting it.
ReloadOutcome ReloadData(ReferenceTree &tree, RawLines &lines, const std::string &path);

} // namespace dravel
