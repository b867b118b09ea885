// The journal's files and folders through POSIX calls.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

std::function<int()>& AllocationFault() {
    static std::function<int()> fault;
    return fault;
}

// The first chunk holds a run of some hundred files; each one after it
// doubles what is allocated, up to MaxChunk, so that a long run allocates
// now and then and a killed one leaves at most MaxChunk of NUL bytes.
constexpr std::size_t FirstChunk = 64 * 1024, MaxChunk = 4 * 1024 * 1024;
// The mapping reaches this far from the start (past the file's end, where
// nothing is stored), so that a chunk allocated is no new mapping.
constexpr std::size_t FirstWindow = 64 * 1024 * 1024;

// Blocks for the file from `from` on, so that a store there can never meet
// a full disk; 0 or the errno.
int AllocateAhead(int fd, std::size_t from, std::size_t length) {
    if (AllocationFault())
        if (const int err = AllocationFault()()) return err;
    NoteSystemCall();
    return fallocate(fd, 0, static_cast<off_t>(from), static_cast<off_t>(length)) == 0 ? 0 : errno;
}

// A file system that allocates nothing ahead, or maps no file.
bool CannotMap(int err) { return err == EOPNOTSUPP || err == ENOSYS || err == ENODEV; }

char* MapShared(int fd, std::size_t length) {
    NoteSystemCall();
    void* at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return at == MAP_FAILED ? nullptr : static_cast<char*>(at);
}

}  // namespace

void SetJournalAllocationFaultForTests(std::function<int()> fault) { AllocationFault() = std::move(fault); }

bool JournalIsBeingWritten(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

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
    // Read and write: a shared mapping that is stored into needs both.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return nullptr;
        RaiseErrno();
    }
    std::unique_ptr<TJournalOutput> out(new TJournalOutput(fd));
    // Held while the run appends (and dropped by the system when it is
    // killed), so that a reader tells a journal still being written.
    NoteSystemCall();
    (void)flock(fd, LOCK_EX | LOCK_NB);
    int err = AllocateAhead(fd, 0, FirstChunk);
    if (err == 0) {
        out->mapped_ = MapShared(fd, FirstWindow);
        if (out->mapped_) {
            out->window_ = FirstWindow;
            out->allocated_ = FirstChunk;
            return out;
        }
        NoteSystemCall();
        if (ftruncate(fd, 0) == 0) return out;  // no mapping: one write per append
        err = errno;
    }
    if (CannotMap(err)) return out;
    // A full disk, or another failure: no journal, not even an empty one.
    out.reset();
    NoteSystemCall();
    unlink(path.c_str());
    throw EInOutError(IoCodeFromErrno(err));
}

TJournalOutput::~TJournalOutput() {
    if (handle_ < 0) return;
    if (mapped_) (void)UnmapAndCut();
    close(static_cast<int>(handle_));
}

void TJournalOutput::Append(const std::string& bytes) {
    if (bytes.empty()) return;
    if (mapped_ && appended_ + bytes.size() > allocated_) Grow(bytes.size());
    if (mapped_) {
        char* const at = mapped_ + appended_;
        std::memcpy(at, bytes.data(), bytes.size() - 1);
        // The line break after every other byte of the line: a line that a
        // killed run left ending is whole, one cut short has none.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        at[bytes.size() - 1] = bytes.back();
        appended_ += bytes.size();
        return;
    }
    NoteSystemCall();
    const ssize_t n = write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (n < 0) RaiseErrno();
    // A short write leaves a line cut off: the journal ends there, as a killed run's would.
    if (static_cast<std::size_t>(n) != bytes.size()) throw EInOutError(IoDiskFull);
}

void TJournalOutput::Grow(std::size_t needed) {
    const int fd = static_cast<int>(handle_);
    std::size_t target = allocated_;
    while (target < appended_ + needed) target += std::clamp(target, FirstChunk, MaxChunk);
    if (const int err = AllocateAhead(fd, allocated_, target - allocated_)) {
        if (CannotMap(err)) return StopMapping();
        throw EInOutError(IoCodeFromErrno(err));  // nothing stored: the file is not written
    }
    allocated_ = target;
    if (allocated_ <= window_) return;
    std::size_t window = window_;
    while (window < allocated_) window *= 2;
    char* const larger = MapShared(fd, window);
    if (!larger) return StopMapping();  // no room for it: one write per append from here on
    NoteSystemCall();
    munmap(mapped_, window_);
    mapped_ = larger;
    window_ = window;
}

int TJournalOutput::UnmapAndCut() {
    if (mapped_) {
        NoteSystemCall();
        munmap(mapped_, window_);
        mapped_ = nullptr;
    }
    NoteSystemCall();
    return ftruncate(static_cast<int>(handle_), static_cast<off_t>(appended_)) == 0 ? 0 : errno;
}

void TJournalOutput::StopMapping() {
    if (const int err = UnmapAndCut()) throw EInOutError(IoCodeFromErrno(err));
    NoteSystemCall();
    if (lseek(static_cast<int>(handle_), static_cast<off_t>(appended_), SEEK_SET) < 0) RaiseErrno();
}

void TJournalOutput::Sync() {
    if (mapped_) {
        NoteSystemCall();
        if (msync(mapped_, allocated_, MS_SYNC) != 0) RaiseErrno();
    }
    NoteSystemCall();
    if (fdatasync(static_cast<int>(handle_)) != 0) RaiseErrno();
}

void TJournalOutput::Close() {
    const int fd = static_cast<int>(handle_);
    // Cut to what was appended, so that a finished journal holds no NUL
    // byte. The cut comes after the sync: a power cut may leave the NUL
    // end on disk, which readers take as nothing.
    if (mapped_) {
        if (const int err = UnmapAndCut()) {
            handle_ = -1;
            close(fd);
            throw EInOutError(IoCodeFromErrno(err));
        }
    }
    handle_ = -1;
    NoteSystemCall();
    if (close(fd) != 0) RaiseErrno();
}
