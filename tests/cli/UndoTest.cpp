// undo through the built program: each run's journal in a private state
// folder, the bytes put back, files changed since left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#endif

#include "tests/cli/CliRun.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"

namespace {

// These tests mark palette files with the built program, then let `undo` take the marks back and
// compare the files with the bytes they began with; one more test looks at which journals are
// kept. The palette files are in dir, and the journals go below state, which ties the runs of one
// test together: what one run stores there, a later `undo` reads. An undo writes a journal of its
// own, so the order of runs decides what `undo --last` means. The tests that kill a run call
// RunCli themselves, with the same state folder and a stop point added.
class UndoTest : public testing::Test {
protected:
    TCliRun Run(const std::vector<std::string>& args) {
        TCliRunOptions options;
        options.StateHome = state.Path();
        return RunCli(args, options);
    }
    // Gives the journals' file names sorted, which is oldest first because a name begins with its
    // time. Before any run has stored a journal the folder may not exist, and the answer is then
    // empty.
    std::vector<std::string> Journals() const {
        std::vector<std::string> names;
        const auto folder = PathOfUtf8(state.PathOf("palette-flags")) / "undo";
        if (!std::filesystem::exists(folder)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(Utf8Of(entry.path().filename()));
        // A directory iterator gives its entries in no set order, so front() and back() mean
        // oldest and newest only after this sort.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Two folders, so that the journals never lie among the palette files that are marked and
    // compared.
    TempDir dir, state;
};

TEST_F(UndoTest, ABatchAndASetAreUndoneByteForByte) {
    // Two colour maps in one file make the counts of files and of maps differ: with b.pal's single
    // map the batch has 2 files and 3 maps.
    const std::string two = IffBuilder()
                                .Form("PAL ",
                                      [](IffBuilder& b) {
                                          b.Chunk("CMAP", ColourMap(1, 2, 3));
                                          b.Chunk("CMAP", ColourMap(4, 5, 6));
                                      })
                                .Bytes();
    const std::string a = dir.Write("a.pal", two), b = dir.Write("b.pal", PaletteFile(7, 8, 9));
    const std::string batch = dir.Write("list.txt", "1 0 a.pal\n2 5 b.pal\n");

    ASSERT_EQ(Run({"batch", batch}).Status, 0);
    // Without this check a batch that wrote nothing would pass the comparison after the undo as
    // well.
    ASSERT_NE(ReadWholeFile(a), two);
    const TCliRun undo = Run({"undo", "--last"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    // The undo goes backwards through the batch: b.pal, marked last, is put back first.
    EXPECT_EQ(undo.OutLines(),
              (std::vector<std::string>{b + ": put back (1 colour map)", a + ": put back (2 colour maps)"}));
    EXPECT_EQ(ReadWholeFile(a), two);
    EXPECT_EQ(ReadWholeFile(b), PaletteFile(7, 8, 9));

    ASSERT_EQ(Run({"set", "--effect", "--flags", "bloom", a}).Status, 0);
    const TCliRun list = Run({"undo", "--list"});
    ASSERT_EQ(list.OutLines().size(), 3u) << list.Out;  // newest first: the set, the undo, the batch
    EXPECT_NE(list.OutLines()[0].find("  set  1 file, 2 colour maps  "), std::string::npos) << list.Out;
    EXPECT_NE(list.OutLines()[1].find("  undo  2 files, 3 colour maps  "), std::string::npos) << list.Out;
    EXPECT_NE(list.OutLines()[2].find("  batch  2 files, 3 colour maps  "), std::string::npos) << list.Out;
    // The newest journal is now that of the set, since --list stores none; so this takes back the
    // set and not the earlier undo.
    EXPECT_EQ(Run({"undo", "--last"}).Status, 0);
    EXPECT_EQ(ReadWholeFile(a), two);

    // --no-journal and a dry run leave none.
    ASSERT_EQ(Run({"set", "--no-journal", "--hires", a}).Status, 0);
    ASSERT_EQ(Run({"set", "--dry-run", "--texture", b}).Status, 0);
    // The four are the batch, its undo, the set and its undo. The last two runs would have made it
    // six.
    EXPECT_EQ(Journals().size(), 4u);
}

TEST_F(UndoTest, AFileChangedSinceIsLeftAloneAndReported) {
    const std::string a = dir.Write("a.pal", PaletteFile(1, 2, 3)), b = dir.Write("b.pal", PaletteFile(1, 2, 3));
    ASSERT_EQ(Run({"set", "--texture", a, b}).Status, 0);
    // New bytes after the marking: a.pal now holds neither its original nor its marked content,
    // and putting back the old bytes would lose this change.
    dir.Write("a.pal", PaletteFile(9, 9, 9));

    const TCliRun undo = Run({"undo", "--last"});

    EXPECT_EQ(undo.Status, 1);
    EXPECT_EQ(undo.OutLines(), std::vector<std::string>{b + ": put back (1 colour map)"});
    // What was not put back goes to standard error together with the summary, whose numbers add
    // up: 1 + 1 + 0 = 2 files. One file left alone is enough for exit status 1.
    EXPECT_EQ(undo.ErrLines(), (std::vector<std::string>{a + ": changed since; left alone",
                                                         "2 files: 1 put back, 1 left alone, 0 failed"}));
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(9, 9, 9));
    EXPECT_EQ(ReadWholeFile(b), PaletteFile(1, 2, 3));
}

TEST_F(UndoTest, ADamagedJournalOrAGoneFileIsAClearErrorAndChangesNothing) {
    const std::string a = dir.Write("a.pal", PaletteFile(1, 2, 3)), b = dir.Write("b.pal", PaletteFile(1, 2, 3));
    ASSERT_EQ(Run({"set", "--texture", a, b}).Status, 0);
    const std::string marked = ReadWholeFile(a);
    // The line is valid JSON but lacks the key 'command', so the refusal comes from reading the
    // fields and not from parsing. The error names the journal and its line, here 1.
    const std::string damaged = dir.Write("damaged.jsonl", "{\"journal\":1}\n");

    const TCliRun refused = Run({"undo", damaged});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.ErrLines(), std::vector<std::string>{"palette-flags-cli: " + damaged + ":1: damaged journal: " +
                                                           "[json.exception.out_of_range.403] key 'command' not found"})
        << refused.Err;
    // Still marked: the refused undo did not fall back on the set's own good journal.
    EXPECT_EQ(ReadWholeFile(a), marked);

    std::filesystem::remove(PathOfUtf8(b));
    // --last still finds the journal of the set, as the refused undo left no newer one. b.pal is
    // gone and comes first in the backward order, yet a.pal is put back after it.
    const TCliRun gone = Run({"undo", "--last"});
    EXPECT_EQ(gone.Status, 1);
    EXPECT_EQ(gone.ErrLines(),
              (std::vector<std::string>{b + ": gone; left alone", "2 files: 1 put back, 1 left alone, 0 failed"}));
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(1, 2, 3));
}

TEST_F(UndoTest, TheNewestFiftyJournalsAreKept) {
    const std::string a = dir.Write("a.pal", PaletteFile(1, 2, 3));
    std::filesystem::create_directories(PathOfUtf8(state.PathOf("palette-flags")) / "undo");
    for (int i = 0; i < 50; ++i) {
        char name[64];
        // The two padded digits keep the order of names equal to the order of i, from second 00 to
        // second 49.
        std::snprintf(name, sizeof name, "20200101T0000%02d.000000Z.jsonl", i);
        std::filesystem::copy_file(PathOfUtf8(dir.Write("j", "{}\n")),
                                   PathOfUtf8(state.PathOf("palette-flags")) / "undo" / name);
    }
    // This run stores the 51st journal, so one has to go.
    ASSERT_EQ(Run({"set", "--texture", a}).Status, 0);
    const std::vector<std::string> journals = Journals();
    ASSERT_EQ(journals.size(), 50u);
    // The one ending in second 00 was the oldest and is gone; the front is now second 01, and the
    // new journal stands at the back.
    EXPECT_EQ(journals.front(), "20200101T000001.000000Z.jsonl");
    EXPECT_EQ(journals.back().substr(0, 4), "2026");
}

#ifndef _WIN32
// Killed in the middle of a file of many colour maps: the journal holds the
// file, and its undo brings back every original byte; the next run tells.
TEST_F(UndoTest, ARunKilledInTheMiddleOfAFileIsUndoneToTheOriginalBytes) {
    const std::string many = IffBuilder()
                                 .Form("PAL ",
                                       [](IffBuilder& form) {
                                           for (int i = 0; i < 1000; ++i) form.Chunk("CMAP", std::string(6, '\x01'));
                                       })
                                 .Bytes();
    const std::string file = dir.Write("many.pal", many);
    TCliRunOptions options;
    options.StateHome = state.Path();
    // The run waits at its 500th write, with about half of the 1000 maps marked, and AtStopPoint
    // kills it there. SIGKILL cannot be caught, so the program gets no chance to tidy its journal.
    options.StopAt = "WAIT:write:500";
    options.AtStopPoint = [](long pid) { ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0); };
    // The resume byte may then find no reader.
    const auto pipeAction = ::signal(SIGPIPE, SIG_IGN);
    const TCliRun killed = RunCli({"set", "--texture", file}, options);
    ::signal(SIGPIPE, pipeAction);
    ASSERT_EQ(killed.Status, -1);
    // Shows that some writes had reached the file; otherwise the undo would have nothing to prove.
    ASSERT_NE(ReadWholeFile(file), many);

    const std::string other = dir.Write("other.pal", PaletteFile(1, 2, 3));
    const TCliRun next = Run({"set", "--texture", other});
    ASSERT_FALSE(next.ErrLines().empty());
    EXPECT_NE(next.ErrLines()[0].find("ended before its last file was done; palette-flags-cli undo "),
              std::string::npos)
        << next.Err;

    // The journal's path is cut out of the message: it starts after " undo ", which is 6
    // characters long, and ends before " takes it back". --last would not do here, because the run
    // on other.pal has stored a newer journal.
    const std::string journal = next.ErrLines()[0].substr(next.ErrLines()[0].find(" undo ") + 6);
    const std::string path = journal.substr(0, journal.find(" takes it back"));
    const TCliRun undo = Run({"undo", path});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    // Compared inside EXPECT_TRUE, so that a failure does not print the bytes of a file with 1000
    // maps.
    EXPECT_TRUE(ReadWholeFile(file) == many);
}

// Killed at the second of three files: the journal, allocated ahead and
// mapped, holds the two files' lines and then NUL bytes; `undo --list`
// while the run waits there calls it no damage, and the undo puts back
// every byte, the third file never touched.
TEST_F(UndoTest, ARunKilledLeavesItsJournalEndingInNulBytesAndIsUndoneExactly) {
    std::vector<std::string> files, originals;
    for (int i = 0; i < 3; ++i) {
        originals.push_back(PaletteFile(static_cast<std::uint8_t>(i + 1), 2, 3));
        files.push_back(dir.Write("p" + std::to_string(i) + ".pal", originals.back()));
    }
    const std::string batch = dir.Write("list.txt", "1 0 p0.pal\n2 5 p1.pal\n3 7 p2.pal\n");
    TCliRunOptions options;
    options.StateHome = state.Path();
    options.StopAt = "WAIT:write:2";  // the second file's write, its line stored
    TCliRun listed;
    options.AtStopPoint = [&](long pid) {
        // The list has to be asked for before the kill, while the first run still has its journal
        // open.
        listed = Run({"undo", "--list"});
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    };
    const auto pipeAction = ::signal(SIGPIPE, SIG_IGN);
    const TCliRun killed = RunCli({"batch", batch}, options);
    ::signal(SIGPIPE, pipeAction);
    ASSERT_EQ(killed.Status, -1);

    EXPECT_EQ(listed.Status, 0);
    EXPECT_EQ(listed.Err, "");
    ASSERT_EQ(listed.OutLines().size(), 1u) << listed.Out;
    // Two files are counted although the second is not yet written: a file's line is stored before
    // its first write.
    EXPECT_NE(listed.OutLines()[0].find("  batch  2 files, 2 colour maps  "), std::string::npos) << listed.Out;
    const std::vector<std::string> journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    const std::string raw = ReadWholeFile(state.PathOf("palette-flags/undo/" + journals[0]));
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw.back(), '\0');
    // Cuts off the NUL bytes at the end. What is left must be three whole lines, the run's own and
    // one for each of the two files, with no NUL between them.
    const std::string stored = raw.substr(0, raw.find_last_not_of('\0') + 1);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 3) << stored;
    EXPECT_EQ(stored.find('\0'), std::string::npos);
    EXPECT_NE(ReadWholeFile(files[0]), originals[0]);

    const TCliRun undo = Run({"undo", "--last"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    // p1.pal has a line but was never written, so it already holds its original bytes, and that
    // counts as success. p2.pal has no line and is not mentioned.
    EXPECT_EQ(undo.OutLines(),
              (std::vector<std::string>{files[1] + ": as before already", files[0] + ": put back (1 colour map)"}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ReadWholeFile(files[i]) == originals[i]) << files[i];
}

// Killed with four files of a run on workers each halfway through its
// writes: every one has its line in the journal, and the undo puts back
// every original byte of each.
TEST_F(UndoTest, ARunOnWorkersKilledWithSeveralFilesUnderWayIsUndoneToTheOriginalBytes) {
    const std::string many = IffBuilder()
                                 .Form("PAL ",
                                       [](IffBuilder& form) {
                                           for (int i = 0; i < 1000; ++i) form.Chunk("CMAP", std::string(6, '\x01'));
                                       })
                                 .Bytes();
    std::vector<std::string> files;
    for (const char* name : {"a.pal", "b.pal", "c.pal", "d.pal"}) files.push_back(dir.Write(name, many));
    TCliRunOptions options;
    options.StateHome = state.Path();
    options.StopAt = "WAIT:write:500:4";  // each worker at its file's 500th write
    // Four stop points for four workers and four files, so that each file is partly written when
    // the run is killed.
    options.StopPoints = 4;
    options.AtStopPoint = [](long pid) { ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0); };
    std::vector<std::string> args{"set", "--jobs", "4", "--texture"};
    args.insert(args.end(), files.begin(), files.end());
    const auto pipeAction = ::signal(SIGPIPE, SIG_IGN);
    const TCliRun killed = RunCli(args, options);
    ::signal(SIGPIPE, pipeAction);
    ASSERT_EQ(killed.Status, -1);
    for (const std::string& file : files) ASSERT_NE(ReadWholeFile(file), many) << file;

    // The workers share one journal, so a single undo takes back the whole run.
    const std::vector<std::string> journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    const TCliRun undo = Run({"undo", "--last"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    // Only the number of lines is checked, since the order in which workers take up their files is
    // not fixed.
    EXPECT_EQ(undo.OutLines().size(), 4u) << undo.Out;
    for (const std::string& file : files) EXPECT_TRUE(ReadWholeFile(file) == many) << file;
}
#endif

}  // namespace
