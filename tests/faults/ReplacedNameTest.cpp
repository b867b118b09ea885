// A program that saves by renaming puts another file under the name during
// a save: the new file is not written, what went into the old one is put
// back, and the save says the file changed rather than that it was saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "iff/IffReader.h"
#include "operations/MarkingOps.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/IffBuilder.h"

using namespace std::chrono_literals;

namespace {

const TMarkRequest TextureRequest{TFlagAction::faTextureFlags, 0b0101, 300};

struct TReplacement {
    std::string Label;
    std::string Original;
    // Ticks before the renames: one per colour map the scan meets, then one
    // per map written.
    int AfterTicks;
};

void PrintTo(const TReplacement& r, std::ostream* os) { *os << r.Label; }

const std::string ThreeMaps = ThreeMapsFile();

const std::vector<TReplacement> Replacements = {
    {"BeforeTheOnlyWrite", PaletteFile(1, 2, 3), 1},
    {"BeforeTheFirstOfThreeWrites", ThreeMaps, 3},
    // The old file's stamp after the first write is taken at the second:
    // only the name tells then that another file has it.
    {"AfterTheFirstOfThreeWrites", ThreeMaps, 4},
};

class ReplacedDuringASave : public testing::TestWithParam<TReplacement> {};

TEST_P(ReplacedDuringASave, LeavesBothFilesAsTheyWere) {
    const TReplacement& r = GetParam();
    IffInit();
    TFaultSite site;
    const std::string path = site.Dir().Write("p.pal", r.Original);
    const std::string aside = site.Dir().PathOf("p.pal.old");
    const std::string other = site.Dir().Write("other.pal", PaletteFile(0x2D, 0, 0));
    int ticks = 0;
    TSaveOptions options;
    options.Tick = [&] {
        if (++ticks != r.AfterTicks) return;
        // Moved aside first, as Windows needs for a file held open.
        std::filesystem::rename(PathOfUtf8(path), PathOfUtf8(aside));
        std::filesystem::rename(PathOfUtf8(other), PathOfUtf8(path));
    };
    std::vector<std::string> log;

    const std::string message = MessageWithin(5s, [&] {
        SaveFileMarks(
            path, TextureRequest, [&](const std::string& text, std::optional<TStatusColour>) { log.push_back(text); },
            options);
    });

    EXPECT_EQ(ticks, r.AfterTicks);
    EXPECT_EQ(message, "EIffReader_FileChanged: " + path + " changed since it was read; nothing written");
    EXPECT_EQ(ReadWholeFile(aside), r.Original);
    EXPECT_EQ(ReadWholeFile(path), PaletteFile(0x2D, 0, 0));
    for (const std::string& line : log) EXPECT_NE(line, path + ": File Saved.");
    EXPECT_TRUE(AllSlotsFree());
}

INSTANTIATE_TEST_SUITE_P(Saves, ReplacedDuringASave, testing::ValuesIn(Replacements),
                         [](const auto& info) { return info.param.Label; });

}  // namespace
