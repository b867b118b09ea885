// "Save": the value field's checks and the bytes the window's controls ask for.
#include <QRadioButton>

#include "IffBuilder.h"
#include "WindowFixture.h"

namespace {

// The leading 0x10 differs from the first bytes the saves in these tests write (0x5F, 0x2D and
// 0x0F), so an untouched file can be told from a written one.
std::string Unmarked() { return PaletteFile(0x10, 0x20, 0x30); }

// Offset 20 is 12 bytes of IFF file header plus 8 bytes of chunk header, which makes these the
// first three bytes of the chunk's data. The string is taken by value, so the caller's bytes stay
// as they were.
std::string WithMark(std::string bytes, const std::string& mark) { return bytes.replace(20, 3, mark); }

// Starts each test with an unmarked palette file already open in the window.
class SaveTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        path = dir.Write("palette.pal", Unmarked());
        Open(path);
        // Counted after Open, so that the lines logged by opening the file are left out of NewLog.
        logBefore = static_cast<int>(Log().size());
    }
    QStringList NewLog() const { return Log().mid(logBefore); }

    std::string path;
    int logBefore = 0;
};

struct TValueFieldCase {
    const char* Name;
    const char* Typed;
    const char* FieldAfter;
    const char* WrittenMark;  // nullptr: nothing written
    const char* BoxTitle;     // nullptr: no box
    const char* BoxText;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. It prints the case's name in place of a dump of its bytes.
void PrintTo(const TValueFieldCase& c, std::ostream* os) { *os << c.Name; }

class SaveValueFieldTest : public SaveTest, public testing::WithParamInterface<TValueFieldCase> {};

}  // namespace

TEST_P(SaveValueFieldTest, ChecksTheTextureValueBeforeWriting) {
    const TValueFieldCase& c = GetParam();
    Edit("FlagValue")->setText(QString::fromUtf8(c.Typed));
    Click("ButtonSave");

    EXPECT_EQ(Edit("FlagValue")->text(), QString::fromUtf8(c.FieldAfter));
    const std::vector<TMessageBox> shown = TakeBoxes();
    if (c.BoxTitle) {
        // An ASSERT, since the lines below index shown[0] and must not run on an empty list.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Title, QString::fromUtf8(c.BoxTitle));
        EXPECT_EQ(shown[0].Text, QString::fromUtf8(c.BoxText));
        EXPECT_EQ(shown[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    } else {
        EXPECT_TRUE(shown.empty());
    }
    if (c.WrittenMark) {
        // The length 3 is given because marks hold zero bytes: built from the pointer alone,
        // "\x5F\x00\x00" would end after its first byte.
        EXPECT_EQ(ReadWholeFile(path), WithMark(Unmarked(), std::string(c.WrittenMark, 3)));
        EXPECT_EQ(NewLog(),
                  QStringList({"Enter save function.", "Found palette chunk.", ToQString(path) + ": File Saved."}));
    } else {
        EXPECT_EQ(ReadWholeFile(path), Unmarked());
        // The range box is the save's own; a conversion error is logged after its box.
        const bool raised = c.BoxTitle && std::string(c.BoxTitle) == "Palette flags";
        // "TwoBlanks" thus adds just its box text to the log, while "TooLarge" and "Negative" add
        // nothing. In none of them does "Enter save function." appear, as the value is checked
        // before the save begins to log.
        EXPECT_EQ(NewLog(), raised ? QStringList{QString::fromUtf8(c.BoxText)} : QStringList());
    }
}

// The value fills the low four bits of the second byte and all of the third: 4095 is 0xFFF and
// gives 0F FF, and $1F is hexadecimal and gives 00 1F. An empty field or one blank counts as 0 and
// is rewritten so, but two blanks are refused and left in the field.
INSTANTIATE_TEST_SUITE_P(Values, SaveValueFieldTest,
                         testing::Values(TValueFieldCase{"Empty", "", "0", "\x5F\x00\x00", nullptr, nullptr},
                                         TValueFieldCase{"OneBlank", " ", "0", "\x5F\x00\x00", nullptr, nullptr},
                                         TValueFieldCase{"TwoBlanks", "  ", "  ", nullptr, "Palette flags",
                                                         "'  ' is not a valid integer value."},
                                         TValueFieldCase{"Max", "4095", "4095", "\x5F\x0F\xFF", nullptr, nullptr},
                                         TValueFieldCase{"Hex", " $1F", " $1F", "\x5F\x00\x1F", nullptr, nullptr},
                                         TValueFieldCase{"TooLarge", "4096", "4096", nullptr, "Error",
                                                         "The flags value must be a positive integer lower than 4096."},
                                         TValueFieldCase{
                                             "Negative", "-1", "-1", nullptr, "Error",
                                             "The flags value must be a positive integer lower than 4096."}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Both boxes are raised before TakeBoxes is called, so this also relies on the record keeping them
// in order: range box first, conversion error second.
TEST_F(SaveTest, TheRangeBoxHasNoIconAndTheConversionErrorIsAnErrorBox) {
    Edit("FlagValue")->setText(QStringLiteral("4096"));
    Click("ButtonSave");
    Edit("FlagValue")->setText(QStringLiteral("x"));
    Click("ButtonSave");
    const std::vector<TMessageBox> shown = TakeBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Icon, QMessageBox::NoIcon);
    EXPECT_EQ(shown[1].Icon, QMessageBox::Critical);
}

namespace {

struct TActionCase {
    const char* Name;
    const char* Choice;
    std::vector<const char*> Checked;
    const char* FlagValue;
    const char* FlagEffectValue;
    // A std::string, so that it can hold zero bytes; cases whose mark contains one pass the length
    // 3 explicitly.
    std::string Mark;
    bool NamedSavedMessage;  // the texture save names the file
};

void PrintTo(const TActionCase& c, std::ostream* os) { *os << c.Name; }

class SaveActionTest : public SaveTest, public testing::WithParamInterface<TActionCase> {};

}  // namespace

// The controls of the action not chosen are filled in too in several cases, to show that they
// leave no trace in the mark. "TextureSpecularAndFlag3" ticks Flag2D_1 and sets an effect value of
// 7, yet writes 5F 50 01.
TEST_P(SaveActionTest, WritesWhatTheChosenActionsControlsHold) {
    const TActionCase& c = GetParam();
    Control<QRadioButton>(c.Choice)->click();
    for (const char* box : c.Checked) Box(box)->setChecked(true);
    Edit("FlagValue")->setText(QString::fromUtf8(c.FlagValue));
    Edit("FlagEffectValue")->setText(QString::fromUtf8(c.FlagEffectValue));

    Click("ButtonSave");
    EXPECT_EQ(MarkBytesOf(path), c.Mark);
    EXPECT_EQ(ReadWholeFile(path), WithMark(Unmarked(), c.Mark)) << "nothing else in the file changes";
    const QString saved = c.NamedSavedMessage ? ToQString(path) + ": File Saved." : QStringLiteral("File Saved.");
    EXPECT_EQ(NewLog(), QStringList({"Enter save function.", "Found palette chunk.", saved}));
    EXPECT_EQ(StatusColour(), qRgb(166, 202, 240));
}

// The second byte holds the flags in its high half and the value's top four bits in its low half.
// Flag2 and Flag4 give 2 + 8 = A, and 300 is 0x12C, hence 5F A1 2C. For effects Flag2D_2 counts 4
// and Flag2D_3 counts 2, not the other way round: Flag2D_2 alone writes 40, and Flag2D_3 with 4095
// writes 2F FF. The HiRes mark is fixed, whatever the boxes and fields hold.
INSTANTIATE_TEST_SUITE_P(
    Actions, SaveActionTest,
    testing::Values(
        TActionCase{"TextureReplacementAndFlag4", "ChoiceFlags", {"Flag2", "Flag4"}, "300", "", "\x5F\xA1\x2C", true},
        TActionCase{
            "TextureSpecularAndFlag3", "ChoiceFlags", {"Flag1", "Flag3", "Flag2D_1"}, "1", "7", "\x5F\x50\x01", true},
        TActionCase{
            "EffectBloom", "ChoiceEffectFlags", {"Flag2D_2", "Flag1"}, "", "0", std::string("\x2D\x40\x00", 3), false},
        TActionCase{
            "EffectAlphaAndFlag4", "ChoiceEffectFlags", {"Flag2D_1", "Flag2D_4"}, "0", "5", "\x2D\x90\x05", false},
        TActionCase{"EffectUncorrected", "ChoiceEffectFlags", {"Flag2D_3"}, "0", "4095", "\x2D\x2F\xFF", false},
        TActionCase{"HiResWhateverTheBoxes",
                    "ChoiceHiRes",
                    {"Flag1", "Flag2D_1"},
                    "12",
                    "34",
                    std::string("\x0F\xA3\x00", 3),
                    false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The effect value, when it is the one written, is checked as the texture
// value is: before anything is written or logged.
TEST_F(SaveTest, AnEffectValueIsCheckedAsTheTextureValueIs) {
    struct Case {
        const char* Typed;
        const char* BoxTitle;
        const char* BoxText;
        const char* FieldAfter;
    };
    const Case cases[] = {
        {"4096", "Error", "The flags value must be a positive integer lower than 4096.", "4096"},
        {"-1", "Error", "The flags value must be a positive integer lower than 4096.", "-1"},
        {"  ", "Palette flags", "'  ' is not a valid integer value.", "  "},
        {" ", nullptr, nullptr, "0"},
    };
    // All rows share one window and one file. The refused rows expect the file still unmarked, so
    // the one row that writes, the single blank, has to stay last.
    for (const Case& c : cases) {
        Control<QRadioButton>("ChoiceEffectFlags")->click();
        // A valid texture value, so that only the effect field can be the cause of a box.
        Edit("FlagValue")->setText(QStringLiteral("0"));
        Edit("FlagEffectValue")->setText(QString::fromUtf8(c.Typed));
        Click("ButtonSave");
        const std::vector<TMessageBox> shown = TakeBoxes();
        EXPECT_EQ(Edit("FlagEffectValue")->text(), QString::fromUtf8(c.FieldAfter)) << c.Typed;
        if (!c.BoxTitle) {
            EXPECT_TRUE(shown.empty()) << c.Typed;
            // No effect flag is ticked and the blank counts as 0, so both bytes after 2D are zero.
            EXPECT_EQ(ReadWholeFile(path).substr(20, 3), std::string("\x2D\x00\x00", 3));
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << c.Typed;
        EXPECT_EQ(shown[0].Title, QString::fromUtf8(c.BoxTitle));
        EXPECT_EQ(shown[0].Text, QString::fromUtf8(c.BoxText));
        EXPECT_EQ(ReadWholeFile(path), Unmarked()) << c.Typed;
        const bool raised = std::string(c.BoxTitle) == "Palette flags";
        EXPECT_EQ(NewLog(), raised ? QStringList{QString::fromUtf8(c.BoxText)} : QStringList()) << c.Typed;
        // Moves the baseline past this row's lines; otherwise the line logged for a conversion
        // error would count against a later row.
        logBefore = static_cast<int>(Log().size());
    }
}
