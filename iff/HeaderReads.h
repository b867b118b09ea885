// The bytes one scanning call reads for its walk over chunk headers. It
// lives for that call only; its reads start at one header and grow as the
// walk goes on, never sized from a number in the file, so a walk asks of
// its read calls not much more than the part of the file it crosses. A
// file held for its operation serves them out of the block it keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "iff/ChunkHeader.h"
#include "iff/SlotFile.h"

class THeaderReads {
public:
    static constexpr std::size_t FirstRead = MaxChunkHeaderLen;
    static constexpr std::size_t LargestRead = 64 * 1024;

    explicit THeaderReads(TSlotFile& file) : file_(file), held_(file.Held()) {}
    THeaderReads(const THeaderReads&) = delete;
    THeaderReads& operator=(const THeaderReads&) = delete;

    // Points bytes at what the file holds from start on and returns how
    // many: MaxChunkHeaderLen, or fewer where the file ends. The bytes stay
    // valid until the next call.
    std::size_t At(std::int64_t start, const unsigned char*& bytes);

private:
    void Refill(std::int64_t start);

    TSlotFile& file_;
    const bool held_;
    unsigned char first_[FirstRead];
    std::unique_ptr<unsigned char[]> grown_;
    unsigned char* data_ = first_;
    std::size_t capacity_ = FirstRead;
    std::size_t nextRead_ = FirstRead;
    std::int64_t from_ = 0;
    std::size_t used_ = 0;
    bool filled_ = false;
    bool reachesEnd_ = false;  // the read got less than it asked: the file ends
};
