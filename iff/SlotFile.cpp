#include "iff/SlotFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {
// File times tick coarsely (a few milliseconds where they carry nanoseconds,
// whole seconds where they do not): a change made within the tick of the
// last look leaves them as they were. What is read of a file changed that
// recently serves one call and is not kept.
bool ChangedTooRecently(const TFileIdentity& id) {
    constexpr std::int64_t Second = 1'000'000'000;
    const bool fineTimes = id.ModifiedNs % Second != 0 || id.ChangedNs % Second != 0;
    const std::int64_t margin = fineTimes ? 20'000'000 : 2 * Second;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = std::int64_t{now.tv_sec} * Second + now.tv_nsec;
    return nowNs - std::max(id.ModifiedNs, id.ChangedNs) < margin;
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
    identity_ = file.OpenedIdentity();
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
        // The size was confirmed at the start of this call: read no further.
        const std::int64_t left = std::max<std::int64_t>(0, identity_.Size - offset);
        const std::size_t ask = static_cast<std::size_t>(std::min<std::int64_t>(left, BlockSize));
        const std::size_t got = ask == 0 ? 0 : file_->ReadCounted(offset, block_.get(), ask);
        blockUsed_ = got;
        blockOffset_ = offset;
        blockReachesEnd_ = got < BlockSize;  // fewer than a block: the end of the file
        // Our own writes keep the block in step, so only how settled the
        // file was when it was read decides whether it may be kept.
        blockKept_ = !ChangedTooRecently(identity_);
    }
    const std::int64_t available = std::max<std::int64_t>(0, blockOffset_ + std::int64_t(blockUsed_) - offset);
    const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(available));
    if (n > 0) std::memcpy(buffer, block_.get() + (offset - blockOffset_), n);
    if (!blockKept_) blockUsed_ = 0;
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
