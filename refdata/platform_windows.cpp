// The platform layer on Windows. Paths are the wide-character texts Windows keeps them as,
// handed through Dravel as UTF-8: the ANSI calls would turn a folder named outside the ANSI
// code page (C:\Apps\Дравел under Windows-1252) into question marks, and the file beside the
// program into one that cannot be found.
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

// A UTF-8 path as Windows' wide characters. A path that is not UTF-8 names no file Dravel made
// the path of: the open fails as for any other invalid name.
std::wstring WidePath(const std::string &path)
{
    if (path.empty())
        return {};
    if (path.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw Failure(WindowsFileErrorMessage(ERROR_FILENAME_EXCED_RANGE));
    const int length = static_cast<int>(path.size());
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    if (n <= 0)
        throw Failure(WindowsFileErrorMessage(ERROR_INVALID_NAME));
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(), n);
    return wide;
}

std::string Utf8Path(const std::wstring &path)
{
    if (path.empty())
        return {};
    const int length = static_cast<int>(path.size());
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, path.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        FailWithLastError();
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), length, bytes.data(), n, nullptr, nullptr);
    return bytes;
}

// Opens path for reading; others may read it too but not write it, so the open fails with a
// sharing violation (32) while a program has it open for writing. Throws openFailure, or the
// error's own message when that is empty.
std::intptr_t OpenShared(const std::string &path, const std::string &openFailure)
{
    std::wstring wide;
    try {
        wide = WidePath(path);
    } catch (const Failure &) {
        if (!openFailure.empty())
            throw Failure(openFailure);
        throw;
    }
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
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
    // GetModuleFileNameW says nothing about the length it needs: a result that fills the
    // whole buffer may be cut short, so try again with twice the room. The first try is small
    // so that an ordinary path already takes the road that serves paths of any length.
    std::wstring path(128, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), size);
        if (n == 0)
            FailWithLastError();
        if (n < size) {
            path.resize(n);
            return Utf8Path(path);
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
