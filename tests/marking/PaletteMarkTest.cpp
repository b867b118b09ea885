/*
 * Checks both directions of the three-byte marking: bytes to kind, flags and value, and back. The
 * first byte gives the kind, 0x5F for texture and 0x2D for effect; the high half of the second
 * byte holds four flag bits, and its low half with the third byte forms a 12-bit value. Hi-res is
 * one fixed pattern, 0F A3 00, which must match in full.
 */
#include "marking/PaletteMark.h"

#include <gtest/gtest.h>

namespace {

using enum TMarkKind;

struct DecodeCase {
    TMarkBytes bytes;
    TPaletteMark expected;
};

TEST(DecodeMark, ReadsEachPattern) {
    const DecodeCase cases[] = {
        {{0x0F, 0xA3, 0x00}, {mkHiRes, 0, 0}},          {{0x0F, 0xA3, 0x01}, {mkNone, 0, 0}},
        {{0x0E, 0xA3, 0x00}, {mkNone, 0, 0}},           {{0x5F, 0x1F, 0xFF}, {mkTexture, 0b0001, 4095}},
        {{0x5F, 0x30, 0x2A}, {mkTexture, 0b0011, 42}},  {{0x2D, 0x80, 0x00}, {mkEffect, 0b1000, 0}},
        {{0x2D, 0xFF, 0xFF}, {mkEffect, 0b1111, 4095}}, {{0x2D, 0xC0, 0x05}, {mkEffect, 0b1100, 5}},
        {{0xFF, 0xFF, 0xFF}, {mkNone, 0, 0}},  // what bytes past the end of a file read as
        {{0x00, 0x00, 0x00}, {mkNone, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.bytes[0]) << ' ' << int(c.bytes[1]) << ' ' << int(c.bytes[2]));
        EXPECT_EQ(DecodeMark(c.bytes[0], c.bytes[1], c.bytes[2]), c.expected);
    }
}

struct EncodeCase {
    TMarkKind kind;
    std::uint8_t flags;
    int value;
    TMarkBytes expected;
};

TEST(EncodeMark, WritesMarkerAndFlagWord) {
    const EncodeCase cases[] = {
        {mkTexture, 0b1010, 300, {0x5F, 0xA1, 0x2C}},  // replacement texture and "8 Flag4"
        {mkEffect, 0b0100, 0, {0x2D, 0x40, 0x00}},     // bloom
        {mkEffect, 0b1001, 7, {0x2D, 0x90, 0x07}},
        {mkTexture, 0b0001, 0, {0x5F, 0x10, 0x00}},
        {mkTexture, 0, 4095, {0x5F, 0x0F, 0xFF}},
        {mkHiRes, 0b1111, 4095, {0x0F, 0xA3, 0x00}},  // flags and value play no part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(EncodeMark(c.kind, c.flags, c.value), c.expected);
    }
}

// Hi-res is left out because its pattern has no room for flags or value. Among the values, 255 and
// 256 lie on either side of the carry into the second byte.
TEST(EncodeMark, RoundTripsThroughDecode) {
    for (TMarkKind kind : {mkTexture, mkEffect})
        for (int flags = 0; flags < 16; ++flags)
            for (int value : {0, 1, 255, 256, 2048, 4095}) {
                const auto b = EncodeMark(kind, static_cast<std::uint8_t>(flags), value);
                EXPECT_EQ(DecodeMark(b[0], b[1], b[2]),
                          (TPaletteMark{kind, static_cast<std::uint8_t>(flags), static_cast<std::uint16_t>(value)}));
            }
}

TEST(EncodeMark, RefusesValuesThatWouldReachTheFlags) {
    // 4096 is 0x1000, whose set bit would land on the lowest flag. 1LL << 40 cut to 32 bits would
    // be 0 and pass, so the check has to see the full width.
    for (long long value : {-1LL, 4096LL, 65535LL, 1LL << 40}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(EncodeMark(mkTexture, 0, value), EPaletteMark_ValueOutOfRange);
        EXPECT_THROW(EncodeMark(mkEffect, 0, value), EPaletteMark_ValueOutOfRange);
    }
    EXPECT_THROW(EncodeMark(mkNone, 0, 0), EPaletteMark_NoEncoding);
}

}  // namespace
