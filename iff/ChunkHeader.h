// One chunk header decoded from its bytes, with no file and no slot: what
// the scan makes of the bytes found at a header's start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Offsets are 32-bit signed: no header, chunk or cursor reaches past this.
inline constexpr std::int64_t MaxIffOffset = 0x7FFFFFFF;
// A FORM header: "FORM", its size and its type.
inline constexpr std::size_t MaxChunkHeaderLen = 12;

// The big-endian 32-bit number at b, on any host.
constexpr std::uint32_t BigEndianLong(const unsigned char* b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]};
}

// A size as the scan counts it: an odd one takes its pad byte along.
constexpr std::int64_t PaddedSize(std::int64_t size) { return size % 2 == 1 ? size + 1 : size; }

struct TChunkHeader {
    enum class TKind {
        NoHeader,  // fewer than 4 bytes: the chunks have ended, nothing changes
        ZeroId,    // an id whose first byte is 0: the chunks have ended
        Form,
        Chunk,
    };
    TKind Kind = TKind::NoHeader;
    std::array<char, 4> Id{};  // a FORM's type, or the id as it stands
    std::int32_t Size = 0;
    std::uint32_t SizeField = 0;  // the size as the header holds it
    std::int32_t HeaderLen = 0;
    std::int64_t Next = 0;  // where the scan expects the next header
};

// Decodes the header at offset `start` from the `got` bytes the file holds
// there (at most MaxChunkHeaderLen are looked at; fewer only where the file
// ends). Raises EIffReader_ErrorInForm or EIffReader_ErrorInChunk for a
// header cut short or a size no cursor can follow, the I/O error "Read
// beyond end of file" for a FORM whose size is cut short, and
// EIffReader_OffsetOutOfRange for a header that would reach past the 32-bit
// offsets. Where only the end of the offsets leaves no room for an id, the
// chunks have ended.
TChunkHeader DecodeChunkHeader(std::int64_t start, const unsigned char* bytes, std::size_t got);
