// The platform layer on Windows: the ANSI file calls, so paths stay the 8-bit texts they are
// everywhere else in Dravel.
#include "platform.h"

#include "datafile.h"
#include "filesize.h"

#include "base/failure.h"
#include "base/fileerror.h"

#include <windows.h>

#include <limits>

namespace dravel {

namespace {

[[noreturn]] void FailWithLastError()
{
    throw Failure(WindowsFileErrorMessage(GetLastError()));
}

HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Opens path for reading; others may read it too but not write it, so the open fails with a
// sharing violation (32) while a program has it open for writing. Throws openFailure, or the
// error's own message when that is empty.
std::intptr_t OpenShared(const std::string &path, const std::string &openFailure)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (!openFailure.empty())
            throw Failure(openFailure);
        FailWithLastError();
    }
    return reinterpret_cast<std::intptr_t>(file);
}

} // namespace

const std::string_view platform::PathSeparators = "\\/";

std::string platform::ExecutablePath()
{
    // GetModuleFileNameA says nothing about the length it needs: a result that fills the
    // whole buffer may be cut short, so try again with twice the room. The first try is small
    // so that an ordinary path already takes the road that serves paths of any length.
    std::string path(128, '\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), size);
        if (n == 0)
            FailWithLastError();
        if (n < size) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

DataFile::DataFile(std::string path, const std::string &openFailure)
    : handle_(OpenShared(path, openFailure)), path_(std::move(path))
{
}

DataFile::~DataFile()
{
    if (handle_ != -1)
        CloseHandle(Handle(handle_));
}

std::size_t DataFile::Read(char *buffer, std::size_t size)
{
    // ReadFile counts in a DWORD; a larger request is simply served in part.
    const DWORD wanted = static_cast<DWORD>(
        size < std::numeric_limits<DWORD>::max() ? size : std::numeric_limits<DWORD>::max());
    DWORD got = 0;
    if (!ReadFile(Handle(handle_), buffer, wanted, &got, nullptr))
        FailWithLastError();
    return got;
}

void DataFile::Close()
{
    const HANDLE file = Handle(handle_);
    handle_ = -1;
    if (file != INVALID_HANDLE_VALUE && !CloseHandle(file))
        FailWithLastError();
}

std::size_t DataFile::Size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(Handle(handle_), &size))
        FailWithLastError();
    return BytesInMemory(size.QuadPart);
}

} // namespace dravel
