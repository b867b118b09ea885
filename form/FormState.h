// What the window shows, as plain data: every rule of the form works on this,
// and a front end shows it on its own controls.
#pragma once

#include <cstdint>
#include <string>

#include "operations/Action.h"
#include "operations/Report.h"

// Texts the operations compose carry file names: they are the system's
// bytes, as names are. The value texts are what the user typed, in UTF-8.
struct TFormState {
    TFlagAction Action = TFlagAction::faTextureFlags;
    // The flag boxes of each panel: bit k = FlagWord bit 12 + k.
    std::uint8_t TextureFlags = 0;
    std::uint8_t EffectFlags = 0;
    // Text, since a value is converted only when it is saved.
    std::string TextureValue;
    std::string EffectValue;
    bool TexturePanelShown = true;
    bool EffectPanelShown = false;
    // The file last opened: the one shown beside the panels and the one
    // "Save" writes. Batch files never replace it.
    std::string FileName;
    bool SaveEnabled = false;
    std::string StatusText;
    TStatusColour StatusColour = TStatusColour::ButtonFace;
    bool LogUnfolded = false;  // the window tall, with the log shown

    friend bool operator==(const TFormState&, const TFormState&) = default;
};

enum class TBoxIcon { None, Critical, Question };

// A modal box with one OK button (or Yes and No, when it asks).
struct TFormBox {
    std::string Title;
    std::string Text;  // system text, as messages are
    TBoxIcon Icon = TBoxIcon::None;

    friend bool operator==(const TFormBox&, const TFormBox&) = default;
};
