/*
 * Runs the save and read operations on small IFF files built in memory and written to a temporary
 * directory. A save surveys the whole file, encodes the request, writes the three marking bytes
 * into every long enough colour map from the first palette FORM on, and reports through a log. The
 * tests compare the complete file and the complete log, so a stray byte or message fails them as
 * well. Errors must leave the file as it was and give back the slots and descriptors in use.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <functional>
#include <string>
#include <vector>

#include "iff/FileLayer.h"
#include "iff/IffReader.h"
#include "operations/FirstMap.h"
#include "operations/IntegerText.h"
#include "operations/MarkingOps.h"
#include "tests/operations/OpsTestSupport.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/SystemFiles.h"
#include "tests/support/TempDir.h"

namespace {

constexpr std::size_t FirstMapData = 20;  // FORM header 12 + CMAP header 8
constexpr auto SkyBlue = TStatusColour::SkyBlue;
// The case table is built before any temporary path exists, so the path is filled in when the test
// runs.
const std::string NameToken = "<name>";

// Works on its own copy of the bytes and checks no bounds: at + 3 must not exceed their length.
std::string WithBytesAt(std::string bytes, std::size_t at, const TMarkBytes& mark) {
    for (std::size_t i = 0; i < mark.size(); ++i) bytes[at + i] = static_cast<char>(mark[i]);
    return bytes;
}

// The value is a full 32-bit integer and is not checked here, so tests can also build requests
// that must be refused.
TMarkRequest Texture(std::uint8_t flags, std::int32_t value) { return {TFlagAction::faTextureFlags, flags, value}; }
TMarkRequest Effect(std::uint8_t flags, std::int32_t value) { return {TFlagAction::faEffectFlags, flags, value}; }
// Hi-res ignores flags and value, even ones out of range.
TMarkRequest HiRes() { return {TFlagAction::faHiRes, 0xF, 5000}; }

class MarkingOpsTest : public testing::Test {
protected:
    // The IFF slots are not held by the fixture, so the layer is initialised again before each
    // test.
    void SetUp() override { IffInit(); }

    // If the save throws, this log is lost with the call. Tests that check the log of a failed
    // save therefore call SaveFileMarks with a log of their own.
    TLog Save(const std::string& path, const TMarkRequest& request) {
        TLog log;
        SaveFileMarks(path, request, RecordInto(log));
        return log;
    }

    // GoogleTest creates a new fixture object for each test, so no test sees the files of another.
    TempDir dir;
};

// ---- Writing ----------------------------------------------------------------

struct SaveCase {
    std::string label;
    TMarkRequest request;
    TMarkBytes expected;
    TLog log;  // NameToken stands for the file's name
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.label; }

// 300 is 0x12C: its top digit shares the second byte with the flags 0b1010, which gives A1, and 2C
// follows. Only the texture action puts the file's name before "File Saved.".
const std::vector<SaveCase> SaveCases = {
    {"TextureFlag2Flag4Value300",
     Texture(0b1010, 300),
     {0x5F, 0xA1, 0x2C},
     {{"Enter save function.", {}}, {"Found palette chunk.", {}}, {NameToken + ": File Saved.", SkyBlue}}},
    {"EffectBloomValue0",
     Effect(0b0100, 0),
     {0x2D, 0x40, 0x00},
     {{"Enter save function.", {}}, {"Found palette chunk.", {}}, {"File Saved.", SkyBlue}}},
    {"EffectAllFlags4095",
     Effect(0b1111, 4095),
     {0x2D, 0xFF, 0xFF},
     {{"Enter save function.", {}}, {"Found palette chunk.", {}}, {"File Saved.", SkyBlue}}},
    {"HiRes",
     HiRes(),
     {0x0F, 0xA3, 0x00},
     {{"Enter save function.", {}}, {"Found palette chunk.", {}}, {"File Saved.", SkyBlue}}},
};

// MarkingOpsTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SaveWritesAction : public MarkingOpsTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveWritesAction, OnlyTheThreeMarkingBytes) {
    const SaveCase& c = GetParam();
    const std::string original = PaletteFile(0x11, 0x22, 0x33);
    const std::string path = dir.Write("pal.iff", original);

    const TLog log = Save(path, c.request);

    // Comparing whole files also shows that neither the length nor any byte outside the marking
    // has changed.
    EXPECT_EQ(ReadWholeFile(path), WithBytesAt(original, FirstMapData, c.expected));
    // Only texts that begin with the token are changed; the other lines must match as they stand
    // in the table.
    TLog expectedLog = c.log;
    for (auto& [text, colour] : expectedLog)
        if (text.starts_with(NameToken)) text = path + text.substr(NameToken.size());
    EXPECT_EQ(log, expectedLog);
}

INSTANTIATE_TEST_SUITE_P(Actions, SaveWritesAction, testing::ValuesIn(SaveCases),
                         [](const auto& info) { return info.param.label; });

TEST_F(MarkingOpsTest, SaveMarksEveryColourMapAfterTheFirstPaletteForm) {
    // The image FORM's colour map before the palette stays as it is; every
    // colour map from the first palette FORM on is marked, also one in a later
    // image FORM.
    const std::string image =
        IffBuilder().Form("ILBM", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(1, 2, 3)); }).Bytes();
    const std::string palette = PaletteFile(4, 5, 6);
    const std::string original = image + palette + palette + image;
    const std::string path = dir.Write("many.iff", original);

    TLog log;
    const TSaveOutcome outcome = SaveFileMarks(path, Effect(0, 7), RecordInto(log));

    std::string expected = original;
    // These are the two palettes and the image behind them. The image at offset 0 is missing from
    // the list because its colour map comes before any palette FORM.
    const std::size_t starts[] = {image.size(), image.size() + palette.size(), image.size() + 2 * palette.size()};
    for (std::size_t start : starts) expected = WithBytesAt(expected, start + FirstMapData, {0x2D, 0x00, 0x07});
    EXPECT_EQ(ReadWholeFile(path), expected);
    TLog expectedLog{{"Enter save function.", {}}};
    // Each map's two lines come together, in file order, not all the finds first and then all the
    // saves.
    for (int n = 0; n < 3; ++n) {
        expectedLog.push_back({"Found palette chunk.", {}});
        expectedLog.push_back({"File Saved.", SkyBlue});
    }
    EXPECT_EQ(log, expectedLog);
    // Before holds the maps as they were read ahead of the write, hence 4, 5, 6 and not the new
    // marking. The leading image's map is not among the three.
    ASSERT_EQ(outcome.Before.Maps.size(), 3u);
    EXPECT_EQ(outcome.Before.Maps[0].Bytes, (TMarkBytes{4, 5, 6}));
    EXPECT_EQ(outcome.MapsWritten, 3u);
}

TEST_F(MarkingOpsTest, ADamagedLaterHeaderLeavesTheWholeFileAsItWas) {
    // The second colour map's header is cut short by the end of the file.
    const std::string original =
        PaletteFile(1, 2, 3) + IffBuilder().Raw("CMAP").Raw(std::string("\x00\x03", 2)).Bytes();
    const std::string path = dir.Write("cut.iff", original);
    TLog log;
    EXPECT_THROW(SaveFileMarks(path, Texture(1, 0), RecordInto(log)), EIffReader_ErrorInChunk);
    EXPECT_EQ(ReadWholeFile(path), original);
    // The good first map is not even reported as found: the survey has to reach the end of the
    // file before anything about a map is logged.
    EXPECT_EQ(log, (TLog{{"Enter save function.", {}}}));
}

// A survey may keep the maps found before damage, with its message; damage
// before the first map is raised all the same, and so is every damage by
// default.
TEST_F(MarkingOpsTest, ASurveyKeepsTheMapsFoundBeforeDamageWhenAsked) {
    const std::string cutHeader =
        PaletteFile(1, 2, 3) + IffBuilder().Raw("CMAP").Raw(std::string("\x00\x03", 2)).Bytes();
    // Here the damage lies in a FORM header instead, of which a single size byte is left after two
    // complete palettes.
    const std::string cutForm =
        PaletteFile(1, 2, 3) + PaletteFile(4, 5, 6) + IffBuilder().Raw("FORM").Raw("\x01").Bytes();
    // Each file is paired with the number of maps that lie before its damage.
    const std::vector<std::pair<std::string, std::size_t>> damaged = {{cutHeader, 1}, {cutForm, 2}};
    for (const auto& [bytes, maps] : damaged) {
        const std::string path = dir.Write("damaged.iff", bytes);
        const TPaletteSurvey survey = SurveyFile(path, {}, TIffAccess::ReadOnly, TOnDamage::KeepMapsFound);
        ASSERT_EQ(survey.Maps.size(), maps);
        EXPECT_EQ(survey.Maps[0].Bytes, (TMarkBytes{1, 2, 3}));
        EXPECT_FALSE(survey.Damage.empty());
        // The same file without the last argument must raise, so a caller gets a partial survey
        // only by asking for it.
        EXPECT_ANY_THROW(SurveyFile(path, {}, TIffAccess::ReadOnly));
    }
    // The palette FORM is open, but its first CMAP header breaks off after one size byte, so there
    // is no map worth keeping.
    const std::string beforeAnyMap =
        dir.Write("early.iff", IffBuilder().Raw("FORM").Long(100).Raw("PAL CMAP").Raw("\x01").Bytes());
    EXPECT_THROW(SurveyFile(beforeAnyMap, {}, TIffAccess::ReadOnly, TOnDamage::KeepMapsFound), EIffReader_ErrorInChunk);

    const TPaletteSurvey whole =
        SurveyFile(dir.Write("whole.iff", PaletteFile(1, 2, 3)), {}, TIffAccess::ReadOnly, TOnDamage::KeepMapsFound);
    EXPECT_EQ(whole.Maps.size(), 1u);
    // An empty Damage is what tells a complete survey from a partial one, as both return their
    // maps normally.
    EXPECT_EQ(whole.Damage, "");
}

TEST_F(MarkingOpsTest, AFailingWriteOnALaterMapPutsTheEarlierOnesBack) {
    const std::string original = PaletteFile(1, 2, 3) + PaletteFile(4, 5, 6) + PaletteFile(7, 8, 9);
    const std::string path = dir.Write("three.iff", original);
    // The counter moves on for Write calls only, since && stops at any other call. Only the third
    // write fails, so the later ones that restore the old bytes go through.
    int writes = 0;
    // The third write fails as a full disk would; the two before it are undone.
    SetFileFault([&](TFileCall call, std::size_t&) { return call == TFileCall::Write && ++writes == 3 ? ENOSPC : 0; });
    TLog log;
    EXPECT_THROW(SaveFileMarks(path, HiRes(), RecordInto(log)), EInOutError);
    // The hook refers to the local counter and must be removed before that goes out of scope.
    SetFileFault({});
    EXPECT_EQ(ReadWholeFile(path), original);
    // No map is reported as saved, although two had been written for a while: the log must not
    // claim what was undone.
    EXPECT_EQ(log, (TLog{{"Enter save function.", {}}}));
}

// The request is still encoded and the file surveyed, so Bytes and Before are filled in as for a
// real save. Both maps are logged as found, but no "File Saved." follows.
TEST_F(MarkingOpsTest, ADryRunReportsWhatWouldBeWrittenAndWritesNothing) {
    const std::string original = PaletteFile(0x5F, 0x10, 0x00) + PaletteFile(1, 2, 3);
    const std::string path = dir.Write("dry.iff", original);
    TSaveOptions options;
    options.DryRun = true;
    TLog log;
    const TSaveOutcome outcome = SaveFileMarks(path, Texture(0b1010, 300), RecordInto(log), options);
    EXPECT_EQ(ReadWholeFile(path), original);
    EXPECT_EQ(outcome.Bytes, (TMarkBytes{0x5F, 0xA1, 0x2C}));
    EXPECT_EQ(outcome.MapsWritten, 0u);
    ASSERT_EQ(outcome.Before.Maps.size(), 2u);
    EXPECT_EQ(outcome.Before.Maps[1].Bytes, (TMarkBytes{1, 2, 3}));
    EXPECT_EQ(log, (TLog{{"Enter save function.", {}}, {"Found palette chunk.", {}}, {"Found palette chunk.", {}}}));
}

struct NoPaletteCase {
    std::string label;
    std::string bytes;
};

void PrintTo(const NoPaletteCase& c, std::ostream* os) { *os << c.label; }

// Each file misses one condition for a palette: there is no data, the FORM has another type, PAL
// is a plain chunk and not a FORM, or the chunk inside is CMAQ and not CMAP.
const std::vector<NoPaletteCase> NoPaletteCases = {
    {"Empty", ""},
    {"ImageFormWithColourMap",
     IffBuilder().Form("ILBM", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(1, 2, 3)); }).Bytes()},
    {"PlainChunkNamedPal", IffBuilder().Chunk("PAL ", "abcd").Chunk("CMAP", ColourMap(1, 2, 3)).Bytes()},
    {"PaletteFormWithoutColourMap",
     IffBuilder().Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAQ", ColourMap(1, 2, 3)); }).Bytes()},
};

class SaveWithoutPalette : public MarkingOpsTest, public testing::WithParamInterface<NoPaletteCase> {};

TEST_P(SaveWithoutPalette, WritesNothingAndReportsWithoutColour) {
    const std::string path = dir.Write("none.iff", GetParam().bytes);
    EXPECT_EQ(Save(path, HiRes()), (TLog{{"Enter save function.", {}}, {"No palette found.", {}}}));
    EXPECT_EQ(ReadWholeFile(path), GetParam().bytes);
    // Reading agrees with saving: where a save finds no palette, there is no mark to return, which
    // differs from a palette that is unmarked.
    EXPECT_EQ(ReadFileMark(path), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveWithoutPalette, testing::ValuesIn(NoPaletteCases),
                         [](const auto& info) { return info.param.label; });

TEST_F(MarkingOpsTest, AValueOutOfRangeIsRefusedBeforeAnyWrite) {
    // 4096 and above would reach the flag bits.
    const std::vector<TMarkRequest> cases = {Texture(0, 4096), Texture(0, -1), Effect(1, 0x1000)};
    const std::string original = PaletteFile(0x11, 0x22, 0x33) + PaletteFile(1, 2, 3);
    // The log stops after its first line, so the request is refused before any map is reported,
    // and both maps keep their bytes.
    for (const TMarkRequest& request : cases) {
        const std::string path = dir.Write("pal.iff", original);
        TLog log;
        EXPECT_THROW(SaveFileMarks(path, request, RecordInto(log)), EPaletteMark_ValueOutOfRange);
        EXPECT_EQ(log, (TLog{{"Enter save function.", {}}}));
        EXPECT_EQ(ReadWholeFile(path), original);
    }
}

struct ShortMapCase {
    std::string label;
    std::string bytes;
};

void PrintTo(const ShortMapCase& c, std::ostream* os) { *os << c.label; }

// These files serve the save tests and the read tests alike. In SizeZeroBeforeTextureLookalike the
// next chunk's name starts with 5F 10 00, since "_" is 0x5F; read past the empty map, it would
// pass for a texture marking with flag 1 and value 0.
const std::vector<ShortMapCase> ShortMapCases = {
    // Its first byte the marker, the rest cut off by the end of the file.
    {"CutOffAfterMarker", IffBuilder().Raw("FORM").Long(0).Raw("PAL ").Raw("CMAP").Long(768).Raw("\x5F").Bytes()},
    // Sizes 0 and 1: the pad byte and the next header would read as a marking.
    {"SizeOne",
     IffBuilder().Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", "\x0F").Chunk("BODY", "abcd"); }).Bytes()},
    {"SizeZeroBeforeTextureLookalike",
     IffBuilder()
         .Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", "").Chunk(std::string("_\x10\x00Z", 4), "abcd"); })
         .Bytes()},
    // Size 2: the marking would spill into the next chunk's header.
    {"SizeTwo",
     IffBuilder().Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", "\x01\x02").Chunk("BODY", "abcdef"); }).Bytes()},
    {"SizeZeroAtEnd", IffBuilder().Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", ""); }).Bytes()},
    // Declares 768 bytes, the file ends after two.
    {"CutOffByEndOfFile",
     IffBuilder().Raw("FORM").Long(4 + 8 + 768).Raw("PAL ").Raw("CMAP").Long(768).Raw("\x5F\x10").Bytes()},
};

class SaveShortColourMap : public MarkingOpsTest, public testing::WithParamInterface<ShortMapCase> {};

// The palette counts as found, so the log does not say "No palette found."; a separate line with
// the path tells why nothing was written.
TEST_P(SaveShortColourMap, IsReportedAndLeftAlone) {
    const std::string path = dir.Write("short.iff", GetParam().bytes);
    EXPECT_EQ(Save(path, Texture(0b1111, 4095)), (TLog{{"Enter save function.", {}},
                                                       {"Found palette chunk.", {}},
                                                       {path + ": Colour map too short, left alone.", {}}}));
    EXPECT_EQ(ReadWholeFile(path), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveShortColourMap, testing::ValuesIn(ShortMapCases),
                         [](const auto& info) { return info.param.label; });

// The short palette takes 22 bytes, 12 and 8 for the headers and 2 of data, so the second marking
// starts at offset 42. The log shows the skipped map and the saved one in file order.
TEST_F(MarkingOpsTest, ShortColourMapDoesNotStopTheLaterOnes) {
    const std::string shortOne = IffBuilder().Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", "\x01\x02"); }).Bytes();
    const std::string original = shortOne + PaletteFile(1, 2, 3);
    const std::string path = dir.Write("mixed.iff", original);

    const TLog log = Save(path, HiRes());

    EXPECT_EQ(ReadWholeFile(path), WithBytesAt(original, shortOne.size() + FirstMapData, HiResPattern));
    EXPECT_EQ(log, (TLog{{"Enter save function.", {}},
                         {"Found palette chunk.", {}},
                         {path + ": Colour map too short, left alone.", {}},
                         {"Found palette chunk.", {}},
                         {"File Saved.", SkyBlue}}));
}

// ---- Reading ----------------------------------------------------------------

struct ReadCase {
    std::string label;
    std::string bytes;
    // nullopt means there is no marking to read at all, while an empty TPaletteMark means a colour
    // map was read and its bytes match no pattern.
    std::optional<TPaletteMark> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

// The unmarked case differs from hi-res in its last byte only, which shows that all three bytes
// are compared.
const std::vector<ReadCase> ReadCases = {
    {"Texture", PaletteFile(0x5F, 0x30, 0x2A), TPaletteMark{TMarkKind::mkTexture, 0b0011, 42}},
    {"Effect", PaletteFile(0x2D, 0xC0, 0x05), TPaletteMark{TMarkKind::mkEffect, 0b1100, 5}},
    {"HiRes", PaletteFile(0x0F, 0xA3, 0x00), TPaletteMark{TMarkKind::mkHiRes, 0, 0}},
    {"Unmarked", PaletteFile(0x0F, 0xA3, 0x01), TPaletteMark{}},
    {"NoPalette", IffBuilder().Form("ILBM", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(0x5F, 0, 1)); }).Bytes(),
     std::nullopt},
    // The first colour map after the first palette FORM, even behind another chunk.
    {"ColourMapAfterAnotherChunk",
     IffBuilder()
         .Form("ILBM", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(0x5F, 0, 1)); })
         .Form("PAL ",
               [](IffBuilder& b) {
                   // HEAD has an odd length, so the reader must also step over its pad byte to
                   // reach the CMAP. Of the two maps that follow, the first one wins.
                   b.Chunk("HEAD", "xyz")
                       .Chunk("CMAP", ColourMap(0x2D, 0x80, 0x00))
                       .Chunk("CMAP", ColourMap(0x0F, 0xA3, 0));
               })
         .Bytes(),
     TPaletteMark{TMarkKind::mkEffect, 0b1000, 0}},
};

class ReadMark : public MarkingOpsTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadMark, DecodesTheFirstColourMap) {
    const std::string path = dir.Write("pal.iff", GetParam().bytes);
    EXPECT_EQ(ReadFileMark(path), GetParam().expected);
    // Reading must not alter the file.
    EXPECT_EQ(ReadWholeFile(path), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadMark, testing::ValuesIn(ReadCases),
                         [](const auto& info) { return info.param.label; });

// A colour map too short for a marking holds none, whatever follows it.
class ReadShortColourMap : public MarkingOpsTest, public testing::WithParamInterface<ShortMapCase> {};

// ReadFileMark gives nullopt here just as it does without a palette; only ReadFirstMap tells the
// two apart.
TEST_P(ReadShortColourMap, IsToldApart) {
    const std::string path = dir.Write("short.iff", GetParam().bytes);
    EXPECT_EQ(ReadFirstMap(path).Kind, TFirstMapKind::TooShort);
    EXPECT_EQ(ReadFileMark(path), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadShortColourMap, testing::ValuesIn(ShortMapCases),
                         [](const auto& info) { return info.param.label; });

// ---- Slots ------------------------------------------------------------------

TEST_F(MarkingOpsTest, FailingOperationsGiveTheirSlotsBack) {
    const std::string missing = dir.PathOf("missing.iff");
    const std::string truncated =
        dir.Write("truncated.iff",
                  IffBuilder().Raw("FORM").Long(100).Raw("PAL ").Raw("CMAP").Raw(std::string("\x00\x03", 2)).Bytes());
    const std::string good = dir.Write("good.iff", PaletteFile(0x5F, 0x10, 0x00));
    TLog log;
    // The list covers failures on opening, during the survey and on encoding, for reads as well as
    // saves, because each leaves the operation at a different point with a slot possibly in use.
    const std::vector<std::function<void()>> failures = {
        [&] { ReadFileMark(missing); },
        [&] { SaveFileMarks(missing, HiRes(), RecordInto(log)); },
        [&] { ReadFileMark(truncated); },
        [&] { SaveFileMarks(truncated, HiRes(), RecordInto(log)); },
        [&] { SaveFileMarks(good, Effect(0, -5), RecordInto(log)); },
        [&] { SaveFileMarks(good, Texture(0, 5000), RecordInto(log)); },
    };
    // Counted after the files have been written, so that a difference can only come from the
    // failing operations.
    const std::size_t descriptorsBefore = OpenDescriptors();
    // Forty rounds over six operations run each of them at least six times, so even a leak on a
    // single path adds up.
    for (int i = 0; i < 40; ++i) EXPECT_ANY_THROW(failures[i % failures.size()]()) << "operation " << i;
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);

    EXPECT_EQ(ReadFileMark(good), (TPaletteMark{TMarkKind::mkTexture, 0b0001, 0}));
    // And the whole table is free again.
    std::vector<int> slots;
    // Opening as many files as the table has slots works only if none is still held. They are
    // closed again so that this test keeps none itself.
    for (int i = 0; i < MaxIffSlots; ++i) slots.push_back(IffOpen(good));
    for (int slot : slots) IffClose(slot);
}

TEST_F(MarkingOpsTest, MissingFileIsAnIoError) {
    TLog log;
    try {
        SaveFileMarks(dir.PathOf("missing.iff"), HiRes(), RecordInto(log));
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "File not found");
    }
    // A save must not create the file it failed to find.
    EXPECT_FALSE(FileExists(dir.PathOf("missing.iff")));
}

}  // namespace
