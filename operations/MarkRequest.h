// The marking a save is asked to write: an action, its four flag bits and a
// value, from the window's controls or from a batch record.
#pragma once

#include <cstdint>
#include <string>

#include "marking/PaletteMark.h"
#include "operations/Action.h"

struct TMarkRequest {
    TFlagAction Action = TFlagAction::faTextureFlags;
    std::uint8_t Flags = 0;  // bit k is FlagWord bit 12 + k; unused for hi-res
    std::int32_t Value = 0;  // unused for hi-res

    friend bool operator==(const TMarkRequest&, const TMarkRequest&) = default;
};

TMarkKind KindOf(TFlagAction action);
// The three bytes; raises EPaletteMark_ValueOutOfRange for a value outside 0..4095.
TMarkBytes EncodeRequest(const TMarkRequest& request);
// What follows each write: the file's name for a texture, not for the others.
std::string SavedMessage(const TMarkRequest& request, const std::string& name);
