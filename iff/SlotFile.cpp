#include "iff/SlotFile.h"

#include <algorithm>
#include <cerrno>

#include "iff/IffErrors.h"
#include "iff/IffMessages.h"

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
        Drop();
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
    if (scanned_ && *scanned_ != now_) scannedTwoStates_ = true;
    scanned_ = now_;
}

void TSlotFile::ForgetScan() {
    scanned_.reset();
    scannedTwoStates_ = false;
}

void TSlotFile::RequireAsScanned(const std::string& name) const {
    if (!scanned_) throw EIffReader_FileChanged(NotScannedText(name));
    if (scannedTwoStates_ || *scanned_ != now_) throw EIffReader_FileChanged(FileChangedText(name));
}

void TSlotFile::Write(std::int64_t offset, const void* buffer, const void* before, std::size_t count) {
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

void TSlotFile::Drop() noexcept { file_.reset(); }

void TSlotFile::Reset() noexcept {
    Drop();
    adopted_ = false;
    now_ = {};
    ForgetScan();
}
