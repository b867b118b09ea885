// A folder held open while a walk lists it and reads its files, so that
// nothing the walk finds lies outside the folder it was reached through: a
// folder below it is opened through it without following a link, and so are
// its files. On POSIX systems that is a descriptor and openat; on Windows a
// handle that no one may rename or delete the folder past while it is open,
// and every open refuses a reparse point (a symbolic link, a junction, ...).
// Names are UTF-8; failures are raised as EInOutError, as the file layer's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "iff/FileLayer.h"

class TFolder {
public:
    // File: a regular file, where the listing tells it (not on Windows).
    enum class TKind { Folder, Link, File, Other };
    struct TEntry {
        std::string Name;
        TKind Kind = TKind::Other;  // as the listing saw it; every open looks again
    };

    // A folder the user named: a link to it is followed.
    static TFolder Open(const std::string& path);

    TFolder(TFolder&& other) noexcept;
    TFolder& operator=(TFolder&& other) noexcept;
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;
    ~TFolder();

    // The entries but "." and "..", in the order the system gives them.
    std::vector<TEntry> Entries() const;
    // The folder of that name in this one; nullopt when the name is a link
    // now, or no longer a folder, or gone.
    std::optional<TFolder> OpenFolder(const std::string& name) const;
    // The regular file of that name in this one, for reading; anything else
    // (a link too) is refused with "File access denied" without being opened.
    // `listed` File (the listing's word) stands for the look before the open,
    // as a stat before it would: a FIFO or device that took the name since is
    // opened without blocking, refused by the open's own fstat and never read.
    TFile OpenFile(const std::string& name, TKind listed = TKind::Other) const;

    // The name the folder was reached by, and that of an entry in it.
    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& name) const;

private:
    TFolder(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    std::intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE; -1 for none
    std::string path_;
};
