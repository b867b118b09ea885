// The file layer on POSIX systems: stat before open, pread and pwrite.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "iff/FileLayer.h"
#include "iff/FileLayerCommon.h"

namespace {
[[noreturn]] void RaiseErrno() { throw EInOutError(IoCodeFromErrno(errno)); }

// True when the folder that would hold name is there, so that a name that
// denotes nothing is a missing file rather than a path that leads nowhere.
bool FolderOfNameExists(const std::string& name) {
    std::size_t end = name.size();
    while (end > 1 && name[end - 1] == '/') --end;
    const std::size_t slash = name.rfind('/', end - 1);
    if (slash == std::string::npos) return true;  // the working folder
    const std::string folder = slash == 0 ? "/" : name.substr(0, slash);
    struct stat st {};
    NoteSystemCall();
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error of a call by name: a missing folder on the way is a path not
// found (3), a missing file in an existing folder a file not found (2).
[[noreturn]] void RaiseNameError(const std::string& name) {
    const int err = errno;
    if (err == ENOENT && !FolderOfNameExists(name)) throw EInOutError(3);
    throw EInOutError(IoCodeFromErrno(err));
}

TFileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
            std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec,
            S_ISREG(st.st_mode)};
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

void CloseQuietly(std::intptr_t handle) {
    NoteSystemCall();
    ::close(Descriptor(handle));
}
}  // namespace

TFileIdentity IdentityOfName(const std::string& name) {
    CheckFileName(name);
    struct stat st {};
    NoteSystemCall();
    if (::stat(name.c_str(), &st) != 0) RaiseNameError(name);
    return IdentityOf(st);
}

TFile TFile::OpenExisting(const std::string& name, TMode mode, const TFileIdentity* looked) {
    const int access = mode == TMode::ReadWrite ? O_RDWR : O_RDONLY;
    // A rename between the look and the open can put another file under the
    // name; one more try settles an ordinary replacement.
    for (int attempt = 0;; ++attempt) {
        // A retry looks afresh.
        const TFileIdentity look = looked && attempt == 0 ? *looked : IdentityOfName(name);
        if (!look.Regular) throw EInOutError(5);
        std::size_t none = 0;
        if (const int err = InjectedFileError(TFileCall::Open, none)) throw EInOutError(IoCodeFromErrno(err));
        // O_NONBLOCK still, in case a FIFO takes the name after the look.
        NoteSystemCall();
        const int fd = ::open(name.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) RaiseNameError(name);
        TFile file(fd);
        file.opened_ = file.Identity();
        if (file.opened_.Regular && file.opened_.Device == look.Device && file.opened_.Inode == look.Inode) return file;
        if (attempt == 1) throw EInOutError(5);
    }
}

TFile::TFile(TFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)), opened_(other.opened_) {}

TFile& TFile::operator=(TFile&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) CloseQuietly(handle_);
        handle_ = std::exchange(other.handle_, -1);
        opened_ = other.opened_;
    }
    return *this;
}

TFile::~TFile() {
    if (handle_ >= 0) CloseQuietly(handle_);
}

std::size_t TFile::ReadCounted(std::int64_t offset, void* buffer, std::size_t count) {
    return ReadInPieces(offset, buffer, count, [this](std::int64_t at, char* bytes, std::size_t ask) {
        while (true) {
            const ssize_t n = ::pread(Descriptor(handle_), bytes, ask, static_cast<off_t>(at));
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) RaiseErrno();
            NoteSystemCall();  // and again
        }
    });
}

void TFile::Write(std::int64_t offset, const void* buffer, std::size_t count) {
    WriteInPieces(offset, buffer, count, [this](std::int64_t at, const char* bytes, std::size_t ask) {
        while (true) {
            const ssize_t n = ::pwrite(Descriptor(handle_), bytes, ask, static_cast<off_t>(at));
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) RaiseErrno();
            NoteSystemCall();
        }
    });
}

TFileIdentity TFile::Identity() {
    struct stat st {};
    NoteSystemCall();
    if (::fstat(Descriptor(handle_), &st) != 0) RaiseErrno();
    return IdentityOf(st);
}

// One stat by name tells both whether the name still leads here and the state.
TFileIdentity TFile::IdentityUnderName(const std::string& name) { return IdentityOfName(name); }

void TFile::Close() {
    const std::intptr_t handle = std::exchange(handle_, -1);
    if (handle >= 0) NoteSystemCall();
    if (handle >= 0 && ::close(Descriptor(handle)) != 0 && errno != EINTR) RaiseErrno();
}

bool FileExists(const std::string& name) { return RegularFileLook(name).has_value(); }

std::optional<TFileIdentity> RegularFileLook(const std::string& name) {
    // A name with a NUL byte in it denotes no file at all, not a shorter name.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    struct stat st {};
    NoteSystemCall();
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return IdentityOf(st);
}
