// A full disk when the undo journal is allocated ahead, met in this process
// through the journal's seam: the run is refused before any palette is
// written, and no journal is left behind.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "iff/IffReader.h"
#include "operations/UndoJournal.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/StateHome.h"
#include "tests/support/TempDir.h"

namespace {

std::string TextOf(std::FILE* stream) {
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text.push_back(static_cast<char>(c));
    return text;
}

TEST(JournalFullDiskTest, AFullDiskAtTheJournalsAllocationRefusesTheRunBeforeAnyPaletteIsWritten) {
    IffInit();
    TempDir dir;
    TPrivateStateHome state;
    const std::string a = dir.Write("a.pal", PaletteFile(1, 2, 3)), b = dir.Write("b.pal", PaletteFile(4, 5, 6));
    TBatchArgs args;
    args.BatchFile = dir.Write("list.txt", "1 0 a.pal\n2 5 b.pal\n");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    SetJournalAllocationFaultForTests([] { return ENOSPC; });
    int status = 0;
    {
        TOutput output(out, err);
        status = RunBatchFile(args, output);
        output.Finish();
    }
    SetJournalAllocationFaultForTests({});

    EXPECT_EQ(status, 1);
    EXPECT_EQ(TextOf(err), a + ": error: cannot make the undo journal (--no-journal writes none): " +
                               IoErrorMessage(IoDiskFull) + "\n");
    EXPECT_EQ(TextOf(out), "1 record: 0 marked, 0 unchanged, 0 left alone, 0 not found, 1 failed\n");  // stopped there
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(1, 2, 3));
    EXPECT_EQ(ReadWholeFile(b), PaletteFile(4, 5, 6));
    EXPECT_TRUE(state.Journals().empty());
    std::fclose(out);
    std::fclose(err);
}

}  // namespace
#endif
