/*
 * Turns three colour-map bytes into a marking and back, by way of a 16-bit word, high byte first,
 * with flags in its top four bits and the value below.
 */
#include "marking/PaletteMark.h"

#include <string>

EPaletteMark_ValueOutOfRange::EPaletteMark_ValueOutOfRange(long long value)
    : std::runtime_error("EPaletteMark_ValueOutOfRange: The value " + std::to_string(value) + " is outside 0 to 4095") {
}

TPaletteMark DecodeMark(std::uint8_t m, std::uint8_t h, std::uint8_t l) {
    // All three bytes must match: 0F A3 before any other third byte decodes as unmarked.
    if (TMarkBytes{m, h, l} == HiResPattern) return {TMarkKind::mkHiRes, 0, 0};
    TMarkKind kind;
    if (m == EffectMarker)
        kind = TMarkKind::mkEffect;
    else if (m == TextureMarker)
        kind = TMarkKind::mkTexture;
    else
        return {};
    // For example, bytes 0x90 and 0x05 give 0x9005: flags 9 (bits 0 and 3) and value 5.
    const std::uint16_t w = FlagWord(h, l);
    return {kind, static_cast<std::uint8_t>(w >> 12), static_cast<std::uint16_t>(w & FlagWordValueMask)};
}

TMarkBytes EncodeMark(TMarkKind kind, std::uint8_t flags, long long value) {
    if (kind == TMarkKind::mkHiRes) return HiResPattern;
    if (kind == TMarkKind::mkNone) throw EPaletteMark_NoEncoding("An unmarked state has no encoding");
    // Held here so that no caller can set flag bits through the value.
    if (value < 0 || value > MaxMarkValue) throw EPaletteMark_ValueOutOfRange(value);
    std::uint16_t w = static_cast<std::uint16_t>(value);
    // Bits of flags above bit 3 are dropped without an error.
    for (int k = 0; k < 4; ++k)
        if ((flags >> k) & 1) w |= FlagWordFlagMasks[k];
    const std::uint8_t marker = kind == TMarkKind::mkTexture ? TextureMarker : EffectMarker;
    return {marker, static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w & 0xFF)};
}
