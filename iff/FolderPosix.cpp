// Folders on POSIX systems: a descriptor per folder, openat below it with
// O_NOFOLLOW, and the listing read through a copy of that descriptor.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "iff/FileLayerCommon.h"
#include "iff/Folder.h"

namespace {
[[noreturn]] void RaiseErrno() { throw EInOutError(IoCodeFromErrno(errno)); }

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// A name in a folder: one component, so that it cannot lead out of it.
void CheckEntryName(const std::string& name) {
    CheckFileName(name);
    if (name.find('/') != std::string::npos || name == "." || name == "..") throw EInOutError(3);
}

TFolder::TKind KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return TFolder::TKind::Link;
    if (S_ISREG(mode)) return TFolder::TKind::File;
    return S_ISDIR(mode) ? TFolder::TKind::Folder : TFolder::TKind::Other;
}

struct TDirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
}  // namespace

TFolder TFolder::Open(const std::string& path) {
    CheckFileName(path);
    // O_NONBLOCK in case a FIFO takes the name: O_DIRECTORY refuses it unopened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) RaiseErrno();
    return TFolder(fd, path);
}

TFolder::TFolder(TFolder&& other) noexcept : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

TFolder& TFolder::operator=(TFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(Descriptor(handle_));
        handle_ = std::exchange(other.handle_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

TFolder::~TFolder() {
    if (handle_ >= 0) ::close(Descriptor(handle_));
}

std::string TFolder::PathOf(const std::string& name) const {
    return path_.ends_with('/') ? path_ + name : path_ + '/' + name;
}

std::vector<TFolder::TEntry> TFolder::Entries() const {
    // closedir closes the descriptor it reads, so it gets a copy of ours.
    const int copy = ::fcntl(Descriptor(handle_), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) RaiseErrno();
    const std::unique_ptr<DIR, TDirCloser> dir(::fdopendir(copy));
    if (!dir) {
        const int err = errno;
        ::close(copy);
        throw EInOutError(IoCodeFromErrno(err));
    }
    ::rewinddir(dir.get());  // the copy shares the position of ours
    std::vector<TEntry> entries;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) RaiseErrno();
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        TKind kind = TKind::Other;
        switch (entry->d_type) {
        case DT_DIR: kind = TKind::Folder; break;
        case DT_LNK: kind = TKind::Link; break;
        case DT_REG: kind = TKind::File; break;
        case DT_UNKNOWN: {
            // Some file systems leave the type to a look of its own.
            struct stat st {};
            if (::fstatat(Descriptor(handle_), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;  // gone since the listing
                RaiseErrno();
            }
            kind = KindOf(st.st_mode);
            break;
        }
        default: break;
        }
        entries.push_back({name, kind});
    }
    return entries;
}

std::optional<TFolder> TFolder::OpenFolder(const std::string& name) const {
    CheckEntryName(name);
    const int fd =
        ::openat(Descriptor(handle_), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A link (ELOOP), no folder any more (ENOTDIR), or gone: nothing to walk.
        if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) return std::nullopt;
        RaiseErrno();
    }
    return TFolder(fd, PathOf(name));
}

TFile TFolder::OpenFile(const std::string& name, TKind listed) const {
    CheckEntryName(name);
    const int folder = Descriptor(handle_);
    // One more try settles an ordinary replacement between the look and the open.
    for (int attempt = 0;; ++attempt) {
        // The listing's word stands for the first look; a retry looks itself.
        const bool asListed = attempt == 0 && listed == TKind::File;
        struct stat looked {};
        if (!asListed) {
            NoteSystemCall();
            if (::fstatat(folder, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0) RaiseErrno();
            if (!S_ISREG(looked.st_mode)) throw EInOutError(5);
        }
        std::size_t none = 0;
        if (const int err = InjectedFileError(TFileCall::Open, none)) throw EInOutError(IoCodeFromErrno(err));
        // O_NONBLOCK still, in case a FIFO takes the name after the look.
        NoteSystemCall();
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP) throw EInOutError(5);  // a link took the name
            RaiseErrno();
        }
        TFile file(fd);
        file.opened_ = file.Identity();
        if (file.opened_.Regular && (asListed || (file.opened_.Device == static_cast<std::uint64_t>(looked.st_dev) &&
                                                  file.opened_.Inode == static_cast<std::uint64_t>(looked.st_ino))))
            return file;
        if (attempt == 1) throw EInOutError(5);
    }
}
