// The window as it starts: its title, icon and size, where each control
// sits, the tab order, every caption whole, and the "Show details" fold.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cases/WindowCase.h"

namespace {

// Compares the window as it starts with the control table and with fixed sizes, then folds the
// details out and in again. The loops over ControlTable check parent, position and caption for
// each entry, so a control added to the table is covered without a change here. This function
// picks the entries whose table caption must be on screen: status lines and value fields are left
// out because their text changes while the window is used. Tab order and the fold are not taken
// from the table but written out in their cases.
bool ShowsACaption(const TControlEntry& entry) {
    return !entry.Caption.empty() && entry.Kind != TControlKind::StatusLine && entry.Kind != TControlKind::ValueEdit;
}

void StartsCompactWithTheTexturePanelAndNothingOpened(TWindowCaseRun& w) {
    EXPECT_EQ(w.d.Title(), "Palette flags");
    EXPECT_TRUE(w.d.HasIcon());
    EXPECT_EQ(w.d.ClientArea(), (TControlRect{0, 0, 388, 296}));
    // The values follow the order of the struct's fields: action, texture and effect panel, the
    // eight boxes, three empty texts, Save, status text, status colour and log count. A field
    // added in the middle of TShownWindow shifts them.
    const TShownWindow expected{
        TFlagAction::faTextureFlags, true, false, std::vector<bool>(8, false), "", "", "", false, "",
        w.d.ButtonFaceColour(),      0};
    EXPECT_EQ(w.State(), expected);
    // The list is there from the start but hidden. It appears when LabelLog is clicked.
    EXPECT_FALSE(w.d.Shown("ListKestraneHacked"));
    EXPECT_TRUE(w.d.ReadOnly("EditKestraneHacked"));
}

void EveryControlSitsInItsParentWhereTheTablePutsIt(TWindowCaseRun& w) {
    for (const TControlEntry& entry : ControlTable()) {
        // Puts the control's name into any failure below, since the loop repeats the same checks
        // for the whole table.
        SCOPED_TRACE(entry.Name);
        EXPECT_EQ(w.d.Parent(entry.Name), entry.Parent);
        // A label as wide as its text has no width of its own in the table.
        if (!entry.FitsText) {
            EXPECT_EQ(w.d.Geometry(entry.Name), entry.Rect);
        }
        if (ShowsACaption(entry)) {
            EXPECT_EQ(w.d.Text(entry.Name), entry.Caption);
        }
    }
}

// Measures the captions as drawn, so a longer caption or a wider font fails here even when the
// geometry case still passes.
void EveryCaptionFitsItsControl(TWindowCaseRun& w) {
    for (const TControlEntry& entry : ControlTable())
        if (ShowsACaption(entry)) {
            EXPECT_TRUE(w.d.CaptionFits(entry.Name)) << entry.Name << " clips \"" << entry.Caption << "\"";
        }
}

void TabOrderFollowsTheLayout(TWindowCaseRun& w) {
    // The window is folded and shows the texture panel here, so the chain has to include hidden
    // controls too: the effect panel with its boxes, and the list at the end.
    const std::vector<std::string> expected{"ButtonOpen",
                                            "EditKestraneHacked",
                                            "ButtonSave",
                                            "RadioGroup1",
                                            "ChoiceFlags",
                                            "ChoiceHiRes",
                                            "PanelFlags",
                                            "Flag1",
                                            "Flag2",
                                            "Flag3",
                                            "Flag4",
                                            "FlagValue",
                                            "ButtonLoadBatch",
                                            "ChoiceEffectFlags",
                                            "PanelEffectFlags",
                                            "Flag2D_1",
                                            "Flag2D_2",
                                            "Flag2D_3",
                                            "Flag2D_4",
                                            "FlagEffectValue",
                                            "ListKestraneHacked"};
    std::vector<std::string> chain;
    // Keeps only the names listed above, in the chain's own order. Other widgets in the chain do
    // not disturb the comparison, but a new control is not checked until it is added to the list.
    // A missing or repeated name still fails.
    for (const std::string& name : w.d.TabChain())
        if (std::find(expected.begin(), expected.end(), name) != expected.end()) chain.push_back(name);
    EXPECT_EQ(chain, expected);
}

void ShowDetailsUnfoldsTheLogAndFoldsItAgain(TWindowCaseRun& w) {
    w.Click("LabelLog");
    // The client area grows from 296 to 421, which is 125, the height of the list that appears.
    EXPECT_EQ(w.d.ClientArea(), (TControlRect{0, 0, 388, 421}));
    EXPECT_TRUE(w.d.Shown("ListKestraneHacked"));
    EXPECT_EQ(w.d.Geometry("ListKestraneHacked"), (TControlRect{8, 272, 369, 125}));
    // The bottom field moves down by the same 125, from 268 to 393, and so keeps its distance of 7
    // to the lower edge: 421 - 393 - 21 and 296 - 268 - 21 are both 7.
    EXPECT_EQ(w.d.Geometry("EditKestraneHacked"), (TControlRect{8, 393, 370, 21}));
    // The label stays where it is and keeps its caption in both states, so the same click can fold
    // the list again.
    EXPECT_EQ(w.d.Geometry("LabelLog"), (TControlRect{8, 253, 73, 13}));
    EXPECT_EQ(w.d.Text("LabelLog"), "Show details");

    // The second click must restore the exact starting numbers. A rounding or margin left over
    // from unfolding would show here.
    w.Click("LabelLog");
    EXPECT_EQ(w.d.ClientArea(), (TControlRect{0, 0, 388, 296}));
    EXPECT_FALSE(w.d.Shown("ListKestraneHacked"));
    EXPECT_EQ(w.d.Geometry("EditKestraneHacked"), (TControlRect{8, 268, 370, 21}));
}

}  // namespace

std::vector<TWindowCase> LayoutCases() {
    return {
        {"StartsCompactWithTheTexturePanelAndNothingOpened", StartsCompactWithTheTexturePanelAndNothingOpened},
        {"EveryControlSitsInItsParentWhereTheTablePutsIt", EveryControlSitsInItsParentWhereTheTablePutsIt},
        {"EveryCaptionFitsItsControl", EveryCaptionFitsItsControl},
        {"TabOrderFollowsTheLayout", TabOrderFollowsTheLayout},
        {"ShowDetailsUnfoldsTheLogAndFoldsItAgain", ShowDetailsUnfoldsTheLogAndFoldsItAgain},
    };
}
