/*
 * Turns a marking request into its bytes and the message for a save.
 */
#include "operations/MarkRequest.h"

#include "operations/Messages.h"

// Any action not matched by the first two cases ends as a texture marking.
TMarkKind KindOf(TFlagAction action) {
    switch (action) {
    case TFlagAction::faHiRes: return TMarkKind::mkHiRes;
    case TFlagAction::faEffectFlags: return TMarkKind::mkEffect;
    case TFlagAction::faTextureFlags: break;
    }
    return TMarkKind::mkTexture;
}

TMarkBytes EncodeRequest(const TMarkRequest& request) {
    return EncodeMark(KindOf(request.Action), request.Flags, request.Value);
}

std::string SavedMessage(const TMarkRequest& request, const std::string& name) {
    return request.Action == TFlagAction::faTextureFlags ? Messages::TextureSaved(name) : Messages::Saved;
}
