// Ctrl+Z against a recording view: the window's last save or batch taken
// back from its journal after a Yes/No box, in a state folder of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form/Form.h"
#include "operations/UndoJournal.h"
#include "operations/UndoRun.h"
#include "tests/form/RecordingView.h"
#include "tests/support/BatchCases.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/StateHome.h"
#include "tests/support/TempDir.h"

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own form, view, files
// and state folder, and a run journalled in one test cannot be offered for undo in another.
class FormUndoTest : public testing::Test, protected TRecordedForm {
protected:
    // Replaces the queued answers instead of adding to them, so an answer left over because no box
    // was shown cannot reach a later question. An empty list would count as No.
    void CtrlZ(std::vector<bool> answers) {
        view.Answers.assign(answers.begin(), answers.end());
        form.UndoLastRunKey();
    }
    // Matches a whole status line exactly. The log holds what went through ShowStatus; box texts
    // are kept apart in Boxes and Questions.
    bool Logged(const std::string& line) const {
        return std::find(view.Log.begin(), view.Log.end(), line) != view.Log.end();
    }
};

TEST_F(FormUndoTest, ABatchIsTakenBackByteForByteAndASecondCtrlZTakesBackTheUndo) {
    const std::string a = dir.Write("a.pal", ManyMapsFile(3));
    const std::string b = dir.Write("b.pal", PaletteFile(7, 8, 9));
    const std::string opened = dir.Write("opened.pal", PaletteFile(1, 2, 3));
    Open(opened);
    // The last record marks the file that is open, so the form's controls have to follow the batch
    // and later its undo.
    RunBatch("1 0 a.pal\n2 5 b.pal\n3 9 opened.pal\n");
    const std::string markedA = ReadWholeFile(a), markedB = ReadWholeFile(b), markedOpened = ReadWholeFile(opened);
    // Without a real change here, the comparisons after Ctrl+Z would also pass for an undo that
    // did nothing.
    ASSERT_NE(markedA, ManyMapsFile(3));
    ASSERT_EQ(form.State().TextureValue, "9");  // the opened file as the batch marked it

    CtrlZ({true});
    ASSERT_EQ(view.Questions.size(), 1u);
    EXPECT_EQ(view.Questions[0].Text, "Take back the last batch? 3 files will be changed.");
    EXPECT_EQ(view.Questions[0].Icon, TBoxIcon::Question);
    EXPECT_EQ(ReadWholeFile(a), ManyMapsFile(3));
    EXPECT_EQ(ReadWholeFile(b), PaletteFile(7, 8, 9));
    EXPECT_EQ(ReadWholeFile(opened), PaletteFile(1, 2, 3));
    EXPECT_TRUE(Logged(a + ": put back (3 colour maps)"));
    EXPECT_TRUE(Logged(b + ": put back (1 colour map)"));
    EXPECT_EQ(view.Shown.StatusText, "Undo: 3 files: 3 put back, 0 left alone, 0 failed.");
    // The opened file is shown again: its controls hold its own marking, none.
    EXPECT_EQ(form.State().TextureValue, "0");
    // The last log line is the undo's summary; the one before it comes from showing the opened
    // file again.
    EXPECT_EQ(view.Log.rbegin()[1], "Not Hacked yet");

    // The undo can itself be taken back, so the same key now works as a redo and the marked bytes
    // must return.
    CtrlZ({true});
    ASSERT_EQ(view.Questions.size(), 2u);
    EXPECT_EQ(view.Questions[1].Text, "Take back the last undo? 3 files will be changed.");
    EXPECT_EQ(ReadWholeFile(a), markedA);
    EXPECT_EQ(ReadWholeFile(b), markedB);
    EXPECT_EQ(ReadWholeFile(opened), markedOpened);
    EXPECT_TRUE(view.Boxes.empty());
}

TEST_F(FormUndoTest, ASaveIsTakenBackByteForByte) {
    const std::string many = dir.Write("many.pal", ManyMapsFile(4));
    Open(many);
    // 300 is 0x12C and does not fit one byte: its high part 1 goes into the low half of the second
    // byte and 0x2C into the third.
    view.Shown.TextureValue = "300";
    form.ButtonSaveClick();
    ASSERT_NE(ReadWholeFile(many), ManyMapsFile(4));

    CtrlZ({true});
    ASSERT_EQ(view.Questions.size(), 1u);
    // The question counts files, not colour maps: four maps in one file make "1 file".
    EXPECT_EQ(view.Questions[0].Text, "Take back the last save? 1 file will be changed.");
    EXPECT_EQ(ReadWholeFile(many), ManyMapsFile(4));
    EXPECT_TRUE(Logged(many + ": put back (4 colour maps)"));
    EXPECT_EQ(view.Shown.StatusText, "Undo: 1 file: 1 put back, 0 left alone, 0 failed.");
    EXPECT_EQ(form.State().TextureValue, "0");
}

TEST_F(FormUndoTest, NoInTheBoxChangesNothingAndLeavesTheRunToTakeBack) {
    const std::string a = dir.Write("a.pal", PaletteFile(7, 8, 9));
    RunBatch("1 0 a.pal\n");
    const std::string marked = ReadWholeFile(a);
    // Taken after the batch so that the later comparison shows a refused undo neither adds a
    // journal nor removes one.
    const std::size_t journals = state.Journals().size();

    CtrlZ({false});
    EXPECT_EQ(view.Questions.size(), 1u);
    EXPECT_EQ(ReadWholeFile(a), marked);
    EXPECT_EQ(view.Shown.StatusText, "Undo cancelled: nothing changed.");
    EXPECT_EQ(state.Journals().size(), journals);

    CtrlZ({true});
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(7, 8, 9));
}

TEST_F(FormUndoTest, AFileChangedSinceTheRunIsLeftAloneAndTold) {
    const std::string a = dir.Write("a.pal", PaletteFile(7, 8, 9));
    const std::string b = dir.Write("b.pal", PaletteFile(4, 5, 6));
    RunBatch("1 0 a.pal\n2 5 b.pal\n");
    dir.Write("b.pal", PaletteFile(0x2D, 1, 1));  // another program marks it again

    CtrlZ({true});
    ASSERT_EQ(view.Questions.size(), 1u);
    // The box counts just the file that can still be put back, while the summary below counts both
    // files of the run.
    EXPECT_EQ(view.Questions[0].Text, "Take back the last batch? 1 file will be changed.");
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(7, 8, 9));
    EXPECT_EQ(ReadWholeFile(b), PaletteFile(0x2D, 1, 1));
    EXPECT_TRUE(Logged(b + ": changed since; left alone"));
    EXPECT_EQ(view.Shown.StatusText, "Undo: 2 files: 1 put back, 1 left alone, 0 failed.");

    // Every file changed since: no box, each told, nothing written.
    RunBatch("1 0 a.pal\n");
    // Replaces what the second batch wrote, so its only file no longer matches the journal.
    dir.Write("a.pal", PaletteFile(0x2D, 2, 2));
    CtrlZ({true});
    // Still the one question from the first undo; the answer queued for this call is never used.
    EXPECT_EQ(view.Questions.size(), 1u);
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(0x2D, 2, 2));
    EXPECT_EQ(view.Log.rbegin()[1], a + ": changed since; left alone");
    EXPECT_EQ(view.Shown.StatusText, "Nothing to take back. 1 left alone, 0 failed.");
}

TEST_F(FormUndoTest, WithNoRunThatWroteThereIsNothingToTakeBack) {
    // These bytes are already what "1 0" asks for: flags 1 give 1 << 4 = 0x10, and value 0 leaves
    // the last byte 0.
    const std::string a = dir.Write("a.pal", PaletteFile(0x5F, 0x10, 0x00));
    CtrlZ({true});
    EXPECT_EQ(view.Shown.StatusText, "Nothing to take back.");

    // A batch that writes nothing (the marking is there already) leaves no journal.
    RunBatch("1 0 a.pal\n");
    EXPECT_TRUE(state.Journals().empty());
    CtrlZ({true});
    EXPECT_EQ(view.Shown.StatusText, "Nothing to take back.");
    EXPECT_TRUE(view.Questions.empty());
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(0x5F, 0x10, 0x00));
}

TEST_F(FormUndoTest, CtrlZDuringAnOperationDoesNothing) {
    const std::string a = dir.Write("a.pal", PaletteFile(7, 8, 9));
    const std::string b = dir.Write("b.pal", PaletteFile(4, 5, 6));
    // Gives Ctrl+Z a run it could take back; otherwise the missing question below would prove
    // nothing.
    RunBatch("1 0 a.pal\n");
    const std::string marked = ReadWholeFile(a);
    // The hook runs inside PickFile, so the key arrives while the second batch's button click is
    // still in progress.
    view.WhilePicking = [&] { CtrlZ({true}); };
    RunBatch("1 0 b.pal\n");
    EXPECT_TRUE(view.Questions.empty());
    EXPECT_EQ(ReadWholeFile(a), marked);
}

TEST_F(FormUndoTest, TheWindowsJournalsAreNamedForTheWindowAndHoldWhatWasWritten) {
    const std::string a = dir.Write("a.pal", PaletteFile(7, 8, 9));
    RunBatch("2 5 a.pal\n");
    Open(a);
    form.ButtonSaveClick();  // the same marking: nothing written, no journal
    view.Shown.TextureValue = "6";
    form.ButtonSaveClick();
    const std::vector<std::string> journals = state.Journals();
    ASSERT_EQ(journals.size(), 2u);
    // Relies on the journals being listed with the batch's before the later save's.
    const TJournalContents batch = ReadJournalFile(journals[0]), save = ReadJournalFile(journals[1]);
    EXPECT_EQ(batch.Command, "window batch");
    EXPECT_EQ(save.Command, "window save");
    EXPECT_TRUE(batch.Ended && save.Ended);
    ASSERT_EQ(batch.Files.size(), 1u);
    ASSERT_EQ(batch.Files[0].Writes.size(), 1u);
    EXPECT_EQ(batch.Files[0].Name, a);
    EXPECT_EQ(batch.Files[0].Writes[0].Before, (TMarkBytes{7, 8, 9}));
    // Flags 2 and value 5 become 2 << 4 | 5 >> 8 = 0x20 and 5 & 0xFF = 0x05, after the marker byte
    // 0x5F.
    EXPECT_EQ(batch.Files[0].Writes[0].After, (TMarkBytes{0x5F, 0x20, 0x05}));
}

TEST_F(FormUndoTest, AJournalThatCannotBeMadeFailsTheSaveWithNothingWritten) {
    const std::string a = dir.Write("a.pal", PaletteFile(7, 8, 9));
    // The state folder now points at a plain file, so no journal can be created under it. This has
    // to come before the save.
    state.Point(dir.Write("not-a-folder", "x"));
    Open(a);
    view.Shown.TextureValue = "6";
    form.ButtonSaveClick();
    EXPECT_EQ(ReadWholeFile(a), PaletteFile(7, 8, 9));
    ASSERT_EQ(view.Boxes.size(), 1u);
    EXPECT_EQ(view.Boxes[0].Icon, TBoxIcon::Critical);
    // rfind from position 0 tests only how the text begins; the reason that follows is left open
    // and printed on a failure.
    EXPECT_EQ(view.Boxes[0].Text.rfind("cannot make the undo journal: ", 0), 0u) << view.Boxes[0].Text;
}

TEST_F(FormUndoTest, TheFirstOperationTellsOfARunEndedBeforeItsLastFileWasDone) {
    const std::string a = dir.Write("a.pal", PaletteFile(7, 8, 9));
    std::string path;
    {
        // Made after the form already exists, so the notice must come from a check at the first
        // operation, not at construction.
        TUndoJournal killed(UndoJournalFolder(), "batch");
        killed.AddFile({a, TFileIdentity{1, 2}, {{20, {7, 8, 9}, {0x5F, 0x10, 0}}}});
        // Copied out while the journal object lives, because the file is read by this path after
        // the scope has ended.
        path = killed.Path();
    }  // not finished, as a killed run leaves it
    const TJournalContents journal = ReadJournalFile(path);
    // The start time is read back from the journal, since the test cannot know it beforehand.
    const std::string notice = "The batch run of " + journal.Started +
                               " ended before its last file was done; palette-flags-cli undo \"" + path +
                               "\" takes it back.";
    Open(a);
    ASSERT_FALSE(view.Log.empty());
    // The notice must come before the status lines of the opening itself.
    EXPECT_EQ(view.Log[0], notice);
    Open(a);
    // The second opening must not repeat it, although the unfinished journal has not been taken
    // back.
    EXPECT_EQ(std::count(view.Log.begin(), view.Log.end(), notice), 1);
}

}  // namespace
