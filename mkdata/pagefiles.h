#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dravel::mkdata {

// A manual page file found in a manual tree (a directory such as /usr/share/man that holds
// man1/, man2/, ...).
struct PageFile {
    std::string tree;    // the manual tree it was found in
    std::string path;    // the file as found (maybe a symbolic link or a .so redirection)
    std::string name;    // "printf"
    std::string section; // "3", "3type"
};

// The page files of the given sections in the trees, in the order of the sections, then of the
// trees, then of their names. A section matches its own files and those of its subsections (3
// matches printf.3 and size_t.3type), as man finds them. A page found in an earlier tree hides
// one of the same name and section in a later tree, as for man. Throws Failure when a tree or a
// section's directory in it cannot be read; a tree without that section's directory has none of
// its pages.
std::vector<PageFile> FindPages(const std::vector<std::string> &trees,
                                const std::vector<std::string> &sections);

// The bytes of a page file, decompressed when it is gzip-compressed. Throws Failure (the reason
// alone, without the file's name) when it cannot be read.
std::string ReadPageFile(const std::string &path);

// A page whose source is read: the file it came from after the symbolic links and .so
// redirections were followed (its path, device and inode), and its source.
struct PageSource {
    std::string path;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool readBefore = false; // another page file led to it before: its source is not read again
    std::string source;
};

// Reads a page file, follows its .so redirections (within its tree: a redirection is a path
// relative to the tree, and one that leads out of it, or more than a few in a row, fails) and
// returns the source of the page it leads to. seen tells whether a file (by its device and
// inode) was reached before, and notes it: then its source is not read again. Throws Failure
// with the reason.
PageSource
ReadPage(const PageFile &page,
         const std::function<bool(unsigned long long device, unsigned long long inode)> &seen);

// The manual trees man searches, as `manpath` prints them. Throws Failure when it cannot run.
std::vector<std::string> ManualTrees();

} // namespace dravel::mkdata
