// The file layer under the IFF reader: open an existing file for reading and
// writing (never creating or truncating it), read and write at absolute
// offsets, close. Every failure is raised as EInOutError with the code and
// message of the reader's table. Names are UTF-8. One implementation per
// system: POSIX calls (FileLayerPosix.cpp) or Win32 calls (FileLayerWin32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// The I/O exception: an error code and the message chosen by it.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int code);
    int ErrorCode() const noexcept { return code_; }

private:
    int code_;
};

// Codes of the file layer itself (the others are the system's error numbers).
inline constexpr int IoReadBeyondEnd = 100;
inline constexpr int IoDiskFull = 101;
inline constexpr int IoInvalidNumericInput = 106;
// A system error with no cause of its own in the table: this plus its errno,
// or on Windows plus its Win32 error code (GetLastError).
inline constexpr int IoUnmappedErrnoBase = 1000;

// "File not found", "Invalid numeric input", "I/O error 42", ...
std::string IoErrorMessage(int code);

// Maps an errno value onto the table's codes.
int IoCodeFromErrno(int err);
#ifdef _WIN32
// Maps a Win32 error code onto the table's codes.
int IoCodeFromWin32Error(unsigned long err);
#endif

// Where tests make the layer fail as a full disk or a failing device would.
// The fault is asked before each call; it returns an errno to fail with, or 0,
// and may shrink count to make a read or write fall short. It speaks errno
// on Windows too, so that one table of faults serves both systems.
enum class TFileCall { Open, Read, Write };
using TFileFault = std::function<int(TFileCall call, std::size_t& count)>;
void SetFileFault(TFileFault fault);  // an empty fault clears it

// What tells one state of a file from another. On Windows the device is the
// volume's serial number and the inode the file's id (its 128 bits folded).
struct TFileIdentity {
    std::uint64_t Device = 0, Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0, ChangedNs = 0;
    bool Regular = false;
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

// The identity of what name denotes now; raises EInOutError as an open would
// for a name that denotes nothing.
TFileIdentity IdentityOfName(const std::string& name);

// Test hook: the bytes asked of read calls since the last reset, so that a
// test or a benchmark can tell how much a job reads.
std::uint64_t ReadBytesAskedForTests();
void ResetReadBytesAskedForTests();
// Test hook: the system calls the layer made since the last reset (a look
// at a name, an open, an fstat, a read, a write, a close, ...), so that a
// test can tell what a job costs the system per file.
std::uint64_t SystemCallsForTests();
void ResetSystemCallsForTests();
// The same calls made by the calling thread alone, since it started.
std::uint64_t SystemCallsOnThisThreadForTests();
#ifdef _WIN32
// Test hook: how often the layer asked for a volume's serial number since
// the program started; at most once per volume, and per file only on ReFS.
std::uint64_t VolumeSerialQueriesForTests();
#endif

// One open file. Only regular files are opened: the name is looked at first,
// and anything else is refused with "File access denied" without being
// opened, since even a moment's open disturbs a FIFO or a device.
class TFile {
public:
    enum class TMode { ReadWrite, ReadOnly };

    // `looked`: what RegularFileLook(name) gave just before, to stand for
    // the open's own look; the open confirms it all the same.
    static TFile OpenExisting(const std::string& name, TMode mode = TMode::ReadWrite,
                              const TFileIdentity* looked = nullptr);

    TFile(TFile&& other) noexcept;
    TFile& operator=(TFile&& other) noexcept;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    ~TFile();  // closes quietly when Close was not called

    // Reads up to count bytes at offset; returns how many arrived (fewer
    // only where the file ends).
    std::size_t ReadCounted(std::int64_t offset, void* buffer, std::size_t count);
    // Reads exactly count bytes or fails with "Read beyond end of file".
    void ReadExact(std::int64_t offset, void* buffer, std::size_t count);
    // Writes all count bytes at offset or fails ("Disk full" on a short write).
    void Write(std::int64_t offset, const void* buffer, std::size_t count);
    std::int64_t Size();
    TFileIdentity Identity();
    // Identity() when name still denotes this file; otherwise what name
    // denotes now, which compares unequal to it. Raises as IdentityOfName.
    TFileIdentity IdentityUnderName(const std::string& name);
    // The identity the file had when it was opened.
    const TFileIdentity& OpenedIdentity() const { return opened_; }
    void Close();

private:
    friend class TFolder;  // opens the files of a walked folder through it
    explicit TFile(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE; -1 for none
    TFileIdentity opened_;
};

// True when the name denotes an existing regular file (a folder does not count).
bool FileExists(const std::string& name);
// The same look, keeping what it saw for an open to follow: nullopt unless
// the name denotes an existing regular file.
std::optional<TFileIdentity> RegularFileLook(const std::string& name);
