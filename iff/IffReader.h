// Sequential, chunk-by-chunk access to IFF files through numbered slots, and
// single-byte reads and writes inside a chunk's data. A taken slot may keep
// its file open from one call to the next; every call first confirms once,
// by name, that the name still denotes that file, opens it afresh otherwise,
// and reads what it needs afresh. Nothing read is kept between calls. A
// held slot (IffOpenHeld, IffOpenFile) is one operation's instead: opened
// once, and what it reads kept until it is given back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "iff/FileLayer.h"
#include "iff/IffErrors.h"

inline constexpr int MaxIffSlots = 32;

// A read-only slot opens its file for reading only, so that a file nobody
// may write can still be looked at; every write through it is refused.
enum class TIffAccess { ReadWrite, ReadOnly };

struct TIffSlot {
    std::string FileName;
    bool Free = false;  // the table starts zero-filled: taken until IffInit
    std::int32_t Pos = 0;
    TIffAccess Access = TIffAccess::ReadWrite;
};

// Slot 0 is never handed out; slots 1..32 are the table.
extern std::array<TIffSlot, MaxIffSlots + 1> IffSlots;

struct TIffChunk {
    std::array<char, 4> Id{};  // a FORM's type, or a plain chunk's id
    std::int32_t Offset = 0;
    std::int32_t Size = 0;        // rounded up to even
    std::int32_t HeaderLen = 0;   // 12 for a FORM, 8 otherwise
    std::uint32_t SizeField = 0;  // the size as the header holds it
};

using TChunkId = std::array<char, 4>;

// "PAL " -> {'P','A','L',' '}
constexpr TChunkId ChunkId(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }

void IffInit();
int IffOpen(const std::string& name, TIffAccess access = TIffAccess::ReadWrite);
// A read-only slot on a file already open, held as IffOpenHeld holds its
// own: read through its descriptor alone, never by name, so it reads that
// file and no other.
int IffOpenFile(const std::string& name, TFile file);
// A slot for one operation: its file is opened at the first call, confirmed
// then, and held until IffClose; no call looks the name up again, and the
// headers are read in blocks kept until IffClose. `looked` is a look the
// caller made at the name just before (RegularFileLook), or nullptr.
int IffOpenHeld(const std::string& name, TIffAccess access = TIffAccess::ReadWrite,
                const TFileIdentity* looked = nullptr);
void IffClose(int slot);
void IffRewind(int slot);
bool IffNextChunk(int slot, TIffChunk& chunk);
// Each is one call: the file is confirmed once and its headers walked as
// IffNextChunk would walk them one call at a time, with the same results,
// cursor, descriptor and errors.
bool IffFindChunk(int slot, TIffChunk& chunk, const TChunkId& id);
bool IffFindChunkKind(int slot, TIffChunk& chunk, const TChunkId& id, std::int32_t headerLen);
int IffReadByte(int slot, const TIffChunk& chunk, std::int32_t index);
// Reads up to count bytes from the data index on in one call, as count
// IffReadByte calls would; returns how many there were before the end of the file.
std::int32_t IffReadBytes(int slot, const TIffChunk& chunk, std::int32_t index, std::uint8_t* bytes,
                          std::int32_t count);
// Writes go only into the file in which the slot's scan (its scanning calls
// since IffOpen or IffRewind) found its chunks, unchanged since but for the
// slot's own writes; otherwise they raise EIffReader_FileChanged and write
// nothing. Through a read-only slot they raise "File access denied".
void IffWriteByte(int slot, const TIffChunk& chunk, std::int32_t index, int value);
// Writes count bytes in one write, only when they lie wholly inside the
// file; returns false (writing nothing) when they would reach past its end.
// A write that falls short puts back the bytes that were there: `before`
// when the caller read them through this slot since its scan (the write
// itself refuses a file changed since), else read here first.
bool IffWriteBytesInside(int slot, const TIffChunk& chunk, std::int32_t index, const std::uint8_t* bytes,
                         std::int32_t count, const std::uint8_t* before = nullptr);
// IffWriteBytesInside at the start of the chunk's data, and only over what
// the scan saw: one read first takes the chunk's header and the count bytes,
// and unless the header still holds the chunk's id (a FORM its type) and
// size field and the bytes are still `seen`, nothing is written and
// EIffReader_FileChanged is raised. A stamp that did not move (times tick
// coarsely) does not let a write land over another chunk.
bool IffWriteBytesOver(int slot, const TIffChunk& chunk, const std::uint8_t* seen, const std::uint8_t* bytes,
                       std::int32_t count);
// Undoes an IffWriteBytesOver of `written` since the slot's scan: puts
// `before` back, into the file the slot wrote them in whatever the name
// denotes now, only where one read finds the chunk's header as the scan saw
// it and the bytes still `written`. Returns whether it wrote; raises only
// what the read or the write raises.
bool IffPutBackBytes(int slot, const TIffChunk& chunk, const std::uint8_t* written, const std::uint8_t* before,
                     std::int32_t count);
// The file behind the slot as its last call confirmed it: for a held slot
// after its scan, the file a write would go into.
TFileIdentity IffSlotIdentity(int slot);
std::uint32_t SwapLong(std::uint32_t value);

// Gives a slot back when it goes out of scope, on every path.
class TIffSlotGuard {
public:
    explicit TIffSlotGuard(const std::string& name, TIffAccess access = TIffAccess::ReadWrite)
        : slot_(IffOpen(name, access)) {}
    TIffSlotGuard(const std::string& name, TFile file) : slot_(IffOpenFile(name, std::move(file))) {}
    // A held slot (IffOpenHeld).
    struct THeld {
        TIffAccess Access = TIffAccess::ReadWrite;
        const TFileIdentity* Looked = nullptr;
    };
    TIffSlotGuard(const std::string& name, THeld held) : slot_(IffOpenHeld(name, held.Access, held.Looked)) {}
    ~TIffSlotGuard() { IffClose(slot_); }
    TIffSlotGuard(const TIffSlotGuard&) = delete;
    TIffSlotGuard& operator=(const TIffSlotGuard&) = delete;
    int Slot() const noexcept { return slot_; }

private:
    int slot_;
};
