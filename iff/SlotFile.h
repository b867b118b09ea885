// The file behind a taken slot. Its descriptor may be kept from one reader
// call to the next, but each call first confirms once, by name, that the
// name still denotes the same file (device and inode), and opens it afresh
// otherwise; contents are always read afresh. So every call acts on the file
// the name denotes at that moment, as if it had opened it itself.
//
// A file handed in already open (Adopt) is confirmed through its descriptor
// instead: it is the file, whatever its name denotes by now.
//
// Writes are held to more: bytes placed by a scan of one file must never
// land in another. The slot keeps the stamp of the file as its scan saw it,
// and a write goes only into that file, unchanged since but for the slot's
// own writes. Since a stamp moves in coarse ticks, a write over what the
// scan saw also reads those bytes again first and goes out only over them.
// A file written since the scan stays open until the next scan, so that
// what was written can be put back into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "iff/FileLayer.h"

class TSlotFile {
public:
    // Makes the descriptor refer to what name denotes now, opening it when
    // needed; raises EInOutError as an open would.
    void Confirm(const std::string& name, TFile::TMode mode);
    // Takes a file its caller opened and confirmed; it is never opened again.
    void Adopt(TFile file);
    // The file as this call's confirmation found it.
    const TFileIdentity& Now() const { return now_; }
    // Reads up to count bytes at offset, none past the confirmed end.
    std::size_t ReadCounted(std::int64_t offset, void* buffer, std::size_t count);

    // A scanning call: the file as it stands now is what the scan saw. A
    // scan that saw the file in two states has found chunks of either, so
    // nothing may be written on its strength.
    void NoteScanned();
    // A scan from the start begins.
    void ForgetScan();
    // Raises EIffReader_FileChanged, naming the file, when no scan saw it:
    // asked before the file is opened for a write that could not go out.
    void RequireScan(const std::string& name) const;
    // Raises EIffReader_FileChanged, naming the file, unless the file is
    // the one the scan saw and as it saw it.
    void RequireAsScanned(const std::string& name) const;
    // Writes all count bytes; the file as they leave it stays the scan's.
    // When the write fails, `before` (the count bytes that were there, or
    // nullptr) is put back, since part of the span may have gone out.
    void Write(std::int64_t offset, const void* buffer, const void* before, std::size_t count);
    // Writes count bytes over the last count of the `length` bytes at `at`
    // when one read finds those still `seen` (the rest of them being what
    // marks the place, such as a chunk's header); otherwise raises
    // EIffReader_FileChanged, naming the file, and the scan no longer
    // allows any write. A write that fails puts back seen's bytes.
    void WriteOver(const std::string& name, std::int64_t at, const std::uint8_t* seen, std::size_t length,
                   const void* buffer, std::size_t count);
    // Puts `before` back the same way over the last count of the `length`
    // bytes at `at`, into the file written since the scan whatever the name
    // denotes now, when one read finds them still `written`; false, writing
    // nothing, when they are not or nothing was written.
    bool PutBack(std::int64_t at, const std::uint8_t* written, std::size_t length, const void* before,
                 std::size_t count);

    // Closes the file quietly; nothing was left unwritten, every write was
    // checked. What the scan saw is kept, and so is a file written since,
    // for a put-back.
    void Drop() noexcept;
    // Closes the file and forgets the scan: the slot is given back.
    void Reset() noexcept;

private:
    std::optional<TFile> file_;
    bool fileWritten_ = false;  // file_ was written since the scan
    // A file written since the scan that the name no longer denotes.
    std::optional<TFile> writtenBefore_;
    TFileIdentity now_;
    std::optional<TFileIdentity> scanned_;
    // The scan saw the file in two states, or a write found it changed.
    bool scanOutdated_ = false;
    bool adopted_ = false;  // handed in open: confirmed through it, never by name
};
