// The flags as the window numbers them in its captions: texture flags 1, 2,
// 4, 8 and effect flags 16, 32, 64, 128, the bits of a batch record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "marking/PaletteMark.h"
#include "operations/Action.h"

// The numbers of the set flags of a marking, in the order of the window's
// check boxes from the top (texture 1 2 4 8, effect 128 64 32 16).
std::vector<int> FlagNumbers(TMarkKind kind, std::uint8_t flags);

// "texture specular 1, replacement 2, ...; effect additive 128, ...": the
// flags' names and numbers, for the help.
std::string FlagListHelp();

// A comma-separated list of flag names or numbers for a texture or an effect
// marking, read into the four flag bits (bit k = FlagWord bit 12 + k).
// Numbers are in the batch files' integer syntax, one bit or a sum of them.
struct TFlagList {
    std::uint8_t Flags = 0;
    std::string Error;  // why the list does not fit the action; empty when it does
};
// Errors name `option`, the option the list was given to.
TFlagList ParseFlagList(TFlagAction action, std::string_view list, std::string_view option = "--flags");
