#include "tests/support/SystemFiles.h"

#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

#include "tests/support/TempDir.h"

#ifdef _WIN32

std::size_t OpenDescriptors() {
    // Wine answers GetProcessHandleCount with 0, so the handles are looked
    // at one by one: they are numbered from 4 up in steps of 4, the lowest
    // free number first, so a long run of unused numbers ends them. Only
    // those of files (of any kind) count: threads and events come and go as
    // the run time sees fit.
    std::size_t count = 0;
    for (std::uintptr_t value = 4, unused = 0; unused < 1024; value += 4) {
        const HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (!GetHandleInformation(handle, &flags)) {
            ++unused;
            continue;
        }
        unused = 0;
        if (GetFileType(handle) != FILE_TYPE_UNKNOWN) ++count;
    }
    return count;
}

TUnwritableFile::TUnwritableFile(std::string path) : path_(std::move(path)) {
    std::error_code failed;
    std::filesystem::permissions(PathOfUtf8(path_),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove, failed);
    ok_ = !failed;
}

TUnwritableFile::~TUnwritableFile() {
    std::error_code ignored;
    if (ok_)
        std::filesystem::permissions(PathOfUtf8(path_), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
}

THeldFile::THeldFile(const std::string& path, TSharing sharing) {
    const std::wstring name = PathOfUtf8(path).wstring();
    const DWORD share = sharing == TSharing::All ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    handle_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
}

THeldFile::~THeldFile() { CloseHandle(handle_); }

#else

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

TUnwritableFile::TUnwritableFile(std::string path) : path_(std::move(path)) {
    ok_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
}

TUnwritableFile::~TUnwritableFile() {
    if (ok_) [[maybe_unused]]
        int rc = std::system(("chattr -i '" + path_ + "'").c_str());
}

#endif
