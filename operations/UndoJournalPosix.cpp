// The journal's files and folders through POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "iff/FileLayerCommon.h"
#include "operations/UndoJournal.h"

namespace {

[[noreturn]] void RaiseErrno() { throw EInOutError(IoCodeFromErrno(errno)); }

// A folder the user owns, or a link the user owns to one.
void RequireOwnFolder(const std::string& path) {
    struct stat st {};
    NoteSystemCall();
    if (lstat(path.c_str(), &st) != 0) RaiseErrno();
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != geteuid())
            throw std::runtime_error(path + " is a link the user does not own; no journal written there");
        NoteSystemCall();
        if (stat(path.c_str(), &st) != 0) RaiseErrno();
    }
    if (!S_ISDIR(st.st_mode)) throw std::runtime_error(path + " is not a folder; no journal written there");
    if (st.st_uid != geteuid()) throw std::runtime_error(path + " belongs to another user; no journal written there");
}

}  // namespace

std::string UndoJournalFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/palette-flags/undo";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        throw std::runtime_error("neither XDG_STATE_HOME nor HOME names a folder for journals");
    return std::string(home) + "/.local/state/palette-flags/undo";
}

// Makes folder, and first the folders above it that are missing, as mkdir -p does.
static void MakeFolders(const std::string& folder) {
    NoteSystemCall();
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return;
    const std::size_t last = folder.find_last_of('/');
    if (errno != ENOENT || last == std::string::npos || last == 0) RaiseErrno();
    MakeFolders(folder.substr(0, last));
    NoteSystemCall();
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) RaiseErrno();
}

void MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) throw EInOutError(IoCodeFromErrno(ENOENT));
    MakeFolders(folder);
    const std::size_t last = folder.find_last_of('/');
    if (last != std::string::npos && last > 0) RequireOwnFolder(folder.substr(0, last));
    RequireOwnFolder(folder);
}

std::unique_ptr<TJournalOutput> TJournalOutput::CreateNew(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    NoteSystemCall();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return nullptr;
        RaiseErrno();
    }
    return std::unique_ptr<TJournalOutput>(new TJournalOutput(fd));
}

TJournalOutput::~TJournalOutput() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

void TJournalOutput::Append(const std::string& bytes) {
    NoteSystemCall();
    const ssize_t n = write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (n < 0) RaiseErrno();
    // A short write leaves a line cut off: the journal ends there, as a killed run's would.
    if (static_cast<std::size_t>(n) != bytes.size()) throw EInOutError(IoDiskFull);
}

void TJournalOutput::Sync() {
    NoteSystemCall();
    if (fdatasync(static_cast<int>(handle_)) != 0) RaiseErrno();
}

void TJournalOutput::Close() {
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    NoteSystemCall();
    if (close(fd) != 0) RaiseErrno();
}
