#include "marking/FlagCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using enum TMarkKind;

TEST(FlagCatalogue, EachKindHoldsEachFlagBitOnceUnderItsOwnName) {
    for (const TMarkKind kind : {mkTexture, mkEffect}) {
        std::set<int> bits;
        std::set<std::string_view> names;
        for (const TFlagEntry& flag : FlagsOf(kind)) {
            EXPECT_EQ(flag.Kind, kind) << flag.Name;
            bits.insert(flag.Bit);
            names.insert(flag.Name);
        }
        EXPECT_EQ(bits, (std::set<int>{0, 1, 2, 3}));
        EXPECT_EQ(names.size(), 4u);
    }
}

// The window's captions, the numbers a batch record and the command line
// use, and the bit each one sets, from the top of each panel.
TEST(FlagCatalogue, CaptionsAndNumbersInWindowOrder) {
    struct Case {
        std::string caption;
        std::uint8_t flagBits;  // what the number sets in the marking
    };
    const Case cases[] = {
        {"1 Uses specular map (specmaps\\0000[xxxx].tga)", 0b0001},
        {"2 Use replacement texture (overridemaps\\0000[xxxx].tga)", 0b0010},
        {"4 Flag3", 0b0100},
        {"8 Flag4", 0b1000},
        {"128 Additive alpha", 0b1000},
        {"64 Bloom effect", 0b0100},
        {"32 Uncorrected colormap", 0b0010},
        {"16 Flag4", 0b0001},
    };
    ASSERT_EQ(std::size(cases), FlagCatalogue.size());
    for (std::size_t row = 0; row < FlagCatalogue.size(); ++row) {
        const TFlagEntry& flag = FlagCatalogue[row];
        EXPECT_EQ(FlagCaption(flag), cases[row].caption);
        EXPECT_EQ(RecordFlags(flag.Kind, FlagNumber(flag)), cases[row].flagBits) << cases[row].caption;
        EXPECT_EQ(RecordFlags(flag.Kind == mkTexture ? mkEffect : mkTexture, FlagNumber(flag)), 0)
            << cases[row].caption << " sets a flag of the other kind";
    }
}

}  // namespace
