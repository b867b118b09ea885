// Sequential, chunk-by-chunk access to IFF files through numbered slots, and
// single-byte reads and writes inside a chunk's data. No file stays open
// between calls: each call opens the slot's file, works and closes it.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "iff/FileLayer.h"

inline constexpr int MaxIffSlots = 32;

struct TIffSlot {
    std::string FileName;
    bool Free = false;  // the table starts zero-filled: taken until IffInit
    std::int32_t Pos = 0;
};

// Slot 0 is never handed out; slots 1..32 are the table.
extern std::array<TIffSlot, MaxIffSlots + 1> IffSlots;

struct TIffChunk {
    std::array<char, 4> Id{};  // a FORM's type, or a plain chunk's id
    std::int32_t Offset = 0;
    std::int32_t Size = 0;       // rounded up to even
    std::int32_t HeaderLen = 0;  // 12 for a FORM, 8 otherwise
};

using TChunkId = std::array<char, 4>;

// "PAL " -> {'P','A','L',' '}
constexpr TChunkId ChunkId(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }

class EIffReader_NoFreeFileHandles : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class EIffReader_ErrorInForm : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class EIffReader_ErrorInChunk : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A byte position beyond the 32-bit offsets of the format.
class EIffReader_OffsetOutOfRange : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

void IffInit();
int IffOpen(const std::string& name);
void IffClose(int slot);
void IffRewind(int slot);
bool IffNextChunk(int slot, TIffChunk& chunk);
bool IffFindChunk(int slot, TIffChunk& chunk, const TChunkId& id);
bool IffFindChunkKind(int slot, TIffChunk& chunk, const TChunkId& id, std::int32_t headerLen);
int IffReadByte(int slot, const TIffChunk& chunk, std::int32_t index);
void IffWriteByte(int slot, const TIffChunk& chunk, std::int32_t index, int value);
// Writes count bytes in one write, only when they lie wholly inside the
// file; returns false (writing nothing) when they would reach past its end.
bool IffWriteBytesInside(int slot, const TIffChunk& chunk, std::int32_t index, const std::uint8_t* bytes,
                         std::int32_t count);
std::uint32_t SwapLong(std::uint32_t value);

// Gives a slot back when it goes out of scope, on every path.
class TIffSlotGuard {
public:
    explicit TIffSlotGuard(const std::string& name) : slot_(IffOpen(name)) {}
    ~TIffSlotGuard() { IffClose(slot_); }
    TIffSlotGuard(const TIffSlotGuard&) = delete;
    TIffSlotGuard& operator=(const TIffSlotGuard&) = delete;
    int Slot() const noexcept { return slot_; }

private:
    int slot_;
};
