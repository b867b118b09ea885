/*
 * Carries out the steps the window cases share and joins the cases into one list. State reads a
 * snapshot of the window through the driver, and WithError turns an earlier snapshot into the one
 * a failed operation should leave. PrintTo writes a snapshot as text for a failed comparison.
 */
#include "tests/cases/WindowCase.h"

#include "tests/support/BatchCases.h"

void TWindowCaseRun::Choose(const std::string& path, const std::string& button) {
    // The path is queued first, because the click is what shows the dialog that takes it.
    d.NextFile(path);
    d.Click(button);
}

std::vector<std::string> TWindowCaseRun::LogFrom(std::size_t from) const {
    // A start past the end is cut back to the log's size and gives an empty list.
    const std::vector<std::string> log = Log();
    return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
}

TShownWindow TWindowCaseRun::State() const {
    std::vector<bool> flags;
    for (const char* name : {"Flag1", "Flag2", "Flag3", "Flag4", "Flag2D_1", "Flag2D_2", "Flag2D_3", "Flag2D_4"})
        flags.push_back(d.Checked(name));
    // Texture flags are the fallback when neither of the other two radio buttons is checked.
    const TFlagAction action = d.Checked("ChoiceHiRes")         ? TFlagAction::faHiRes
                               : d.Checked("ChoiceEffectFlags") ? TFlagAction::faEffectFlags
                                                                : TFlagAction::faTextureFlags;
    return {action,
            d.Shown("PanelFlags"),
            d.Shown("PanelEffectFlags"),
            flags,
            d.Text("FlagValue"),
            d.Text("FlagEffectValue"),
            d.Text("LabelFilename"),
            d.Enabled("ButtonSave"),
            Status(),
            d.StatusColour(),
            static_cast<int>(Log().size())};
}

// The snapshot comes by value, so the caller's own stays as taken. One log line is added, so an
// operation that logs more before it fails needs its own count.
TShownWindow TWindowCaseRun::WithError(TShownWindow state, const std::string& error) const {
    state.Status = error;
    state.StatusColour = d.ButtonFaceColour();
    state.LogItems += 1;
    return state;
}

std::vector<TWindowCase> WindowCases() {
    std::vector<TWindowCase> cases;
    for (auto part : {LayoutCases, PanelCases, OpenCases, SaveCases, BatchWindowCases, StatusCases}) {
        std::vector<TWindowCase> more = part();
        cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
}

void PrintTo(const TShownWindow& s, std::ostream* os) {
    *os << "{action " << static_cast<int>(s.Action) << ", panels " << s.TexturePanelShown << s.EffectPanelShown
        << ", flags";
    for (const bool f : s.Flags) *os << f;
    *os << ", values \"" << s.FlagValue << "\" \"" << s.FlagEffectValue << "\", file \"" << s.FileName << "\", save "
        << s.SaveEnabled << ", status \"" << s.Status << "\" " << std::hex << s.StatusColour << std::dec << ", log "
        << s.LogItems << "}";
}
