// The form's rules against a recording view: Open, Save, the batch, the
// action choices, the guard and the status line, with no toolkit.
#include "form/Form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "form/ErrorText.h"
#include "form/ProgramIdentity.h"
#include "operations/StopRequest.h"
#include "tests/form/RecordingView.h"
#include "tests/support/BatchCases.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"

namespace {

using enum TFlagAction;

class FormTest : public testing::Test, protected TRecordedForm {
protected:
    // A stop request belongs to no form or view, so one left by a test would reach the batches of
    // the tests after it.
    void TearDown() override { ClearStopRequest(); }

    // The marking is the first colour of the map, three bytes, so this is all a save may change in
    // these files.
    std::string MarkOf(const std::string& path) const { return ReadWholeFile(path).substr(BatchCaseMapOffset, 3); }
};

// The fields m, h and l are the first colour's bytes, the rest what the controls must show. For a
// texture or effect the high half of h holds the flags and its low half with l the value: 0x30,
// 0x2A gives flags 0b0011 and value 0x02A, which is 42.
struct OpenCase {
    const char* name;
    std::uint8_t m, h, l;
    TFlagAction action;
    bool texturePanel, effectPanel;
    std::uint8_t textureFlags, effectFlags;
    const char* textureValue;
    const char* effectValue;
    const char* status;
    TStatusColour colour;
};

// What the controls held before shows where a marking leaves them alone.
TEST_F(FormTest, OpenShowsEachKindOfMarking) {
    // The view starts with flags 0b0100 and values "11" and "22". The effect row must keep the
    // texture's 0b0100 and "11", and the hi-res row keeps all four. An unmarked file clears the
    // texture flags and both values but leaves the effect flags.
    const OpenCase cases[] = {
        {"texture", 0x5F, 0x30, 0x2A, faTextureFlags, true, false, 0b0011, 0b0100, "42", "22", "Texture hack set !",
         TStatusColour::Yellow},
        {"effect", 0x2D, 0xC0, 0x05, faEffectFlags, false, true, 0b0100, 0b1100, "11", "5", "Effect hack set !",
         TStatusColour::Yellow},
        {"hi-res", 0x0F, 0xA3, 0x00, faHiRes, false, false, 0b0100, 0b0100, "11", "22", "Hi-res flag set !",
         TStatusColour::Yellow},
        {"not marked", 0x10, 0x20, 0x30, faTextureFlags, true, false, 0, 0b0100, "0", "0", "Not Hacked yet",
         TStatusColour::ButtonFace},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A view and form of its own for each case, so that nothing shown by one row can pass for
        // the result of the next.
        TRecordingView caseView;
        TForm caseForm(caseView);
        caseView.Shown.TextureFlags = 0b0100;
        caseView.Shown.EffectFlags = 0b0100;
        caseView.Shown.TextureValue = "11";
        caseView.Shown.EffectValue = "22";
        const std::string path = dir.Write(std::string(c.name) + ".pal", PaletteFile(c.m, c.h, c.l));
        caseView.Picks.push_back(path);
        caseForm.ButtonOpenClick();

        const TFormState& shown = caseView.Shown;
        EXPECT_EQ(shown.Action, c.action);
        EXPECT_EQ(shown.TexturePanelShown, c.texturePanel);
        EXPECT_EQ(shown.EffectPanelShown, c.effectPanel);
        EXPECT_EQ(shown.TextureFlags, c.textureFlags);
        EXPECT_EQ(shown.EffectFlags, c.effectFlags);
        EXPECT_EQ(shown.TextureValue, c.textureValue);
        EXPECT_EQ(shown.EffectValue, c.effectValue);
        EXPECT_EQ(shown.StatusText, c.status);
        EXPECT_EQ(shown.StatusColour, c.colour);
        EXPECT_EQ(shown.FileName, path);
        EXPECT_TRUE(shown.SaveEnabled);
        EXPECT_EQ(caseView.Log, std::vector<std::string>{c.status});
        EXPECT_TRUE(caseView.Boxes.empty());
        // The form's own state must agree with the controls after an open, including the fields
        // the marking left alone.
        EXPECT_EQ(shown, caseForm.State());
    }
}

TEST_F(FormTest, OpenOfAFileWithNoMarkingToReadLeavesTheFlagControls) {
    view.Shown.TextureFlags = 0b1001;
    view.Shown.TextureValue = "7";
    // One file has no colour map at all, the other a map of two bytes where a marking needs three.
    // Neither is an error: the file counts as opened, its name is shown and Save is enabled.
    const std::string noPalette = dir.Write("no-palette.pal", IffBuilder().Form("ILBM", [](IffBuilder&) {}).Bytes());
    const std::string tooShort =
        dir.Write("short.pal", IffBuilder().Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", "ab"); }).Bytes());
    for (const auto& [path, status] : {std::pair{noPalette, std::string("No palette found.")},
                                       std::pair{tooShort, tooShort + ": Colour map too short, left alone."}}) {
        SCOPED_TRACE(path);
        Open(path);
        EXPECT_EQ(view.Shown.StatusText, status);
        EXPECT_EQ(view.Shown.StatusColour, TStatusColour::ButtonFace);
        EXPECT_EQ(view.Shown.TextureFlags, 0b1001);
        EXPECT_EQ(view.Shown.TextureValue, "7");
        EXPECT_EQ(view.Shown.FileName, path);
        EXPECT_TRUE(view.Shown.SaveEnabled);
    }
}

// The guard: the error box, then its text on the status line and in the
// log; the file last opened stays the one Save writes.
TEST_F(FormTest, AFailedOpenShowsTheErrorBoxAndChangesNothingElse) {
    // The three files fail at different depths: there is no file, the data ends right after "FORM"
    // where the size should follow, and the FORM type is cut to "PA" although the size field
    // promises four bytes.
    const std::string good = dir.Write("good.pal", PaletteFile(0x5F, 0x30, 0x2A));
    const struct {
        std::string path;
        const char* text;
    } cases[] = {
        {dir.PathOf("missing.pal"), "File not found."},
        {dir.Write("short.pal", "FORM"), "Read beyond end of file."},
        {dir.Write("form.pal", IffBuilder().Raw("FORM").Long(4).Raw("PA").Bytes()),
         "EIffReader_ErrorInForm: Error in Form \"PA\" at offset 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Open(good);
        // Taken after the good open. Only the status text and colour are edited before the
        // comparison, so it also proves that the file name, Save, the flags and the panels did not
        // move.
        TFormState before = view.Shown;
        view.Boxes.clear();
        // The count must rise on a failure too, since the view is told of the end of an operation
        // however it ends.
        const int ended = view.OperationsEnded;

        Open(c.path);
        EXPECT_EQ(view.Boxes, (std::vector<TFormBox>{{ApplicationTitle, c.text, TBoxIcon::Critical}}));
        before.StatusText = c.text;
        before.StatusColour = TStatusColour::ButtonFace;
        EXPECT_EQ(view.Shown, before);
        EXPECT_EQ(view.Log.back(), c.text);
        EXPECT_EQ(view.OperationsEnded, ended + 1);
    }
}

// Only the last character decides: a quote or a space inside the message changes nothing, and an
// empty message gives a lone period.
TEST(ErrorBoxText, AppendsAPeriodUnlessTheMessageEndsInOne) {
    for (const auto& [message, text] :
         {std::pair{"File not found", "File not found."}, std::pair{"Done.", "Done."},
          std::pair{"'  ' is not a valid integer value", "'  ' is not a valid integer value."}, std::pair{"", "."}})
        EXPECT_EQ(ErrorBoxText(message), text) << message;
}

// Whatever ends a handler is shown in the application's error box, and the
// next handler runs as usual.
TEST_F(FormTest, TheGuardShowsWhatEndsAHandlerInTheErrorBoxAndGoesOn) {
    // The hook throws while the handler is waiting for the file dialog. The second throw is an
    // int, which carries no message, so the guard has to catch more than std::exception and fall
    // back on "Unknown error."
    view.WhilePicking = [] { throw std::runtime_error("Read beyond end of file"); };
    form.ButtonOpenClick();
    view.WhilePicking = [] { throw 42; };
    form.ButtonOpenClick();
    view.WhilePicking = nullptr;
    Open(dir.Write("good.pal", PaletteFile(0x5F, 0x30, 0x2A)));

    EXPECT_EQ(view.Boxes, (std::vector<TFormBox>{{"Palette flags", "Read beyond end of file.", TBoxIcon::Critical},
                                                 {"Palette flags", "Unknown error.", TBoxIcon::Critical}}));
    EXPECT_EQ(view.Log, (std::vector<std::string>{"Read beyond end of file.", "Unknown error.", "Texture hack set !"}));
    // Two failed opens and the good one: an operation ended by an exception is counted like any
    // other.
    EXPECT_EQ(view.OperationsEnded, 3);
}

// The guard itself fails here, because showing its box throws, and that exception leaves the
// handler. The operation must be marked as ended on this path as well, or the form would go on
// reporting one as running. The box that failed is not recorded, so Boxes is empty at the end.
TEST_F(FormTest, AnErrorBoxThatCannotBeShownStillEndsTheOperation) {
    view.FailingBoxes = 1;
    EXPECT_THROW(Open(dir.PathOf("missing.pal")), std::runtime_error);
    EXPECT_FALSE(form.OperationRunning());
    Open(dir.Write("texture.pal", PaletteFile(0x5F, 0x30, 0x2A)));
    EXPECT_EQ(view.Shown.StatusText, "Texture hack set !");
    EXPECT_TRUE(view.Boxes.empty());
}

// Hi-res has no flags of its own, so choosing it hides both panels. The log stays empty because
// choosing an action reports nothing.
TEST_F(FormTest, AnActionChosenShowsItsPanelAndRechoosingItRunsNothing) {
    form.ActionClick(faEffectFlags);
    EXPECT_FALSE(view.Shown.TexturePanelShown);
    EXPECT_TRUE(view.Shown.EffectPanelShown);
    form.ActionClick(faHiRes);
    EXPECT_FALSE(view.Shown.TexturePanelShown);
    EXPECT_FALSE(view.Shown.EffectPanelShown);
    form.ActionClick(faTextureFlags);
    EXPECT_TRUE(view.Shown.TexturePanelShown);
    EXPECT_FALSE(view.Shown.EffectPanelShown);
    EXPECT_TRUE(view.Log.empty());
}

TEST_F(FormTest, TheLogFoldsAndUnfolds) {
    form.LabelLogClick();
    EXPECT_TRUE(view.Shown.LogUnfolded);
    form.LabelLogClick();
    EXPECT_FALSE(view.Shown.LogUnfolded);
}

// The expected bytes are a std::string because some hold a zero byte, at which a plain C string
// would end. The last field is the texture field after the save: a blank turns into "0", while
// "$FF" stays as typed.
struct SaveCase {
    const char* name;
    TFlagAction action;
    const char* textureValue;
    const char* effectValue;
    std::string written;  // the first map's bytes afterwards; empty: a box and nothing written
    const char* textureShown;
};

// Blank or nothing is 0; a value out of 0..4095 is refused in a box. The
// effect value counts only when it is the one written.
TEST_F(FormTest, SaveHoldsTheValueFieldsToTheirRule) {
    // In the first row flags 0b1010 give the half byte A and 300 is 0x12C, so the bytes are 5F A1
    // 2C; its effect value 9999 is ignored. Effect flags 0b1001 with 7 give 2D 90 07. "$FF" is
    // read as hexadecimal, 255. The texture field is checked whatever the action, so 4096 in it
    // stops a hi-res save too.
    const SaveCase cases[] = {
        {"texture 300", faTextureFlags, "300", "9999", "\x5F\xA1\x2C", "300"},
        {"texture blank", faTextureFlags, " ", "", std::string("\x5F\xA0\x00", 3), "0"},
        {"texture empty", faTextureFlags, "", "", std::string("\x5F\xA0\x00", 3), "0"},
        {"texture hex", faTextureFlags, "$FF", "", std::string("\x5F\xA0\xFF", 3), "$FF"},
        {"texture too big", faTextureFlags, "4096", "1", "", "4096"},
        {"texture negative", faTextureFlags, "-1", "1", "", "-1"},
        {"effect 7", faEffectFlags, "", "7", std::string("\x2D\x90\x07", 3), "0"},
        {"effect too big", faEffectFlags, "1", "5000", "", "1"},
        {"hi-res, texture field checked all the same", faHiRes, "4096", "", "", "4096"},
        {"hi-res", faHiRes, "", "", std::string("\x0F\xA3\x00", 3), "0"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingView caseView;
        TForm caseForm(caseView);
        const std::string path = dir.Write("save.pal", PaletteFile(0x10, 0x20, 0x30));
        caseView.Picks.push_back(path);
        caseForm.ButtonOpenClick();
        caseForm.ActionClick(c.action);
        // Set after the open, which writes the file's own marking into these controls: for this
        // unmarked file it would put "0" in both values.
        caseView.Shown.TextureFlags = 0b1010;
        caseView.Shown.EffectFlags = 0b1001;
        caseView.Shown.TextureValue = c.textureValue;
        caseView.Shown.EffectValue = c.effectValue;
        caseForm.ButtonSaveClick();

        EXPECT_EQ(caseView.Shown.TextureValue, c.textureShown);
        if (c.written.empty()) {
            EXPECT_EQ(MarkOf(path), "\x10\x20\x30");
            ASSERT_EQ(caseView.Boxes.size(), 1u);
            // A refused value is not an exception caught by the guard: the box has its own title
            // and no icon, and the file keeps its three bytes.
            EXPECT_EQ(
                caseView.Boxes[0],
                (TFormBox{"Error", "The flags value must be a positive integer lower than 4096.", TBoxIcon::None}));
        } else {
            EXPECT_EQ(MarkOf(path), c.written);
            EXPECT_TRUE(caseView.Boxes.empty());
            // Only a texture save names its file.
            EXPECT_EQ(caseView.Log.back(), c.action == faTextureFlags ? path + ": File Saved." : "File Saved.");
        }
    }
}

// The value 5000 would be refused if it were looked at. That no box appears shows that the missing
// file is noticed before the fields are checked.
TEST_F(FormTest, SaveWithNoFileOpenedDoesNothing) {
    view.Shown.TextureValue = "5000";
    form.ButtonSaveClick();
    EXPECT_TRUE(view.Boxes.empty());
    EXPECT_TRUE(view.Log.empty());
}

// Runs each shared case in a folder of its own and compares the whole log and all the bytes of its
// files. The expected lines are written without the folder, which WithBase puts in, as it does in
// the batch text.
TEST_F(FormTest, TheBatchCasesEveryFrontEndShares) {
    for (const TBatchCase& c : BatchCases()) {
        SCOPED_TRACE(c.Name);
        TempDir caseDir;
        const std::string base = caseDir.BaseDir();
        for (const TBatchCaseFile& f : c.Files) {
            // A case may name a file inside a subfolder, which has to exist before the file can be
            // written.
            std::filesystem::create_directories(PathOfUtf8(caseDir.PathOf(f.Name)).parent_path());
            caseDir.Write(f.Name, f.Bytes);
        }
        TRecordingView caseView;
        TForm caseForm(caseView);
        caseForm.ActionClick(c.Action);
        caseView.Picks.push_back(caseDir.Write("batch.txt", WithBase(c.Batch, base)));
        caseForm.ButtonLoadBatchClick();

        std::vector<std::string> expected;
        for (const std::string& line : c.Log) expected.push_back(WithBase(line, base));
        if (c.StopsWith.empty()) {
            EXPECT_TRUE(caseView.Boxes.empty());
        } else {
            ASSERT_EQ(caseView.Boxes.size(), 1u);
            // The case gives only a part of the message. The guard also logs the text of its box,
            // so the full text is added as the last expected line.
            EXPECT_NE(caseView.Boxes[0].Text.find(c.StopsWith), std::string::npos) << caseView.Boxes[0].Text;
            expected.push_back(caseView.Boxes[0].Text);
        }
        EXPECT_EQ(caseView.Log, expected);
        for (const TBatchCaseFile& f : c.Files) {
            std::string bytes = f.Bytes;
            // An empty Mark means the batch must leave that file alone. Otherwise the mark goes
            // over the map's first bytes in the expected copy, and a change anywhere else in the
            // file fails the comparison.
            if (!f.Mark.empty()) bytes.replace(BatchCaseMapOffset, f.Mark.size(), f.Mark);
            EXPECT_EQ(ReadWholeFile(caseDir.PathOf(f.Name)), bytes) << f.Name;
        }
    }
}

// With no file opened the controls keep the last record; with one, they
// show that file's marking again, or Save would write the record into it.
TEST_F(FormTest, AfterABatchTheControlsHoldTheLastRecordOrTheOpenedFile) {
    const std::string unmarked = PaletteFile(0x10, 0x20, 0x30);
    dir.Write("a.pal", unmarked);
    dir.Write("b.pal", unmarked);
    // The first number of a record holds both sets of flags: 146 is 0b10010010, so its low half
    // 0b0010 goes to the texture flags and its high half 0b1001 to the effect flags. The value 300
    // goes to both fields.
    RunBatch("1 10 a.pal\n146 300 b.pal\n");
    EXPECT_EQ(view.Shown.TextureFlags, 0b0010);
    EXPECT_EQ(view.Shown.EffectFlags, 0b1001);
    EXPECT_EQ(view.Shown.TextureValue, "300");
    EXPECT_EQ(view.Shown.EffectValue, "300");

    const std::string opened = dir.Write("opened.pal", PaletteFile(0x5F, 0x30, 0x2A));
    Open(opened);
    // This record alone would leave flags 0b0100 and value "7". The opened file's 0b0011 and "42"
    // must come back instead, and its bytes must be as they were.
    RunBatch("4 7 a.pal\n");
    EXPECT_EQ(view.Shown.TextureFlags, 0b0011);
    EXPECT_EQ(view.Shown.TextureValue, "42");
    EXPECT_EQ(view.Log.back(), "Texture hack set !");
    EXPECT_TRUE(view.Shown.SaveEnabled);
    EXPECT_EQ(MarkOf(opened), "\x5F\x30\x2A");
}

// The batch itself succeeds; it is the reading of the opened file afterwards that fails. That is
// told on the status line, after the file's path, and not in a box. Save is disabled because the
// controls no longer show that file's marking.
TEST_F(FormTest, AnOpenedFileThatCannotBeReadAfterABatchDisablesSave) {
    dir.Write("a.pal", PaletteFile(0x10, 0x20, 0x30));
    const std::string opened = dir.Write("opened.pal", PaletteFile(0x5F, 0x30, 0x2A));
    Open(opened);
    ASSERT_TRUE(std::filesystem::remove(PathOfUtf8(opened)));
    RunBatch("4 7 a.pal\n");
    EXPECT_FALSE(view.Shown.SaveEnabled);
    EXPECT_EQ(view.Shown.StatusText.rfind(opened + ": ", 0), 0u) << view.Shown.StatusText;
    EXPECT_TRUE(view.Boxes.empty());
}

// A long batch paints only when the pace says so, and each paint shows the
// record last reached; the last record reaches the controls in any case.
TEST_F(FormTest, ALongBatchPaintsOnThePacesClockShowingTheRecordReached) {
    // Record i has the value i * 10, so the texture value in a paint tells which record it shows.
    std::string batch;
    for (int i = 1; i <= 4; ++i) {
        dir.Write("p" + std::to_string(i) + ".pal", PaletteFile(0x10, 0x20, 0x30));
        batch += std::to_string(i) + " " + std::to_string(i * 10) + " p" + std::to_string(i) + ".pal\n";
    }
    std::int64_t now = 0;
    bool clockRuns = false;
    // While clockRuns is false the clock stands at 0 and no repaint comes due. Once it is true,
    // each reading moves it on by 100, the pace's own interval.
    form.SetRepaintPaceForTests({100, 1, [&] { return clockRuns ? now += 100 : now; }});
    RunBatch(batch);
    EXPECT_TRUE(view.Paints.empty());
    // The controls hold the last record although nothing was painted on the way.
    EXPECT_EQ(view.Shown.TextureValue, "40");

    clockRuns = true;
    RunBatch(batch);
    // A record may be painted more than once, so repeats in a row are folded into one. The order
    // is kept, and a skipped or stale record would show.
    std::vector<std::string> painted;
    for (const TFormState& paint : view.Paints)
        if (painted.empty() || painted.back() != paint.TextureValue) painted.push_back(paint.TextureValue);
    EXPECT_EQ(painted, (std::vector<std::string>{"10", "20", "30", "40"}));
}

TEST_F(FormTest, AStopAskedForDuringABatchEndsItAtAFileBoundaryAndCloses) {
    dir.Write("a.pal", PaletteFile(0x10, 0x20, 0x30));
    dir.Write("b.pal", PaletteFile(0x10, 0x20, 0x30));
    // With an interval of 0 a paint is due even though the clock never moves, so the stop request
    // is made during the first paint. That comes before a.pal is written, which is why both files
    // must keep their bytes. A stop is not an error: the view is asked to close once and no box is
    // shown.
    form.SetRepaintPaceForTests({0, 1, [] { return 0; }});
    view.WhilePainting = [] { RequestStop(TStopCause::WindowClosed); };
    RunBatch("1 1 a.pal\n2 2 b.pal\n");
    EXPECT_EQ(view.Closes, 1);
    EXPECT_TRUE(view.Boxes.empty());
    EXPECT_EQ(MarkOf(dir.PathOf("a.pal")), "\x10\x20\x30");
    EXPECT_EQ(MarkOf(dir.PathOf("b.pal")), "\x10\x20\x30");
}

TEST_F(FormTest, DroppedFilesOpenTheFirst) {
    // The two files carry different kinds of marking, so the status text in the log tells which
    // was opened. The notice about the count must come before it.
    const std::string first = dir.Write("first.pal", PaletteFile(0x2D, 0x80, 0x01));
    const std::string second = dir.Write("second.pal", PaletteFile(0x5F, 0x10, 0x01));
    form.OpenDroppedFiles({first, second});
    EXPECT_EQ(view.Log, (std::vector<std::string>{"2 files dropped: opening only the first.", "Effect hack set !"}));
    EXPECT_EQ(view.Shown.FileName, first);
}

// No file was open before, so after the failure there is no name to keep and Save stays disabled.
TEST_F(FormTest, AFileNamedAtStartOpensUnderTheGuard) {
    form.OpenStartupFile(dir.PathOf("missing.pal"));
    ASSERT_EQ(view.Boxes.size(), 1u);
    EXPECT_EQ(view.Boxes[0].Icon, TBoxIcon::Critical);
    EXPECT_TRUE(view.Shown.FileName.empty());
    EXPECT_FALSE(view.Shown.SaveEnabled);
}

}  // namespace
