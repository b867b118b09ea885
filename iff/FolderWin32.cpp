// Folders on Windows: a handle per folder, opened without delete sharing, so
// that neither it nor a folder above it in the walk can be renamed, removed
// or swapped for a junction while it is listed and its files read. The
// listing is read through the handle, and an entry is opened by the path the
// handle itself gives, never one found again by name.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "iff/FileLayerCommon.h"
#include "iff/FileLayerWin32.h"
#include "iff/Folder.h"

namespace {
HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr DWORD FolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD ShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

// A name in a folder: one component, and no stream of a file (a:b).
void CheckEntryName(const std::string& name) {
    CheckFileName(name);
    if (name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..") throw EInOutError(3);
}

std::wstring WideOf(const std::string& text) {
    if (text.size() > INT_MAX) throw EInOutError(3);
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (units <= 0) throw EInOutError(3);  // not UTF-8
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), units);
    return wide;
}

std::string Utf8Of(const wchar_t* text, std::size_t units) {
    const int length = static_cast<int>(units);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// The entry's full name in the \\?\ form, from the path of the open folder:
// taken as it stands, with no folder name looked up again and no trailing
// dot or blank dropped, so that it is the very entry the listing gave.
std::wstring EntryPath(HANDLE folder, const std::string& name) {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD got = GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (got == 0) RaiseLastError();
        if (got < path.size()) {
            path.resize(got);
            break;
        }
        path.resize(got);  // the room needed, its terminating NUL included
    }
    if (path.empty() || path.back() != L'\\') path += L'\\';
    return path + WideOf(name);
}

// A folder's handle, or INVALID_HANDLE_VALUE with the error in GetLastError.
HANDLE OpenFolderHandle(const std::wstring& path, bool followLink) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return CreateFileW(path.c_str(), FolderAccess, ShareAllButDelete, nullptr, OPEN_EXISTING, flags, nullptr);
}

TFolder::TKind KindOf(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return TFolder::TKind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TFolder::TKind::Folder : TFolder::TKind::Other;
}
}  // namespace

TFolder TFolder::Open(const std::string& path) {
    const TWideName wide = WideNameOf(path);
    if (wide.Device) throw EInOutError(5);
    THandle handle(OpenFolderHandle(wide.Path, true));
    if (handle.Get() == INVALID_HANDLE_VALUE) RaiseLastError();
    if (!(FactsOf(handle.Get(), wide.Path).Attributes & FILE_ATTRIBUTE_DIRECTORY)) RaiseWin32(ERROR_DIRECTORY);
    return TFolder(reinterpret_cast<std::intptr_t>(handle.Release()), path);
}

TFolder::TFolder(TFolder&& other) noexcept : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

TFolder& TFolder::operator=(TFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1) CloseHandle(HandleOf(handle_));
        handle_ = std::exchange(other.handle_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

TFolder::~TFolder() {
    if (handle_ != -1) CloseHandle(HandleOf(handle_));
}

std::string TFolder::PathOf(const std::string& name) const {
    return path_.ends_with('\\') || path_.ends_with('/') ? path_ + name : path_ + '\\' + name;
}

std::vector<TFolder::TEntry> TFolder::Entries() const {
    // Aligned for the records the call writes into it.
    std::vector<std::uint64_t> buffer(8 * 1024);
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof buffer[0]);
    std::vector<TEntry> entries;
    for (FILE_INFO_BY_HANDLE_CLASS from = FileIdBothDirectoryRestartInfo;; from = FileIdBothDirectoryInfo) {
        if (!GetFileInformationByHandleEx(HandleOf(handle_), from, buffer.data(), size)) {
            const DWORD err = GetLastError();
            if (err == ERROR_NO_MORE_FILES) break;
            RaiseWin32(err);
        }
        const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
        while (true) {
            const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            const std::string name = Utf8Of(info->FileName, info->FileNameLength / sizeof(WCHAR));
            if (name != "." && name != "..") entries.push_back({name, KindOf(info->FileAttributes)});
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
    }
    return entries;
}

std::optional<TFolder> TFolder::OpenFolder(const std::string& name) const {
    CheckEntryName(name);
    const std::wstring path = EntryPath(HandleOf(handle_), name);
    THandle handle(OpenFolderHandle(path, false));
    if (handle.Get() == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return std::nullopt;  // gone
        RaiseWin32(err);
    }
    if (KindOf(FactsOf(handle.Get(), path).Attributes) != TKind::Folder) return std::nullopt;
    return TFolder(reinterpret_cast<std::intptr_t>(handle.Release()), PathOf(name));
}

// No look to stand for: the open itself tells a file from anything else here.
TFile TFolder::OpenFile(const std::string& name, TKind) const {
    CheckEntryName(name);
    const std::wstring path = EntryPath(HandleOf(handle_), name);
    std::size_t none = 0;
    if (const int err = InjectedFileError(TFileCall::Open, none)) throw EInOutError(IoCodeFromErrno(err));
    // Devices and pipes live outside the file system, so nothing but a file,
    // a folder or a reparse point can be met here; the open of a folder fails.
    NoteSystemCall();
    THandle handle(CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (handle.Get() == INVALID_HANDLE_VALUE) RaiseLastError();
    const THandleFacts opened = FactsOf(handle.Get(), path);
    if (!opened.Identity.Regular || (opened.Attributes & FILE_ATTRIBUTE_REPARSE_POINT)) throw EInOutError(5);
    TFile file(reinterpret_cast<std::intptr_t>(handle.Release()));
    file.opened_ = opened.Identity;
    return file;
}
