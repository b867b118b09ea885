// The window's journal read by the command line: a window's batch, run here
// through the form, listed as the window's and taken back by undo --last.
#include <gtest/gtest.h>

#include "../form/RecordingView.h"
#include "form/Form.h"
#include "tests/cli/CliRun.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/StateHome.h"
#include "tests/support/TempDir.h"

namespace {

TEST(WindowUndoTest, UndoLastTakesBackAWindowsBatch) {
    const TPrivateStateHome state;  // where the form in this process writes, and the program reads
    const TempDir dir;
    const std::string a = dir.Write("a.pal", ManyMapsFile(3)), b = dir.Write("b.pal", PaletteFile(7, 8, 9));
    TRecordingView view;
    TForm form(view);
    view.Picks.push_back(dir.Write("batch.txt", "1 0 a.pal\n2 5 b.pal\n"));
    form.ButtonLoadBatchClick();
    ASSERT_EQ(MarkBytesOf(b), "\x5F\x20\x05");

    TCliRunOptions options;
    options.StateHome = state.Path();
    const TCliRun list = RunCli({"undo", "--list"}, options);
    ASSERT_EQ(list.OutLines().size(), 1u) << list.Out << list.Err;
    EXPECT_NE(list.OutLines()[0].find("  window batch  2 files, 4 colour maps  "), std::string::npos) << list.Out;

    const TCliRun undo = RunCli({"undo", "--last"}, options);
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_EQ(undo.OutLines(),
              (std::vector<std::string>{b + ": put back (1 colour map)", a + ": put back (3 colour maps)"}));
    EXPECT_EQ(ReadWholeFile(a), ManyMapsFile(3));
    EXPECT_EQ(ReadWholeFile(b), PaletteFile(7, 8, 9));
}

}  // namespace
