// What the window hands to the operations and what they report back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

enum class TFlagAction { faTextureFlags, faHiRes, faEffectFlags };

enum class TStatusColour { Yellow, SkyBlue, ButtonFace };

// What the window's flag controls hold at one moment. Bit k of a flag set is
// FlagWord bit 12 + k: Flag1..Flag4 for texture, Flag2D_4..Flag2D_1 for effect.
struct TFlagControlsState {
    TFlagAction Action = TFlagAction::faTextureFlags;
    std::uint8_t TextureFlags = 0;
    std::string TextureValueText;
    std::uint8_t EffectFlags = 0;
    std::string EffectValueText;
};

// ReportStatus: a message for the status line and the log, with an optional colour.
using TReportStatus = std::function<void(const std::string& text, std::optional<TStatusColour> colour)>;
