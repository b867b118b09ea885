/*
 * Builds the list of the window's controls once, on the first request, and hands out references to
 * that one constant copy. Small helpers fill in the rows, and the order they are appended in
 * matters, since it decides both tabbing and stacking. Rectangles are stored for the compact
 * window; for another client height, the status line's and the log's are computed from the same
 * constants their rows use, so both agree at the compact height.
 */
#include "form/ControlTable.h"

#include <array>
#include <stdexcept>

namespace {

constexpr TControlRect CompactStatusLine{8, 268, 370, 21};
// No height while folded: all of the log's height comes from the growth added in Grown.
constexpr TControlRect CompactLog{8, 272, 369, 0};

struct TFlagBoxPlace {
    const char* Name;
    TControlRect Rect;
};

// Each panel's flag boxes from the top, in the catalogue's window order.
constexpr std::array<TFlagBoxPlace, FlagsPerKind> TextureBoxPlaces{
    {{"Flag1", {8, 10, 353, 17}}, {"Flag2", {8, 27, 353, 21}}, {"Flag3", {8, 48, 97, 17}}, {"Flag4", {8, 67, 97, 17}}}};
constexpr std::array<TFlagBoxPlace, FlagsPerKind> EffectBoxPlaces{{{"Flag2D_1", {8, 10, 137, 17}},
                                                                   {"Flag2D_2", {8, 27, 97, 21}},
                                                                   {"Flag2D_3", {8, 48, 145, 17}},
                                                                   {"Flag2D_4", {8, 67, 97, 17}}}};

// Whatever is not passed keeps the entry's defaults (shown, enabled, unchecked, normal font);
// callers set the rest on the row afterwards.
TControlEntry Control(const char* name, TControlKind kind, const char* parent, TControlRect rect,
                      const char* caption = "") {
    TControlEntry row;
    row.Name = name;
    row.Kind = kind;
    row.Parent = parent;
    row.Rect = rect;
    row.Caption = caption;
    return row;
}

TControlEntry Choice(const char* name, TControlRect rect, const char* caption, TFlagAction action) {
    TControlEntry row = Control(name, TControlKind::RadioButton, "", rect, caption);
    row.Action = action;
    // The one choice checked at the start has to agree with TFormState's initial Action.
    row.Checked = action == TFlagAction::faTextureFlags;
    return row;
}

void AddFlagBoxes(std::vector<TControlEntry>& table, const char* panel, TMarkKind kind,
                  const std::array<TFlagBoxPlace, FlagsPerKind>& places) {
    // Flags and places are paired by index, so both must run in the same order: places[0] takes
    // flags[0].
    const auto flags = FlagsOf(kind);
    for (std::size_t row = 0; row < places.size(); ++row) {
        TControlEntry box = Control(places[row].Name, TControlKind::CheckBox, panel, places[row].Rect);
        box.Caption = FlagCaption(flags[row]);
        box.Flag = flags[row];
        table.push_back(box);
    }
}

// t.back() adjusts the row just appended, so no other row may be pushed between a control and its
// adjustments.
std::vector<TControlEntry> MakeTable() {
    using enum TControlKind;
    std::vector<TControlEntry> t;
    t.push_back(Control("ButtonOpen", Button, "", {303, 16, 75, 25}, "Open..."));
    t.push_back(Control("EditKestraneHacked", StatusLine, "", CompactStatusLine));
    // The status line overlaps the log's top edge and stays whole above it.
    t.back().Above = "ListKestraneHacked";
    t.push_back(Control("ButtonSave", Button, "", {303, 48, 75, 25}, "Save"));
    // Matches SaveEnabled, which is false until a file has been opened.
    t.back().Enabled = false;
    t.push_back(Control("RadioGroup1", GroupBox, "", {8, 16, 280, 89}, "Action"));
    t.push_back(Choice("ChoiceFlags", {16, 39, 113, 17}, "Set texture flags ", TFlagAction::faTextureFlags));
    t.push_back(Choice("ChoiceHiRes", {16, 58, 261, 21}, "Set as 1024*768 source image for OpenGL scalling",
                       TFlagAction::faHiRes));

    t.push_back(Control("PanelFlags", Panel, "", {8, 127, 370, 122}));
    AddFlagBoxes(t, "PanelFlags", TMarkKind::mkTexture, TextureBoxPlaces);
    t.push_back(Control("Label1", Label, "PanelFlags", {8, 98, 27, 13}, "Value"));
    t.push_back(Control("FlagValue", ValueEdit, "PanelFlags", {40, 95, 121, 21}));
    t.push_back(Control("Label4", Label, "PanelFlags", {167, 97, 55, 13}, "(max: 4095)"));

    t.push_back(Control("ButtonLoadBatch", Button, "", {303, 80, 74, 25}, "Batch file..."));
    t.push_back(Choice("ChoiceEffectFlags", {16, 80, 185, 17}, "Set effect flags", TFlagAction::faEffectFlags));

    t.push_back(Control("PanelEffectFlags", Panel, "", {8, 128, 371, 121}));
    // Lies over nearly the same area as PanelFlags (both end at y = 249), so only one of the two
    // starts shown.
    t.back().Shown = false;
    AddFlagBoxes(t, "PanelEffectFlags", TMarkKind::mkEffect, EffectBoxPlaces);
    t.push_back(Control("Label2", Label, "PanelEffectFlags", {7, 98, 27, 13}, "Value"));
    t.push_back(Control("FlagEffectValue", ValueEdit, "PanelEffectFlags", {38, 95, 121, 21}));
    t.push_back(Control("Label3", Label, "PanelEffectFlags", {167, 97, 55, 13}, "(max: 4095)"));

    t.push_back(Control("ListKestraneHacked", LogList, "", CompactLog));
    t.back().Shown = false;
    // As wide as the name it shows, once it shows one.
    t.push_back(Control("LabelFilename", Label, "", {8, 112, 0, 13}));
    t.back().Font = TControlFont::Bold;
    t.back().FitsText = true;
    t.push_back(Control("LabelLog", LinkLabel, "", {8, 253, 73, 13}, "Show details"));
    return t;
}

// In the tall window, 421 - 296 gives a growth of 125: the status line moves from y = 268 to 393,
// and the log stretches from height 0 to 125. A client height under 296 would make the log's
// height negative.
TControlRect Grown(TControlRect rect, int clientHeight, bool stretch) {
    const int growth = clientHeight - FormLayout::CompactClientHeight;
    if (stretch)
        rect.Height += growth;
    else
        rect.Y += growth;
    return rect;
}

}  // namespace

const std::vector<TControlEntry>& ControlTable() {
    // Initialised at the first call and kept until the program ends, so references to its rows
    // stay valid.
    static const std::vector<TControlEntry> table = MakeTable();
    return table;
}

const TControlEntry& ControlNamed(const std::string& name) {
    for (const TControlEntry& row : ControlTable())
        if (row.Name == name) return row;
    throw std::out_of_range("no control " + name);
}

TControlRect StatusLineRect(int clientHeight) { return Grown(CompactStatusLine, clientHeight, false); }
TControlRect LogRect(int clientHeight) { return Grown(CompactLog, clientHeight, true); }
