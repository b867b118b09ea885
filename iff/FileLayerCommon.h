// What the file layer's two implementations share; for them only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "iff/FileLayer.h"

// 0, or the errno an injected fault asks a call to fail with.
int InjectedFileError(TFileCall call, std::size_t& count);
// Counts bytes asked of a read call, for ReadBytesAskedForTests.
void NoteReadBytesAsked(std::size_t count);
// Counts one system call, for SystemCallsForTests.
void NoteSystemCall();
// Raises "Invalid filename" for a name no file can have: empty, or holding a
// NUL byte (which would denote a shorter name, not this one).
void CheckFileName(const std::string& name);

// The loops around one system call that reads or writes at an offset, the
// same on both systems: the fault seam asked before each call, short counts
// taken as they come. `call(offset, bytes, count)` makes the one call and
// returns the bytes it moved; it raises its own errors.
template <class TCall>
std::size_t ReadInPieces(std::int64_t offset, void* buffer, std::size_t count, TCall call) {
    std::size_t done = 0;
    while (done < count) {
        std::size_t ask = count - done;
        if (const int err = InjectedFileError(TFileCall::Read, ask)) throw EInOutError(IoCodeFromErrno(err));
        if (ask == 0) break;
        NoteReadBytesAsked(ask);
        NoteSystemCall();
        const std::size_t got = call(offset + static_cast<std::int64_t>(done), static_cast<char*>(buffer) + done, ask);
        if (got == 0) break;  // the end of the file
        done += got;
    }
    return done;
}

// As ReadInPieces; a call that moves nothing is a full disk.
template <class TCall>
void WriteInPieces(std::int64_t offset, const void* buffer, std::size_t count, TCall call) {
    std::size_t done = 0;
    while (done < count) {
        std::size_t ask = count - done;
        if (const int err = InjectedFileError(TFileCall::Write, ask)) throw EInOutError(IoCodeFromErrno(err));
        if (ask == 0) throw EInOutError(IoDiskFull);
        NoteSystemCall();
        const std::size_t put =
            call(offset + static_cast<std::int64_t>(done), static_cast<const char*>(buffer) + done, ask);
        if (put == 0) throw EInOutError(IoDiskFull);
        done += put;
    }
}
