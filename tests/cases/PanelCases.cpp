// Which panel shows for each action, whether the user clicks the radio
// button or code checks it.
#include <gtest/gtest.h>

#include "tests/cases/WindowCase.h"

namespace {

// Steps through the three action choices and checks that exactly one is checked and that only its
// own panel shows, with no panel for hi-res. PanelCases runs it once with clicks and once with
// SetChecked, because the panels must follow a change made by code just as they follow the user.
void TheActionDecidesWhichPanelShows(TWindowCaseRun& w, bool clicked) {
    struct TStep {
        const char* Choice;
        TFlagAction Action;
        bool TexturePanel;
        bool EffectPanel;
    };
    // Starting from the texture choice, the six steps make each possible change from one choice to
    // another once, so a panel left showing by any of them is found.
    const TStep steps[] = {
        {"ChoiceEffectFlags", TFlagAction::faEffectFlags, false, true},
        {"ChoiceHiRes", TFlagAction::faHiRes, false, false},
        {"ChoiceFlags", TFlagAction::faTextureFlags, true, false},
        {"ChoiceHiRes", TFlagAction::faHiRes, false, false},
        {"ChoiceEffectFlags", TFlagAction::faEffectFlags, false, true},
        {"ChoiceFlags", TFlagAction::faTextureFlags, true, false},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Choice);
        if (clicked)
            w.Click(step.Choice);
        else
            w.d.SetChecked(step.Choice, true);
        EXPECT_EQ(w.State().Action, step.Action);
        EXPECT_EQ(w.d.Shown("PanelFlags"), step.TexturePanel);
        EXPECT_EQ(w.d.Shown("PanelEffectFlags"), step.EffectPanel);
        int checked = 0;
        // Counts the checked buttons, as a bool adds 0 or 1.
        for (const char* name : {"ChoiceFlags", "ChoiceHiRes", "ChoiceEffectFlags"}) checked += w.d.Checked(name);
        EXPECT_EQ(checked, 1);
    }
}

}  // namespace

std::vector<TWindowCase> PanelCases() {
    return {
        {"TheActionDecidesWhichPanelShows_Clicked",
         [](TWindowCaseRun& w) { TheActionDecidesWhichPanelShows(w, true); }},
        {"TheActionDecidesWhichPanelShows_CheckedFromCode",
         [](TWindowCaseRun& w) { TheActionDecidesWhichPanelShows(w, false); }},
    };
}
