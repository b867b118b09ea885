// "Batch file...": records loaded into the flag controls and saved in turn.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cases/WindowCase.h"
#include "tests/support/BatchCases.h"
#include "tests/support/IffBuilder.h"

namespace {

// Runs batch files through the window and compares the mark bytes, log, message boxes and control
// state with what is expected. Most cases write unmarked palettes into the run's folder and hand a
// batch text to RunBatch, which stores it beside them, so bare file names in a record resolve
// there. The shared cases instead build a new folder per case and fill the expected paths in from
// it. A record goes first into the flag controls and is then saved from them under the chosen
// action, so these cases check both the controls and the files. BatchWindowCases hands the
// functions out by name.
std::string Unmarked() { return PaletteFile(0x10, 0x20, 0x30); }

// Writes the text as batch.txt in the run's folder and chooses it for the batch button. A record
// is flags, value and file name: "2 9 listed.pal" marks listed.pal in that same folder with 0x20
// 0x09.
void RunBatch(TWindowCaseRun& w, const std::string& text) {
    w.Choose(w.dir.Write("batch.txt", text), "ButtonLoadBatch");
}

const char* ChoiceFor(TFlagAction action) {
    switch (action) {
    case TFlagAction::faHiRes: return "ChoiceHiRes";
    case TFlagAction::faEffectFlags: return "ChoiceEffectFlags";
    // Leaves the switch for the return below it, so the texture choice is also the fallback and
    // the function has a value on every path.
    case TFlagAction::faTextureFlags: break;
    }
    return "ChoiceFlags";
}

// The cases every front end shares: the same log lines and the same bytes.
void SharedCasesLogAndMarkAsEveryFrontEndDoes(TWindowCaseRun& w) {
    // One window serves all the shared cases, while the folder is new for each, so files of one
    // case cannot be found by the next.
    for (const TBatchCase& c : BatchCases()) {
        TempDir caseDir;
        const std::string base = caseDir.BaseDir();
        for (const TBatchCaseFile& f : c.Files) {
            // A case may name a file in a subfolder, so its parent folders have to exist before
            // the write.
            std::filesystem::create_directories(PathOfUtf8(caseDir.PathOf(f.Name)).parent_path());
            caseDir.Write(f.Name, f.Bytes);
        }
        w.Click(ChoiceFor(c.Action));
        // The log still holds the lines of earlier cases. Taking its length after the action is
        // chosen and before the batch starts limits the comparison to this batch.
        const std::size_t logBefore = w.Log().size();
        // The shared texts do not know the temporary folder. WithBase is given it for the batch
        // here and for the expected log lines below, so that both speak of the same paths.
        w.Choose(caseDir.Write("batch.txt", WithBase(c.Batch, base)), "ButtonLoadBatch");

        std::vector<std::string> expected;
        for (const std::string& line : c.Log) expected.push_back(WithBase(line, base));
        const std::vector<TShownBox> boxes = w.d.TakeBoxes();
        if (c.StopsWith.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.Name;
        } else {
            // Must be an ASSERT: it leaves the function when there is no box, before boxes[0] is
            // read.
            ASSERT_EQ(boxes.size(), 1u) << c.Name;
            EXPECT_NE(boxes[0].Text.find(c.StopsWith), std::string::npos) << c.Name << ": " << boxes[0].Text;
            // The window logs the box's text after it.
            expected.push_back(boxes[0].Text);
        }
        EXPECT_EQ(w.LogFrom(logBefore), expected) << c.Name;
        for (const TBatchCaseFile& f : c.Files) {
            std::string bytes = f.Bytes;
            // Builds the expected file from the bytes written at the start, with the mark put over
            // the map's first bytes. A file with an empty Mark must come back unchanged.
            if (!f.Mark.empty()) bytes.replace(BatchCaseMapOffset, f.Mark.size(), f.Mark);
            EXPECT_EQ(ReadWholeFile(caseDir.PathOf(f.Name)), bytes) << c.Name << ": " << f.Name;
        }
    }
}

void LoadsEachRecordsBitsIntoTheBoxesAndSavesUnderTheChosenAction(TWindowCaseRun& w) {
    w.Click("ChoiceEffectFlags");
    // These two boxes are not in the record, so they must end up unchecked: a record replaces the
    // boxes and does not add to them.
    w.d.SetChecked("Flag1", true);
    w.d.SetChecked("Flag2D_2", true);
    const std::string target = w.dir.Write("target.pal", Unmarked());

    RunBatch(w, "144 7 target.pal\n");
    // 144 is 128 + 16, or 0x90, and 7 fits in the last byte. The chosen effect action supplies the
    // leading 0x2D.
    EXPECT_EQ(MarkBytesOf(target), "\x2D\x90\x07");
    const TShownWindow state = w.State();
    // Indexes 4 and 7 are Flag2D_1 and Flag2D_4, the two boxes that stand for 0x90. Flag1 and
    // Flag2D_2, checked before, are clear again.
    EXPECT_EQ(state.Flags, std::vector<bool>({false, false, false, false, true, false, false, true}));
    // The record's value goes into both value fields, whichever action is chosen.
    EXPECT_EQ(state.FlagValue, "7");
    EXPECT_EQ(state.FlagEffectValue, "7");
    EXPECT_EQ(state.Action, TFlagAction::faEffectFlags);
    EXPECT_TRUE(state.EffectPanelShown);
    EXPECT_EQ(state.FileName, "") << "a batch does not change the opened file";
    EXPECT_FALSE(state.SaveEnabled);
}

void LogsEachRecordThenItsSaveInOrder(TWindowCaseRun& w) {
    const std::string a = w.dir.Write("a", Unmarked());
    const std::string b = w.dir.Write("b c.pal", Unmarked());
    // The text also covers a CR LF line end, an empty line that gives no record, a blank before
    // the first number and a file name with a space in it.
    RunBatch(w, "1 0 a\r\n\n 15 4095 b c.pal\n0 0 missing\n");

    // The length is given because the mark ends in a zero byte, where a plain literal would stop.
    EXPECT_EQ(MarkBytesOf(a), std::string("\x5F\x10\x00", 3));
    EXPECT_EQ(MarkBytesOf(b), "\x5F\xFF\xFF");
#ifdef _WIN32
    const std::string base = w.dir.Path() + "\\";  // the batch file's folder as Windows writes it
#else
    const std::string base = w.dir.Path() + "/";
#endif
    // A missing file gets its record line and "not found" but no save lines, and it raises no
    // error: the batch simply goes on to its end.
    EXPECT_EQ(w.Log(),
              std::vector<std::string>({" a  Flags:1  Value:0", "Enter save function.", "Found palette chunk.",
                                        base + "a: File Saved.", " b c.pal  Flags:15  Value:4095",
                                        "Enter save function.", "Found palette chunk.", base + "b c.pal: File Saved.",
                                        " missing  Flags:0  Value:0", base + "missing: not found."}));
    EXPECT_EQ(w.Status(), base + "missing: not found.");
}

void SaveStillWritesTheFileLastOpened(TWindowCaseRun& w) {
    const std::string opened = w.dir.Write("opened.pal", Unmarked());
    const std::string listed = w.dir.Write("listed.pal", Unmarked());
    w.Open(opened);
    RunBatch(w, "2 9 listed.pal\n");
    // Kept to show that the later Save does not take the batch file for the opened one and write
    // into it.
    const std::string batchBytes = ReadWholeFile(w.dir.PathOf("batch.txt"));

    w.d.SetText("FlagValue", "300");
    w.Click("ButtonSave");
    // The opened file's own flags (none), not the batch's last record.
    EXPECT_EQ(MarkBytesOf(opened), "\x5F\x01\x2C");
    EXPECT_EQ(MarkBytesOf(listed), "\x5F\x20\x09");
    EXPECT_EQ(ReadWholeFile(w.dir.PathOf("batch.txt")), batchBytes);
    EXPECT_EQ(w.d.Text("LabelFilename"), opened);
}

// What the window shows beside a file's name is that file's marking: after a
// batch the controls show the opened file again, so Save writes what it shows.
void AfterABatchTheControlsShowTheOpenedFileAgain(TWindowCaseRun& w) {
    const std::string opened = w.dir.Write("texture.pal", PaletteFile(0x5F, 0x30, 0x2A));  // flags 1 2, value 42
    w.dir.Write("listed.pal", Unmarked());
    w.Open(opened);
    // One batch runs to its end and the other stops at the unreadable "x". The controls must
    // return to the opened file either way.
    for (const char* batch : {"6 300 listed.pal\n", "6 300 listed.pal\nx 1 listed.pal\n"}) {
        RunBatch(w, batch);
        // Clears the box that the second batch raises. Its text is checked in the failing record
        // case.
        w.d.TakeBoxes();
        const TShownWindow state = w.State();
        EXPECT_EQ(state.Flags, std::vector<bool>({true, true, false, false, false, false, false, false})) << batch;
        EXPECT_EQ(state.FlagValue, "42") << batch;
        EXPECT_TRUE(state.SaveEnabled) << batch;
        // Saving what the controls show must give back the very bytes the file had, so the second
        // round also starts from the same file.
        w.Click("ButtonSave");
        EXPECT_EQ(MarkBytesOf(opened), "\x5F\x30\x2A") << batch;
    }
}

void AnOpenedFileThatCannotBeReadAfterTheBatchDisablesSave(TWindowCaseRun& w) {
    const std::string opened = w.dir.Write("opened.pal", Unmarked());
    w.dir.Write("listed.pal", Unmarked());
    w.Open(opened);
    // Removed after it was opened. The batch itself succeeds, and it is the reading of the opened
    // file afterwards that fails and turns Save off.
    std::filesystem::remove(PathOfUtf8(opened));
    RunBatch(w, "6 300 listed.pal\n");
    EXPECT_FALSE(w.State().SaveEnabled);
    EXPECT_EQ(w.Status(), opened + ": File not found");
}

void AFailingRecordStopsTheBatchInTheErrorBox(TWindowCaseRun& w) {
    const std::string first = w.dir.Write("first.pal", Unmarked());
    const std::string last = w.dir.Write("last.pal", Unmarked());
    // The first record is good, the second has no number in its flags field. What was saved before
    // the stop stays saved, and last.pal is not touched.
    RunBatch(w, "1 1 first.pal\nx 2 last.pal\n");

    const std::vector<TShownBox> shown = w.d.TakeBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Invalid numeric input.");
    EXPECT_EQ(MarkBytesOf(first), std::string("\x5F\x10\x01", 3));
    EXPECT_EQ(ReadWholeFile(last), Unmarked());
    // No file is opened here, so there is no marking to go back to and the first record's value 1
    // remains.
    EXPECT_EQ(w.d.Text("FlagValue"), "1") << "the controls hold the last record shown";
    const std::vector<std::string> log = w.Log();
    // The error line follows directly on the first file's save, so the failing record leaves no
    // line of its own.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              std::vector<std::string>({first + ": File Saved.", "Invalid numeric input."}));
}

void CancellingTheDialogRunsNothing(TWindowCaseRun& w) {
    const TShownWindow before = w.State();
    // An empty optional stands for a cancelled dialog. The state compared below includes the
    // number of log items, so even a stray log line would fail the case.
    w.d.NextFile(std::nullopt);
    w.Click("ButtonLoadBatch");
    EXPECT_EQ(w.State(), before);
}

}  // namespace

// The case functions sit in an unnamed namespace, so this list is the only way to them from
// outside: a new case needs an entry here to run.
std::vector<TWindowCase> BatchWindowCases() {
    return {
        {"BatchSharedCasesLogAndMarkAsEveryFrontEndDoes", SharedCasesLogAndMarkAsEveryFrontEndDoes},
        {"LoadsEachRecordsBitsIntoTheBoxesAndSavesUnderTheChosenAction",
         LoadsEachRecordsBitsIntoTheBoxesAndSavesUnderTheChosenAction},
        {"LogsEachRecordThenItsSaveInOrder", LogsEachRecordThenItsSaveInOrder},
        {"SaveStillWritesTheFileLastOpened", SaveStillWritesTheFileLastOpened},
        {"AfterABatchTheControlsShowTheOpenedFileAgain", AfterABatchTheControlsShowTheOpenedFileAgain},
        {"AnOpenedFileThatCannotBeReadAfterTheBatchDisablesSave",
         AnOpenedFileThatCannotBeReadAfterTheBatchDisablesSave},
        {"AFailingRecordStopsTheBatchInTheErrorBox", AFailingRecordStopsTheBatchInTheErrorBox},
        {"BatchCancellingTheDialogRunsNothing", CancellingTheDialogRunsNothing},
    };
}
