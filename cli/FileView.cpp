#include "cli/FileView.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "cli/FlagList.h"
#include "cli/NameText.h"
#include "operations/Messages.h"

namespace {

TViewKind KindOfMark(TMarkKind kind) {
    switch (kind) {
    case TMarkKind::mkTexture: return TViewKind::Texture;
    case TMarkKind::mkEffect: return TViewKind::Effect;
    case TMarkKind::mkHiRes: return TViewKind::HiRes;
    case TMarkKind::mkNone: break;
    }
    return TViewKind::None;
}

TMarkKind MarkKindOf(TViewKind kind) {
    return kind == TViewKind::Texture  ? TMarkKind::mkTexture
           : kind == TViewKind::Effect ? TMarkKind::mkEffect
                                       : TMarkKind::mkNone;
}

bool HasFlags(TViewKind kind) { return kind == TViewKind::Texture || kind == TViewKind::Effect; }

const char* KindName(TViewKind kind) {
    switch (kind) {
    case TViewKind::Texture: return "texture";
    case TViewKind::Effect: return "effect";
    case TViewKind::HiRes: return "hires";
    case TViewKind::None: return "none";
    case TViewKind::NoPalette: return "no-palette";
    case TViewKind::Error: break;
    }
    return "error";
}

std::string Hex(const TMarkBytes& bytes) {
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", bytes[0], bytes[1], bytes[2]);
    return text;
}

std::string Base64(std::string_view bytes) {
    static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) text += k <= n ? Digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

void SetMarking(TFileView& view, const TMarkBytes& bytes) {
    const TPaletteMark mark = DecodeMark(bytes[0], bytes[1], bytes[2]);
    view.Kind = KindOfMark(mark.Kind);
    view.Flags = mark.Flags;
    view.Value = mark.Value;
    view.Bytes = bytes;
}

}  // namespace

TFileView ViewOfSurvey(const std::string& file, const TPaletteSurvey& survey) {
    TFileView view;
    view.File = file;
    view.Maps = survey.Maps.size();
    view.Error = survey.Damage;
    if (!survey.Found()) return view;
    const TColourMap& first = survey.Maps.front();
    if (first.TooShort)
        view.Kind = TViewKind::None;
    else
        SetMarking(view, first.Bytes);
    return view;
}

TFileView ViewOfError(const std::string& file, const std::string& error) {
    TFileView view;
    view.File = file;
    view.Kind = TViewKind::Error;
    view.Error = error;
    return view;
}

TFileView ViewWith(const TFileView& before, const TMarkBytes& bytes) {
    TFileView after = before;
    // A first map too short is left alone, whatever later maps get.
    if (before.Kind != TViewKind::NoPalette && !FirstMapTooShort(before)) SetMarking(after, bytes);
    return after;
}

std::string Describe(const TFileView& view) {
    switch (view.Kind) {
    case TViewKind::Texture:
    case TViewKind::Effect: {
        std::string text = KindName(view.Kind);
        const std::vector<int> numbers = FlagNumbers(MarkKindOf(view.Kind), view.Flags);
        if (numbers.empty()) {
            text += ", no flags";
        } else {
            text += ", flags";
            for (const int n : numbers) text.append(" ").append(std::to_string(n));
        }
        return text + ", value " + std::to_string(view.Value);
    }
    case TViewKind::HiRes: return "hi-res";
    case TViewKind::None: return view.Bytes ? "not marked" : "colour map too short";
    case TViewKind::NoPalette: return "no palette";
    case TViewKind::Error: break;
    }
    return "error: " + EscapedControls(view.Error);
}

std::string ShowLine(const TFileView& view) {
    const std::string name = QuotedName(view.File);
    if (view.Kind != TViewKind::Error && !view.Error.empty())
        return name + ": " + Describe(view) + "; damaged after it: " + EscapedControls(view.Error);
    if (FirstMapTooShort(view)) return Messages::MapTooShort(name);
    return name + ": " + Describe(view);
}

std::string ErrorLine(const std::string& file, const std::string& error) { return ShowLine(ViewOfError(file, error)); }

nlohmann::ordered_json ToJson(const TFileView& view) {
    nlohmann::ordered_json object;
    object["file"] = view.File;
    if (!IsUtf8(view.File)) object["file_bytes"] = Base64(view.File);
    object["kind"] = KindName(view.Kind);
    object["flags"] = nullptr;
    object["value"] = nullptr;
    if (HasFlags(view.Kind)) {
        object["flags"] = FlagNumbers(MarkKindOf(view.Kind), view.Flags);
        object["value"] = view.Value;
    }
    object["bytes"] = view.Bytes ? nlohmann::ordered_json(Hex(*view.Bytes)) : nlohmann::ordered_json(nullptr);
    object["maps"] =
        view.Kind == TViewKind::Error ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(view.Maps);
    object["error"] = Failed(view) ? nlohmann::ordered_json(view.Error) : nlohmann::ordered_json(nullptr);
    return object;
}

std::string JsonLine(const nlohmann::ordered_json& object) {
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
