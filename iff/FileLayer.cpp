// The file layer's parts that make no system call: the error table, the
// fault seam and the read counter.
#include "iff/FileLayer.h"

#include <atomic>
#include <cerrno>
#include <utility>

#include "iff/FileLayerCommon.h"

std::string IoErrorMessage(int code) {
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case IoReadBeyondEnd: return "Read beyond end of file";
    case IoDiskFull: return "Disk full";
    case IoInvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

EInOutError::EInOutError(int code) : std::runtime_error(IoErrorMessage(code)), code_(code) {}

int IoCodeFromErrno(int err) {
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
#ifdef ELOOP
    case ELOOP:
#endif
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case ENXIO:  // a FIFO without a reader, a device without its driver
    case ENODEV: return 5;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return IoDiskFull;
    // Kept apart from the table's own codes (EIO is 5, which is "File access denied").
    default: return IoUnmappedErrnoBase + err;
    }
}

namespace {
// Counted from every thread that reads or writes.
std::atomic<std::uint64_t> ReadBytesAsked{0};
std::atomic<std::uint64_t> SystemCalls{0};

TFileFault& Fault() {
    static TFileFault fault;
    return fault;
}
}  // namespace

void SetFileFault(TFileFault fault) { Fault() = std::move(fault); }

int InjectedFileError(TFileCall call, std::size_t& count) { return Fault() ? Fault()(call, count) : 0; }

void NoteReadBytesAsked(std::size_t count) { ReadBytesAsked.fetch_add(count, std::memory_order_relaxed); }

std::uint64_t ReadBytesAskedForTests() { return ReadBytesAsked; }
void ResetReadBytesAskedForTests() { ReadBytesAsked = 0; }

thread_local std::uint64_t SystemCallsOnThisThread = 0;

void NoteSystemCall() {
    SystemCalls.fetch_add(1, std::memory_order_relaxed);
    ++SystemCallsOnThisThread;
}

std::uint64_t SystemCallsForTests() { return SystemCalls; }
std::uint64_t SystemCallsOnThisThreadForTests() { return SystemCallsOnThisThread; }
void ResetSystemCallsForTests() { SystemCalls = 0; }

void CheckFileName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) throw EInOutError(3);
}

void TFile::ReadExact(std::int64_t offset, void* buffer, std::size_t count) {
    if (ReadCounted(offset, buffer, count) < count) throw EInOutError(IoReadBeyondEnd);
}

std::int64_t TFile::Size() { return Identity().Size; }
