// "Batch file...": records loaded into the flag controls and saved in turn.
#include <QLabel>
#include <QRadioButton>

#include "IffBuilder.h"
#include "WindowFixture.h"

namespace {

std::string Unmarked() { return PaletteFile(0x10, 0x20, 0x30); }

class BatchTest : public WindowTest {
protected:
    void RunBatch(const std::string& text) { Choose(dir.Write("batch.txt", text), "ButtonLoadBatch"); }
};

}  // namespace

TEST_F(BatchTest, LoadsEachRecordsBitsIntoTheBoxesAndSavesUnderTheChosenAction) {
    Control<QRadioButton>("ChoiceEffectFlags")->click();
    Box("Flag1")->setChecked(true);
    Box("Flag2D_2")->setChecked(true);
    const std::string target = dir.Write("target.pal", Unmarked());

    RunBatch("144 7 target.pal\n");
    EXPECT_EQ(MarkBytesOf(target), "\x2D\x90\x07");
    const TWindowState state = State();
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
    RunBatch("1 0 a\r\n\n 15 4095 b c.pal\n0 0 missing\n");

    EXPECT_EQ(MarkBytesOf(a), std::string("\x5F\x10\x00", 3));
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
    Click("ButtonSave");
    EXPECT_EQ(MarkBytesOf(opened), "\x5F\x21\x2C");
    EXPECT_EQ(MarkBytesOf(listed), "\x5F\x20\x09");
    EXPECT_EQ(ReadWholeFile(dir.PathOf("batch.txt")), batchBytes);
    EXPECT_EQ(Control<QLabel>("LabelFilename")->text(), ToQString(opened));
}

TEST_F(BatchTest, AFailingRecordStopsTheBatchInTheErrorBox) {
    const std::string first = dir.Write("first.pal", Unmarked());
    const std::string last = dir.Write("last.pal", Unmarked());
    RunBatch("1 1 first.pal\nx 2 last.pal\n");

    const std::vector<TMessageBox> shown = TakeBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, QStringLiteral("Invalid numeric input."));
    EXPECT_EQ(MarkBytesOf(first), std::string("\x5F\x10\x01", 3));
    EXPECT_EQ(ReadWholeFile(last), Unmarked());
    EXPECT_EQ(Edit("FlagValue")->text(), QStringLiteral("1")) << "the controls hold the last record shown";
    EXPECT_EQ(Log().mid(Log().size() - 2), QStringList({ToQString(first) + ": File Saved.", "Invalid numeric input."}));
}

TEST_F(BatchTest, CancellingTheDialogRunsNothing) {
    const TWindowState before = State();
    dialog->Script.push_back(std::nullopt);
    Click("ButtonLoadBatch");
    EXPECT_EQ(State(), before);
}
