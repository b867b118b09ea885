// The journal's files and folders through Win32 calls. The folder lies in
// the user's own profile, whose permissions keep other users out.
#include <windows.h>

#include <stdexcept>
#include <vector>

#include "iff/FileLayerCommon.h"
#include "iff/FileLayerWin32.h"
#include "operations/UndoJournal.h"

namespace {

// A folder that is no reparse point (a link or a junction).
void RequirePlainFolder(const std::string& folder) {
    NoteSystemCall();
    const DWORD attributes = GetFileAttributesW(WideNameOf(folder).Path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) RaiseLastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw std::runtime_error(folder + " is not a folder");
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw std::runtime_error(folder + " is a link; no journal written there");
}

}  // namespace

std::string UndoJournalFolder() {
    std::vector<wchar_t> wide(32768);
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", wide.data(), static_cast<DWORD>(wide.size()));
    if (length == 0 || length >= wide.size()) throw std::runtime_error("LOCALAPPDATA names no folder for journals");
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), utf8.data(), bytes, nullptr, nullptr);
    return utf8 + "\\palette-flags\\undo";
}

// Makes folder, and first the folders above it that are missing.
static void MakeFolders(const std::string& folder) {
    NoteSystemCall();
    if (CreateDirectoryW(WideNameOf(folder).Path.c_str(), nullptr)) return;
    DWORD err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS) return;
    const std::size_t last = folder.find_last_of("\\/");
    if (err != ERROR_PATH_NOT_FOUND || last == std::string::npos || last < 3) RaiseWin32(err);
    MakeFolders(folder.substr(0, last));
    NoteSystemCall();
    if (!CreateDirectoryW(WideNameOf(folder).Path.c_str(), nullptr) && (err = GetLastError()) != ERROR_ALREADY_EXISTS)
        RaiseWin32(err);
}

void MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) throw EInOutError(IoCodeFromWin32Error(ERROR_PATH_NOT_FOUND));
    MakeFolders(folder);
    const std::size_t last = folder.find_last_of("\\/");
    if (last != std::string::npos && last > 2) RequirePlainFolder(folder.substr(0, last));
    RequirePlainFolder(folder);
}

// A run holds its journal open for writing and lets others only read it, so
// an open that will not share writing fails while the run goes on; the
// system closes the run's handle when it is killed.
bool JournalIsBeingWritten(const std::string& path) {
    NoteSystemCall();
    const HANDLE probe = CreateFileW(WideNameOf(path).Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::unique_ptr<TJournalOutput> TJournalOutput::CreateNew(const std::string& folder, const std::string& name) {
    NoteSystemCall();
    HANDLE handle = CreateFileW(WideNameOf(folder + "\\" + name).Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return nullptr;
        RaiseWin32(err);
    }
    return std::unique_ptr<TJournalOutput>(new TJournalOutput(reinterpret_cast<std::intptr_t>(handle)));
}

TJournalOutput::~TJournalOutput() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void TJournalOutput::Append(const std::string& bytes) {
    NoteSystemCall();
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr))
        RaiseLastError();
    if (written != bytes.size()) throw EInOutError(IoDiskFull);
}

void TJournalOutput::Sync() {
    NoteSystemCall();
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(handle_))) RaiseLastError();
}

void TJournalOutput::Close() {
    const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    handle_ = -1;
    NoteSystemCall();
    if (!CloseHandle(handle)) RaiseLastError();
}
