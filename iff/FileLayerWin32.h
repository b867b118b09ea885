// What the Windows file layer shares with the folders beside it; for them only.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "iff/FileLayer.h"

[[noreturn]] void RaiseWin32(DWORD err);
[[noreturn]] void RaiseLastError();

// Others may read, write, rename and delete the file while it is open, as
// on POSIX systems.
inline constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct TWideName {
    std::wstring Path;
    // A device (NUL, CON, COM1, a pipe, ...): its open alone may disturb it.
    bool Device = false;
};
// The full UTF-16 name, or "Invalid filename" for a name that cannot be one.
TWideName WideNameOf(const std::string& name);

// What a handle tells of its file: its identity and its attributes.
struct THandleFacts {
    TFileIdentity Identity;
    DWORD Attributes = 0;
};
// `path`: the full name the handle was opened by, which tells its volume.
THandleFacts FactsOf(HANDLE handle, const std::wstring& path);

// Closes on every path out of the caller.
class THandle {
public:
    explicit THandle(HANDLE handle) : handle_(handle) {}
    ~THandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return handle_; }
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_;
};
