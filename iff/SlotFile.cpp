#include "iff/SlotFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "iff/IffErrors.h"
#include "iff/IffMessages.h"

namespace {

// One read of the length bytes at `at`: true when they are all there and
// are `expected`.
bool Holds(TFile& file, std::int64_t at, const std::uint8_t* expected, std::size_t length) {
    // A chunk's header and a marking fit here; more is read into the heap.
    std::array<std::uint8_t, 32> small;
    std::vector<std::uint8_t> large;
    std::uint8_t* got = small.data();
    if (length > small.size()) {
        large.resize(length);
        got = large.data();
    }
    return file.ReadCounted(at, got, length) == length && std::memcmp(got, expected, length) == 0;
}

}  // namespace

void TSlotFile::Confirm(const std::string& name, TFile::TMode mode) {
    if (held_) {
        if (file_) return;
        // Given back after a failure, and not to be found again by name.
        if (adopted_ || !looked_) throw EInOutError(IoCodeFromErrno(EBADF));
        TFile file = TFile::OpenExisting(name, mode, looked_->Regular ? &*looked_ : nullptr);
        looked_.reset();
        now_ = file.OpenedIdentity();
        file_ = std::move(file);
        return;
    }
    if (file_) {
        const TFileIdentity named = IdentityOfName(name);
        if (named.Device == now_.Device && named.Inode == now_.Inode) {
            now_ = named;
            return;
        }
        // Another file has the name now; one written since the scan is kept.
        if (fileWritten_) writtenBefore_ = std::move(file_);
        file_.reset();
        fileWritten_ = false;
    }
    TFile file = TFile::OpenExisting(name, mode);
    now_ = file.OpenedIdentity();
    file_ = std::move(file);
}

void TSlotFile::Adopt(TFile file) {
    Reset();
    now_ = file.OpenedIdentity();
    file_ = std::move(file);
    adopted_ = true;
    held_ = true;
}

void TSlotFile::Hold(const TFileIdentity* looked) {
    Reset();
    held_ = true;
    // Regular false: no look to stand for the open's own.
    looked_ = looked ? *looked : TFileIdentity{};
}

std::optional<std::size_t> TSlotFile::HeldBytes(std::int64_t start, std::size_t want, const unsigned char*& bytes) {
    if (!held_) return std::nullopt;
    const std::int64_t blockEnd = blockFrom_ + static_cast<std::int64_t>(blockUsed_);
    const bool covered = blockFilled_ && start >= blockFrom_ &&
                         (start + static_cast<std::int64_t>(want) <= blockEnd || blockReachesEnd_);
    if (!covered) {
        // Sized from the size the open confirmed, never from a number in the file.
        const std::int64_t left = std::max<std::int64_t>(0, now_.Size - start);
        const auto ask = static_cast<std::size_t>(std::min<std::int64_t>(left, BlockLength));
        if (!block_) block_.reset(new unsigned char[BlockLength]);  // only bytes that arrive are looked at
        blockFilled_ = false;                                       // nothing valid if the read raises
        blockUsed_ = ask == 0 ? 0 : file_->ReadCounted(start, block_.get(), ask);
        blockFrom_ = start;
        blockReachesEnd_ = blockUsed_ < ask || start + static_cast<std::int64_t>(blockUsed_) >= now_.Size;
        blockFilled_ = true;
    }
    const std::int64_t left = blockFrom_ + static_cast<std::int64_t>(blockUsed_) - start;
    bytes = block_.get() + (left > 0 ? start - blockFrom_ : 0);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(want)));
}

void TSlotFile::NoteWritten(std::int64_t offset, const void* buffer, std::size_t count) {
    if (!blockFilled_) return;
    const std::int64_t from = std::max(offset, blockFrom_);
    const std::int64_t to =
        std::min(offset + static_cast<std::int64_t>(count), blockFrom_ + static_cast<std::int64_t>(blockUsed_));
    if (from < to)
        std::memcpy(block_.get() + (from - blockFrom_), static_cast<const unsigned char*>(buffer) + (from - offset),
                    static_cast<std::size_t>(to - from));
}

std::size_t TSlotFile::ReadCounted(std::int64_t offset, void* buffer, std::size_t count) {
    const std::int64_t left = std::max<std::int64_t>(0, now_.Size - offset);
    const auto ask = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(count)));
    if (ask == 0) return 0;
    if (held_ && blockFilled_ && offset >= blockFrom_ &&
        offset + static_cast<std::int64_t>(ask) <= blockFrom_ + static_cast<std::int64_t>(blockUsed_)) {
        std::memcpy(buffer, block_.get() + (offset - blockFrom_), ask);
        return ask;
    }
    return file_->ReadCounted(offset, buffer, ask);
}

void TSlotFile::NoteScanned() {
    if (scanned_ && *scanned_ != now_) scanOutdated_ = true;
    scanned_ = now_;
}

void TSlotFile::ForgetScan() {
    scanned_.reset();
    scanOutdated_ = false;
    // What was written on the strength of the last scan is no longer put back.
    writtenBefore_.reset();
    fileWritten_ = false;
}

void TSlotFile::RequireScan(const std::string& name) const {
    if (!scanned_) throw EIffReader_FileChanged(NotScannedText(name));
}

void TSlotFile::RequireAsScanned(const std::string& name) {
    RequireScan(name);
    if (held_ && file_) {
        if (stampDue_) scanned_ = file_->Identity();
        stampDue_ = false;
        // Once by name for a file opened by name: one the name no longer
        // denotes is not written on, as it never was.
        now_ = adopted_ ? file_->Identity() : file_->IdentityUnderName(name);
    }
    if (scanOutdated_ || *scanned_ != now_) throw EIffReader_FileChanged(FileChangedText(name));
}

void TSlotFile::Write(std::int64_t offset, const void* buffer, const void* before, std::size_t count) {
    fileWritten_ = true;  // a failed write may have put part of it out
    try {
        file_->Write(offset, buffer, count);
    } catch (...) {
        if (!before) throw;
        // Through the same descriptor: the name may denote another file by now.
        try {
            file_->Write(offset, before, count);
            NoteWritten(offset, before, count);
            scanned_ = now_ = file_->Identity();
        } catch (...) {}
        throw;
    }
    NoteWritten(offset, buffer, count);
    if (held_) {
        // Nothing but this operation's own code runs before its next write,
        // which takes the stamp first; one that writes once never needs it.
        stampDue_ = true;
        now_.Size = std::max(now_.Size, offset + static_cast<std::int64_t>(count));
        scanned_ = now_;
        return;
    }
    scanned_ = now_ = file_->Identity();
}

void TSlotFile::WriteOver(const std::string& name, std::int64_t at, const std::uint8_t* seen, std::size_t length,
                          const void* buffer, std::size_t count) {
    if (!Holds(*file_, at, seen, length)) {
        scanOutdated_ = true;
        throw EIffReader_FileChanged(FileChangedText(name));
    }
    const std::size_t lead = length - count;
    Write(at + static_cast<std::int64_t>(lead), buffer, seen + lead, count);
}

bool TSlotFile::PutBack(std::int64_t at, const std::uint8_t* written, std::size_t length, const void* before,
                        std::size_t count) {
    TFile* target = file_ && fileWritten_ ? &*file_ : writtenBefore_ ? &*writtenBefore_ : nullptr;
    if (!target || !Holds(*target, at, written, length)) return false;
    const std::int64_t offset = at + static_cast<std::int64_t>(length - count);
    target->Write(offset, before, count);
    if (file_ && target == &*file_) NoteWritten(offset, before, count);
    return true;
}

void TSlotFile::Drop() noexcept {
    // A held file stays open to the end of its operation, never opened twice.
    if (!fileWritten_ && !held_) file_.reset();
}

void TSlotFile::Reset() noexcept {
    file_.reset();
    adopted_ = false;
    held_ = false;
    looked_.reset();
    stampDue_ = false;
    blockFilled_ = false;
    blockUsed_ = 0;
    now_ = {};
    ForgetScan();
}
