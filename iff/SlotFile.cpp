#include "SlotFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {
// File times tick coarsely (a few milliseconds on ext4, seconds elsewhere): a
// change made within the tick of the last look leaves them as they were. What
// is read of a file changed that recently is used once and not kept.
bool ChangedTooRecently(const TFileIdentity& id) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    constexpr std::int64_t Margin = 2'000'000'000;
    return nowNs - std::max(id.ModifiedNs, id.ChangedNs) < Margin;
}
}  // namespace

void TSlotFile::Attach(const std::string& name) {
    // A file kept from an earlier call is confirmed by name; opening by name
    // needs no confirming.
    if (file_) {
        if (IdentityOfName(name) == identity_) return;
        Drop();
    }
    TFile file = TFile::OpenExisting(name);
    identity_ = file.Identity();
    file_ = std::move(file);
}

std::size_t TSlotFile::ReadCounted(std::int64_t offset, void* buffer, std::size_t count) {
    if (count > BlockSize) return file_->ReadCounted(offset, buffer, count);
    const std::int64_t blockEnd = blockOffset_ + static_cast<std::int64_t>(blockUsed_);
    const bool covered =
        offset >= blockOffset_ && (offset + static_cast<std::int64_t>(count) <= blockEnd || blockReachesEnd_);
    if (!covered || blockUsed_ == 0) {
        if (!block_) block_.reset(new unsigned char[BlockSize]);
        blockUsed_ = 0;  // nothing valid while the read is under way
        const std::size_t got = file_->ReadCounted(offset, block_.get(), BlockSize);
        blockUsed_ = got;
        blockOffset_ = offset;
        blockReachesEnd_ = got < BlockSize;
    }
    const std::int64_t available = std::max<std::int64_t>(0, blockOffset_ + std::int64_t(blockUsed_) - offset);
    const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(available));
    if (n > 0) std::memcpy(buffer, block_.get() + (offset - blockOffset_), n);
    if (ChangedTooRecently(identity_)) blockUsed_ = 0;
    return n;
}

void TSlotFile::Write(std::int64_t offset, const void* buffer, std::size_t count) {
    try {
        file_->Write(offset, buffer, count);
        const TFileIdentity after = file_->Identity();
        if (after.Size != identity_.Size) {
            blockUsed_ = 0;
            blockReachesEnd_ = false;
        } else {
            // Keep what was read in step with what was written.
            const std::int64_t from = std::max(offset, blockOffset_);
            const std::int64_t to = std::min(offset + std::int64_t(count), blockOffset_ + std::int64_t(blockUsed_));
            if (from < to)
                std::memcpy(block_.get() + (from - blockOffset_), static_cast<const char*>(buffer) + (from - offset),
                            static_cast<std::size_t>(to - from));
        }
        identity_ = after;
    } catch (...) {
        Drop();
        throw;
    }
}

void TSlotFile::Drop() noexcept {
    file_.reset();
    identity_ = {};
    blockUsed_ = 0;
    blockOffset_ = 0;
    blockReachesEnd_ = false;
}
