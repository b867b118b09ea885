/*
 * Turns what was found in one palette file into the text line and the JSON object that the command
 * line reports. A TFileView is built from a survey, from an error message or from bytes put into
 * an earlier view, and Describe, ShowLine and ToJson then read it without changing it. They share
 * the small helpers below, so the text and the JSON agree on a marking's kind and on whether it
 * has flags. Names and messages are quoted or escaped for the text lines, while the JSON carries
 * them raw and leaves the escaping to JsonLine.
 */
#include "cli/FileView.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "cli/FlagList.h"
#include "cli/NameText.h"
#include "operations/Messages.h"

namespace {

// The marking's kind, when the first map holds three bytes.
TMarkKind MarkKindOf(const TFirstMap& first) {
    // Mark is consulted only for TFirstMapKind::Marking; any other outcome counts as no marking.
    return first.Kind == TFirstMapKind::Marking ? first.Mark.Kind : TMarkKind::mkNone;
}

// Decides in both Describe and ToJson whether flags and a value are told; hi-res and unmarked maps
// have neither.
bool HasFlags(const TFirstMap& first) {
    const TMarkKind kind = MarkKindOf(first);
    return kind == TMarkKind::mkTexture || kind == TMarkKind::mkEffect;
}

// These words are the JSON "kind" values, and "texture" and "effect" also begin Describe's text,
// so a change shows in both. "none" covers two cases: a map too short, and three bytes that are no
// known marking.
const char* KindName(const TFirstMap& first) {
    switch (first.Kind) {
    case TFirstMapKind::NoPalette: return "no-palette";
    case TFirstMapKind::TooShort: return "none";
    case TFirstMapKind::Error: return "error";
    case TFirstMapKind::Marking: break;
    }
    switch (first.Mark.Kind) {
    case TMarkKind::mkTexture: return "texture";
    case TMarkKind::mkEffect: return "effect";
    case TMarkKind::mkHiRes: return "hires";
    case TMarkKind::mkNone: break;
    }
    return "none";
}

// Six digits and the terminating zero fill the 7 characters. Bytes 1, 0 and 255 give "0100FF",
// leading zeros kept.
std::string Hex(const TMarkBytes& bytes) {
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", bytes[0], bytes[1], bytes[2]);
    return text;
}

// Packs three bytes into 24 bits and cuts them into four 6-bit digits. A last group of n bytes
// gives n + 1 digits and is padded with '='. The single byte "M" (77) makes the group 0x4D0000,
// whose first digits are 19 and 16, so the result is "TQ==".
std::string Base64(std::string_view bytes) {
    static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        // The cast to unsigned char matters where char is signed: a byte above 127 would otherwise
        // be sign-extended and spoil the bits already in the group.
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) text += k <= n ? Digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

}  // namespace

TFileView ViewOfSurvey(const std::string& file, const TPaletteSurvey& survey) { return {file, FirstMapOf(survey)}; }

TFileView ViewOfError(const std::string& file, const std::string& error) { return {file, FirstMapOfError(error)}; }

TFileView ViewWith(const TFileView& before, const TMarkBytes& bytes) {
    return {before.File, FirstMapWith(before.First, bytes)};
}

std::string Describe(const TFileView& view) {
    const TFirstMap& first = view.First;
    switch (first.Kind) {
    case TFirstMapKind::NoPalette: return "no palette";
    case TFirstMapKind::TooShort: return "colour map too short";
    case TFirstMapKind::Error: return "error: " + EscapedControls(first.Error);
    case TFirstMapKind::Marking: break;
    }
    // Has to come before the HasFlags test, which is false for hi-res as well and would report it
    // as "not marked".
    if (first.Mark.Kind == TMarkKind::mkHiRes) return "hi-res";
    if (!HasFlags(first)) return "not marked";
    std::string text = KindName(first);
    const std::vector<int> numbers = FlagNumbers(first.Mark.Kind, first.Mark.Flags);
    if (numbers.empty()) {
        text += ", no flags";
    } else {
        text += ", flags";
        for (const int n : numbers) text.append(" ").append(std::to_string(n));
    }
    return text + ", value " + std::to_string(first.Mark.Value);
}

std::string ShowLine(const TFileView& view) {
    const std::string name = QuotedName(view.File);
    // Tested before TooShort, so a map too short in a damaged file still has its damage told; the
    // fixed message below has no place for it.
    if (!view.First.Damage.empty())
        return name + ": " + Describe(view) + "; damaged after it: " + EscapedControls(view.First.Damage);
    if (view.First.Kind == TFirstMapKind::TooShort) return Messages::MapTooShort(name);
    return name + ": " + Describe(view);
}

std::string ErrorLine(const std::string& file, const std::string& error) { return ShowLine(ViewOfError(file, error)); }

// ordered_json keeps the keys in the order they are first assigned. Flags and value start as null
// so that both keys are present for every kind; assigning them again below changes the value, not
// the place.
nlohmann::ordered_json ToJson(const TFileView& view) {
    const TFirstMap& first = view.First;
    nlohmann::ordered_json object;
    object["file"] = view.File;
    if (!IsUtf8(view.File)) object["file_bytes"] = Base64(view.File);
    object["kind"] = KindName(first);
    object["flags"] = nullptr;
    object["value"] = nullptr;
    if (HasFlags(first)) {
        object["flags"] = FlagNumbers(first.Mark.Kind, first.Mark.Flags);
        object["value"] = first.Mark.Value;
    }
    // Given for any map that holds three bytes, also when they are no known marking and the kind
    // is "none".
    object["bytes"] = first.Kind == TFirstMapKind::Marking ? nlohmann::ordered_json(Hex(first.Bytes))
                                                           : nlohmann::ordered_json(nullptr);
    object["maps"] =
        first.Kind == TFirstMapKind::Error ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(first.Maps);
    // One key serves two cases: the error when the file gave no map to tell of, or else the damage
    // met after the maps found.
    object["error"] = !first.Failed()                      ? nlohmann::ordered_json(nullptr)
                      : first.Kind == TFirstMapKind::Error ? nlohmann::ordered_json(first.Error)
                                                           : nlohmann::ordered_json(first.Damage);
    return object;
}

std::string JsonLine(const nlohmann::ordered_json& object) {
    // An indent of -1 keeps the object on one line, and false leaves UTF-8 unescaped. Without the
    // replace handler, dump throws on a name that is not valid UTF-8.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
