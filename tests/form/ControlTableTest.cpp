/*
 * Checks the form's control table and its layout functions as plain data, with no window made. The
 * first test walks the table in order and keeps the rectangles met so far, so a parent has to come
 * before its children. The second gathers the actions and flags the entries carry and compares
 * them with the full sets. The last compares the rectangles computed for a tall window with the
 * table's compact ones.
 */
#include "form/ControlTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Every control lies inside its parent: a panel, or the compact window.
TEST(ControlTable, EachControlHasOneNameAndLiesInsideAParentMadeBeforeIt) {
    // The empty name stands for the window, the parent of top-level controls. Positions count from
    // the parent's corner, so the bounds below use its width and height but not its X and Y.
    std::map<std::string, TControlRect> made{{"", {0, 0, FormLayout::ClientWidth, FormLayout::CompactClientHeight}}};
    for (const TControlEntry& c : ControlTable()) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(made.count(c.Parent)) << "parent " << c.Parent;
        if (!c.Parent.empty()) {
            EXPECT_EQ(ControlNamed(c.Parent).Kind, TControlKind::Panel);
        }
        const TControlRect& parent = made[c.Parent];
        EXPECT_GE(c.Rect.X, 0);
        EXPECT_GE(c.Rect.Y, 0);
        EXPECT_LE(c.Rect.X + c.Rect.Width, parent.Width);
        EXPECT_LE(c.Rect.Y + c.Rect.Height, parent.Height);
        EXPECT_TRUE(made.emplace(c.Name, c.Rect).second) << "named twice";
    }
}

// The action radio buttons and the flag boxes: one for each action and
// each flag, the boxes in their kind's panel, captioned from the catalogue.
TEST(ControlTable, OneRadioButtonPerActionAndOneBoxPerFlag) {
    // A multiset, so that a second button for the same action makes the comparison fail instead of
    // vanishing.
    std::multiset<TFlagAction> actions;
    std::set<std::pair<TMarkKind, int>> flags;
    for (const TControlEntry& c : ControlTable()) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Kind == TControlKind::RadioButton, c.Action.has_value());
        EXPECT_EQ(c.Kind == TControlKind::CheckBox, c.Flag.has_value());
        if (c.Action) {
            actions.insert(*c.Action);
            EXPECT_EQ(c.Checked, *c.Action == TFlagAction::faTextureFlags);
        }
        if (c.Flag) {
            EXPECT_TRUE(flags.emplace(c.Flag->Kind, c.Flag->Bit).second);
            EXPECT_EQ(c.Parent, c.Flag->Kind == TMarkKind::mkTexture ? "PanelFlags" : "PanelEffectFlags");
            EXPECT_EQ(c.Caption, FlagCaption(*c.Flag));
        }
    }
    EXPECT_EQ(actions, (std::multiset<TFlagAction>{TFlagAction::faTextureFlags, TFlagAction::faHiRes,
                                                   TFlagAction::faEffectFlags}));
    // With duplicates refused above, equal sizes mean no flag is left without a box.
    EXPECT_EQ(flags.size(), FlagCatalogue.size());
}

TEST(ControlTable, TheStatusLineAndTheLogFollowTheBottomEdge) {
    const int tall = FormLayout::TallClientHeight;
    const TControlRect status = StatusLineRect(tall);
    const TControlRect log = LogRect(tall);
    // The gap under the status line is CompactClientHeight - 289 and must be the same at the tall
    // height. The log keeps its top edge and takes all the height beyond the compact one.
    EXPECT_EQ(status.Y + status.Height, tall - (FormLayout::CompactClientHeight - 289));
    EXPECT_EQ(log.Y, ControlNamed("ListKestraneHacked").Rect.Y);
    EXPECT_EQ(log.Height, tall - FormLayout::CompactClientHeight);
    EXPECT_EQ(StatusLineRect(FormLayout::CompactClientHeight), ControlNamed("EditKestraneHacked").Rect);
    EXPECT_THROW(ControlNamed("NoSuchControl"), std::out_of_range);
}

}  // namespace
