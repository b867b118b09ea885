// Every flag a marking can carry, in one table: its bit in the marking, its
// number (its bit in a batch record, as the window's caption shows it), its
// command-line name and its caption. Everything that names or numbers a flag
// reads it from here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "marking/PaletteMark.h"

struct TFlagEntry {
    TMarkKind Kind;          // mkTexture or mkEffect
    int Bit;                 // flag bit k of the marking: FlagWord bit 12 + k
    std::string_view Name;   // on the command line
    std::string_view Label;  // the window's caption after the number
};

// Rows in the order of the window's check boxes from the top: the texture
// flags by rising bit, the effect flags by falling bit.
inline constexpr std::array<TFlagEntry, 8> FlagCatalogue{{
    {TMarkKind::mkTexture, 0, "specular", "Uses specular map (specmaps\\0000[xxxx].tga)"},
    {TMarkKind::mkTexture, 1, "replacement", "Use replacement texture (overridemaps\\0000[xxxx].tga)"},
    {TMarkKind::mkTexture, 2, "flag3", "Flag3"},
    {TMarkKind::mkTexture, 3, "flag4", "Flag4"},
    {TMarkKind::mkEffect, 3, "additive", "Additive alpha"},
    {TMarkKind::mkEffect, 2, "bloom", "Bloom effect"},
    {TMarkKind::mkEffect, 1, "uncorrected", "Uncorrected colormap"},
    {TMarkKind::mkEffect, 0, "flag4", "Flag4"},
}};

inline constexpr int FlagsPerKind = 4;

// The four rows of the texture or the effect flags, in window order.
constexpr std::span<const TFlagEntry, FlagsPerKind> FlagsOf(TMarkKind kind) {
    return std::span<const TFlagEntry, FlagsPerKind>(
        FlagCatalogue.data() + (kind == TMarkKind::mkEffect ? FlagsPerKind : 0), FlagsPerKind);
}

// A batch record holds the texture flags in its bits 0..3 and the effect
// flags in its bits 4..7; higher bits are ignored.
constexpr int RecordShift(TMarkKind kind) { return kind == TMarkKind::mkEffect ? FlagsPerKind : 0; }
constexpr std::uint8_t RecordFlags(TMarkKind kind, std::int32_t record) {
    return static_cast<std::uint8_t>((record >> RecordShift(kind)) & ((1 << FlagsPerKind) - 1));
}
constexpr int FlagNumber(const TFlagEntry& flag) { return 1 << (RecordShift(flag.Kind) + flag.Bit); }

// "128 Additive alpha": the number, a blank and the label.
std::string FlagCaption(const TFlagEntry& flag);
