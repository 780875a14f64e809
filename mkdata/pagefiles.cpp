/*
 * Finds the manual pages on disk and delivers their roff source. FindPages lists the files of the
 * wanted sections; ReadPage then takes one of them, follows its .so redirections within the same
 * tree and returns the final file's text with its device and inode. Below it, ReadPageFile loads a
 * file and unpacks gzip, recognised by the first bytes. ManualTrees supplies the directories when
 * the user names none. Problems are thrown as Failure, with a reason fit to be shown after the
 * page's path.
 */
#include "pagefiles.h"

#include "manpage.h"

#include "base/failure.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace dravel::mkdata {

namespace {

// How many .so redirections in a row a page may take.
constexpr int MaxRedirections = 8;

// Used both to strip file names and to complete redirections, where the order decides which file
// is tried first. Being listed does not mean being readable: ReadPageFile unpacks gzip alone.
constexpr std::array<std::string_view, 6> CompressionSuffixes{".gz",   ".bz2", ".xz",
                                                              ".lzma", ".Z",   ".zst"};

std::string SystemError(int error)
{
    return std::strerror(error);
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Splits "printf.3.gz" into its page name and its section ("printf", "3"); false for a name
// that is no page's.
bool SplitFileName(std::string_view file, std::string_view &name, std::string_view &section)
{
    // At most one suffix goes, and only if something is left in front of it. "printf.3.gz" becomes
    // "printf.3", which the last dot splits; "foo.conf.5" keeps "foo.conf" as its name.
    for (std::string_view suffix : CompressionSuffixes) {
        if (file.size() > suffix.size() && file.substr(file.size() - suffix.size()) == suffix) {
            file.remove_suffix(suffix.size());
            break;
        }
    }
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == file.size())
        return false;
    // Both results are views into the caller's text and are valid only as long as it is.
    name = file.substr(0, dot);
    section = file.substr(dot + 1);
    return true;
}

// Owns a file descriptor, so that it is closed on every way out of ReadAll, exceptions included. A
// negative value, from a failed open, is held but not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string ReadAll(const std::string &path)
{
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw Failure(SystemError(errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw Failure(SystemError(errno));
    if (!S_ISREG(status.st_mode))
        throw Failure(S_ISDIR(status.st_mode) ? "a directory" : "not a regular file");
    std::string bytes;
    // The extra byte leaves room for the read that reports the end of the file, so an unchanged
    // file needs no second allocation. It also keeps the buffer from being empty, which doubling
    // could not enlarge.
    bytes.resize(static_cast<size_t>(status.st_size) + 1);
    size_t used = 0;
    while (true) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(file.get(), bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Failure(SystemError(errno));
        }
        if (got == 0)
            break;
        // One read may return less than was asked for, so only a result of 0 ends the loop.
        used += static_cast<size_t>(got);
    }
    bytes.resize(used);
    return bytes;
}

std::string Gunzip(const std::string &compressed)
{
    z_stream stream{};
    // 15 is zlib's largest window and the added 16 makes it expect a gzip header and trailer.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        throw Failure("cannot start decompressing");
    std::string out;
    // Only a first guess: 100 compressed bytes start with 4096 and 10000 with 40000. The loop
    // doubles it as needed.
    out.resize(std::max<size_t>(compressed.size() * 4, 4096));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    size_t used = 0;
    while (true) {
        if (used == out.size())
            out.resize(out.size() * 2);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + used);
        stream.avail_out = static_cast<uInt>(out.size() - used);
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Has to be worked out before the result is judged, since output may have been produced in
        // the same call that ends a member.
        used = out.size() - stream.avail_out;
        if (result == Z_STREAM_END) {
            // gzip allows several members one after the other.
            if (stream.avail_in == 0)
                break;
            // The reset keeps the input position, so the next member is read from where this one
            // stopped and its output is appended.
            inflateReset(&stream);
            continue;
        }
        if (result == Z_OK)
            continue;
        // This result means that no progress was possible. With room left for output, the input
        // must have run out before the member's end; with none left, the loop goes on and enlarges
        // the buffer.
        if (result == Z_BUF_ERROR && stream.avail_out != 0) {
            inflateEnd(&stream);
            throw Failure("its gzip data ends early");
        }
        if (result == Z_BUF_ERROR)
            continue;
        inflateEnd(&stream);
        throw Failure(std::string("its gzip data is damaged") +
                      (stream.msg ? std::string(" (") + stream.msg + ")" : std::string()));
    }
    inflateEnd(&stream);
    out.resize(used);
    return out;
}

// Whether a file's section is one asked for: the section itself or a subsection of it, but
// for the subsections of Perl's modules (3pm, 3perl), which hold no C, unless asked for by name.
bool InSection(std::string_view fileSection, std::string_view section)
{
    if (!StartsWith(fileSection, section))
        return false;
    const std::string_view subsection = fileSection.substr(section.size());
    return fileSection == section || (subsection != "pm" && subsection != "perl");
}

// A .so target as a path inside the tree, or nothing when it leads out of it.
std::optional<std::string> InsideTree(std::string_view target)
{
    if (target.empty() || target.front() == '/')
        return std::nullopt;
    // The path is resolved as text, without looking at the disk: "man3/../man2/open.2" gives
    // "man2/open.2", while "../x" finds nothing to remove and is refused.
    std::vector<std::string_view> parts;
    while (!target.empty()) {
        const size_t slash = target.find('/');
        const std::string_view part = target.substr(0, slash);
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string_view::npos)
            break;
        target.remove_prefix(slash + 1);
    }
    if (parts.empty())
        return std::nullopt;
    std::string path;
    for (std::string_view part : parts) {
        if (!path.empty())
            path += '/';
        path += part;
    }
    return path;
}

} // namespace

// Sections are the outer loop and trees the inner one, so for a page found in several trees the
// earlier tree's file is kept. Any tree that is missing is an error, checked before the search,
// whereas a tree without one of the man directories is merely passed over.
std::vector<PageFile> FindPages(const std::vector<std::string> &trees,
                                const std::vector<std::string> &sections)
{
    for (const std::string &tree : trees) {
        struct stat status {};
        if (::stat(tree.c_str(), &status) != 0)
            throw Failure("cannot read directory " + tree + ": " + SystemError(errno));
        if (!S_ISDIR(status.st_mode))
            throw Failure("cannot read directory " + tree + ": " + SystemError(ENOTDIR));
    }
    std::vector<PageFile> pages;
    std::set<std::pair<std::string, std::string>> known; // name and section
    for (const std::string &section : sections) {
        for (const std::string &tree : trees) {
            // A subsection has no directory of its own here: for "3type" the files are looked for
            // in man3.
            const std::string dir = tree + "/man" + section.substr(0, 1);
            DIR *stream = ::opendir(dir.c_str());
            if (!stream) {
                if (errno == ENOENT)
                    continue;
                throw Failure("cannot read directory " + dir + ": " + SystemError(errno));
            }
            std::vector<PageFile> found;
            // readdir returns null both at the end and on an error; only errno, cleared
            // beforehand, tells them apart. It is saved below before closedir can change it.
            errno = 0;
            while (const dirent *entry = ::readdir(stream)) {
                const std::string_view file = entry->d_name;
                std::string_view name;
                std::string_view fileSection;
                // Some file systems do not report a type, so a directory can still pass this test;
                // ReadAll refuses it later.
                if (file.front() == '.' || entry->d_type == DT_DIR ||
                    !SplitFileName(file, name, fileSection) || !InSection(fileSection, section))
                    continue;
                found.push_back({tree, dir + "/" + std::string(file), std::string(name),
                                 std::string(fileSection)});
            }
            const int error = errno;
            ::closedir(stream);
            if (error != 0)
                throw Failure("cannot read directory " + dir + ": " + SystemError(error));
            // readdir gives no fixed order. Sorting makes runs repeatable and puts "printf.3"
            // before "printf.3.gz", so the uncompressed file is the one kept.
            std::sort(found.begin(), found.end(),
                      [](const PageFile &a, const PageFile &b) { return a.path < b.path; });
            for (PageFile &page : found)
                if (known.emplace(page.name, page.section).second)
                    pages.push_back(std::move(page));
        }
    }
    return pages;
}

std::string ReadPageFile(const std::string &path)
{
    std::string bytes = ReadAll(path);
    const auto magic = [&](std::string_view start) { return StartsWith(bytes, start); };
    if (magic("\x1f\x8b"))
        return Gunzip(bytes);
    if (magic("BZh"))
        throw Failure("compressed with bzip2, which is not read");
    // The length is given because the text ends in a zero byte, which would otherwise cut it
    // short. The literal is split since "\xfd7" would be read as one longer escape.
    if (magic(std::string_view("\xfd"
                               "7zXZ\0",
                               6)))
        throw Failure("compressed with xz, which is not read");
    if (magic("\x28\xb5\x2f\xfd"))
        throw Failure("compressed with zstd, which is not read");
    if (magic("\x1f\x9d"))
        throw Failure("compressed with compress, which is not read");
    return bytes;
}

// Each turn handles one file: the page itself first, then each redirection's target. The device
// and inode returned belong to the last file reached, which lets MakeData attach the redirecting
// page's name to the page it leads to.
PageSource ReadPage(const PageFile &page,
                    const std::function<bool(unsigned long long, unsigned long long)> &seen)
{
    std::string path = page.path;
    std::set<std::pair<unsigned long long, unsigned long long>> chain; // the files of this page
    for (int redirections = 0;; ++redirections) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            throw Failure(redirections == 0
                              ? SystemError(errno)
                              : "its redirection to " + path + ": " + SystemError(errno));
        // This must come before seen, which has already recorded the files of this chain and would
        // report a loop as a page read before.
        if (!chain.emplace(status.st_dev, status.st_ino).second)
            throw Failure("its redirections lead back to " + path);
        if (seen(status.st_dev, status.st_ino))
            return {std::move(path), status.st_dev, status.st_ino, true, {}};
        std::string source = ReadPageFile(path);
        std::optional<std::string> target = RedirectOf(source);
        if (!target)
            return {std::move(path), status.st_dev, status.st_ino, false, std::move(source)};
        // Checked after reading, so eight redirections are followed and the page fails if the file
        // reached by the eighth is one too.
        if (redirections == MaxRedirections)
            throw Failure("more than " + std::to_string(MaxRedirections) +
                          " redirections in a row");
        const std::optional<std::string> inside = InsideTree(*target);
        if (!inside)
            throw Failure("its redirection to " + *target + " leads out of " + page.tree);
        // The target counts from the top of the tree, not from the directory of the file that
        // names it.
        path = page.tree + "/" + *inside;
        // A redirection may leave out the compression suffix of the page it names.
        struct stat ignored {};
        // "man3/printf.3" is tried as it stands, then with each suffix. If none exists the path
        // stays unchanged, and the stat at the top of the next turn reports it.
        if (::stat(path.c_str(), &ignored) != 0) {
            for (std::string_view suffix : CompressionSuffixes) {
                const std::string compressed = path + std::string(suffix);
                if (::stat(compressed.c_str(), &ignored) == 0) {
                    path = compressed;
                    break;
                }
            }
        }
    }
}

std::vector<std::string> ManualTrees()
{
    FILE *pipe = ::popen("manpath 2>/dev/null", "r");
    if (!pipe)
        throw Failure("cannot run manpath: " + SystemError(errno));
    std::string output;
    std::array<char, 4096> buffer{};
    while (const size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), got);
    // The shell is what popen starts, so a missing manpath shows up here as a nonzero status and
    // not as a null pipe.
    const int status = ::pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (status != 0 || output.empty())
        throw Failure("manpath (of man-db) gave no manual directories; name them instead, e.g. "
                      "/usr/share/man");
    std::vector<std::string> trees;
    size_t start = 0;
    while (start <= output.size()) {
        // The last directory has no colon after it, so the end of the output stands in for one.
        // Empty entries, as in "a::b", are left out.
        const size_t colon = std::min(output.find(':', start), output.size());
        if (colon > start)
            trees.push_back(output.substr(start, colon - start));
        start = colon + 1;
    }
    return trees;
}

} // namespace dravel::mkdata
