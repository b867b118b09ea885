/*
 * Runs whole batches from text files written into a temporary folder and compares what comes back:
 * the hooks' calls as strings in order, the summary's counts and the bytes left on disk. A
 * record's name is resolved against the batch file's folder, the save marks the colour map, and
 * the hooks tell the outcome. System call counters bound the cost per record by comparing a short
 * batch with a longer one. Several tests touch state of the whole process, namely the working
 * directory, the call counters and the stop request, so the order of setting, running and
 * restoring matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "iff/FileLayer.h"
#include "iff/IffReader.h"
#include "operations/BatchFile.h"
#include "operations/FirstMap.h"
#include "operations/MarkingOps.h"
#include "operations/StopRequest.h"
#include "operations/UndoJournal.h"
#include "tests/operations/OpsTestSupport.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/SystemFiles.h"
#include "tests/support/TempDir.h"

namespace {

// Everything the batch tells the front end, in order.
struct TFrontEndDouble {
    // One string per hook call; its first word tells the hook or the outcome, so a single vector
    // comparison checks both content and order across the hooks.
    std::vector<std::string> events;

    // The hooks capture this object's address, so it must stay in place and outlive the RunBatch
    // call they are given to.
    TBatchHooks Hooks() {
        TBatchHooks hooks;
        // Only the presence of a colour is kept, as a suffix; which colour was given does not show
        // in the events.
        hooks.Report = [this](const std::string& text, std::optional<TStatusColour> colour) {
            events.push_back("report " + text + (colour ? " (coloured)" : ""));
        };
        hooks.ShowRecord = [this](const TBatchRecord& record) {
            events.push_back("show " + std::to_string(record.Flags) + " " + std::to_string(record.Value));
        };
        // A status other than Saved or NotFound is recorded as "failed ".
        hooks.FileDone = [this](const TBatchFileResult& result) {
            const char* status = result.Status == TBatchFileStatus::Saved      ? "saved "
                                 : result.Status == TBatchFileStatus::NotFound ? "not found "
                                                                               : "failed ";
            events.push_back(status + result.Path);
        };
        return hooks;
    }
};

// What a save of a file with no palette reports.
std::vector<std::string> SavedWithoutPalette(const std::string& path) {
    // No line says "File Saved." here: a file without a palette still ends as saved, with nothing
    // marked in it.
    return {"report Enter save function.", "report No palette found.", "saved " + path};
}

// Batch files and relative names live in one folder; the second one holds what must not be found
// by a relative name, such as absolute targets and the undo journal.
class RunBatchTest : public testing::Test {
protected:
    void SetUp() override { IffInit(); }

    // Runs with default options and drops the summary. If RunBatch throws, the events are lost
    // with the local double, so tests that expect an error call RunBatch themselves.
    std::vector<std::string> Run(const std::string& batchText, TFlagAction action = TFlagAction::faTextureFlags) {
        const std::string batch = dir.Write("batch.txt", batchText);
        TFrontEndDouble frontEnd;
        RunBatch(batch, BatchBaseDirOf(batch), action, frontEnd.Hooks());
        return frontEnd.events;
    }

    TempDir dir;
    TempDir elsewhere;
};

// One blank ends the value and the rest of the line is the name. "3 8  b" therefore names " b"
// with its leading blank, and "caf\xC3\xA9 pal" keeps its inner blank but not the carriage return
// that ends the line.
TEST_F(RunBatchTest, ReportsShowsAndSavesEachRecordInTurn) {
    const std::string base = dir.BaseDir();
    dir.Write("a", "");
    dir.Write(" b", "");  // found through two blanks
    dir.Write("caf\xC3\xA9 pal", "");
    std::filesystem::create_directory(dir.PathOf("folder"));  // a folder is not a file
    const std::string absolute = elsewhere.Write("abs.iff", "");

    const auto events = Run("1 0 a\n2 7 missing\n3 8  b\n4 9 " + absolute + "\n5 10 folder\n6 11 caf\xC3\xA9 pal\r\n");

    std::vector<std::string> expected;
    // Taking the list by value lets a braced list and the result of SavedWithoutPalette be passed
    // alike.
    const auto add = [&](std::vector<std::string> more) { expected.insert(expected.end(), more.begin(), more.end()); };
    add({"report  a  Flags:1  Value:0", "show 1 0"});
    add(SavedWithoutPalette(base + "a"));
    // A record is reported and shown before its outcome is told, even when its file is missing,
    // and the batch then goes on to the next record.
    add({"report  missing  Flags:2  Value:7", "show 2 7", "report " + base + "missing: not found.",
         "not found " + base + "missing"});
    add({"report   b  Flags:3  Value:8", "show 3 8"});
    add(SavedWithoutPalette(base + " b"));
    add({"report  " + absolute + "  Flags:4  Value:9", "show 4 9"});
    add(SavedWithoutPalette(absolute));
    add({"report  folder  Flags:5  Value:10", "show 5 10", "report " + base + "folder: not found.",
         "not found " + base + "folder"});
    add({"report  caf\xC3\xA9 pal  Flags:6  Value:11", "show 6 11"});
    add(SavedWithoutPalette(base + "caf\xC3\xA9 pal"));
    EXPECT_EQ(events, expected);
}

#ifndef _WIN32
// A minimal file costs the batch one look at its name, the open and an
// fstat, one read of its headers, the look before the write, the read of
// the colour map's header and bytes again, the write and the close; an
// undo journal adds its one write of the file's line. Two batches of
// different lengths tell the cost per file from the batch file's.
TEST_F(RunBatchTest, AMinimalFileCostsAtMostEightSystemCalls) {
    // The names carry the batch size and a journal mark, such as p10_0.pal and p10j_0.pal, so the
    // four runs never meet a file that an earlier run has already marked.
    const auto callsForFiles = [&](int files, bool journaled) {
        std::string batch;
        for (int i = 0; i < files; ++i) {
            const std::string name =
                "p" + std::to_string(files) + (journaled ? "j_" : "_") + std::to_string(i) + ".pal";
            dir.Write(name, PaletteFile(0x20, 0x40, 0x60));
            batch += "5 300 " + name + "\n";
        }
        // A clock that stands still: the journal's sync once a second is not counted here.
        std::optional<TUndoJournal> journal;
        // Opened before the counter is reset, so the cost of creating the journal is left out and
        // only its work during the batch counts.
        if (journaled)
            journal.emplace(elsewhere.PathOf("undo"), "batch", [] { return std::chrono::steady_clock::time_point{}; });
        const std::string path = dir.Write("batch.txt", batch);
        TFrontEndDouble frontEnd;
        TBatchOptions options;
        if (journal) options.BeforeWrite = journal->Hook();
        // Reset last, after the palettes, the batch file and the journal are in place; otherwise
        // their calls would be charged to the batch.
        ResetSystemCallsForTests();
        RunBatch(path, BatchBaseDirOf(path), TFlagAction::faTextureFlags, frontEnd.Hooks(), options);
        const std::uint64_t calls = SystemCallsForTests();
        const auto& events = frontEnd.events;
        // Proves that the files were really marked. A batch that gave up early would make few
        // calls and pass the limit for the wrong reason.
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const std::string& e) { return e.ends_with(": File Saved. (coloured)"); }),
                  files);
        return calls;
    };
    for (const bool journaled : {false, true}) {
        const std::uint64_t few = callsForFiles(10, journaled);
        const std::uint64_t many = callsForFiles(30, journaled);
        // The calls for the batch file itself largely cancel out, leaving 30 - 10 = 20 files: at
        // most 160 calls without a journal and 180 with one. The difference is unsigned, so a
        // smaller second count would wrap and fail.
        EXPECT_LE(many - few, 20u * (journaled ? 9 : 8)) << (many - few) / 20.0 << " per file, journaled " << journaled;
    }
}

#endif

// On workers the records' looks at their names are the workers' too: the
// calling thread reads the batch file and tells, with no call per record.
// Two batches of different lengths tell the cost per record from the batch
// file's own.
TEST_F(RunBatchTest, OnWorkersTheCallingThreadMakesNoCallPerRecord) {
    // Measures the calling thread's own counter as a difference, since that counter is not reset
    // here; calls made by the workers do not enter it.
    const auto callerCallsFor = [&](int files) {
        std::string batch;
        for (int i = 0; i < files; ++i) {
            // Appended piece by piece: a chain of + here meets a false -Wrestrict of MinGW's g++ 12.
            std::string name = "w";
            name.append(std::to_string(files)).append("_").append(std::to_string(i)).append(".pal");
            dir.Write(name, PaletteFile(0x20, 0x40, 0x60));
            batch += "5 300 " + name + "\n";
        }
        const std::string path = dir.Write("workers" + std::to_string(files) + ".txt", batch);
        TFrontEndDouble frontEnd;
        TBatchOptions options;
        options.KeepGoing = true;
        options.Jobs = 4;
        const std::uint64_t before = SystemCallsOnThisThreadForTests();
        RunBatch(path, BatchBaseDirOf(path), TFlagAction::faTextureFlags, frontEnd.Hooks(), options);
        const std::uint64_t calls = SystemCallsOnThisThreadForTests() - before;
        const auto& events = frontEnd.events;
        EXPECT_EQ(
            std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("saved "); }),
            files);
        // Signed, so that a longer batch needing fewer calls gives a negative difference, which
        // passes, instead of a huge wrapped one.
        return static_cast<std::int64_t>(calls);
    };
    const std::int64_t few = callerCallsFor(10);
    const std::int64_t many = callerCallsFor(50);
    // The second batch has 40 records more, so even one call per record on this thread would give
    // 40 and fail. The margin below 10 leaves room for reading the longer batch file.
    EXPECT_LT(many - few, 10) << few << " calls for 10 records, " << many << " for 50";
}

// The second record is found under neither reading; its report then gives the name with the
// backslash as it was written, not the converted one.
TEST_F(RunBatchTest, BackslashesSeparateFoldersWhenTheNameAsGivenDenotesNoFile) {
    std::filesystem::create_directories(PathOfUtf8(dir.PathOf("sub/deeper")));
    const std::string nested = dir.Write("sub/deeper/a.pal", PaletteFile(1, 2, 3));

    const auto events = Run("1 0 sub\\deeper\\a.pal\n1 0 sub\\none.pal\n");

    // The colour map's data starts at byte 20, after the 12 bytes of the FORM header and the 8 of
    // the chunk header. Flags 1 and value 0 give 0x10 and 0x00 behind the action's first byte.
    EXPECT_EQ(ReadWholeFile(nested).substr(20, 3), std::string("\x5F\x10\x00", 3));
#ifdef _WIN32
    // Windows separates folders with backslashes: the name as given is the file.
    const std::string found = dir.PathOf("sub\\deeper\\a.pal");
#else
    // Elsewhere the path told is the one that was found, with its backslashes turned into slashes.
    const std::string found = nested;
#endif
    EXPECT_NE(std::find(events.begin(), events.end(), "saved " + found), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "report " + dir.PathOf("sub\\none.pal") + ": not found."),
              events.end());
}

#ifdef _WIN32
// Names from the root of a namespace, or on another machine, are absolute:
// nothing is put in front of them.
TEST_F(RunBatchTest, LongDeviceAndNetworkNamesAreAbsolute) {
    const std::string palette = dir.Write("a.pal", PaletteFile(1, 2, 3));
    const std::string base = dir.BaseDir();
    for (const std::string& name : {"\\\\?\\" + palette, "//?/" + palette}) {
        const TResolvedName resolved = ResolveRecordName(name, base);
        EXPECT_EQ(resolved.Path, name);
        EXPECT_TRUE(resolved.Exists) << name;
    }
    // Only the path is compared for these; whether such a file exists is not asserted.
    for (const std::string& name : {"\\\\.\\" + palette, std::string("\\\\server\\share\\a.pal")})
        EXPECT_EQ(ResolveRecordName(name, base).Path, name);

    // The same prefix through a whole batch: the file is opened and marked, and the prefix stays
    // in the path that is told.
    const auto events = Run("1 0 \\\\?\\" + palette + "\n");
    EXPECT_NE(std::find(events.begin(), events.end(), "saved \\\\?\\" + palette), events.end());
    EXPECT_EQ(ReadWholeFile(palette).substr(20, 3), std::string("\x5F\x10\x00", 3));
}
#else
// Where a backslash is no separator, a file may have one in its name.
TEST_F(RunBatchTest, AFileWhoseOwnNameHoldsABackslashWinsOverTheFolderReading) {
    // Both readings exist. The file with the backslash in its name is empty and the one in the
    // folder is a palette, so an unchanged palette shows which of them was taken.
    dir.Write("sub\\b.pal", "");
    std::filesystem::create_directory(dir.PathOf("sub"));
    dir.Write("sub/b.pal", PaletteFile(1, 2, 3));

    const auto events = Run("1 0 sub\\b.pal\n");

    EXPECT_EQ(ReadWholeFile(dir.PathOf("sub/b.pal")), PaletteFile(1, 2, 3));
    EXPECT_NE(std::find(events.begin(), events.end(), "saved " + dir.PathOf("sub\\b.pal")), events.end());
}
#endif

// The file exists only in the working directory, so a lookup relative to that directory would find
// it and change the events.
TEST_F(RunBatchTest, RelativeNamesAreNeverTakenFromTheWorkingDirectory) {
    elsewhere.Write("a", "");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    std::vector<std::string> events;
    // The working directory belongs to the whole process, so it is put back both on an exception
    // and before the comparison; otherwise later tests would start in this test's folder.
    try {
        events = Run("1 0 a\n");
    } catch (...) {
        std::filesystem::current_path(previous);
        throw;
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(events,
              (std::vector<std::string>{"report  a  Flags:1  Value:0", "show 1 0",
                                        "report " + dir.PathOf("a") + ": not found.", "not found " + dir.PathOf("a")}));
}

// Lines of nothing but blanks, tabs or line ends are no records: no hook is called and no error
// raised.
TEST_F(RunBatchTest, EmptyAndBlankBatchesDoNothing) {
    EXPECT_TRUE(Run("").empty());
    EXPECT_TRUE(Run("\n\r\n  \t\n").empty());
}

// The first record is carried out in full before the second is read, so its save stands. The
// third, though well formed, is never reached.
TEST_F(RunBatchTest, BadFieldStopsBeforeThatRecordIsReportedAndClosesTheFile) {
    dir.Write("a", "");
    const std::string batch = dir.Write("batch.txt", "1 0 a\nx 0 a\n2 0 a\n");
    TFrontEndDouble window;
    // Counted after the batch file was written and before the run; the same count after the
    // exception shows that unwinding closed what the batch had opened.
    const std::size_t before = OpenDescriptors();
    try {
        RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faTextureFlags, window.Hooks());
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), IoInvalidNumericInput);
        EXPECT_EQ(std::string(e.what()), "Invalid numeric input");
    }
    EXPECT_EQ(OpenDescriptors(), before);
    std::vector<std::string> expected{"report  a  Flags:1  Value:0", "show 1 0"};
    for (const std::string& line : SavedWithoutPalette(dir.PathOf("a"))) expected.push_back(line);
    EXPECT_EQ(window.events, expected);
}

TEST_F(RunBatchTest, MissingBatchFileIsAnIoError) {
    TFrontEndDouble window;
    try {
        RunBatch(dir.PathOf("none.txt"), dir.BaseDir(), TFlagAction::faTextureFlags, window.Hooks());
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "File not found");
    }
    // The error comes before a hook is called, and the failed open leaves no new file behind.
    EXPECT_TRUE(window.events.empty());
    EXPECT_FALSE(FileExists(dir.PathOf("none.txt")));
}

// The folder comes back absolute and ending in a separator, so a record's name can be appended
// directly. A batch in the root gives the root alone, without a second separator.
TEST(BatchBaseDir, IsTheBatchFilesOwnFolder) {
    const std::string cwd = Utf8Of(std::filesystem::current_path());
#ifdef _WIN32
    EXPECT_EQ(BatchBaseDirOf("C:\\data\\palettes\\batch.txt"), "C:\\data\\palettes\\");
    // Forward slashes come back as backslashes on Windows, so both spellings give the same folder.
    EXPECT_EQ(BatchBaseDirOf("C:/data/palettes/batch.txt"), "C:\\data\\palettes\\");
    EXPECT_EQ(BatchBaseDirOf("C:\\batch.txt"), "C:\\");
    EXPECT_EQ(BatchBaseDirOf("\\\\server\\share\\batch.txt"), "\\\\server\\share\\");
    EXPECT_EQ(BatchBaseDirOf("batch.txt"), cwd + "\\");
    EXPECT_EQ(BatchBaseDirOf("sub\\batch.txt"), cwd + "\\sub\\");
    EXPECT_EQ(BatchBaseDirOf("sub/batch.txt"), cwd + "\\sub\\");
    EXPECT_THROW(BatchBaseDirOf("caf\xE9\\batch.txt"), EInOutError);  // no UTF-8: no name at all
#else
    EXPECT_EQ(BatchBaseDirOf("/data/palettes/batch.txt"), "/data/palettes/");
    EXPECT_EQ(BatchBaseDirOf("/batch.txt"), "/");
    EXPECT_EQ(BatchBaseDirOf("batch.txt"), cwd + "/");
    EXPECT_EQ(BatchBaseDirOf("sub/batch.txt"), cwd + "/sub/");
#endif
}

TEST(BatchBaseDir, AWorkingDirectoryWithANameBeyondAsciiKeepsItsUtf8) {
    TempDir dir;
    const std::string folder = dir.PathOf("caf\xC3\xA9 \xE6\x97\xA5");
    std::filesystem::create_directory(PathOfUtf8(folder));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(PathOfUtf8(folder));
    // Read back from the system instead of reusing the name it was entered by, because the two may
    // be spelled differently, for instance when a symbolic link lies on the way.
    const std::string cwd = Utf8Of(std::filesystem::current_path());
    const std::string base = BatchBaseDirOf("batch.txt");
    // Restored before the checks, so that a failing one cannot leave the process in this folder.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(cwd.ends_with("caf\xC3\xA9 \xE6\x97\xA5")) << cwd;
    EXPECT_EQ(base, cwd + static_cast<char>(std::filesystem::path::preferred_separator));
}

// With the real save: what each record writes follows the chosen action.
TEST_F(RunBatchTest, RecordsDriveTheSaveUnderTheChosenAction) {
    struct Case {
        TFlagAction action;
        std::string record;
        TMarkBytes expected;
    };
    // The first byte follows the action. Texture puts the low half of the flags above the 12 bits
    // of the value: $1F is hexadecimal, its low half F and 4095 give FF FF. Effect keeps the high
    // half instead, so flags 1 leave 00 while 144, which is 0x90, stays. The last case expects its
    // bytes although 5000 exceeds 12 bits, where the next test's effect action refuses 4096.
    const std::vector<Case> cases = {
        {TFlagAction::faTextureFlags, "1 0 a", {0x5F, 0x10, 0x00}},
        {TFlagAction::faEffectFlags, "1 0 a", {0x2D, 0x00, 0x00}},
        {TFlagAction::faEffectFlags, "144 7 a", {0x2D, 0x90, 0x07}},
        {TFlagAction::faTextureFlags, "$1F 4095 a", {0x5F, 0xFF, 0xFF}},
        {TFlagAction::faHiRes, "255 5000 a", {0x0F, 0xA3, 0x00}},
    };
    for (const Case& c : cases) {
        const std::string original = PaletteFile(1, 2, 3);
        // Written afresh for each case, so that no case starts from the marking of the one before.
        const std::string palette = dir.Write("a", original);
        const std::string batch = dir.Write("batch.txt", c.record + "\n");
        TLog log;
        TBatchHooks hooks;
        // The other two hooks stay empty, which the batch must accept.
        hooks.Report = RecordInto(log);
        const TBatchSummary summary = RunBatch(batch, BatchBaseDirOf(batch), c.action, hooks);
        EXPECT_EQ(summary.Marked, 1u) << c.record;

        std::string expected = original;
        // Only these three bytes may differ; the whole file is compared, so a change in length or
        // in another chunk would show as well.
        for (std::size_t i = 0; i < 3; ++i) expected[20 + i] = static_cast<char>(c.expected[i]);
        EXPECT_EQ(ReadWholeFile(palette), expected) << c.record;
        // Asserted and not just expected, because the lines below index up to 3. Under the texture
        // action alone, the last line carries the path in front.
        ASSERT_EQ(log.size(), 4u) << c.record;
        EXPECT_EQ(log[1].first, "Enter save function.");
        EXPECT_EQ(log[3].first, c.action == TFlagAction::faTextureFlags ? palette + ": File Saved." : "File Saved.");
    }
}

// 4095 is 0xFFF, the largest value that 12 bits hold, and 4096 needs a thirteenth. Without
// KeepGoing the error leaves RunBatch, and the first file keeps the marking it already got.
TEST_F(RunBatchTest, ValueBeyondTheFlagBitsStopsTheBatchWithTheFileUnchanged) {
    const std::string original = PaletteFile(1, 2, 3);
    const std::string first = dir.Write("first", original);
    const std::string second = dir.Write("second", original);
    const std::string batch = dir.Write("batch.txt", "1 4095 first\n1 4096 second\n");
    TLog log;
    TBatchHooks hooks;
    hooks.Report = RecordInto(log);

    EXPECT_THROW(RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faEffectFlags, hooks),
                 EPaletteMark_ValueOutOfRange);
    EXPECT_NE(ReadWholeFile(first), original);
    EXPECT_EQ(ReadWholeFile(second), original);
    // The slot of the failed save was given back.
    EXPECT_EQ(ReadFileMark(second), (TPaletteMark{}));
}

// One record for each outcome: 5000 is out of range and fails, the damaged file fails, then come
// one not found, one left alone and one marked. The last names the same file as the first, so a
// failed record must not hinder a later one.
TEST_F(RunBatchTest, KeepGoingCountsEachOutcomeAndGoesPastFailures) {
    const std::string original = PaletteFile(1, 2, 3);
    const std::string good = dir.Write("good", original);
    // The FORM claims 100 bytes, but the file ends one byte into the length of its CMAP chunk.
    const std::string damaged =
        dir.Write("damaged", IffBuilder().Raw("FORM").Long(100).Raw("PAL ").Raw("CMAP").Raw("\x01").Bytes());
    dir.Write("plain", "not a palette");
    const std::string batch = dir.Write("batch.txt", "1 5000 good\n1 1 damaged\n1 2 missing\n1 3 plain\n2 4 good\n");
    TFrontEndDouble frontEnd;
    TBatchOptions options;
    options.KeepGoing = true;

    const TBatchSummary summary =
        RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faTextureFlags, frontEnd.Hooks(), options);

    EXPECT_EQ(summary.Records, 5u);
    EXPECT_EQ(summary.Marked, 1u);
    EXPECT_EQ(summary.LeftAlone, 1u);
    EXPECT_EQ(summary.NotFound, 1u);
    EXPECT_EQ(summary.Failed, 2u);
    // Flags 2 and value 4 from the last record; nothing of the first record's 5000 remains.
    EXPECT_EQ(ReadWholeFile(good).substr(20, 3), std::string("\x5F\x20\x04", 3));
    const auto failed = std::count_if(frontEnd.events.begin(), frontEnd.events.end(),
                                      [](const std::string& e) { return e.starts_with("failed "); });
    EXPECT_EQ(failed, 2);
}

// A front end that reads no log gives no report: the batch then composes
// none of its lines, and saves, tells and counts each file as with one, in
// order and on workers alike.
TEST_F(RunBatchTest, WithoutAReportEachFileIsSavedAndToldAsWithOne) {
    struct TCase {
        const char* Name;
        bool KeepGoing;
        std::size_t Jobs;
    };
    // The first case runs without KeepGoing and still reaches the last record, because a missing
    // file and one that is no palette are outcomes and not errors.
    for (const TCase& c : {TCase{"in order", false, 1}, TCase{"keep going", true, 1}, TCase{"on workers", true, 4}}) {
        SCOPED_TRACE(c.Name);
        // Both files are written anew in each run; otherwise the second run would find a.pal
        // already marked and count it as unchanged.
        const auto run = [&](bool withReport) {
            dir.Write("a.pal", PaletteFile(1, 2, 3));
            // Flags 5 and value 300, which is 0x12C, make 0x51 and 0x2C, exactly what the second
            // record would write.
            dir.Write("b.pal", PaletteFile(0x5F, 0x51, 0x2C));  // holds the marking already
            dir.Write("plain", "not a palette");
            const std::string batch = dir.Write("batch.txt", "5 300 a.pal\n5 300 b.pal\n1 2 missing\n1 3 plain\n");
            TFrontEndDouble frontEnd;
            TBatchHooks hooks = frontEnd.Hooks();
            // An empty function is how a front end declines the log.
            if (!withReport) hooks.Report = {};
            TBatchOptions options;
            options.KeepGoing = c.KeepGoing;
            options.Jobs = c.Jobs;
            const TBatchSummary summary =
                RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faTextureFlags, hooks, options);
            std::vector<std::string> told;
            for (const std::string& e : frontEnd.events)
                if (!e.starts_with("report ")) told.push_back(e);
            // Counts and file contents join the told events, so one comparison of the two runs
            // covers calls, summary and bytes.
            told.push_back(std::to_string(summary.Marked) + " marked, " + std::to_string(summary.Unchanged) +
                           " unchanged, " + std::to_string(summary.LeftAlone) + " left alone, " +
                           std::to_string(summary.NotFound) + " not found");
            told.push_back(ReadWholeFile(dir.PathOf("a.pal")) + ReadWholeFile(dir.PathOf("b.pal")));
            return told;
        };
        const std::vector<std::string> withReport = run(true);
        // Pins the counts themselves, since two runs that went wrong in the same way would still
        // equal each other.
        EXPECT_EQ(withReport.at(withReport.size() - 2), "1 marked, 1 unchanged, 1 left alone, 1 not found");
        EXPECT_EQ(run(false), withReport);
    }
}

// The summary counts the file as marked although nothing was written: in a dry run it tells what a
// real run would do.
TEST_F(RunBatchTest, ADryRunWritesNothing) {
    const std::string original = PaletteFile(1, 2, 3);
    const std::string palette = dir.Write("a", original);
    const std::string batch = dir.Write("batch.txt", "1 0 a\n");
    TBatchHooks hooks;
    hooks.Report = [](const std::string&, std::optional<TStatusColour>) {};
    TBatchOptions options;
    options.DryRun = true;
    const TBatchSummary summary = RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faHiRes, hooks, options);
    EXPECT_EQ(summary.Marked, 1u);
    EXPECT_EQ(ReadWholeFile(palette), original);
}

TEST_F(RunBatchTest, ABatchFileLongerThanOneReadBlockRunsEveryRecord) {
    dir.Write("a", "");
    // Few records, each indented far, so that the text spans several read
    // blocks without a save per few bytes (a save costs far more under Wine).
    constexpr int Records = 1'000;
    std::string text;
    // Each line has at least 206 bytes, so 1000 of them exceed the 196608 asserted below. Tabs and
    // blanks take turns as indentation, and the remainders keep flags within 0 to 255 and values
    // within 12 bits.
    for (int i = 0; i < Records; ++i)
        text +=
            std::string(200, i % 2 ? ' ' : '\t') + std::to_string(i % 256) + " " + std::to_string(i % 4096) + " a\n";
    ASSERT_GT(text.size(), 3u * 64 * 1024);
    const std::string batch = dir.Write("batch.txt", text);

    std::size_t reportedBytes = 0;
    TBatchHooks hooks;
    hooks.Report = [&](const std::string& t, std::optional<TStatusColour>) { reportedBytes += t.size(); };
    const TBatchSummary summary = RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faTextureFlags, hooks);

    EXPECT_EQ(summary.Records, static_cast<std::size_t>(Records));
    // The one target file is empty, so each of its visits ends as left alone; a record lost or
    // split where two blocks meet would change the counts or raise an error.
    EXPECT_EQ(summary.LeftAlone, static_cast<std::size_t>(Records));
    EXPECT_GT(reportedBytes, 0u);
}

}  // namespace

// A stop request between records ends the batch there; the records it did
// not reach are counted, up to one that cannot be read.
TEST(RunBatchStop, EndsBeforeTheNextRecordAndCountsTheRest) {
    IffInit();
    TempDir dir;
    const std::string palette = PaletteFile(0x20, 0x40, 0x60);
    for (const char* name : {"a.pal", "b.pal", "c.pal"}) dir.Write(name, palette);
    const std::string batch = dir.Write("batch.txt", "1 0 a.pal\n1 0 b.pal\n1 0 c.pal\n1 0 missing\nx 0 a.pal\n");
    // The request is held for the whole process. One left from before would stop this batch at
    // once, and one left behind afterwards would stop the batches of later tests.
    ClearStopRequest();
    TFrontEndDouble frontEnd;
    TBatchHooks hooks = frontEnd.Hooks();
    // Raised once the first file is finished, so that file is complete and the request is met
    // before the second record. It replaces the double's own hook, hence no "saved" event here.
    hooks.FileDone = [](const TBatchFileResult&) { RequestStop(TStopCause::Interrupt); };
    const TBatchSummary summary = RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faTextureFlags, hooks);
    ClearStopRequest();

    EXPECT_TRUE(summary.Interrupted);
    EXPECT_EQ(summary.Records, 1u);
    EXPECT_EQ(summary.Marked, 1u);
    // Three palettes and the missing file make 4: the records left are only read, not looked up,
    // and the count ends at the "x" that is no number.
    EXPECT_EQ(summary.TotalRecords, 4u);
    EXPECT_EQ(frontEnd.events.back(), "report Batch stopped after 1 of 4 records.");
    std::string marked = palette;
    marked.replace(20, 3, std::string("\x5F\x10\x00", 3));  // the first colour map's data
    EXPECT_EQ(ReadWholeFile(dir.PathOf("a.pal")), marked);
    EXPECT_EQ(ReadWholeFile(dir.PathOf("b.pal")), palette);
}
