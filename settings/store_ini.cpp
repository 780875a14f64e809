// The settings store as an INI file, read and written by Dravel itself (inifile.h): only that one
// file is read, and a save changes only the lines of the values it stores.
#include "store.h"

#include "base/failure.h"
#include "base/programfacts.h"
#include "inifile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravel {

namespace {

namespace fs = std::filesystem;

// How long a save waits for another of Dravel's saves to finish before it writes all the same:
// the lock keeps two saves from losing each other's edits of other keys, but a lock held for
// longer is not Dravel's doing (a save takes milliseconds), and the close must not hang on it.
constexpr auto WriterTurnWait = std::chrono::seconds(2);
constexpr auto WriterTurnPoll = std::chrono::milliseconds(10);

// The length of the random part of a temporary file's name, "Dravel.conf.XXXXXX".
constexpr std::size_t TemporaryNameLength = 6;

// A file descriptor, closed at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

bool NotEmpty(const char *value)
{
    return value && *value;
}

// Opens path without ever waiting: O_NONBLOCK, so that a FIFO put there cannot stop the caller.
int OpenWithoutWaiting(const fs::path &path, int flags, mode_t mode = 0)
{
    int fd = -1;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file's whole text, or nothing when it is absent; failed (errno set) when it cannot be read
// or is not a regular file.
struct FileText {
    bool exists = false;
    bool failed = false;
    mode_t mode = 0;
    std::string text;
};

FileText ReadWhole(const fs::path &path)
{
    FileText result;
    const Descriptor fd(OpenWithoutWaiting(path, O_RDONLY));
    if (!fd) {
        result.failed = errno != ENOENT;
        return result;
    }
    result.exists = true;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.failed = true;
        return result;
    }
    result.mode = st.st_mode & 07777;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.failed = true;
            return result;
        }
        if (got == 0)
            return result;
        result.text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteWhole(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file a link at path leads to, link after link (as many as 128), relative targets taken
// from the link's directory; path itself when it is no link or the chain does not end.
fs::path FollowLinks(const fs::path &path)
{
    fs::path current = path;
    for (int depth = 0; depth < 128; ++depth) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current;
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            return current;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return path;
}

// The turn of one of Dravel's saves: an exclusive lock on "<file>.lock", which the system drops
// when its holder ends. A save waits for its turn WriterTurnWait at most, then writes without
// it; a lock file that cannot be opened at all (a directory of that name, a directory that
// cannot be written) is the same case. The lock file stays: removing it could let two saves
// hold locks on two different files of that name.
class WriterTurn {
public:
    explicit WriterTurn(const fs::path &file)
        : fd_(OpenWithoutWaiting(fs::path(file) += ".lock", O_RDONLY | O_CREAT | O_NOFOLLOW, 0666))
    {
        if (!fd_)
            return;
        const auto deadline = std::chrono::steady_clock::now() + WriterTurnWait;
        for (;;) {
            if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(WriterTurnPoll);
        }
    }

private:
    Descriptor fd_;
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Whether a file name is one of a save's temporary files for the file called base:
// "<base>." and six letters, as Dravel and, in earlier versions, Qt's safe save name them. Six
// letters that a person would type as a word ("backup", "BACKUP", "Backup") are never taken
// for a temporary file: Dravel's own names are drawn so as not to look like one.
bool IsTemporaryName(std::string_view name, std::string_view base)
{
    if (name.size() != base.size() + 1 + TemporaryNameLength || !name.starts_with(base) ||
        name[base.size()] != '.')
        return false;
    const std::string_view part = name.substr(base.size() + 1);
    if (!std::all_of(part.begin(), part.end(), IsLetter))
        return false;
    const auto uppers = std::count_if(part.begin(), part.end(), IsUpper);
    const bool capitalised = uppers == 1 && IsUpper(part.front());
    return uppers != 0 && uppers != static_cast<std::ptrdiff_t>(part.size()) && !capitalised;
}

// Removes the temporary files that earlier saves, killed before they finished, left beside the
// file. A running save holds a lock on its temporary file (TemporaryFile), so only a file that
// no one holds is left over.
void RemoveLeftovers(const fs::path &file)
{
    const fs::path dir = file.parent_path();
    const std::string base = file.filename().string();
    DIR *listing = ::opendir(dir.c_str());
    if (!listing)
        return;
    std::vector<std::string> candidates;
    while (const dirent *entry = ::readdir(listing))
        if (IsTemporaryName(entry->d_name, base))
            candidates.emplace_back(entry->d_name);
    ::closedir(listing);
    for (const std::string &name : candidates) {
        const fs::path path = dir / name;
        const Descriptor fd(OpenWithoutWaiting(path, O_RDONLY | O_NOFOLLOW));
        struct stat held {};
        struct stat named {};
        if (!fd || ::fstat(fd.Get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file that was locked under that name, not one renamed into place since.
        if (::lstat(path.c_str(), &named) == 0 && SameFile(held, named))
            ::unlink(path.c_str());
    }
}

// A new file beside the one it will replace, named "<file>.XXXXXX", locked for as long as it is
// open so that no other save takes it for a leftover, and removed again unless it was renamed
// into place.
class TemporaryFile {
public:
    TemporaryFile(const fs::path &file, mode_t mode)
    {
        static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        std::random_device seed;
        std::mt19937 random(seed());
        std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
        const std::string base = file.filename().string();
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = base + ".";
            for (std::size_t i = 0; i < TemporaryNameLength; ++i)
                name += letters[pick(random)];
            if (!IsTemporaryName(name, base))
                continue; // looks like a word: drawn again
            const fs::path path = file.parent_path() / name;
            int fd = OpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return;
            }
            // Another save may have taken the new file for a leftover before it was locked.
            struct stat held {};
            struct stat named {};
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                ::lstat(path.c_str(), &named) == 0 && SameFile(held, named)) {
                fd_ = fd;
                path_ = path;
                return;
            }
            ::close(fd);
        }
    }
    ~TemporaryFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
        if (fd_ >= 0)
            ::close(fd_);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Renames the file over target; it is then no longer removed.
    bool RenameOver(const fs::path &target)
    {
        if (::rename(path_.c_str(), target.c_str()) != 0)
            return false;
        path_.clear();
        return true;
    }

private:
    int fd_ = -1;
    fs::path path_;
};

} // namespace

// The file's path; its text, read at the first value asked for; the values Commit() writes.
struct SettingsStore::State {
    fs::path file;
    mutable std::optional<std::string> text;
    std::vector<std::pair<std::string, std::string>> pending;
};

std::string SettingsStore::DravelPlace()
{
    std::string configHome;
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); NotEmpty(config)) {
        configHome = config;
    } else {
        std::string home = "/";
        if (const char *variable = std::getenv("HOME"); NotEmpty(variable))
            home = variable;
        else if (const passwd *user = ::getpwuid(::getuid()); user && NotEmpty(user->pw_dir))
            home = user->pw_dir;
        configHome = home + "/.config";
    }
    fs::path file =
        fs::path(configHome) / OrganizationName / (std::string(ApplicationName) + ".conf");
    if (file.is_relative()) {
        std::error_code error;
        file = fs::current_path(error) / file;
    }
    return file.lexically_normal().string();
}

SettingsStore::SettingsStore(const std::string &place) : state_(std::make_unique<State>())
{
    state_->file = place;
}

SettingsStore::~SettingsStore() = default;

std::optional<std::string> SettingsStore::ReadText(std::string_view name) const
{
    // A file that cannot be read holds no values.
    if (!state_->text)
        state_->text = ReadWhole(state_->file).text;
    const std::optional<IniValue> value = FindIniValue(*state_->text, name);
    if (!value || value->kind == IniValue::Kind::NoData)
        return std::nullopt;
    if (value->kind == IniValue::Kind::OtherType)
        throw Failure("Invalid data type for " + Quoted(name));
    return value->text;
}

void SettingsStore::WriteInteger(std::string_view name, int value)
{
    state_->pending.emplace_back(std::string(name), std::to_string(value));
}

void SettingsStore::Commit()
{
    if (state_->pending.empty())
        return;
    const std::vector<std::pair<std::string, std::string>> values =
        std::exchange(state_->pending, {});
    state_->text.reset();
    const auto fail = [&] {
        throw Failure("Failed to set data for " + Quoted(values.front().first));
    };

    std::error_code error;
    fs::create_directories(state_->file.parent_path(), error);
    if (error)
        fail();
    const WriterTurn turn(state_->file);
    // A link is written through, to the file it leads to.
    const fs::path target = FollowLinks(state_->file);
    RemoveLeftovers(target);

    // The file as it is now, under the turn: a file that cannot be read, or one that Dravel may
    // not write, is left alone.
    const FileText current = ReadWhole(target);
    if (current.failed ||
        (current.exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        fail();
    const std::optional<std::string> text = WithIniValues(current.text, values);
    if (!text)
        fail();

    // A new file gets what the user's umask gives, and is readable by everyone; a replaced one
    // keeps its permissions.
    TemporaryFile temporary(target, current.exists ? 0600 : 0666);
    if (!temporary.IsOpen())
        fail();
    struct stat created {};
    const mode_t mode = current.exists ? current.mode
                        : ::fstat(temporary.Fd(), &created) == 0
                            ? (created.st_mode & 07777) | S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH
                            : 0644;
    if (::fchmod(temporary.Fd(), mode) != 0 || !WriteWhole(temporary.Fd(), *text) ||
        ::fsync(temporary.Fd()) != 0 || !temporary.RenameOver(target))
        fail();
}

} // namespace dravel
