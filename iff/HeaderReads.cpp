/*
 * Serves header bytes from one buffer, refilled from the requested position when it lacks a whole
 * header there, with reads doubling up to LargestRead.
 */
#include "iff/HeaderReads.h"

#include <algorithm>

std::size_t THeaderReads::At(std::int64_t start, const unsigned char*& bytes) {
    if (held_) return *file_.HeldBytes(start, MaxChunkHeaderLen, bytes);
    const std::int64_t end = from_ + static_cast<std::int64_t>(used_);
    // After a short read, a start near or past the end counts as covered, so no further read is
    // made.
    const bool covered =
        filled_ && start >= from_ && (start + static_cast<std::int64_t>(MaxChunkHeaderLen) <= end || reachesEnd_);
    if (!covered) Refill(start);
    // Negative when start lies past the end: 100 bytes from 0 and start 120 give -20, returned as
    // 0.
    const std::int64_t left = from_ + static_cast<std::int64_t>(used_) - start;
    bytes = data_ + (left > 0 ? start - from_ : 0);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, MaxChunkHeaderLen));
}

void THeaderReads::Refill(std::int64_t start) {
    const std::size_t ask = nextRead_;
    nextRead_ = std::min(nextRead_ * 2, LargestRead);
    // Old bytes need no copying, since the read begins afresh at start.
    if (ask > capacity_) {
        // Not zero-filled: only the bytes that arrive are ever looked at.
        grown_.reset(new unsigned char[ask]);
        data_ = grown_.get();
        capacity_ = ask;
    }
    filled_ = false;  // nothing valid if the read raises
    used_ = file_.ReadCounted(start, data_, ask);
    from_ = start;
    reachesEnd_ = used_ < ask;
    filled_ = true;
}
