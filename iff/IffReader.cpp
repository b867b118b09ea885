#include "iff/IffReader.h"

#include "iff/SlotFile.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

std::array<TIffSlot, MaxIffSlots + 1> IffSlots{};

namespace {

constexpr std::int64_t MaxOffset = std::numeric_limits<std::int32_t>::max();
constexpr TChunkId FormId = ChunkId("FORM");

// The id or type as text: up to its first zero byte.
std::string IdText(const char* bytes) {
    std::string text;
    for (int i = 0; i < 4 && bytes[i] != '\0'; ++i) text.push_back(bytes[i]);
    return text;
}

std::string HexText(std::int64_t offset) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(offset));
    return buffer;
}

std::string HeaderMessage(const char* className, const char* what, const char* idBytes, std::int64_t start) {
    return std::string(className) + ": Error in " + what + " \"" + IdText(idBytes) + "\" at offset " + HexText(start);
}

std::uint32_t BigEndianLong(const unsigned char* p) {
    std::uint32_t stored;
    std::memcpy(&stored, p, 4);
    return SwapLong(stored);
}

TIffSlot& TakenSlot(int slot) {
    // Only slots handed out by IffOpen are valid; anything else is a caller's bug.
    if (slot < 1 || slot > MaxIffSlots || IffSlots[slot].Free)
        throw std::logic_error("IffReader: slot " + std::to_string(slot) + " is not taken");
    return IffSlots[slot];
}

std::array<TSlotFile, MaxIffSlots + 1> SlotFiles;

// Runs body on the slot's file, confirmed to be what the slot's name denotes
// now; a failure forgets the file, so nothing stays open on an error path.
template <class F>
auto WithSlotFile(int slot, F&& body) {
    TIffSlot& s = TakenSlot(slot);
    TSlotFile& file = SlotFiles[slot];
    try {
        file.Attach(s.FileName);
        return body(s, file);
    } catch (...) {
        file.Drop();
        throw;
    }
}

std::int64_t DataPosition(const TIffChunk& chunk, std::int32_t index) {
    const std::int64_t pos = std::int64_t{chunk.Offset} + chunk.HeaderLen + index;
    if (pos < 0 || pos > MaxOffset)
        throw EIffReader_OffsetOutOfRange("EIffReader_OffsetOutOfRange: Byte position " + std::to_string(pos) +
                                          " is outside the file's offsets");
    return pos;
}

}  // namespace

std::uint32_t SwapLong(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

void IffInit() {
    for (auto& slot : IffSlots) slot = TIffSlot{{}, true, 0};
    for (auto& file : SlotFiles) file.Drop();
}

int IffOpen(const std::string& name) {
    for (int i = 1; i <= MaxIffSlots; ++i) {
        if (IffSlots[i].Free) {
            IffSlots[i] = TIffSlot{name, false, 0};
            return i;
        }
    }
    throw EIffReader_NoFreeFileHandles("EIffReader_NoFreeFileHandles: No free file handles! Cannot open file " + name);
}

void IffClose(int slot) {
    if (slot < 1 || slot > MaxIffSlots) return;
    IffSlots[slot] = TIffSlot{{}, true, 0};
    SlotFiles[slot].Drop();
}

void IffRewind(int slot) { TakenSlot(slot).Pos = 0; }

namespace {
bool NextChunkIn(TIffSlot& s, TSlotFile& file, TIffChunk& chunk) {
    const std::int64_t start = s.Pos;

    // One read of a whole FORM header; what arrived decides the outcome.
    unsigned char header[12] = {};
    const std::size_t got = file.ReadCounted(start, header, sizeof header);
    if (got < 4) return false;
    const char* idBytes = reinterpret_cast<const char*>(header);
    bool result = true;

    if (std::memcmp(header, FormId.data(), 4) == 0) {
        if (got < 8) throw EInOutError(IoReadBeyondEnd);
        if (got < 12) throw EIffReader_ErrorInForm(HeaderMessage("EIffReader_ErrorInForm", "Form", idBytes + 8, start));
        if (start + 12 > MaxOffset)
            throw EIffReader_OffsetOutOfRange("EIffReader_OffsetOutOfRange: FORM at offset " + HexText(start) +
                                              " ends beyond the file's offsets");
        // Informational only: a FORM's size never moves the cursor.
        std::int64_t size = static_cast<std::int32_t>(BigEndianLong(header + 4));
        if (size % 2 == 1) size += 1;
        std::memcpy(chunk.Id.data(), header + 8, 4);
        chunk.Offset = static_cast<std::int32_t>(start);
        chunk.Size = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
        chunk.HeaderLen = 12;
        s.Pos = static_cast<std::int32_t>(start + 12);
    } else if (header[0] == 0) {
        result = false;
        std::memcpy(chunk.Id.data(), header, 4);
        chunk.Offset = static_cast<std::int32_t>(start);
        chunk.Size = 0;
        s.Pos = static_cast<std::int32_t>(start + 4);
    } else {
        if (got < 8) throw EIffReader_ErrorInChunk(HeaderMessage("EIffReader_ErrorInChunk", "Chunk", idBytes, start));
        const std::uint32_t raw = BigEndianLong(header + 4);
        const std::int64_t size = std::int64_t{raw} + (raw & 1);
        // A size with its top bit set, or one that runs past the offsets,
        // would send the cursor backwards or wrap it: the chunk is broken.
        if ((raw & 0x80000000u) != 0 || start + 8 + size > MaxOffset)
            throw EIffReader_ErrorInChunk(HeaderMessage("EIffReader_ErrorInChunk", "Chunk", idBytes, start));
        std::memcpy(chunk.Id.data(), header, 4);
        chunk.Offset = static_cast<std::int32_t>(start);
        chunk.Size = static_cast<std::int32_t>(size);
        chunk.HeaderLen = 8;
        s.Pos = static_cast<std::int32_t>(start + 8 + size);
    }
    return result;
}
}  // namespace

bool IffNextChunk(int slot, TIffChunk& chunk) {
    return WithSlotFile(slot, [&](TIffSlot& s, TSlotFile& file) { return NextChunkIn(s, file, chunk); });
}

bool IffFindChunk(int slot, TIffChunk& chunk, const TChunkId& id) {
    while (IffNextChunk(slot, chunk)) {
        if (chunk.Id == id) return true;
    }
    chunk.Offset = -1;
    chunk.Size = -1;
    return false;
}

bool IffFindChunkKind(int slot, TIffChunk& chunk, const TChunkId& id, std::int32_t headerLen) {
    while (IffFindChunk(slot, chunk, id)) {
        if (chunk.HeaderLen == headerLen) return true;
    }
    return false;
}

int IffReadByte(int slot, const TIffChunk& chunk, std::int32_t index) {
    const std::int64_t pos = DataPosition(chunk, index);
    return WithSlotFile(slot, [&](TIffSlot&, TSlotFile& file) {
        unsigned char byte = 0;
        return file.ReadCounted(pos, &byte, 1) == 1 ? int{byte} : -1;
    });
}

void IffWriteByte(int slot, const TIffChunk& chunk, std::int32_t index, int value) {
    const std::int64_t pos = DataPosition(chunk, index);
    WithSlotFile(slot, [&](TIffSlot&, TSlotFile& file) {
        const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
        file.Write(pos, &byte, 1);
    });
}

bool IffWriteBytesInside(int slot, const TIffChunk& chunk, std::int32_t index, const std::uint8_t* bytes,
                         std::int32_t count) {
    const std::int64_t pos = DataPosition(chunk, index);
    return WithSlotFile(slot, [&](TIffSlot& s, TSlotFile& file) {
        if (count < 0 || pos + count > file.Size()) return false;
        const auto n = static_cast<std::size_t>(count);
        std::vector<std::uint8_t> before(n);
        if (file.ReadCounted(pos, before.data(), n) != n) return false;
        try {
            file.Write(pos, bytes, n);
        } catch (...) {
            // A write that fell short may have changed some of the bytes: put
            // them back, so the span is either all new or as it was.
            try {
                TFile again = TFile::OpenExisting(s.FileName);
                again.Write(pos, before.data(), n);
                again.Close();
            } catch (...) {}
            throw;
        }
        return true;
    });
}
