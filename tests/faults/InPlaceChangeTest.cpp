// Another program changes the file while a save runs, between the save's
// scan and one of its writes: the save writes only over the bytes its scan
// saw, puts back what it wrote before it found the change, and says so.
// On Windows the save's open keeps other writers out (see OpsFaultTest).
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "iff/IffReader.h"
#include "operations/MarkingOps.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/IffBuilder.h"

namespace {

using namespace std::chrono_literals;

const TMarkRequest TextureRequest{TFlagAction::faTextureFlags, 0b0101, 300};

// A FORM "PAL " holding three colour maps, the data of each at 20, 796 and
// 1572.
const std::string ThreeMaps = ThreeMapsFile();
const std::string OneMap = PaletteFile(1, 2, 3);

// Bytes another program writes in place at an offset.
struct TPatch {
    std::size_t At;
    std::string Bytes;
};

std::string Patched(std::string bytes, const std::vector<TPatch>& patches) {
    for (const TPatch& p : patches) bytes.replace(p.At, p.Bytes.size(), p.Bytes);
    return bytes;
}

// Writes in place through a descriptor of its own: the same file, the same
// size, the save's descriptor untouched.
void WriteInPlace(const std::string& path, const std::vector<TPatch>& patches) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const TPatch& p : patches)
        ASSERT_EQ(::pwrite(fd, p.Bytes.data(), p.Bytes.size(), static_cast<off_t>(p.At)),
                  static_cast<ssize_t>(p.Bytes.size()));
    ASSERT_EQ(::close(fd), 0);
}

struct TInPlaceChange {
    std::string Label;
    std::string Original;
    // The save's progress ticks once per colour map its scan met, then once
    // per map written: the change comes after this many ticks, at the next
    // read or write of the file, so after the write's check of the file's
    // stamp. (The scan's searches past its last map meet the end of the
    // file without a read.)
    int AfterTicks;
    std::vector<TPatch> Patches;
};

void PrintTo(const TInPlaceChange& c, std::ostream* os) { *os << c.Label; }

// Another layout of the same size: a NAME chunk where the first map's
// header and data were, the map after it.
const std::string OneMapMoved = IffBuilder()
                                    .Form("PAL ",
                                          [](IffBuilder& b) {
                                              b.Chunk("NAME", "pal name");
                                              b.Chunk("CMAP", ColourMap(1, 2, 3).substr(0, 752));
                                          })
                                    .Bytes();
// The three maps' file rewritten with a NAME chunk where the second map
// was, and the first map marked by the other program.
const std::string ThreeMapsMoved = IffBuilder()
                                       .Form("PAL ",
                                             [](IffBuilder& b) {
                                                 b.Chunk("CMAP", ColourMap(0x2D, 0x10, 0x07));
                                                 b.Chunk("NAME", "pal name");
                                                 b.Chunk("CMAP", ColourMap(4, 5, 6).substr(0, 752));
                                                 b.Chunk("CMAP", ColourMap(7, 8, 9));
                                             })
                                       .Bytes();
const std::string HiRes("\x0F\xA3\x00", 3);

const std::vector<TInPlaceChange> InPlaceChanges = {
    {"LayoutMovedBeforeTheOnlyMap", OneMap, 1, {{0, OneMapMoved}}},
    {"MarkedByAnotherBeforeTheOnlyMap", OneMap, 1, {{20, HiRes}}},
    {"SizeFieldChangedBeforeTheOnlyMap", OneMap, 1, {{16, std::string("\0\0\x02\xFE", 4)}}},
    {"MarkedByAnotherAtTheSecondOfThreeMaps", ThreeMaps, 4, {{796, HiRes}}},
    {"MarkedByAnotherAtTheThirdOfThreeMaps", ThreeMaps, 5, {{1572, HiRes}}},
    // The first map is no longer what the save wrote there, so it is not put back.
    {"LayoutMovedAtTheSecondOfThreeMaps", ThreeMaps, 4, {{0, ThreeMapsMoved}}},
};

class InPlaceChange : public testing::TestWithParam<TInPlaceChange> {
protected:
    void SetUp() override { IffInit(); }
    TFaultSite site;
};

TEST_P(InPlaceChange, IsNotWrittenOverAndWhatWasWrittenIsPutBack) {
    const TInPlaceChange& c = GetParam();
    ASSERT_EQ(Patched(c.Original, c.Patches).size(), c.Original.size());
    const std::string path = site.Dir().Write("p.pal", c.Original);
    int ticks = 0;
    bool changed = false;
    TSaveOptions options;
    options.Tick = [&] { ++ticks; };
    const TScopedFileFault change([&](TFileCall call, std::size_t&) {
        if (ticks < c.AfterTicks || call == TFileCall::Open || changed) return 0;
        changed = true;
        WriteInPlace(path, c.Patches);
        return 0;
    });
    std::vector<std::string> log;

    const std::string message = MessageWithin(5s, [&] {
        SaveFileMarks(
            path, TextureRequest, [&](const std::string& text, std::optional<TStatusColour>) { log.push_back(text); },
            options);
    });

    EXPECT_TRUE(changed);
    EXPECT_EQ(message, "EIffReader_FileChanged: " + path + " changed since it was read; nothing written");
    EXPECT_EQ(ReadWholeFile(path), Patched(c.Original, c.Patches));
    EXPECT_EQ(std::count(log.begin(), log.end(), path + ": File Saved."), 0);
    EXPECT_TRUE(AllSlotsFree());
}

INSTANTIATE_TEST_SUITE_P(Changes, InPlaceChange, testing::ValuesIn(InPlaceChanges),
                         [](const auto& info) { return info.param.Label; });

// A program that saves by renaming puts another file in the place of the
// one half marked: the maps written go back into the file they went to.
TEST(RenameDuringASave, PutsBackIntoTheFileWrittenAndLeavesTheNewOneAlone) {
    IffInit();
    TFaultSite site;
    const std::string path = site.Dir().Write("p.pal", ThreeMaps);
    const std::string kept = site.Dir().PathOf("kept.pal");
    std::filesystem::create_hard_link(path, kept);
    const std::string other = site.Dir().Write("other.pal", PaletteFile(0x2D, 0, 0));
    int ticks = 0;
    TSaveOptions options;
    options.Tick = [&] {
        if (++ticks == 4) std::filesystem::rename(other, path);  // after the first map's write
    };

    const std::string message = MessageWithin(5s, [&] {
        SaveFileMarks(
            path, TextureRequest, [](const std::string&, std::optional<TStatusColour>) {}, options);
    });

    EXPECT_EQ(message, "EIffReader_FileChanged: " + path + " changed since it was read; nothing written");
    EXPECT_EQ(ReadWholeFile(kept), ThreeMaps);
    EXPECT_EQ(ReadWholeFile(path), PaletteFile(0x2D, 0, 0));
    EXPECT_TRUE(AllSlotsFree());
}

}  // namespace
#endif
