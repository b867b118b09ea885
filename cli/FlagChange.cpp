/*
 * Works out what --add and --remove mean for each file. ReadFlagChange runs once, before any file
 * is read, and turns the names into bit masks for the kind given or for both kinds. RequestFor
 * then runs on a file's first colour map, picks the masks of the kind found there and builds the
 * marking to write, or throws when the file has nothing to change.
 */
#include "cli/FlagChange.h"

#include <stdexcept>

#include "cli/FlagList.h"

namespace {

// Holds either the bits or an error text, not both.
struct TParsed {
    std::optional<TFlagChange::TBits> Bits;
    std::string Error;
};

// An empty list is skipped and leaves its mask 0. The first list that fails decides the error.
TParsed ParseUnder(TFlagAction action, const std::string& add, const std::string& remove) {
    TParsed parsed;
    TFlagChange::TBits bits;
    if (!add.empty()) {
        const TFlagList list = ParseFlagList(action, add, "--add");
        if (!list.Error.empty()) return {std::nullopt, list.Error};
        bits.Add = list.Flags;
    }
    if (!remove.empty()) {
        const TFlagList list = ParseFlagList(action, remove, "--remove");
        if (!list.Error.empty()) return {std::nullopt, list.Error};
        bits.Remove = list.Flags;
    }
    parsed.Bits = bits;
    return parsed;
}

const char* KindName(TMarkKind kind) {
    switch (kind) {
    case TMarkKind::mkTexture: return "a texture marking";
    case TMarkKind::mkEffect: return "an effect marking";
    case TMarkKind::mkHiRes: return "the hi-res pattern";
    case TMarkKind::mkNone: break;
    }
    return "no marking";
}

}  // namespace

std::string ReadFlagChange(TFlagChange& change, const std::string& add, const std::string& remove) {
    if (change.Action) {
        // Only the given kind is filled in; the other stays empty, so RequestFor cannot match it.
        TParsed parsed = ParseUnder(*change.Action, add, remove);
        (*change.Action == TFlagAction::faTextureFlags ? change.Texture : change.Effect) = parsed.Bits;
        return parsed.Error;
    }
    // Names that fit both kinds fill both, and each file's own marking decides later which masks
    // apply. Names that fit one kind leave the other empty, and files of that other kind are
    // refused.
    TParsed texture = ParseUnder(TFlagAction::faTextureFlags, add, remove);
    TParsed effect = ParseUnder(TFlagAction::faEffectFlags, add, remove);
    change.Texture = texture.Bits;
    change.Effect = effect.Bits;
    if (texture.Bits || effect.Bits) return {};
    // Neither kind has every name: tell of the kind the names lean to.
    return texture.Error.find("is an effect flag") != std::string::npos ? effect.Error : texture.Error;
}

// Expects a change for which ReadFlagChange returned no error: with Action set, the masks of that
// kind are then present and may be dereferenced.
TMarkRequest TFlagChange::RequestFor(const TColourMap& first) const {
    const TPaletteMark mark =
        first.TooShort ? TPaletteMark{} : DecodeMark(first.Bytes[0], first.Bytes[1], first.Bytes[2]);
    // Bits are added first and removed after, so a flag in both lists ends up cleared. Flags 0011
    // with 0100 added and 0001 removed give 0110. The mask 0x0F keeps the result within four
    // flags.
    const auto changed = [&](TFlagAction action, const TBits& bits, std::uint8_t flags, std::int32_t value) {
        return TMarkRequest{action, static_cast<std::uint8_t>((flags | bits.Add) & ~bits.Remove & 0x0F),
                            Value.value_or(value)};
    };
    // The file's kind must match, the names must fit that kind, and an action, if given, must
    // agree. The test for effect below mirrors this.
    if (mark.Kind == TMarkKind::mkTexture && Texture && (!Action || *Action == TFlagAction::faTextureFlags))
        return changed(TFlagAction::faTextureFlags, *Texture, mark.Flags, mark.Value);
    if (mark.Kind == TMarkKind::mkEffect && Effect && (!Action || *Action == TFlagAction::faEffectFlags))
        return changed(TFlagAction::faEffectFlags, *Effect, mark.Flags, mark.Value);
    // A marking of the action's kind from nothing, when the user said which and its value.
    if (Action && Value) return changed(*Action, *(*Action == TFlagAction::faTextureFlags ? Texture : Effect), 0, 0);
    // Suggests the option the user gave, or else the first kind that the names fit.
    const std::string which = Action    ? (*Action == TFlagAction::faTextureFlags ? "--texture" : "--effect")
                              : Texture ? "--texture"
                                        : "--effect";
    throw std::runtime_error(std::string("holds ") + KindName(mark.Kind) +
                             ", which --add and --remove do not change; " + "give " + which +
                             " and --value to write one");
}
