#include "iff/ChunkHeader.h"

#include <algorithm>
#include <cstring>

#include "iff/FileLayer.h"
#include "iff/IffErrors.h"
#include "iff/IffMessages.h"

TChunkHeader DecodeChunkHeader(std::int64_t start, const unsigned char* bytes, std::size_t got) {
    got = std::min(got, MaxChunkHeaderLen);
    // Bytes that did not arrive count as zero in the messages.
    unsigned char b[MaxChunkHeaderLen] = {};
    std::memcpy(b, bytes, got);
    // How far a header may reach from start and leave the cursor an offset.
    const std::int64_t room = MaxIffOffset - start;
    const auto have = static_cast<std::int64_t>(got);

    TChunkHeader h;
    if (have < 4 || room < 4) return h;
    std::memcpy(h.Id.data(), b, 4);
    const bool form = std::memcmp(b, "FORM", 4) == 0;
    if (!form && b[0] == 0) {
        h.Kind = TChunkHeader::TKind::ZeroId;
        h.Next = start + 4;
        return h;
    }
    // Where the file goes on past the offsets, its end there is not the
    // file's end: say so rather than call the header cut short.
    const std::int64_t need = form ? 12 : 8;
    if (need > room && have > room) throw EIffReader_OffsetOutOfRange(HeaderOutOfRangeText(start));

    if (form) {
        if (have < 8) throw EInOutError(IoReadBeyondEnd);
        if (have < 12) throw EIffReader_ErrorInForm(ErrorInFormText(b + 8, start));
        // Only reported: a FORM's size never moves the cursor. Signed, so a
        // negative odd size gets nothing added.
        h.SizeField = BigEndianLong(b + 4);
        const std::int64_t size = PaddedSize(static_cast<std::int32_t>(h.SizeField));
        h.Kind = TChunkHeader::TKind::Form;
        std::memcpy(h.Id.data(), b + 8, 4);
        h.Size = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
        h.HeaderLen = 12;
        h.Next = start + 12;
        return h;
    }
    if (have < 8) throw EIffReader_ErrorInChunk(ErrorInChunkText(b, start));
    const std::uint32_t raw = BigEndianLong(b + 4);
    const std::int64_t size = PaddedSize(raw);
    // A size with its top bit set, or one that runs past the offsets, would
    // send the cursor backwards or wrap it: the chunk is broken.
    if ((raw & 0x80000000u) != 0 || start + 8 + size > MaxIffOffset)
        throw EIffReader_ErrorInChunk(ErrorInChunkText(b, start));
    h.Kind = TChunkHeader::TKind::Chunk;
    h.Size = static_cast<std::int32_t>(size);
    h.SizeField = raw;
    h.HeaderLen = 8;
    h.Next = start + 8 + size;
    return h;
}
