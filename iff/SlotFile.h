// The file behind a taken slot. Its descriptor may be kept from one reader
// call to the next, but each call first confirms once, by name, that the
// name still denotes the same file (device and inode), and opens it afresh
// otherwise; contents are always read afresh. So every call acts on the file
// the name denotes at that moment, as if it had opened it itself.
//
// A file held for one operation (Hold, or handed in already open by Adopt)
// is opened and confirmed once and then never looked up by name again: it
// is the file, whatever its name denotes by now. Its headers are read in
// blocks of up to 64 KiB that it keeps until the slot is given back, and
// its state is asked again only just before a write: by name for a file
// opened by name, which must still denote it, else through the descriptor.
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
#include <memory>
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
    // The next Confirm opens the file once and holds it until Reset. A look
    // its caller made at the name just before stands for the open's own.
    void Hold(const TFileIdentity* looked);
    bool Held() const { return held_; }
    // A held file's bytes from start on, out of its block (read afresh from
    // start when the block does not hold `want` of them): how many, at most
    // want, fewer where the file ends; nullopt for a file that is not held.
    // The bytes stay valid until the next call.
    std::optional<std::size_t> HeldBytes(std::int64_t start, std::size_t want, const unsigned char*& bytes);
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
    // A held file's state is asked here, right before the write.
    void RequireAsScanned(const std::string& name);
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
    bool held_ = false;     // opened once for the operation, adopted files too
    std::optional<TFileIdentity> looked_;
    // Our own write moved the stamp: the next write takes it before its check.
    bool stampDue_ = false;

    // Copies what was written into the block, so that later reads see it.
    void NoteWritten(std::int64_t offset, const void* buffer, std::size_t count);
    static constexpr std::size_t BlockLength = 64 * 1024;
    std::unique_ptr<unsigned char[]> block_;
    std::int64_t blockFrom_ = 0;
    std::size_t blockUsed_ = 0;
    bool blockFilled_ = false;
    bool blockReachesEnd_ = false;
};
