// The window's controls as data: every front end builds its own from this
// table, so that they have the same names, places, captions and order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "marking/FlagCatalogue.h"
#include "operations/Action.h"

struct TControlRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const TControlRect&, const TControlRect&) = default;
};

// The client area, and how tall the window grows when the log unfolds.
namespace FormLayout {
inline constexpr int ClientWidth = 388;
inline constexpr int CompactClientHeight = 296;
// The outer height counts the title bar and borders as this fixed
// allowance, so the fold rule does not depend on the window manager.
inline constexpr int FrameAllowance = 29;
inline constexpr int TallOuterHeight = 450;
inline constexpr int CompactOuterHeight = CompactClientHeight + FrameAllowance;
inline constexpr int TallClientHeight = TallOuterHeight - FrameAllowance;
}  // namespace FormLayout

enum class TControlKind {
    Button,
    StatusLine,  // a read-only edit on the status colour
    GroupBox,    // draws a caption and a frame around the controls above it
    RadioButton,
    Panel,  // a raised frame holding its children
    CheckBox,
    Label,
    ValueEdit,
    LogList,    // the log's lines, on the button-face colour
    LinkLabel,  // bold, underlined and blue; clicked like a button
};

enum class TControlFont { Normal, Bold };

struct TControlEntry {
    std::string Name;
    TControlKind Kind = TControlKind::Label;
    std::string Parent;  // a panel's name, or empty for the window itself
    TControlRect Rect;   // in the parent's coordinates, in the compact window
    std::string Caption;
    TControlFont Font = TControlFont::Normal;
    bool Shown = true;
    bool Enabled = true;
    bool Checked = false;
    // Drawn above that control, once it is made, though made before it.
    std::string Above;
    // As wide as its caption, whatever the rectangle's width.
    bool FitsText = false;
    // A radio button's action; a flag box's flag.
    std::optional<TFlagAction> Action;
    std::optional<TFlagEntry> Flag;
};

// In tab order, which is also the order they are made in: a control made
// later lies above those made before it (the radio buttons above the group
// box that only draws "Action" around them).
const std::vector<TControlEntry>& ControlTable();
// The row of the control with that name; a name not in the table is a
// programming error (std::out_of_range).
const TControlEntry& ControlNamed(const std::string& name);

// Where the status line and the log sit in the compact window; both follow
// the bottom edge when the window grows, the log by growing with it.
TControlRect StatusLineRect(int clientHeight);
TControlRect LogRect(int clientHeight);
