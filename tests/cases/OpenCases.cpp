// "Open...": a file's marking shown in the window, and files that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/cases/WindowCase.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/SystemFiles.h"

namespace {

// Writes small IFF files, opens them through the window and compares its state with what the file
// should cause. A marked file sets the controls of its own kind; files with no usable marking
// change only the status, the name, Save and the log; files that cannot be read raise an error
// box. The cases compare a snapshot taken before the Open with one taken after it, through
// ExpectFlagControlsAsBefore and ExpectOpenFails. Controls are set to other values first, because
// an untouched default could not show whether they were left alone. A row of this struct holds a
// file's three mark bytes and the state expected after opening it.
struct TMarkedFileCase {
    const char* Name;
    std::uint8_t M, H, L;
    TFlagAction Action;
    bool TexturePanel, EffectPanel;
    std::vector<bool> Flags;  // Flag1..Flag4, Flag2D_1..Flag2D_4
    const char* FlagValue;
    const char* FlagEffectValue;
    const char* Status;
};

// The expected values include what ShowsTheMarkingAndTheName sets beforehand: Flag3, Flag2D_3,
// "11" and "22". In the texture row 0x30 checks Flag1 and Flag2 and clears Flag3, and 0x02A gives
// 42, while Flag2D_3 and "22" stay. In the effect row 0xC0 checks Flag2D_1 and Flag2D_2 and the
// value is 5, while Flag3 and "11" stay. The hi-res row changes no box and no value.
const TMarkedFileCase MarkedFiles[] = {
    {"Texture",
     0x5F,
     0x30,
     0x2A,
     TFlagAction::faTextureFlags,
     true,
     false,
     {true, true, false, false, false, false, true, false},
     "42",
     "22",
     "Texture hack set !"},
    {"Effect",
     0x2D,
     0xC0,
     0x05,
     TFlagAction::faEffectFlags,
     false,
     true,
     {false, false, true, false, true, true, false, false},
     "11",
     "5",
     "Effect hack set !"},
    {"HiRes",
     0x0F,
     0xA3,
     0x00,
     TFlagAction::faHiRes,
     false,
     false,
     {false, false, true, false, false, false, true, false},
     "11",
     "22",
     "Hi-res flag set !"},
};

void ShowsTheMarkingAndTheName(TWindowCaseRun& w, const TMarkedFileCase& c) {
    // What the window held before, so that controls a marking leaves alone show.
    w.d.SetChecked("Flag3", true);
    // One box and one value on each side, so that for any marking at least one side shows whether
    // it was left alone.
    w.d.SetChecked("Flag2D_3", true);
    w.d.SetText("FlagValue", "11");
    w.d.SetText("FlagEffectValue", "22");

    const std::string path = w.dir.Write("palette.pal", PaletteFile(c.M, c.H, c.L));
    w.Open(path);

    const TShownWindow state = w.State();
    EXPECT_EQ(state.Action, c.Action);
    EXPECT_EQ(state.TexturePanelShown, c.TexturePanel);
    EXPECT_EQ(state.EffectPanelShown, c.EffectPanel);
    EXPECT_EQ(state.Flags, c.Flags);
    EXPECT_EQ(state.FlagValue, c.FlagValue);
    EXPECT_EQ(state.FlagEffectValue, c.FlagEffectValue);
    EXPECT_EQ(state.Status, c.Status);
    EXPECT_EQ(state.StatusColour, Yellow);
    // The log gets the status text once and nothing else. The run starts with an empty log, so the
    // whole of it can be compared.
    EXPECT_EQ(w.Log(), std::vector<std::string>{state.Status});
    EXPECT_EQ(state.FileName, path);
    EXPECT_TRUE(state.SaveEnabled);
}

// An Open that shows no marking changes the status line, the name and
// "Save", adds one log line, and leaves every flag control as it was.
void ExpectFlagControlsAsBefore(const TShownWindow& before, TShownWindow after) {
    after.Status = before.Status;
    after.StatusColour = before.StatusColour;
    after.FileName = before.FileName;
    after.SaveEnabled = before.SaveEnabled;
    // Exactly one new log line is allowed. None or two would leave the counts unequal.
    after.LogItems -= 1;
    EXPECT_EQ(after, before) << "the flag controls stay as they were";
}

void AnUnmarkedFileAfterAnEffectMarkedOneClearsOnlyTheTextureSide(TWindowCaseRun& w) {
    // Checked so that the unmarked file has a texture box to clear. The effect file before it
    // leaves this box alone.
    w.d.SetChecked("Flag1", true);
    w.Open(w.dir.Write("effect.pal", PaletteFile(0x2D, 0xC0, 0x05)));
    const TShownWindow effect = w.State();

    w.Open(w.dir.Write("plain.pal", PaletteFile(0x10, 0x20, 0x30)));
    const TShownWindow plain = w.State();
    // A file without a marking names no action, so the action and panel of the file before it
    // stay.
    EXPECT_EQ(plain.Action, TFlagAction::faEffectFlags);
    EXPECT_FALSE(plain.TexturePanelShown);
    EXPECT_TRUE(plain.EffectPanelShown);
    // The texture boxes are cleared, while the two effect boxes that 0xC0 checked stay as they
    // were.
    EXPECT_EQ(plain.Flags, std::vector<bool>({false, false, false, false, true, true, false, false}));
    EXPECT_EQ(plain.FlagValue, "0");
    // The effect value does not stay with its boxes: the 5 from the first file becomes 0.
    EXPECT_EQ(plain.FlagEffectValue, "0");
    EXPECT_EQ(plain.Status, "Not Hacked yet");
    EXPECT_EQ(plain.StatusColour, w.d.ButtonFaceColour());
    // Guards the check above it: were the two colours the same, it could not tell a reset from a
    // colour left over.
    EXPECT_NE(plain.StatusColour, effect.StatusColour);
}

void ReadsTheFirstColourMapAfterTheFirstPaletteForm(TWindowCaseRun& w) {
    // Three colour maps with three different kinds of marking, so the status tells which one was
    // read: the first lies outside any palette form, the last in a second one, and only the middle
    // one counts.
    const std::string bytes = IffBuilder()
                                  .Chunk("CMAP", ColourMap(0x0F, 0xA3, 0x00))  // before any palette
                                  .Form("PAL ",
                                        [](IffBuilder& b) {
                                            // Three bytes long, so IFF adds a pad byte after it.
                                            // The reader has to step over the name and its pad to
                                            // find the CMAP header.
                                            b.Chunk("NAME", "odd");
                                            b.Chunk("CMAP", ColourMap(0x5F, 0x30, 0x2A));
                                        })
                                  .Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(0x2D, 0, 0)); })
                                  .Bytes();
    w.Open(w.dir.Write("nested.pal", bytes));
    EXPECT_EQ(w.Status(), "Texture hack set !");
    EXPECT_EQ(w.d.Text("FlagValue"), "42");
}

void OpeningTheSameFileTwiceLogsTwice(TWindowCaseRun& w) {
    const std::string path = w.dir.Write("texture.pal", PaletteFile(0x5F, 0x30, 0x2A));
    // The second Open is handled like the first, so the log is a record of what was done and does
    // not drop a repeated line.
    w.Open(path);
    w.Open(path);
    EXPECT_EQ(w.Log(), std::vector<std::string>({"Texture hack set !", "Texture hack set !"}));
}

void AFileWithoutPaletteIsReportedAndStillBecomesTheOpenedFile(TWindowCaseRun& w) {
    w.d.SetChecked("Flag2", true);
    // Gives the status a colour of its own, so that the return to the button colour below is a
    // visible change.
    w.d.ReportStatus("before", TStatusColour::SkyBlue);
    const TShownWindow before = w.State();
    const std::string path =
        w.dir.Write("picture.iff",
                    IffBuilder().Form("ILBM", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(0x5F, 0, 1)); }).Bytes());

    w.Open(path);
    TShownWindow after = w.State();
    EXPECT_EQ(after.Status, "No palette found.");
    // Not the colour of the marking reported before it.
    EXPECT_EQ(after.StatusColour, w.d.ButtonFaceColour());
    EXPECT_EQ(after.FileName, path);
    // The name is taken over and Save turned on even without a palette, unlike after a file that
    // cannot be read.
    EXPECT_TRUE(after.SaveEnabled);
    ExpectFlagControlsAsBefore(before, after);
}

// Its bytes would decode from the pad byte and the next header, or from
// bytes past the end of the file: the map holds no marking.
void AColourMapTooShortForAMarkingIsSaidSoAndChangesNoControl(TWindowCaseRun& w) {
    // The first map claims 768 bytes but the file ends after one. The second is empty and the next
    // chunk's name begins with the bytes of a hi-res mark. The third has two bytes, so a third
    // would come from the "BODY" header. A reader that takes three bytes without looking at the
    // length would find a marking in the last two.
    const std::string cases[] = {
        IffBuilder().Raw("FORM").Long(0).Raw("PAL ").Raw("CMAP").Long(768).Raw("\x5F").Bytes(),
        IffBuilder()
            .Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", "").Chunk(std::string("\x0F\xA3\x00Z", 4), "ab"); })
            .Bytes(),
        IffBuilder().Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", "\x2D\x80").Chunk("BODY", "ab"); }).Bytes(),
    };
    w.d.SetChecked("Flag2", true);
    for (const std::string& bytes : cases) {
        // Yellow is the colour of a found marking. Set again in each round, it shows that the
        // status goes back to the button colour.
        w.d.ReportStatus("before", TStatusColour::Yellow);
        // Taken again for each file, since the log grows by one line per Open and
        // ExpectFlagControlsAsBefore allows just one.
        const TShownWindow before = w.State();
        const std::string path = w.dir.Write("short.pal", bytes);
        w.Open(path);
        TShownWindow after = w.State();
        EXPECT_EQ(after.Status, path + ": Colour map too short, left alone.");
        EXPECT_EQ(after.StatusColour, w.d.ButtonFaceColour());
        // Opening only reads: the short map is reported and the file keeps its bytes.
        EXPECT_EQ(ReadWholeFile(path), bytes);
        ExpectFlagControlsAsBefore(before, after);
    }
}

// Opens the file in a window that holds some state, and checks the error
// box and that nothing in the window changed but for the error's report.
void ExpectOpenFails(TWindowCaseRun& w, const std::string& path, const char* message) {
    SCOPED_TRACE(path);
    w.d.SetChecked("ChoiceEffectFlags", true);
    w.d.SetChecked("Flag2D_2", true);
    w.d.SetText("FlagValue", "12");
    w.d.ReportStatus("before", TStatusColour::SkyBlue);
    const TShownWindow before = w.State();

    w.Open(path);
    const std::vector<TShownBox> shown = w.d.TakeBoxes();
    // Leaves this helper before shown[0] is read when no box came up. The caller's loop still goes
    // on to its next file.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, message);
    EXPECT_EQ(shown[0].Title, "Palette flags");
    EXPECT_EQ(shown[0].Icon, TBoxIcon::Critical);
    // The expected state is the one before the Open with the error's report applied to it, so a
    // control changed by a half-finished read would fail here.
    EXPECT_EQ(w.State(), w.WithError(before, shown[0].Text));
    EXPECT_EQ(w.Log().back(), shown[0].Text);
    EXPECT_FALSE(w.State().SaveEnabled);
}

void MissingOrBrokenFilesShowTheErrorAndChangeNothing(TWindowCaseRun& w) {
    // The files are written while this table is built, before the first Open. Only the first path
    // is never written, which makes it the missing file.
    const struct {
        std::string Path;
        const char* Message;
    } cases[] = {
        {w.dir.PathOf("missing.pal"), "File not found."},
        {w.dir.Write("chunk.pal", TruncatedChunkFile()),
         "EIffReader_ErrorInChunk: Error in Chunk \"CMAP\" at offset 1C."},
        {w.dir.Write("form.pal", IffBuilder().Raw("FORM").Long(4).Raw("PA").Bytes()),
         "EIffReader_ErrorInForm: Error in Form \"PA\" at offset 0."},
        {w.dir.Write("short.pal", "FORM"), "Read beyond end of file."},
    };
    for (const auto& c : cases) ExpectOpenFails(w, c.Path, c.Message);
}

// A file nobody may write is refused, with the reader's own message.
void AReadOnlyFileIsRefusedEvenForReading(TWindowCaseRun& w) {
    // The content is a good texture palette, so the refusal can only come from the file's access
    // rights.
    const std::string path = w.dir.Write("locked.pal", PaletteFile(0x5F, 0x30, 0x2A));
    // A named object, so it lives to the end of the function and the file is still locked during
    // the Open.
    const TUnwritableFile lock(path);
    if (!lock.ok()) GTEST_SKIP() << "this file system cannot make a file read-only";
    ExpectOpenFails(w, path, "File access denied.");
}

// Each failing Open gives back what it took, so the next file still opens.
void FortyFailingOpensLeaveRoomForTheNextFile(TWindowCaseRun& w) {
    const std::string broken = w.dir.Write("broken.pal", TruncatedChunkFile());
    for (int i = 0; i < 40; ++i) w.Open(broken);
    // Proves that all forty really failed, and empties the boxes before the good file is opened.
    EXPECT_EQ(w.d.TakeBoxes().size(), 40u);
    w.Open(w.dir.Write("good.pal", PaletteFile(0x5F, 0x30, 0x2A)));
    EXPECT_EQ(w.Status(), "Texture hack set !");
}

// The preferred separator is a wide character on Windows, so it is cast to char to be joined with
// the UTF-8 strings here.
constexpr char Separator = static_cast<char>(std::filesystem::path::preferred_separator);

void ANameInUtf8OpensAndShowsAsItIs(TWindowCaseRun& w) {
    // Spelled as byte escapes, so the name does not depend on the encoding the compiler assumes
    // for the source.
    const std::string name = "paleta-\xC3\xB1\xC3\xA9-\xD0\xBF\xD0\xB0\xD0\xBB.pal";
    const std::string path = w.dir.Write(name, PaletteFile(0x5F, 0x10, 0x01));
    w.Open(path);
    EXPECT_EQ(w.Status(), "Texture hack set !");
    const std::string shown = w.d.Text("LabelFilename");
    // Holds as long as the whole path fits the label. A path too wide for it would be shortened in
    // the middle, as the next case shows.
    EXPECT_EQ(shown, path);
    EXPECT_TRUE(shown.ends_with(Separator + name)) << shown;
}

// The window cannot grow: a long path gives up its middle, so that its
// start and the file's name show, and the whole path is kept at hand.
void TheFileNameFitsTheWindowAndItsTooltipHoldsTheWholePath(TWindowCaseRun& w) {
    const std::string folder = std::string(60, 'f');
    // Three folders of 60 characters and two separators make 182 characters before the file name,
    // far more than a window 388 wide can show.
    const std::string folders = folder + Separator + folder + Separator + folder;
    std::filesystem::create_directories(PathOfUtf8(w.dir.PathOf(folders)));
    const struct {
        std::string Path;
        bool Elided;
    } cases[] = {
        {w.dir.Write("short.pal", PaletteFile(1, 2, 3)), false},
        {w.dir.Write(folders + Separator + "long-name.pal", PaletteFile(1, 2, 3)), true},
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        w.Open(c.Path);
        // The tooltip holds the full path in both cases, so nothing is lost when the label is
        // shortened.
        EXPECT_EQ(w.d.ToolTip("LabelFilename"), c.Path);
        const TControlRect label = w.d.Geometry("LabelFilename");
        // The label must end at least 8 before the right edge, so at 380 or less in a client area
        // 388 wide.
        EXPECT_LE(label.X + label.Width, w.d.ClientArea().Width - 8);
        EXPECT_TRUE(w.d.CaptionFits("LabelFilename")) << "the text is clipped";
        const std::string shown = w.d.Text("LabelFilename");
        if (!c.Elided) {
            EXPECT_EQ(shown, c.Path);
            continue;
        }
        const std::size_t cut = shown.find(ellipsis);
        ASSERT_NE(cut, std::string::npos) << shown;
        // A cut at 0 would mean that the path's start is gone and only its end shows.
        ASSERT_GT(cut, 0u) << shown;
        EXPECT_TRUE(c.Path.starts_with(shown.substr(0, cut))) << shown;
        // The ellipsis takes three bytes in UTF-8, so the tail starts at cut + 3. Head and tail
        // must both be unchanged pieces of the real path.
        EXPECT_TRUE(c.Path.ends_with(shown.substr(cut + ellipsis.size()))) << shown;
        EXPECT_TRUE(shown.ends_with(Separator + std::string("long-name.pal")))
            << "the file's own name shows: " << shown;
    }
}

void CancellingTheDialogDoesNothing(TWindowCaseRun& w) {
    const TShownWindow before = w.State();
    // An empty optional makes the dialog return no file. The whole state is compared, so the name,
    // Save and the log have to stay too.
    w.d.NextFile(std::nullopt);
    w.Click("ButtonOpen");
    EXPECT_EQ(w.State(), before);
}

}  // namespace

std::vector<TWindowCase> OpenCases() {
    std::vector<TWindowCase> cases;
    // Makes one case per table row, so a failure names the row. The lambda keeps a reference to
    // the row and runs after this function has returned, which works because MarkedFiles lives for
    // the whole program; a local table would not do.
    for (const TMarkedFileCase& c : MarkedFiles)
        cases.push_back({std::string("OpenShowsTheMarkingAndTheName_") + c.Name,
                         [&c](TWindowCaseRun& w) { ShowsTheMarkingAndTheName(w, c); }});
    cases.push_back({"AnUnmarkedFileAfterAnEffectMarkedOneClearsOnlyTheTextureSide",
                     AnUnmarkedFileAfterAnEffectMarkedOneClearsOnlyTheTextureSide});
    cases.push_back({"ReadsTheFirstColourMapAfterTheFirstPaletteForm", ReadsTheFirstColourMapAfterTheFirstPaletteForm});
    cases.push_back({"OpeningTheSameFileTwiceLogsTwice", OpeningTheSameFileTwiceLogsTwice});
    cases.push_back({"AFileWithoutPaletteIsReportedAndStillBecomesTheOpenedFile",
                     AFileWithoutPaletteIsReportedAndStillBecomesTheOpenedFile});
    cases.push_back({"AColourMapTooShortForAMarkingIsSaidSoAndChangesNoControl",
                     AColourMapTooShortForAMarkingIsSaidSoAndChangesNoControl});
    cases.push_back(
        {"MissingOrBrokenFilesShowTheErrorAndChangeNothing", MissingOrBrokenFilesShowTheErrorAndChangeNothing});
    cases.push_back({"AReadOnlyFileIsRefusedEvenForReading", AReadOnlyFileIsRefusedEvenForReading});
    cases.push_back({"FortyFailingOpensLeaveRoomForTheNextFile", FortyFailingOpensLeaveRoomForTheNextFile});
    cases.push_back({"ANameInUtf8OpensAndShowsAsItIs", ANameInUtf8OpensAndShowsAsItIs});
    cases.push_back({"TheFileNameFitsTheWindowAndItsTooltipHoldsTheWholePath",
                     TheFileNameFitsTheWindowAndItsTooltipHoldsTheWholePath});
    cases.push_back({"CancellingTheDialogDoesNothing", CancellingTheDialogDoesNothing});
    return cases;
}
