// "Save": the value field's checks and the bytes the window's controls ask for.
#include <gtest/gtest.h>

#include "tests/cases/WindowCase.h"
#include "tests/support/IffBuilder.h"

namespace {

// Opens an unmarked palette, sets the controls, presses Save and compares the file's bytes, the
// new log lines and the boxes. TSaveRun does the common start, and the two tables drive the cases
// for the value field and for the three actions. Expected files are built from these unmarked
// bytes through WithMark, so a change anywhere outside the mark also fails. A refused value must
// leave the file as it was, which the same comparison shows.
std::string Unmarked() { return PaletteFile(0x10, 0x20, 0x30); }

// Works on its own copy of the bytes. The mark starts at 20, after the form's 12 byte header
// (FORM, length, PAL) and the map's 8 byte one (CMAP, length).
std::string WithMark(std::string bytes, const std::string& mark) { return bytes.replace(20, 3, mark); }

// A window with an unmarked palette opened, and the log's length then.
struct TSaveRun {
    // The order matters: the Open logs a line of its own, so the length is taken after it and
    // NewLog returns only what Save adds.
    explicit TSaveRun(TWindowCaseRun& run) : w(run) {
        path = w.dir.Write("palette.pal", Unmarked());
        w.Open(path);
        logBefore = w.Log().size();
    }
    std::vector<std::string> NewLog() const { return w.LogFrom(logBefore); }

    TWindowCaseRun& w;
    std::string path;
    std::size_t logBefore = 0;
};

// FieldAfter is the field's text after Save: an empty field or a single blank is replaced by "0",
// other text stays as typed, even when it is refused.
struct TValueFieldCase {
    const char* Name;
    const char* Typed;
    const char* FieldAfter;
    const char* WrittenMark;  // nullptr: nothing written
    const char* BoxTitle;     // nullptr: no box
    const char* BoxText;
};

// 4095 is 0xFFF, the largest value for the 12 bits left beside the flags, and gives 0x0F 0xFF. "
// $1F" is read as hexadecimal 31. Two blanks are not taken for an empty field but fail to convert,
// and the box then has the window's title, while a value out of range gets "Error".
const TValueFieldCase ValueFields[] = {
    {"Empty", "", "0", "\x5F\x00\x00", nullptr, nullptr},
    {"OneBlank", " ", "0", "\x5F\x00\x00", nullptr, nullptr},
    {"TwoBlanks", "  ", "  ", nullptr, "Palette flags", "'  ' is not a valid integer value."},
    {"Max", "4095", "4095", "\x5F\x0F\xFF", nullptr, nullptr},
    {"Hex", " $1F", " $1F", "\x5F\x00\x1F", nullptr, nullptr},
    {"TooLarge", "4096", "4096", nullptr, "Error", "The flags value must be a positive integer lower than 4096."},
    {"Negative", "-1", "-1", nullptr, "Error", "The flags value must be a positive integer lower than 4096."},
};

void ChecksTheTextureValueBeforeWriting(TWindowCaseRun& run, const TValueFieldCase& c) {
    TSaveRun s(run);
    s.w.d.SetText("FlagValue", c.Typed);
    s.w.Click("ButtonSave");

    EXPECT_EQ(s.w.d.Text("FlagValue"), c.FieldAfter);
    const std::vector<TShownBox> shown = s.w.d.TakeBoxes();
    if (c.BoxTitle) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Title, c.BoxTitle);
        EXPECT_EQ(shown[0].Text, c.BoxText);
        EXPECT_TRUE(shown[0].OkOnly);
    } else {
        EXPECT_TRUE(shown.empty());
    }
    if (c.WrittenMark) {
        // All three bytes have to be taken by length, because several marks contain a zero byte.
        EXPECT_EQ(ReadWholeFile(s.path), WithMark(Unmarked(), std::string(c.WrittenMark, 3)));
        EXPECT_EQ(s.NewLog(),
                  std::vector<std::string>({"Enter save function.", "Found palette chunk.", s.path + ": File Saved."}));
    } else {
        EXPECT_EQ(ReadWholeFile(s.path), Unmarked());
        // The range box is the save's own; a conversion error is logged after its box.
        const bool raised = c.BoxTitle && std::string(c.BoxTitle) == "Palette flags";
        EXPECT_EQ(s.NewLog(), raised ? std::vector<std::string>{c.BoxText} : std::vector<std::string>());
    }
}

void TheRangeBoxHasNoIconAndTheConversionErrorIsAnErrorBox(TWindowCaseRun& run) {
    TSaveRun s(run);
    // Out of range first, then not a number: the boxes are kept in that order, and the indexes
    // below rely on it.
    s.w.d.SetText("FlagValue", "4096");
    s.w.Click("ButtonSave");
    s.w.d.SetText("FlagValue", "x");
    s.w.Click("ButtonSave");
    const std::vector<TShownBox> shown = s.w.d.TakeBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Icon, TBoxIcon::None);
    EXPECT_EQ(shown[1].Icon, TBoxIcon::Critical);
}

// Rows also check boxes or fill fields of the other side, to show that Save takes only what
// belongs to the chosen action.
struct TActionCase {
    const char* Name;
    const char* Choice;
    std::vector<const char*> Checked;
    const char* FlagValue;
    const char* FlagEffectValue;
    std::string Mark;
    bool NamedSavedMessage;  // the texture save names the file
};

// Flag1 to Flag4 stand for 0x10, 0x20, 0x40 and 0x80, so Flag2 and Flag4 make 0xA0, and with 300 =
// 0x12C the mark is 0xA1 0x2C. The effect boxes run the other way, from 0x80 for Flag2D_1 down to
// 0x10 for Flag2D_4: the first and the last give 0x90. Hi-res writes the same three bytes whatever
// is checked or typed.
const TActionCase Actions[] = {
    {"TextureReplacementAndFlag4", "ChoiceFlags", {"Flag2", "Flag4"}, "300", "", "\x5F\xA1\x2C", true},
    {"TextureSpecularAndFlag3", "ChoiceFlags", {"Flag1", "Flag3", "Flag2D_1"}, "1", "7", "\x5F\x50\x01", true},
    {"EffectBloom", "ChoiceEffectFlags", {"Flag2D_2", "Flag1"}, "", "0", std::string("\x2D\x40\x00", 3), false},
    {"EffectAlphaAndFlag4", "ChoiceEffectFlags", {"Flag2D_1", "Flag2D_4"}, "0", "5", "\x2D\x90\x05", false},
    {"EffectUncorrected", "ChoiceEffectFlags", {"Flag2D_3"}, "0", "4095", "\x2D\x2F\xFF", false},
    {"HiResWhateverTheBoxes", "ChoiceHiRes", {"Flag1", "Flag2D_1"}, "12", "34", std::string("\x0F\xA3\x00", 3), false},
};

void WritesWhatTheChosenActionsControlsHold(TWindowCaseRun& run, const TActionCase& c) {
    TSaveRun s(run);
    s.w.Click(c.Choice);
    for (const char* box : c.Checked) s.w.d.SetChecked(box, true);
    s.w.d.SetText("FlagValue", c.FlagValue);
    s.w.d.SetText("FlagEffectValue", c.FlagEffectValue);

    s.w.Click("ButtonSave");
    EXPECT_EQ(MarkBytesOf(s.path), c.Mark);
    EXPECT_EQ(ReadWholeFile(s.path), WithMark(Unmarked(), c.Mark)) << "nothing else in the file changes";
    // Only the texture save puts the path before "File Saved.", so the expected line depends on
    // the row.
    const std::string saved = c.NamedSavedMessage ? s.path + ": File Saved." : "File Saved.";
    EXPECT_EQ(s.NewLog(), std::vector<std::string>({"Enter save function.", "Found palette chunk.", saved}));
    EXPECT_EQ(s.w.d.StatusColour(), SkyBlue);
}

// The effect value, when it is the one written, is checked as the texture
// value is: before anything is written or logged.
void AnEffectValueIsCheckedAsTheTextureValueIs(TWindowCaseRun& run) {
    TSaveRun s(run);
    struct Case {
        const char* Typed;
        const char* BoxTitle;
        const char* BoxText;
        const char* FieldAfter;
    };
    // The accepted blank has to stay last: it writes the file, and the rows before it compare the
    // file with its unmarked bytes.
    const Case cases[] = {
        {"4096", "Error", "The flags value must be a positive integer lower than 4096.", "4096"},
        {"-1", "Error", "The flags value must be a positive integer lower than 4096.", "-1"},
        {"  ", "Palette flags", "'  ' is not a valid integer value.", "  "},
        {" ", nullptr, nullptr, "0"},
    };
    for (const Case& c : cases) {
        s.w.Click("ChoiceEffectFlags");
        // A valid texture value, so that a box can only come from the effect field.
        s.w.d.SetText("FlagValue", "0");
        s.w.d.SetText("FlagEffectValue", c.Typed);
        s.w.Click("ButtonSave");
        const std::vector<TShownBox> shown = s.w.d.TakeBoxes();
        EXPECT_EQ(s.w.d.Text("FlagEffectValue"), c.FieldAfter) << c.Typed;
        if (!c.BoxTitle) {
            EXPECT_TRUE(shown.empty()) << c.Typed;
            EXPECT_EQ(ReadWholeFile(s.path).substr(20, 3), std::string("\x2D\x00\x00", 3));
            // Skips the checks below, which build a string from BoxTitle and so must not see a
            // null.
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << c.Typed;
        EXPECT_EQ(shown[0].Title, c.BoxTitle);
        EXPECT_EQ(shown[0].Text, c.BoxText);
        EXPECT_EQ(ReadWholeFile(s.path), Unmarked()) << c.Typed;
        const bool raised = std::string(c.BoxTitle) == "Palette flags";
        EXPECT_EQ(s.NewLog(), raised ? std::vector<std::string>{c.BoxText} : std::vector<std::string>()) << c.Typed;
        // Moves the mark past this row's lines, so that NewLog in the next round returns only its
        // own.
        s.logBefore = s.w.Log().size();
    }
}

}  // namespace

std::vector<TWindowCase> SaveCases() {
    std::vector<TWindowCase> cases;
    // The lambdas hold references into ValueFields, and further down into Actions. Both tables
    // must stay at namespace scope, since the cases run after this function has returned.
    for (const TValueFieldCase& c : ValueFields)
        cases.push_back({std::string("SaveChecksTheTextureValueBeforeWriting_") + c.Name,
                         [&c](TWindowCaseRun& w) { ChecksTheTextureValueBeforeWriting(w, c); }});
    cases.push_back({"TheRangeBoxHasNoIconAndTheConversionErrorIsAnErrorBox",
                     TheRangeBoxHasNoIconAndTheConversionErrorIsAnErrorBox});
    for (const TActionCase& c : Actions)
        cases.push_back({std::string("SaveWritesWhatTheChosenActionsControlsHold_") + c.Name,
                         [&c](TWindowCaseRun& w) { WritesWhatTheChosenActionsControlsHold(w, c); }});
    cases.push_back({"AnEffectValueIsCheckedAsTheTextureValueIs", AnEffectValueIsCheckedAsTheTextureValueIs});
    return cases;
}
