#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "IffBuilder.h"
#include "OpsTestSupport.h"
#include "TempDir.h"
#include "iff/FileLayer.h"
#include "iff/IffReader.h"
#include "operations/BatchFile.h"
#include "operations/MarkingOps.h"

namespace {

// Everything the batch asks of the window, in order.
struct TWindowDouble {
    std::vector<std::string> events;

    TBatchHooks Hooks() {
        return {
            [this](const std::string& text, std::optional<TStatusColour> colour) {
                events.push_back("report " + text + (colour ? " (coloured)" : ""));
            },
            [this](std::int32_t flags, std::int32_t value) {
                events.push_back("load " + std::to_string(flags) + " " + std::to_string(value));
            },
            [this](const std::string& name) { events.push_back("save " + name); },
        };
    }
};

class RunBatchTest : public testing::Test {
protected:
    void SetUp() override { IffInit(); }

    std::vector<std::string> Run(const std::string& batchText) {
        const std::string batch = dir.Write("batch.txt", batchText);
        TWindowDouble window;
        RunBatch(batch, BatchBaseDirOf(batch), window.Hooks());
        return window.events;
    }

    TempDir dir;
    TempDir elsewhere;
};

TEST_F(RunBatchTest, ReportsLoadsAndSavesEachRecordInTurn) {
    const std::string base = dir.Path() + "/";
    dir.Write("a", "");
    dir.Write(" b", "");  // found through two blanks
    dir.Write("caf\xC3\xA9 pal", "");
    std::filesystem::create_directory(dir.PathOf("folder"));  // a folder is not a file
    const std::string absolute = elsewhere.Write("abs.iff", "");

    const auto events = Run("1 0 a\n2 7 missing\n3 8  b\n4 9 " + absolute + "\n5 10 folder\n6 11 caf\xC3\xA9 pal\r\n");

    EXPECT_EQ(events, (std::vector<std::string>{
                          "report  a  Flags:1  Value:0",
                          "load 1 0",
                          "save " + base + "a",
                          "report  missing  Flags:2  Value:7",
                          "load 2 7",
                          "report " + base + "missing: not found.",
                          "report   b  Flags:3  Value:8",
                          "load 3 8",
                          "save " + base + " b",
                          "report  " + absolute + "  Flags:4  Value:9",
                          "load 4 9",
                          "save " + absolute,
                          "report  folder  Flags:5  Value:10",
                          "load 5 10",
                          "report " + base + "folder: not found.",
                          "report  caf\xC3\xA9 pal  Flags:6  Value:11",
                          "load 6 11",
                          "save " + base + "caf\xC3\xA9 pal",
                      }));
}

TEST_F(RunBatchTest, RelativeNamesAreNeverTakenFromTheWorkingDirectory) {
    elsewhere.Write("a", "");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    std::vector<std::string> events;
    try {
        events = Run("1 0 a\n");
    } catch (...) {
        std::filesystem::current_path(previous);
        throw;
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(events, (std::vector<std::string>{"report  a  Flags:1  Value:0", "load 1 0",
                                                "report " + dir.Path() + "/a: not found."}));
}

TEST_F(RunBatchTest, EmptyAndBlankBatchesDoNothing) {
    EXPECT_TRUE(Run("").empty());
    EXPECT_TRUE(Run("\n\r\n  \t\n").empty());
}

TEST_F(RunBatchTest, BadFieldStopsBeforeThatRecordIsReportedAndClosesTheFile) {
    dir.Write("a", "");
    const std::string batch = dir.Write("batch.txt", "1 0 a\nx 0 a\n2 0 a\n");
    TWindowDouble window;
    const std::size_t before = OpenDescriptors();
    try {
        RunBatch(batch, BatchBaseDirOf(batch), window.Hooks());
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), IoInvalidNumericInput);
        EXPECT_EQ(std::string(e.what()), "Invalid numeric input");
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(window.events,
              (std::vector<std::string>{"report  a  Flags:1  Value:0", "load 1 0", "save " + dir.Path() + "/a"}));
}

TEST_F(RunBatchTest, MissingBatchFileIsAnIoError) {
    TWindowDouble window;
    try {
        RunBatch(dir.PathOf("none.txt"), dir.Path() + "/", window.Hooks());
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "File not found");
    }
    EXPECT_TRUE(window.events.empty());
    EXPECT_FALSE(FileExists(dir.PathOf("none.txt")));
}

TEST(BatchBaseDir, IsTheBatchFilesOwnFolder) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(BatchBaseDirOf("/data/palettes/batch.txt"), "/data/palettes/");
    EXPECT_EQ(BatchBaseDirOf("/batch.txt"), "/");
    EXPECT_EQ(BatchBaseDirOf("batch.txt"), cwd + "/");
    EXPECT_EQ(BatchBaseDirOf("sub/batch.txt"), cwd + "/sub/");
}

// With the real save: what each record writes follows the chosen action.
TEST_F(RunBatchTest, RecordsDriveTheSaveUnderTheChosenAction) {
    struct Case {
        TFlagAction action;
        std::string record;
        TMarkBytes expected;
    };
    const std::vector<Case> cases = {
        {TFlagAction::faTextureFlags, "1 0 a", {0x5F, 0x10, 0x00}},
        {TFlagAction::faEffectFlags, "1 0 a", {0x2D, 0x00, 0x00}},
        {TFlagAction::faEffectFlags, "144 7 a", {0x2D, 0x90, 0x07}},
        {TFlagAction::faTextureFlags, "$1F 4095 a", {0x5F, 0xFF, 0xFF}},
        {TFlagAction::faHiRes, "255 5000 a", {0x0F, 0xA3, 0x00}},
    };
    for (const Case& c : cases) {
        const std::string original = PaletteFile(1, 2, 3);
        const std::string palette = dir.Write("a", original);
        const std::string batch = dir.Write("batch.txt", c.record + "\n");
        TLog log;
        TFlagControlsState controls{c.action, 0, "", 0, ""};
        TBatchHooks hooks{RecordInto(log),
                          [&](std::int32_t flags, std::int32_t value) {
                              controls.TextureFlags = RecordTextureFlags(flags);
                              controls.EffectFlags = RecordEffectFlags(flags);
                              controls.TextureValueText = controls.EffectValueText = std::to_string(value);
                          },
                          [&](const std::string& name) {
                              SaveFileMarks(
                                  name, [&] { return controls; }, RecordInto(log));
                          }};
        RunBatch(batch, BatchBaseDirOf(batch), hooks);

        std::string expected = original;
        for (std::size_t i = 0; i < 3; ++i) expected[20 + i] = static_cast<char>(c.expected[i]);
        EXPECT_EQ(ReadWholeFile(palette), expected) << c.record;
        ASSERT_EQ(log.size(), 4u) << c.record;
        EXPECT_EQ(log[1].first, "Enter save function.");
        EXPECT_EQ(log[3].first, c.action == TFlagAction::faTextureFlags ? palette + ": File Saved." : "File Saved.");
    }
}

TEST_F(RunBatchTest, ValueBeyondTheFlagBitsStopsTheBatchWithTheFileUnchanged) {
    const std::string original = PaletteFile(1, 2, 3);
    const std::string first = dir.Write("first", original);
    const std::string second = dir.Write("second", original);
    const std::string batch = dir.Write("batch.txt", "1 4095 first\n1 4096 second\n");
    TFlagControlsState controls{TFlagAction::faEffectFlags, 0, "", 0, ""};
    TLog log;
    TBatchHooks hooks{RecordInto(log),
                      [&](std::int32_t flags, std::int32_t value) {
                          controls.EffectFlags = RecordEffectFlags(flags);
                          controls.EffectValueText = std::to_string(value);
                      },
                      [&](const std::string& name) {
                          SaveFileMarks(
                              name, [&] { return controls; }, RecordInto(log));
                      }};

    EXPECT_THROW(RunBatch(batch, BatchBaseDirOf(batch), hooks), EPaletteMark_ValueOutOfRange);
    EXPECT_NE(ReadWholeFile(first), original);
    EXPECT_EQ(ReadWholeFile(second), original);
    // The slot of the failed save was given back.
    EXPECT_EQ(ReadFileMark(second), (TPaletteMark{}));
}

TEST_F(RunBatchTest, ManyRecordsStayLinear) {
    dir.Write("a", "");
    constexpr int Records = 100'000;
    std::string text;
    for (int i = 0; i < Records; ++i) text += std::to_string(i % 256) + " " + std::to_string(i % 4096) + " a\n";
    const std::string batch = dir.Write("batch.txt", text);

    int saves = 0;
    std::size_t reportedBytes = 0;
    const TBatchHooks hooks{[&](const std::string& t, std::optional<TStatusColour>) { reportedBytes += t.size(); },
                            [](std::int32_t, std::int32_t) {}, [&](const std::string&) { ++saves; }};
    const auto start = std::chrono::steady_clock::now();
    RunBatch(batch, BatchBaseDirOf(batch), hooks);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(saves, Records);
    EXPECT_GT(reportedBytes, 0u);
    // Linear work takes well under a second here; quadratic work takes minutes.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
}

}  // namespace
