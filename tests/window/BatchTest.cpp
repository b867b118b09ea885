// "Batch file...": records loaded into the flag controls and saved in turn.
#include <QLabel>
#include <QRadioButton>

#include <filesystem>

#include "BatchCases.h"
#include "IffBuilder.h"
#include "WindowFixture.h"

namespace {

// The first byte, 0x10, differs from the 0x5F and 0x2D that begin the marks expected below, so an
// untouched file cannot pass for a saved one.
std::string Unmarked() { return PaletteFile(0x10, 0x20, 0x30); }

class BatchTest : public WindowTest {
protected:
    // The batch file is written to the same directory as the palettes, because the names in its
    // records are looked up beside it.
    void RunBatch(const std::string& text) { Choose(dir.Write("batch.txt", text), "ButtonLoadBatch"); }
};

// faTextureFlags leaves the switch for the last return, which also gives a result for a value
// outside the enumeration.
const char* ChoiceFor(TFlagAction action) {
    switch (action) {
    case TFlagAction::faHiRes: return "ChoiceHiRes";
    case TFlagAction::faEffectFlags: return "ChoiceEffectFlags";
    case TFlagAction::faTextureFlags: break;
    }
    return "ChoiceFlags";
}

}  // namespace

// The cases every front end shares: the same log lines and the same bytes.
TEST_F(BatchTest, SharedCasesLogAndMarkAsEveryFrontEndDoes) {
    for (const TBatchCase& c : BatchCases()) {
        // A new directory for each case keeps files of the same name from one case out of the
        // next.
        TempDir caseDir;
        const std::string base = caseDir.BaseDir();
        for (const TBatchCaseFile& f : c.Files) {
            // A case's file name may contain a subdirectory, which has to exist before the file is
            // written.
            std::filesystem::create_directories(PathOfUtf8(caseDir.PathOf(f.Name)).parent_path());
            caseDir.Write(f.Name, f.Bytes);
        }
        // The same window serves all the cases, so the action is chosen anew each time rather than
        // left over from the case before.
        Control<QRadioButton>(ChoiceFor(c.Action))->click();
        // The log keeps growing over the cases; only the lines after this count belong to the
        // current one.
        const int logBefore = static_cast<int>(Log().size());
        Choose(caseDir.Write("batch.txt", WithBase(c.Batch, base)), "ButtonLoadBatch");

        QStringList expected;
        for (const std::string& line : c.Log) expected << ToQString(WithBase(line, base));
        const std::vector<TMessageBox> boxes = TakeBoxes();
        if (c.StopsWith.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.Name;
        } else {
            // Stops the test unless there is exactly one box, since boxes[0] is read next.
            ASSERT_EQ(boxes.size(), 1u) << c.Name;
            EXPECT_TRUE(boxes[0].Text.contains(ToQString(c.StopsWith)))
                << c.Name << ": " << boxes[0].Text.toStdString();
            // The window logs the box's text after it.
            expected << boxes[0].Text;
        }
        EXPECT_EQ(Log().mid(logBefore), expected) << c.Name;
        for (const TBatchCaseFile& f : c.Files) {
            std::string bytes = f.Bytes;
            // The mark overwrites as many bytes as it has, so the expected length stays the same.
            // An empty mark means the file must be left byte for byte as it was.
            if (!f.Mark.empty()) bytes.replace(BatchCaseMapOffset, f.Mark.size(), f.Mark);
            EXPECT_EQ(ReadWholeFile(caseDir.PathOf(f.Name)), bytes) << c.Name << ": " << f.Name;
        }
    }
}

TEST_F(BatchTest, LoadsEachRecordsBitsIntoTheBoxesAndSavesUnderTheChosenAction) {
    Control<QRadioButton>("ChoiceEffectFlags")->click();
    // These two boxes are ticked beforehand to show that loading a record also clears flags it
    // does not name.
    Box("Flag1")->setChecked(true);
    Box("Flag2D_2")->setChecked(true);
    const std::string target = dir.Write("target.pal", Unmarked());

    RunBatch("144 7 target.pal\n");
    // Under this action the flags fill the whole second byte and the value the third: 144 is 0x90
    // and 7 is 0x07.
    EXPECT_EQ(MarkBytesOf(target), "\x2D\x90\x07");
    const TWindowState state = State();
    // Position i stands for bit i: 144 is 16 + 128, so positions 4 and 7 are set.
    EXPECT_EQ(state.Flags, std::vector<bool>({false, false, false, false, true, false, false, true}));
    EXPECT_EQ(state.FlagValue, QStringLiteral("7"));
    EXPECT_EQ(state.FlagEffectValue, QStringLiteral("7"));
    EXPECT_EQ(state.Action, TFlagAction::faEffectFlags);
    EXPECT_TRUE(state.EffectPanelShown);
    EXPECT_EQ(state.FileName, QString()) << "a batch does not change the opened file";
    EXPECT_FALSE(state.SaveEnabled);
}

TEST_F(BatchTest, LogsEachRecordThenItsSaveInOrder) {
    const std::string a = dir.Write("a", Unmarked());
    const std::string b = dir.Write("b c.pal", Unmarked());
    // Covers a CRLF line end, an empty line, a leading space, a file name with a space in it, and
    // a file that does not exist, which is logged without ending in an error box.
    RunBatch("1 0 a\r\n\n 15 4095 b c.pal\n0 0 missing\n");

    // The length is given because the mark ends in a zero byte, where a plain literal would stop
    // after two bytes.
    EXPECT_EQ(MarkBytesOf(a), std::string("\x5F\x10\x00", 3));
    // The flags take the upper half of the second byte and the value the 12 bits after them: 15
    // and 4095 make FF FF.
    EXPECT_EQ(MarkBytesOf(b), "\x5F\xFF\xFF");
    const QString base = ToQString(dir.Path() + "/");
    EXPECT_EQ(Log(), QStringList({" a  Flags:1  Value:0", "Enter save function.", "Found palette chunk.",
                                  base + "a: File Saved.", " b c.pal  Flags:15  Value:4095", "Enter save function.",
                                  "Found palette chunk.", base + "b c.pal: File Saved.", " missing  Flags:0  Value:0",
                                  base + "missing: not found."}));
    EXPECT_EQ(Status(), base + "missing: not found.");
}

TEST_F(BatchTest, SaveStillWritesTheFileLastOpened) {
    const std::string opened = dir.Write("opened.pal", Unmarked());
    const std::string listed = dir.Write("listed.pal", Unmarked());
    Open(opened);
    RunBatch("2 9 listed.pal\n");
    const std::string batchBytes = ReadWholeFile(dir.PathOf("batch.txt"));

    Edit("FlagValue")->setText(QStringLiteral("300"));
    // The value 300 is 0x12C, so with no flags the bytes are 01 2C. Had the record's flags of 2
    // stayed in the controls, the second byte would be 0x21.
    Click("ButtonSave");
    // The opened file's own flags (none), not the batch's last record.
    EXPECT_EQ(MarkBytesOf(opened), "\x5F\x01\x2C");
    EXPECT_EQ(MarkBytesOf(listed), "\x5F\x20\x09");
    // The batch file was picked through a dialog too, but it must not become the file that Save
    // writes to.
    EXPECT_EQ(ReadWholeFile(dir.PathOf("batch.txt")), batchBytes);
    EXPECT_EQ(Control<QLabel>("LabelFilename")->text(), ToQString(opened));
}

// What the window shows beside a file's name is that file's marking: after a
// batch the controls show the opened file again, so Save writes what it shows.
TEST_F(BatchTest, AfterABatchTheControlsShowTheOpenedFileAgain) {
    // 0x30 0x2A splits into flags 3, the first two boxes, and value 0x02A, which is 42.
    const std::string opened = dir.Write("texture.pal", PaletteFile(0x5F, 0x30, 0x2A));  // flags 1 2, value 42
    dir.Write("listed.pal", Unmarked());
    Open(opened);
    // The first batch runs to its end and the second stops at the record starting with x; the
    // opened file must come back either way.
    for (const char* batch : {"6 300 listed.pal\n", "6 300 listed.pal\nx 1 listed.pal\n"}) {
        RunBatch(batch);
        // The second batch leaves an error box behind, which is taken here so that it is not left
        // over.
        TakeBoxes();
        const TWindowState state = State();
        EXPECT_EQ(state.Flags, std::vector<bool>({true, true, false, false, false, false, false, false})) << batch;
        EXPECT_EQ(state.FlagValue, QStringLiteral("42")) << batch;
        EXPECT_TRUE(state.SaveEnabled) << batch;
        Click("ButtonSave");
        // Saving without an edit must give the same mark again; the record's 6 and 300 would have
        // written 61 2C.
        EXPECT_EQ(MarkBytesOf(opened), "\x5F\x30\x2A") << batch;
    }
}

TEST_F(BatchTest, AnOpenedFileThatCannotBeReadAfterTheBatchDisablesSave) {
    const std::string opened = dir.Write("opened.pal", Unmarked());
    dir.Write("listed.pal", Unmarked());
    Open(opened);
    // Removed after opening, so the failure comes only when the window reads the file again at the
    // end of the batch.
    std::filesystem::remove(PathOfUtf8(opened));
    RunBatch("6 300 listed.pal\n");
    EXPECT_FALSE(State().SaveEnabled);
    EXPECT_EQ(Status(), ToQString(opened) + ": File not found");
}

// Records are saved one at a time: the first keeps its mark when the second fails, and nothing is
// undone. With no file opened there is nothing to show again, so the controls stay on the first
// record.
TEST_F(BatchTest, AFailingRecordStopsTheBatchInTheErrorBox) {
    const std::string first = dir.Write("first.pal", Unmarked());
    const std::string last = dir.Write("last.pal", Unmarked());
    RunBatch("1 1 first.pal\nx 2 last.pal\n");

    const std::vector<TMessageBox> shown = TakeBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, QStringLiteral("Invalid numeric input."));
    EXPECT_EQ(MarkBytesOf(first), std::string("\x5F\x10\x01", 3));
    // The bad number is found before the record's file is touched.
    EXPECT_EQ(ReadWholeFile(last), Unmarked());
    EXPECT_EQ(Edit("FlagValue")->text(), QStringLiteral("1")) << "the controls hold the last record shown";
    EXPECT_EQ(Log().mid(Log().size() - 2), QStringList({ToQString(first) + ": File Saved.", "Invalid numeric input."}));
}

TEST_F(BatchTest, CancellingTheDialogRunsNothing) {
    const TWindowState before = State();
    // An empty entry in the script stands for a cancelled dialog. The whole window state is
    // compared, so a change to a flag, a value or the file name would show.
    dialog->Script.push_back(std::nullopt);
    Click("ButtonLoadBatch");
    EXPECT_EQ(State(), before);
}
