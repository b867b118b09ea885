// What undo tells: --json's object per file, and a stop request during an
// undo, which ends it between files and names the undo that finishes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRun.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/StateHome.h"
#include "tests/support/TempDir.h"

namespace {

class UndoReportTest : public testing::Test {
protected:
    TCliRun Run(const std::vector<std::string>& args, std::string stopAt = {}) {
        TCliRunOptions options;
        options.StateHome = state.Path();
        options.StopAt = std::move(stopAt);
        return RunCli(args, options);
    }

    TempDir dir;
    TPrivateStateHome state;
};

TEST_F(UndoReportTest, JsonGivesEachFilesObject) {
    const std::string a = dir.Write("a.pal", ManyMapsFile(2)), b = dir.Write("b.pal", PaletteFile(1, 2, 3));
    ASSERT_EQ(Run({"batch", dir.Write("list.txt", "1 0 a.pal\n1 0 b.pal\n")}).Status, 0);
    dir.Write("b.pal", PaletteFile(9, 9, 9));

    const TCliRun undo = Run({"undo", "--last", "--json"});
    EXPECT_EQ(undo.Status, 1);
    EXPECT_EQ(undo.Objects(),
              (std::vector<nlohmann::json>{
                  {{"file", b}, {"status", "changed since; left alone"}, {"maps", 0}, {"error", nullptr}},
                  {{"file", a}, {"status", "put back"}, {"maps", 2}, {"error", nullptr}}}))
        << undo.Out;
    EXPECT_EQ(ReadWholeFile(a), ManyMapsFile(2));

    const TCliRun dry = Run({"undo", "--last", "--json", "--dry-run"});  // the undo's own journal
    EXPECT_EQ(dry.Objects(),
              (std::vector<nlohmann::json>{{{"file", a}, {"status", "to put back"}, {"maps", 2}, {"error", nullptr}}}))
        << dry.Out;
}

TEST_F(UndoReportTest, AStopRequestEndsAnUndoBetweenFilesAndNamesTheUndoThatFinishesIt) {
    const std::string a = dir.Write("a.pal", PaletteFile(1, 2, 3)), b = dir.Write("b.pal", PaletteFile(4, 5, 6)),
                      c = dir.Write("c.pal", PaletteFile(7, 8, 9));
    ASSERT_EQ(Run({"batch", dir.Write("list.txt", "1 0 a.pal\n1 0 b.pal\n1 0 c.pal\n")}).Status, 0);
    const std::string batchJournal = state.Journals().at(0);
    const std::string marked = ReadWholeFile(a);

    // At the write that puts back the first file taken back, the last written.
    const TCliRun stopped = Run({"undo", "--last"}, "INT:write:1");
    EXPECT_EQ(stopped.Status, 130) << stopped.Err;
    EXPECT_EQ(stopped.OutLines(), std::vector<std::string>{c + ": put back (1 colour map)"});
    EXPECT_EQ(stopped.ErrLines(), std::vector<std::string>{"palette-flags-cli: interrupted; palette-flags-cli undo " +
                                                           batchJournal + " takes back the files not done"});
    EXPECT_EQ(ReadWholeFile(c), PaletteFile(7, 8, 9));
    EXPECT_EQ(MarkBytesOf(b), std::string("\x5F\x10\x00", 3));
    EXPECT_EQ(ReadWholeFile(a), marked);

    // The undo it names takes back the rest, and leaves the file done as it is.
    const TCliRun rest = Run({"undo", batchJournal});
    EXPECT_EQ(rest.Status, 0) << rest.Err;
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(1, 2, 3));
    EXPECT_EQ(ReadWholeFile(b), PaletteFile(4, 5, 6));
    EXPECT_EQ(ReadWholeFile(c), PaletteFile(7, 8, 9));
}

}  // namespace
