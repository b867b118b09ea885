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
    const TFileIdentity now = IdentityOfName(name);
    if (file_ && now == identity_) return;
    Drop();
    TFile file = TFile::OpenExisting(name);
    identity_ = file.Identity();
    file_ = std::move(file);
}

std::size_t TSlotFile::ReadCounted(std::int64_t offset, void* buffer, std::size_t count) {
    if (count > BlockSize) return file_->ReadCounted(offset, buffer, count);
    const std::int64_t blockEnd = blockOffset_ + static_cast<std::int64_t>(block_.size());
    const bool covered = offset >= blockOffset_ &&
                         (offset + static_cast<std::int64_t>(count) <= blockEnd || blockReachesEnd_);
    if (!covered || block_.empty()) {
        block_.resize(BlockSize);
        const std::size_t got = file_->ReadCounted(offset, block_.data(), BlockSize);
        block_.resize(got);
        blockOffset_ = offset;
        blockReachesEnd_ = got < BlockSize;
    }
    const std::int64_t available = std::max<std::int64_t>(0, blockOffset_ + std::int64_t(block_.size()) - offset);
    const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(available));
    if (n > 0) std::memcpy(buffer, block_.data() + (offset - blockOffset_), n);
    if (ChangedTooRecently(identity_)) block_.clear();
    return n;
}

void TSlotFile::Write(std::int64_t offset, const void* buffer, std::size_t count) {
    try {
        file_->Write(offset, buffer, count);
        const TFileIdentity after = file_->Identity();
        if (after.Size != identity_.Size) {
            block_.clear();
            blockReachesEnd_ = false;
        } else {
            // Keep what was read in step with what was written.
            const std::int64_t from = std::max(offset, blockOffset_);
            const std::int64_t to = std::min(offset + std::int64_t(count), blockOffset_ + std::int64_t(block_.size()));
            if (from < to)
                std::memcpy(block_.data() + (from - blockOffset_), static_cast<const char*>(buffer) + (from - offset),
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
    block_.clear();
    blockOffset_ = 0;
    blockReachesEnd_ = false;
}
