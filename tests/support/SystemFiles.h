// What the tests ask of the system beyond the standard library: how many
// files the process holds open, a file nobody may write, and on Windows a
// file that another handle holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How many files the process holds open now (on Windows: handles of any kind).
std::size_t OpenDescriptors();

// Makes a file that nobody may write, not even root or an administrator,
// for as long as it lives: immutable (chattr +i) on Linux, the read-only
// attribute on Windows. ok() is false where the file system cannot.
class TUnwritableFile {
public:
    explicit TUnwritableFile(std::string path);
    ~TUnwritableFile();
    TUnwritableFile(const TUnwritableFile&) = delete;
    TUnwritableFile& operator=(const TUnwritableFile&) = delete;
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

#ifdef _WIN32
// The file opened by another handle for reading and writing, for as long as
// this lives: shared with no one, or, as an editor that writes in place
// holds it, with every reader and writer.
class THeldFile {
public:
    enum class TSharing { None, All };
    explicit THeldFile(const std::string& path, TSharing sharing = TSharing::None);
    ~THeldFile();
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

private:
    void* handle_;
};
#endif
