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
    if (adopted_) {
        // Closed after a failure, and not to be found again by name.
        if (!file_) throw EInOutError(IoCodeFromErrno(EBADF));
        now_ = file_->Identity();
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
}

std::size_t TSlotFile::ReadCounted(std::int64_t offset, void* buffer, std::size_t count) {
    const std::int64_t left = std::max<std::int64_t>(0, now_.Size - offset);
    const auto ask = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(count)));
    return ask == 0 ? 0 : file_->ReadCounted(offset, buffer, ask);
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

void TSlotFile::RequireAsScanned(const std::string& name) const {
    RequireScan(name);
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
            scanned_ = now_ = file_->Identity();
        } catch (...) {}
        throw;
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
    target->Write(at + static_cast<std::int64_t>(length - count), before, count);
    return true;
}

void TSlotFile::Drop() noexcept {
    if (!fileWritten_) file_.reset();
}

void TSlotFile::Reset() noexcept {
    file_.reset();
    adopted_ = false;
    now_ = {};
    ForgetScan();
}
