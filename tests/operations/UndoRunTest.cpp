#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "iff/FileLayer.h"
#include "iff/IffReader.h"
#include "operations/BatchFile.h"
#include "operations/UndoJournal.h"
#include "operations/UndoRun.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"

namespace {

// Two palettes of two colour maps each, written by one batch.
std::string TwoMaps(std::uint8_t first, std::uint8_t second) {
    return IffBuilder()
        .Form("PAL ",
              [&](IffBuilder& b) {
                  b.Chunk("CMAP", ColourMap(first, 2, 3));
                  b.Chunk("CMAP", ColourMap(second, 5, 6));
              })
        .Bytes();
}

class UndoRunTest : public testing::Test {
protected:
    void SetUp() override { IffInit(); }

    std::string folder() const { return dir.PathOf("undo"); }
    // Runs the batch with a journal and gives the journal's path.
    std::string Batch(const std::string& text) {
        const std::string batch = dir.Write("batch.txt", text);
        TUndoJournal journal(folder(), "batch");
        TBatchOptions options;
        options.BeforeWrite = journal.Hook();
        TBatchHooks hooks;
        hooks.Report = [](const std::string&, std::optional<TStatusColour>) {};
        RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faTextureFlags, hooks, options);
        journal.Finish();
        return journal.Path();
    }
    // Each file's status, by name, after an undo of the journal.
    std::map<std::string, TUndoStatus> Undo(const std::string& journalPath, bool dryRun = false,
                                            TUndoJournal* own = nullptr) {
        std::map<std::string, TUndoStatus> statuses;
        UndoJournalRun(ReadJournalFile(journalPath), dryRun, own ? own->Hook() : TBeforeWrite{},
                       [&](const TUndoFileResult& result) {
                           statuses[result.Entry.Name] = result.Status;
                           EXPECT_EQ(result.Error, "") << result.Entry.Name;
                       });
        return statuses;
    }

    TempDir dir;
};

TEST_F(UndoRunTest, ABatchIsUndoneByteForByteAndTheUndoCanBeUndoneInTurn) {
    const std::string a = dir.Write("a.pal", TwoMaps(1, 4)), b = dir.Write("b.pal", PaletteFile(7, 8, 9));
    const std::string journal = Batch("1 0 a.pal\n2 5 b.pal\n");
    const std::string markedA = ReadWholeFile(a), markedB = ReadWholeFile(b);
    ASSERT_NE(markedA, TwoMaps(1, 4));

    TUndoJournal own(folder(), "undo");
    EXPECT_EQ(Undo(journal, false, &own),
              (std::map<std::string, TUndoStatus>{{a, TUndoStatus::PutBack}, {b, TUndoStatus::PutBack}}));
    own.Finish();
    EXPECT_EQ(ReadWholeFile(a), TwoMaps(1, 4));
    EXPECT_EQ(ReadWholeFile(b), PaletteFile(7, 8, 9));

    Undo(own.Path());
    EXPECT_EQ(ReadWholeFile(a), markedA);
    EXPECT_EQ(ReadWholeFile(b), markedB);
}

TEST_F(UndoRunTest, ADryRunWritesNothing) {
    const std::string a = dir.Write("a.pal", PaletteFile(1, 2, 3));
    const std::string journal = Batch("1 0 a.pal\n");
    const std::string marked = ReadWholeFile(a);

    EXPECT_EQ(Undo(journal, true), (std::map<std::string, TUndoStatus>{{a, TUndoStatus::PutBack}}));
    EXPECT_EQ(ReadWholeFile(a), marked);
}

// What another program did after the run is kept: the file is left alone.
TEST_F(UndoRunTest, FilesChangedReplacedOrGoneSinceAreLeftAlone) {
    const std::string changed = dir.Write("changed.pal", PaletteFile(1, 2, 3));
    const std::string replaced = dir.Write("replaced.pal", PaletteFile(1, 2, 3));
    const std::string gone = dir.Write("gone.pal", PaletteFile(1, 2, 3));
    const std::string kept = dir.Write("kept.pal", PaletteFile(1, 2, 3));
    const std::string journal = Batch("1 0 changed.pal\n1 0 replaced.pal\n1 0 gone.pal\n1 0 kept.pal\n");
    dir.Write("changed.pal", PaletteFile(0x5F, 0x20, 0x00));
    const std::string marked = ReadWholeFile(replaced);
    // The same bytes in a new file, made while the old one still holds its inode.
    std::filesystem::rename(PathOfUtf8(dir.Write("new.pal", marked)), PathOfUtf8(replaced));
    std::filesystem::remove(PathOfUtf8(gone));

    EXPECT_EQ(Undo(journal), (std::map<std::string, TUndoStatus>{{changed, TUndoStatus::ChangedSince},
                                                                 {replaced, TUndoStatus::NotSameFile},
                                                                 {gone, TUndoStatus::Gone},
                                                                 {kept, TUndoStatus::PutBack}}));
    EXPECT_EQ(ReadWholeFile(changed), PaletteFile(0x5F, 0x20, 0x00));
    EXPECT_EQ(ReadWholeFile(replaced), marked);
    EXPECT_EQ(ReadWholeFile(kept), PaletteFile(1, 2, 3));
}

// A run killed inside a file left some maps written and some not: each
// written one gets its bytes back, and a second undo finds nothing to do.
TEST_F(UndoRunTest, AFileHalfWrittenIsUndoneToItsBytesBefore) {
    const std::string a = dir.Write("a.pal", TwoMaps(1, 4));
    const std::string journal = Batch("1 0 a.pal\n");
    std::string half = ReadWholeFile(a);
    const std::string original = TwoMaps(1, 4);
    const std::size_t second = original.size() - 768;  // the second map's data
    half.replace(second, 3, original.substr(second, 3));
    dir.Write("a.pal", half);

    EXPECT_EQ(Undo(journal), (std::map<std::string, TUndoStatus>{{a, TUndoStatus::PutBack}}));
    EXPECT_EQ(ReadWholeFile(a), original);
    EXPECT_EQ(Undo(journal), (std::map<std::string, TUndoStatus>{{a, TUndoStatus::AsBefore}}));
}

TEST_F(UndoRunTest, ADamagedJournalIsRefusedWithItsLine) {
    const std::string a = dir.Write("a.pal", PaletteFile(1, 2, 3));
    const std::string journal = Batch("1 0 a.pal\n");
    const std::string text = ReadWholeFile(journal);
    const std::string head = text.substr(0, text.find('\n') + 1);
    const std::string fileLine = text.substr(head.size(), text.find('\n', head.size()) + 1 - head.size());
    const std::string end = text.substr(head.size() + fileLine.size());
    const std::string bytes = fileLine.substr(fileLine.find("\"5F"), 8);
    struct TCase {
        std::string Text, Where;
    };
    const TCase cases[] = {
        {"", ": damaged journal: empty"},
        {"not json\n" + fileLine, ":1: damaged journal: not JSON"},
        {"{\"journal\":2,\"command\":\"set\",\"started\":\"x\"}\n", ":1: damaged journal: not a journal"},
        {head + "{\"file\":\"a.pal\"\n" + end, ":2: damaged journal: not JSON"},
        {head + fileLine.substr(0, fileLine.find(bytes)) + "\"5G0000\"" +
             fileLine.substr(fileLine.find(bytes) + bytes.size()) + end,
         ":2: damaged journal: "},
        {head + fileLine + end + fileLine, ":4: damaged journal: a line after the run's end"},
        // A line that ends was stored whole: NUL bytes in it, or before it, are no killed run's.
        {head + fileLine.substr(0, 20) + std::string(3, '\0') + fileLine.substr(23) + end,
         ":2: damaged journal: NUL bytes inside a line"},
        {head + fileLine + std::string(10, '\0') + fileLine + end, ":3: damaged journal: NUL bytes inside a line"},
    };
    const std::string marked = ReadWholeFile(a);
    for (const TCase& c : cases) {
        const std::string damaged = dir.Write("damaged.jsonl", c.Text);
        try {
            Undo(damaged);
            ADD_FAILURE() << c.Text;
        } catch (const EJournalDamaged& e) {
            EXPECT_EQ(std::string(e.what()).find(damaged + c.Where), 0u) << e.what();
        }
        EXPECT_EQ(ReadWholeFile(a), marked);
    }
    // A last line cut off by a kill is no damage: its file was not written.
    const std::string cut = dir.Write("cut.jsonl", head + fileLine + "{\"file\":\"b.p");
    EXPECT_EQ(Undo(cut), (std::map<std::string, TUndoStatus>{{a, TUndoStatus::PutBack}}));
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(1, 2, 3));
}

// A killed run's journal ends in the NUL bytes allocated ahead and never
// stored: after the last whole line they are nothing; after a line cut
// short (its bytes stored in any order, so with NULs among them) they say
// its file was never written; after the end line, the run was done.
TEST_F(UndoRunTest, TheNulBytesAtTheEndOfAKilledRunsJournalAreNothing) {
    const std::string a = dir.Write("a.pal", PaletteFile(1, 2, 3));
    const std::string text = ReadWholeFile(Batch("1 0 a.pal\n"));
    const std::string marked = ReadWholeFile(a);
    const std::string head = text.substr(0, text.find('\n') + 1);
    const std::string fileLine = text.substr(head.size(), text.find('\n', head.size()) + 1 - head.size());
    const std::string end = text.substr(head.size() + fileLine.size());
    const std::string nuls(70000, '\0');
    struct TCase {
        std::string Text;
        bool Ended;
    };
    const TCase cases[] = {
        {head + fileLine + nuls, false},
        {head + fileLine + fileLine.substr(0, 30) + nuls, false},
        {head + fileLine + fileLine.substr(0, 30) + std::string(8, '\0') + fileLine.substr(38, 20) + nuls, false},
        {head + fileLine + end + nuls, true},
    };
    for (const TCase& c : cases) {
        const std::string journal = dir.Write("killed.jsonl", c.Text);
        dir.Write("a.pal", marked);
        EXPECT_EQ(ReadJournalFile(journal).Ended, c.Ended);
        EXPECT_EQ(Undo(journal), (std::map<std::string, TUndoStatus>{{a, TUndoStatus::PutBack}}));
        EXPECT_EQ(ReadWholeFile(a), PaletteFile(1, 2, 3));
    }
}

#ifndef _WIN32
// Read while a run still writes it, the line being stored may show NUL
// bytes where its bytes are not stored yet, and lines stored after it
// whole: what is read ends before it. The same bytes in a journal no run
// holds are damage.
TEST_F(UndoRunTest, ALineReadWhileBeingStoredEndsWhatIsReadOfAJournalStillWritten) {
    TUndoJournal journal(folder(), "batch");
    const std::string name = dir.PathOf("a.pal");
    const TWritePlan plan{name, TFileIdentity{1, 2}, {{20, {1, 2, 3}, {4, 5, 6}}}};
    journal.AddFile(plan);
    const std::string text = ReadWholeFile(journal.Path());
    const std::size_t stored = text.find('\0');
    ASSERT_NE(stored, std::string::npos);
    const std::size_t lineStart = text.rfind('\n', stored - 2) + 1;
    std::string torn = text.substr(lineStart, stored - lineStart);
    std::fill(torn.begin() + 10, torn.begin() + 40, '\0');
    {
        std::fstream out(PathOfUtf8(journal.Path()), std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(static_cast<std::streamoff>(stored));
        out << torn << text.substr(lineStart, stored - lineStart);
        ASSERT_TRUE(out.good());
    }
    const TJournalContents read = ReadJournalFile(journal.Path());
    EXPECT_EQ(read.Files.size(), 1u);
    EXPECT_FALSE(read.Ended);

    const std::string copy = dir.Write("copy.jsonl", ReadWholeFile(journal.Path()));
    try {
        ReadJournalFile(copy);
        ADD_FAILURE() << "no damage found";
    } catch (const EJournalDamaged& e) {
        EXPECT_EQ(std::string(e.what()), copy + ":3: damaged journal: NUL bytes inside a line");
    }
}
#endif

// The end told from the journal's last line alone, as the whole says it.
TEST_F(UndoRunTest, TheEndIsToldFromTheLastLineAsTheWholeJournalTellsIt) {
    dir.Write("a.pal", PaletteFile(1, 2, 3));
    const std::string text = ReadWholeFile(Batch("1 0 a.pal\n"));
    const std::string head = text.substr(0, text.find('\n') + 1);
    const std::string fileLine = text.substr(head.size(), text.find('\n', head.size()) + 1 - head.size());
    const std::string end = text.substr(head.size() + fileLine.size());
    std::string manyFiles = head;
    while (manyFiles.size() < 20000) manyFiles += fileLine;
    const std::string longName = "{\"device\":1,\"file\":\"" + std::string(5000, 'x') + "\",\"inode\":2,\"maps\":[]}\n";
    struct TCase {
        std::string Text;
        bool Ended;
    };
    const TCase cases[] = {
        {text, true},
        {manyFiles + end, true},
        {head + longName + end, true},
        {head + fileLine, false},                     // killed after a file's line
        {head + fileLine + end.substr(0, 5), false},  // killed in the end's write
        {manyFiles + fileLine.substr(0, 30), false},
        {head, false},
        {end, false},  // a first line is never the end
        {"", false},
        {head + fileLine + "[\"end\"]\n", false},
        {text + std::string(100, '\0'), true},  // killed after its end was stored, before it was cut
        {head + fileLine + std::string(100, '\0'), false},
    };
    for (const TCase& c : cases) {
        const std::string journal = dir.Write("journal.jsonl", c.Text);
        EXPECT_EQ(JournalEndsWithItsEnd(journal), c.Ended) << c.Text.substr(0, 200);
        if (c.Ended) {
            EXPECT_TRUE(ReadJournalFile(journal).Ended);
        }
    }
    EXPECT_FALSE(JournalEndsWithItsEnd(dir.PathOf("none.jsonl")));
}

}  // namespace
