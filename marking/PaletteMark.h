// The marking a renderer reads from the first three bytes of a palette's
// colour map (the colour of entry 0): decoding and encoding. No files here.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

inline constexpr std::uint8_t TextureMarker = 0x5F;  // '_'
inline constexpr std::uint8_t EffectMarker = 0x2D;   // '-'
inline constexpr std::array<std::uint8_t, 3> HiResPattern{0x0F, 0xA3, 0x00};

inline constexpr int MaxMarkValue = 4095;
inline constexpr std::uint16_t FlagWordValueMask = 0x0FFF;
// FlagWord masks of flag bits 0..3 of a marking (FlagWord bits 12..15).
inline constexpr std::array<std::uint16_t, 4> FlagWordFlagMasks{0x1000, 0x2000, 0x4000, 0x8000};

enum class TMarkKind { mkNone, mkTexture, mkEffect, mkHiRes };

struct TPaletteMark {
    TMarkKind Kind = TMarkKind::mkNone;
    std::uint8_t Flags = 0;   // bit k is FlagWord bit 12 + k
    std::uint16_t Value = 0;  // 0..4095

    bool Flag(int k) const { return (Flags >> k) & 1; }
    friend bool operator==(const TPaletteMark&, const TPaletteMark&) = default;
};

using TMarkBytes = std::array<std::uint8_t, 3>;

// A value that would reach the flag bits.
class EPaletteMark_ValueOutOfRange : public std::runtime_error {
public:
    explicit EPaletteMark_ValueOutOfRange(long long value);
};

// Encoding asks for a marking kind; there is no unmarked encoding.
class EPaletteMark_NoEncoding : public std::logic_error {
    using std::logic_error::logic_error;
};

inline constexpr std::uint16_t FlagWord(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

TPaletteMark DecodeMark(std::uint8_t m, std::uint8_t h, std::uint8_t l);
// Value must lie in 0..4095 for texture and effect; it is ignored for hi-res.
TMarkBytes EncodeMark(TMarkKind kind, std::uint8_t flags, long long value);
