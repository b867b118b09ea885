// The file layer on Windows: Win32 calls on UTF-16 names, converted here and
// only here from the core's UTF-8.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <utility>

#include "iff/FileLayer.h"
#include "iff/FileLayerCommon.h"
#include "iff/FileLayerWin32.h"

namespace {
constexpr DWORD ErrorDiskQuotaExceeded = 1295;  // not in MinGW's headers
}  // namespace

int IoCodeFromWin32Error(unsigned long err) {
    switch (err) {
    case ERROR_FILE_NOT_FOUND: return 2;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_CANT_RESOLVE_FILENAME: return 3;
    case ERROR_TOO_MANY_OPEN_FILES: return 4;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_DELETE_PENDING:
    case ERROR_CANT_ACCESS_FILE: return 5;  // the last: a link the system cannot follow
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ErrorDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE: return IoDiskFull;
    default: return IoUnmappedErrnoBase + static_cast<int>(std::min<unsigned long>(err, INT_MAX - IoUnmappedErrnoBase));
    }
}

void RaiseWin32(DWORD err) { throw EInOutError(IoCodeFromWin32Error(err)); }
void RaiseLastError() { RaiseWin32(GetLastError()); }

namespace {
HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

void CloseQuietly(std::intptr_t handle) {
    NoteSystemCall();
    CloseHandle(HandleOf(handle));
}

// A file opened to be written is shared with no other writer: Windows keeps
// them out until it is closed, so that no one rewrites it between the read
// that checks what a write goes over and the write. One that holds it open
// for writing already makes the open fail with a sharing violation.
constexpr DWORD ShareWithReaders = FILE_SHARE_READ | FILE_SHARE_DELETE;
// A read or write call moves at most this much.
constexpr std::size_t LargestCall = 1u << 30;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsDriveRoot(const std::wstring& text, std::size_t at) {
    const auto letter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    return text.size() >= at + 3 && letter(text[at]) && text[at + 1] == L':' && text[at + 2] == L'\\';
}
}  // namespace

// The full UTF-16 name, or "Invalid filename" for a name that cannot be one.
// Devices are told by the full name alone, without opening anything:
// GetFullPathNameW gives reserved names such as NUL, CON or COM1 as \\.\NUL.
// A name too long for the classic limit is given the \\?\ form, so that any
// length the file system allows works.
TWideName WideNameOf(const std::string& name) {
    CheckFileName(name);
    if (name.size() > INT_MAX) throw EInOutError(3);
    const int length = static_cast<int>(name.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
    if (units <= 0) throw EInOutError(3);  // not UTF-8
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(), units);

    TWideName result;
    for (DWORD room = MAX_PATH;;) {
        result.Path.resize(room);
        const DWORD got = GetFullPathNameW(wide.c_str(), room, result.Path.data(), nullptr);
        if (got == 0) RaiseLastError();
        if (got < room) {
            result.Path.resize(got);
            break;
        }
        room = got;  // the size needed, its terminating NUL included
    }
    std::wstring& full = result.Path;
    if (StartsWith(full, L"\\\\.\\")) {
        result.Device = true;
    } else if (StartsWith(full, L"\\\\?\\")) {
        result.Device = !IsDriveRoot(full, 4) && !StartsWith(full, L"\\\\?\\UNC\\");
    } else if (full.size() >= MAX_PATH) {
        if (IsDriveRoot(full, 0))
            full.insert(0, L"\\\\?\\");
        else if (StartsWith(full, L"\\\\"))
            full.replace(0, 2, L"\\\\?\\UNC\\");
    }
    return result;
}

namespace {
std::int64_t NsSinceUnixEpoch(std::int64_t fileTime) {
    constexpr std::int64_t EpochAsFileTime = 116444736000000000;  // 1970-01-01 in 100 ns since 1601
    return (fileTime - EpochAsFileTime) * 100;
}
}  // namespace

namespace {
std::uint64_t VolumeSerialQueries = 0;

struct TVolume {
    std::uint64_t Serial = 0;
    // False where the system would not tell: each file's own open is asked then.
    bool Known = false;
    // ReFS: a file's 64-bit index need not be unique there, only its 128-bit id.
    bool WideIds = false;
};

// The volume that holds the file of the full name `path`, asked of the
// system once per volume in a run (under Wine the serial costs more than
// the rest of a save): the volume's root is looked up once per folder, from
// the name, its serial and file system once per root. Nothing but the name
// is needed: an open handle cannot change its file, nor its file its volume.
TVolume VolumeOf(const std::wstring& path) {
    static std::mutex guard;
    static std::map<std::wstring, std::wstring> rootOfFolder;
    static std::map<std::wstring, TVolume> volumeOfRoot;
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
    const std::lock_guard<std::mutex> lock(guard);
    auto root = rootOfFolder.find(folder);
    if (root == rootOfFolder.end()) {
        std::wstring name(std::max<std::size_t>(folder.size() + 2, MAX_PATH + 1), L'\0');
        NoteSystemCall();
        if (!GetVolumePathNameW(folder.c_str(), name.data(), static_cast<DWORD>(name.size()))) name.clear();
        name.resize(std::wcslen(name.c_str()));
        root = rootOfFolder.emplace(folder, name).first;
    }
    auto volume = volumeOfRoot.find(root->second);
    if (volume == volumeOfRoot.end()) {
        TVolume found;
        DWORD serial = 0;
        wchar_t fileSystem[MAX_PATH + 1] = {};
        if (!root->second.empty()) {
            NoteSystemCall();
            ++VolumeSerialQueries;
            found.Known = GetVolumeInformationW(root->second.c_str(), nullptr, 0, &serial, nullptr, nullptr, fileSystem,
                                                MAX_PATH + 1);
        }
        found.Serial = serial;
        found.WideIds = std::wcscmp(fileSystem, L"ReFS") == 0;
        volume = volumeOfRoot.emplace(root->second, found).first;
    }
    return volume->second;
}

// The file's 64-bit index (the file id of NTFS), which needs no volume.
std::uint64_t FileIndexOf(HANDLE handle) {
    FILE_INTERNAL_INFORMATION index{};
    IO_STATUS_BLOCK status{};
    NoteSystemCall();
    const NTSTATUS result = NtQueryInformationFile(handle, &status, &index, sizeof index, FileInternalInformation);
    if (result < 0) RaiseWin32(RtlNtStatusToDosError(result));
    return static_cast<std::uint64_t>(index.IndexNumber.QuadPart);
}

// The volume's serial and the 128-bit id folded (its high half is 0 on
// NTFS), asked of the file's open: the volume is asked each time.
void WideIdOf(HANDLE handle, TFileIdentity& id) {
    FILE_ID_INFO fileId{};
    NoteSystemCall();
    ++VolumeSerialQueries;
    if (!GetFileInformationByHandleEx(handle, FileIdInfo, &fileId, sizeof fileId)) RaiseLastError();
    std::uint64_t halves[2];
    static_assert(sizeof halves == sizeof fileId.FileId.Identifier);
    std::memcpy(halves, fileId.FileId.Identifier, sizeof halves);
    id.Device = fileId.VolumeSerialNumber;
    id.Inode = halves[0] ^ halves[1];
}
}  // namespace

std::uint64_t VolumeSerialQueriesForTests() { return VolumeSerialQueries; }

THandleFacts FactsOf(HANDLE handle, const std::wstring& path) {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    NoteSystemCall();
    NoteSystemCall();
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        RaiseLastError();
    THandleFacts facts;
    TFileIdentity& id = facts.Identity;
    const TVolume volume = VolumeOf(path);
    if (volume.Known && !volume.WideIds) {
        id.Device = volume.Serial;
        id.Inode = FileIndexOf(handle);
    } else {
        WideIdOf(handle, id);
    }
    id.Size = standard.EndOfFile.QuadPart;
    id.ModifiedNs = NsSinceUnixEpoch(basic.LastWriteTime.QuadPart);
    // Moves also when the file is renamed or its attributes change.
    id.ChangedNs = NsSinceUnixEpoch(basic.ChangeTime.QuadPart);
    NoteSystemCall();
    id.Regular = GetFileType(handle) == FILE_TYPE_DISK && !standard.Directory;
    facts.Attributes = basic.FileAttributes;
    return facts;
}

namespace {
// An open for attributes only: no data access, so no sharing check either;
// links are followed, and a folder opens too.
THandle OpenForAttributes(const std::wstring& path) {
    NoteSystemCall();
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) RaiseLastError();
    return THandle(handle);
}

TFileIdentity IdentityThroughOpen(const std::wstring& path) {
    return FactsOf(OpenForAttributes(path).Get(), path).Identity;
}
}  // namespace

TFileIdentity IdentityOfName(const std::string& name) {
    const TWideName wide = WideNameOf(name);
    if (wide.Device) return {};  // no regular file, and left unopened
    return IdentityThroughOpen(wide.Path);
}

TFile TFile::OpenExisting(const std::string& name, TMode mode, const TFileIdentity* looked) {
    // Devices by their name and folders by their attributes are refused
    // before any open. Nothing else can take a file's name between the look
    // and the open: devices and pipes live outside the file system.
    const TWideName wide = WideNameOf(name);
    if (wide.Device) throw EInOutError(5);
    if (!looked || !looked->Regular) {
        NoteSystemCall();
        const DWORD attributes = GetFileAttributesW(wide.Path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) RaiseLastError();
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw EInOutError(5);
    }
    std::size_t none = 0;
    if (const int err = InjectedFileError(TFileCall::Open, none)) throw EInOutError(IoCodeFromErrno(err));

    const bool writing = mode == TMode::ReadWrite;
    const DWORD access = writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    NoteSystemCall();
    THandle handle(CreateFileW(wide.Path.c_str(), access, writing ? ShareWithReaders : ShareAll, nullptr, OPEN_EXISTING,
                               0, nullptr));
    if (handle.Get() == INVALID_HANDLE_VALUE) RaiseLastError();
    const THandleFacts opened = FactsOf(handle.Get(), wide.Path);
    if (!opened.Identity.Regular) throw EInOutError(5);
    // Windows refuses to write a read-only file even to its administrators;
    // a file system that let the open through (Wine run as root) is held to
    // that all the same.
    if (mode == TMode::ReadWrite && (opened.Attributes & FILE_ATTRIBUTE_READONLY)) throw EInOutError(5);
    TFile file(reinterpret_cast<std::intptr_t>(handle.Release()));
    file.opened_ = opened.Identity;
    return file;
}

TFile::TFile(TFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)), opened_(other.opened_) {}

TFile& TFile::operator=(TFile&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1) CloseQuietly(handle_);
        handle_ = std::exchange(other.handle_, -1);
        opened_ = other.opened_;
    }
    return *this;
}

TFile::~TFile() {
    if (handle_ != -1) CloseQuietly(handle_);
}

namespace {
// The absolute offset of a call, in the form ReadFile and WriteFile take it.
OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return where;
}
}  // namespace

std::size_t TFile::ReadCounted(std::int64_t offset, void* buffer, std::size_t count) {
    return ReadInPieces(offset, buffer, count, [this](std::int64_t at, char* bytes, std::size_t ask) {
        OVERLAPPED where = At(at);
        DWORD got = 0;
        if (!ReadFile(HandleOf(handle_), bytes, static_cast<DWORD>(std::min(ask, LargestCall)), &got, &where)) {
            const DWORD err = GetLastError();
            if (err == ERROR_HANDLE_EOF) return std::size_t{0};  // at or past the end
            RaiseWin32(err);
        }
        return std::size_t{got};
    });
}

void TFile::Write(std::int64_t offset, const void* buffer, std::size_t count) {
    WriteInPieces(offset, buffer, count, [this](std::int64_t at, const char* bytes, std::size_t ask) {
        OVERLAPPED where = At(at);
        DWORD put = 0;
        if (!WriteFile(HandleOf(handle_), bytes, static_cast<DWORD>(std::min(ask, LargestCall)), &put, &where))
            RaiseLastError();
        return std::size_t{put};
    });
}

TFileIdentity TFile::Identity() {
    // A handle cannot change its file: its id and volume are the open's, and
    // only its state is asked again (the volume's serial is slow to get).
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    NoteSystemCall();
    NoteSystemCall();
    if (!GetFileInformationByHandleEx(HandleOf(handle_), FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(HandleOf(handle_), FileStandardInfo, &standard, sizeof standard))
        RaiseLastError();
    TFileIdentity id = opened_;
    id.Size = standard.EndOfFile.QuadPart;
    id.ModifiedNs = NsSinceUnixEpoch(basic.LastWriteTime.QuadPart);
    id.ChangedNs = NsSinceUnixEpoch(basic.ChangeTime.QuadPart);
    return id;
}

TFileIdentity TFile::IdentityUnderName(const std::string& name) {
    const TWideName wide = WideNameOf(name);
    if (wide.Device) return {};  // no regular file, and left unopened
    // Only the id is asked of the name's open: the held handle tells the
    // state for less (a handle's first basic facts are slow to get).
    const THandle named = OpenForAttributes(wide.Path);
    TFileIdentity id;
    const TVolume volume = VolumeOf(wide.Path);
    if (volume.Known && !volume.WideIds) {
        id.Device = volume.Serial;
        id.Inode = FileIndexOf(named.Get());
    } else {
        WideIdOf(named.Get(), id);
    }
    if (id.Device != opened_.Device || id.Inode != opened_.Inode) return id;
    return Identity();
}

void TFile::Close() {
    const std::intptr_t handle = std::exchange(handle_, -1);
    if (handle != -1) NoteSystemCall();
    if (handle != -1 && !CloseHandle(HandleOf(handle))) RaiseLastError();
}

bool FileExists(const std::string& name) { return RegularFileLook(name).has_value(); }

// Windows tells devices by name and the open confirms nothing by id, so the
// look keeps only that the name denotes a regular file.
std::optional<TFileIdentity> RegularFileLook(const std::string& name) {
    TFileIdentity regular;
    regular.Regular = true;
    try {
        const TWideName wide = WideNameOf(name);
        if (wide.Device) return std::nullopt;
        NoteSystemCall();
        const DWORD attributes = GetFileAttributesW(wide.Path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
        // A link's attributes are its own: what it leads to decides.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !IdentityThroughOpen(wide.Path).Regular) return std::nullopt;
        return regular;
    } catch (const EInOutError&) {
        return std::nullopt;  // no name a file can have, or a link that leads nowhere
    }
}
