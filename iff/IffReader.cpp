/*
 * Walks the chunks of an IFF file from a slot's cursor, and reads or writes bytes at positions
 * counted from the start of a chunk's data. A scanning call notes the file's state before it
 * decodes headers, and the write calls compare against that note, so a scan through the same slot
 * must come before a write. The caller keeps the chunk a scan filled in and hands it back, and
 * positions are worked out from its fields. The put-back uses the descriptor the slot kept instead
 * of confirming the file by name.
 */
#include "iff/IffReader.h"

#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "iff/ChunkHeader.h"
#include "iff/HeaderReads.h"
#include "iff/IffMessages.h"
#include "iff/SlotTable.h"

namespace {

// One step of the scan at the slot's cursor: true for a chunk, false at the
// end of the chunks.
bool NextChunkIn(TIffSlot& s, THeaderReads& reads, TIffChunk& chunk) {
    const std::int64_t start = s.Pos;
    const unsigned char* bytes = nullptr;
    const std::size_t got = reads.At(start, bytes);
    TChunkHeader header;
    try {
        header = DecodeChunkHeader(start, bytes, got);
    } catch (...) {
        // Every error comes after the id was read, which moved the cursor.
        s.Pos = static_cast<std::int32_t>(start + 4);
        throw;
    }
    switch (header.Kind) {
    // Neither the cursor nor chunk changes here, so a repeated call looks at the same offset
    // again.
    case TChunkHeader::TKind::NoHeader: return false;
    // A zero id ends the walk too, but the cursor moves on and chunk reports where the id stood.
    case TChunkHeader::TKind::ZeroId:
        chunk.Id = header.Id;
        chunk.Offset = static_cast<std::int32_t>(start);
        chunk.Size = 0;
        chunk.SizeField = 0;
        s.Pos = static_cast<std::int32_t>(header.Next);
        return false;
    case TChunkHeader::TKind::Form:
    case TChunkHeader::TKind::Chunk: break;
    }
    chunk.Id = header.Id;
    chunk.Offset = static_cast<std::int32_t>(start);
    chunk.Size = header.Size;
    chunk.SizeField = header.SizeField;
    chunk.HeaderLen = header.HeaderLen;
    s.Pos = static_cast<std::int32_t>(header.Next);
    return true;
}

// The search of IffFindChunk (any header length) or IffFindChunkKind, in
// one call.
bool Find(int slot, TIffChunk& chunk, const TChunkId& id, std::optional<std::int32_t> headerLen) {
    return WithSlotFile(slot, [&](TIffSlot& s, TSlotFile& file) {
        file.NoteScanned();
        THeaderReads reads(file);
        while (NextChunkIn(s, reads, chunk)) {
            // Without headerLen a FORM matches by its type just as a plain chunk does by its id;
            // 12 admits only FORMs, 8 only plain chunks. The cursor has already moved on, so a
            // repeated search continues after this header.
            if (chunk.Id == id && (!headerLen || chunk.HeaderLen == *headerLen)) return true;
        }
        chunk.Offset = -1;
        chunk.Size = -1;
        return false;
    });
}

std::int64_t DataPosition(const TIffChunk& chunk, std::int32_t index) {
    // Summed in 64 bits so that a large offset plus index is caught by the range check instead of
    // wrapping. Offset 28, header 8 and index 3 give position 39.
    const std::int64_t pos = std::int64_t{chunk.Offset} + chunk.HeaderLen + index;
    if (pos < 0 || pos > MaxIffOffset) throw EIffReader_OffsetOutOfRange(BytePositionOutOfRangeText(pos));
    return pos;
}

// Before the file is opened: on Windows an open for writing keeps other
// writers out, another slot's too.
void RefuseUnwritable(int slot) {
    const TIffSlot& s = TakenSlot(slot);
    if (s.Access == TIffAccess::ReadOnly) throw EInOutError(5);
    SlotFileOf(slot).RequireScan(s.FileName);
}

void PutBigEndianLong(std::uint32_t v, std::uint8_t* b) {
    // The shifts run 24, 16, 8, 0, so the order holds on any host: 0x0000001C becomes 00 00 00 1C.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The chunk's header as the scan found it, then the count bytes of `data`:
// what a write over the start of the chunk's data must find there.
std::vector<std::uint8_t> HeaderThen(const TIffChunk& chunk, const std::uint8_t* data, std::int32_t count) {
    // The copies below rely on these two lengths; a default-made chunk, with length 0, is stopped
    // here. Callers have already ruled out a negative count.
    if (chunk.HeaderLen != 8 && chunk.HeaderLen != 12)
        throw std::logic_error("IffReader: a chunk with no header the scan could have found");
    std::vector<std::uint8_t> span(static_cast<std::size_t>(chunk.HeaderLen + count));
    // A FORM's Id holds its type, so its first four bytes have to be supplied. The conditional
    // yields a temporary, which the reference keeps alive to the end of the function.
    const std::array<char, 4>& first = chunk.HeaderLen == 12 ? TChunkId{'F', 'O', 'R', 'M'} : chunk.Id;
    std::memcpy(span.data(), first.data(), 4);
    // The raw field, not Size: Size is rounded up to even and might not match the bytes in the
    // file.
    PutBigEndianLong(chunk.SizeField, span.data() + 4);
    if (chunk.HeaderLen == 12) std::memcpy(span.data() + 8, chunk.Id.data(), 4);
    std::memcpy(span.data() + chunk.HeaderLen, data, static_cast<std::size_t>(count));
    return span;
}

// The data position of the chunk's first byte, after checking that its
// count bytes from there all have one.
std::int64_t DataSpanPosition(const TIffChunk& chunk, std::int32_t count) {
    const std::int64_t pos = DataPosition(chunk, 0);
    // Positions rise with the index, so checking both ends covers the span: data at 108 with count
    // 4 checks 108 and 111.
    if (count > 0) DataPosition(chunk, count - 1);
    return pos;
}

}  // namespace

TFileIdentity IffSlotIdentity(int slot) {
    // Called only for its check, which raises when the slot is not taken.
    TakenSlot(slot);
    return SlotFileOf(slot).Now();
}

std::uint32_t SwapLong(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

bool IffNextChunk(int slot, TIffChunk& chunk) {
    return WithSlotFile(slot, [&](TIffSlot& s, TSlotFile& file) {
        // Noted on every step, so a file that changes between two calls of one scan is refused at
        // the next write.
        file.NoteScanned();
        THeaderReads reads(file);
        return NextChunkIn(s, reads, chunk);
    });
}

bool IffFindChunk(int slot, TIffChunk& chunk, const TChunkId& id) { return Find(slot, chunk, id, std::nullopt); }

bool IffFindChunkKind(int slot, TIffChunk& chunk, const TChunkId& id, std::int32_t headerLen) {
    return Find(slot, chunk, id, headerLen);
}

int IffReadByte(int slot, const TIffChunk& chunk, std::int32_t index) {
    const std::int64_t pos = DataPosition(chunk, index);
    return WithSlotFile(slot, [&](TIffSlot&, TSlotFile& file) {
        unsigned char byte = 0;
        // A byte comes back as 0 to 255, which keeps -1 free to mean the end of the file.
        return file.ReadCounted(pos, &byte, 1) == 1 ? int{byte} : -1;
    });
}

std::int32_t IffReadBytes(int slot, const TIffChunk& chunk, std::int32_t index, std::uint8_t* bytes,
                          std::int32_t count) {
    const std::int64_t pos = DataPosition(chunk, index);
    // Tested after the position, so a bad index raises even when nothing is asked for.
    if (count <= 0) return 0;
    // The last byte asked for must have a position too.
    DataPosition(chunk, index + (count - 1));
    return WithSlotFile(slot, [&](TIffSlot&, TSlotFile& file) {
        return static_cast<std::int32_t>(file.ReadCounted(pos, bytes, static_cast<std::size_t>(count)));
    });
}

void IffWriteByte(int slot, const TIffChunk& chunk, std::int32_t index, int value) {
    const std::int64_t pos = DataPosition(chunk, index);
    RefuseUnwritable(slot);
    WithSlotFile(slot, [&](TIffSlot& s, TSlotFile& file) {
        file.RequireAsScanned(s.FileName);
        // Only the low eight bits are kept: 300 writes 44, and -1 writes 255.
        const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
        file.Write(pos, &byte, nullptr, 1);  // one byte goes out whole or not at all
    });
}

bool IffWriteBytesInside(int slot, const TIffChunk& chunk, std::int32_t index, const std::uint8_t* bytes,
                         std::int32_t count, const std::uint8_t* before) {
    const std::int64_t pos = DataPosition(chunk, index);
    RefuseUnwritable(slot);
    return WithSlotFile(slot, [&](TIffSlot& s, TSlotFile& file) {
        // Must precede the size test: for a held file this call refreshes what Now() returns.
        file.RequireAsScanned(s.FileName);
        if (count < 0 || pos + count > file.Now().Size) return false;
        const auto n = static_cast<std::size_t>(count);
        std::vector<std::uint8_t> read;
        if (!before) {
            read.resize(n);
            // The old bytes must all be in hand before the write, since a failed write restores
            // from them.
            if (file.ReadCounted(pos, read.data(), n) != n) return false;
            before = read.data();
        }
        file.Write(pos, bytes, before, n);
        return true;
    });
}

bool IffWriteBytesOver(int slot, const TIffChunk& chunk, const std::uint8_t* seen, const std::uint8_t* bytes,
                       std::int32_t count) {
    const std::int64_t pos = DataSpanPosition(chunk, count);
    RefuseUnwritable(slot);
    return WithSlotFile(slot, [&](TIffSlot& s, TSlotFile& file) {
        file.RequireAsScanned(s.FileName);
        if (count < 0 || pos + count > file.Now().Size) return false;
        // The span covers header and data, but only its last count bytes are overwritten: with an
        // 8-byte header and count 6, 14 bytes are compared and 6 written.
        const std::vector<std::uint8_t> span = HeaderThen(chunk, seen, count);
        file.WriteOver(s.FileName, chunk.Offset, span.data(), span.size(), bytes, static_cast<std::size_t>(count));
        return true;
    });
}

bool IffPutBackBytes(int slot, const TIffChunk& chunk, const std::uint8_t* written, const std::uint8_t* before,
                     std::int32_t count) {
    DataSpanPosition(chunk, count);
    TakenSlot(slot);
    if (count <= 0) return false;
    const std::vector<std::uint8_t> span = HeaderThen(chunk, written, count);
    // No confirmation by name here, as that could switch the slot to another file. After IffRewind
    // there is nothing left to put back and this returns false.
    return SlotFileOf(slot).PutBack(chunk.Offset, span.data(), span.size(), before, static_cast<std::size_t>(count));
}
