/*
 * Creates a file only when its name is free, and moves a finished file over a target. Each
 * platform has its own body behind the same two functions: Windows uses the wide-character calls,
 * and POSIX uses open with O_EXCL and std::filesystem::rename. Callers get failures as errno or as
 * a generic-category error_code.
 */
#include "core/text/file_replace.h"

#include <cerrno>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <thread>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lumivex {

#if defined(_WIN32)

namespace {

// Maps the Windows codes these calls tend to give to the nearest errno value, so callers test one
// set of codes on every system. Any code not listed becomes EIO.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            return EIO;
    }
}

}  // namespace

std::FILE* create_new_file(const std::filesystem::path& path) {
    // CREATE_NEW fails when the name exists. Share mode 0 keeps any other opener out while the
    // file is written.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return nullptr;
    }
    // Once the handle is wrapped, the descriptor owns it, so the handle is closed directly only
    // when wrapping fails.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EIO;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr)
        _close(fd);
    return file;
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& ec) {
    // A virus scanner or indexer may hold the target open for a moment after
    // the last save; a few tries ride that out.
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            ec.clear();
            return;
        }
        const DWORD error = GetLastError();
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        // Only access denied and sharing violation are retried, with 20 ms between tries. The
        // fifth failure is reported, so a busy target costs at most about 80 ms of waiting.
        if (!busy || attempt == kTries) {
            ec = std::error_code(errno_of(error), std::generic_category());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

#else

std::FILE* create_new_file(const std::filesystem::path& path) {
    // With O_CREAT, O_EXCL fails with EEXIST when the name is taken, and errno is left as open set
    // it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& ec) {
    std::filesystem::rename(from, to, ec);
}

#endif

}  // namespace lumivex
