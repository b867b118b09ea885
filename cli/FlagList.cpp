#include "cli/FlagList.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "operations/BatchFile.h"
#include "operations/IntegerText.h"

namespace {

struct TFlagName {
    const char* Name;
    int Number;  // the record bit, as the window's caption shows it
};

// In the order of the window's check boxes from the top.
constexpr std::array<TFlagName, 4> TextureNames{{{"specular", 1}, {"replacement", 2}, {"flag3", 4}, {"flag4", 8}}};
constexpr std::array<TFlagName, 4> EffectNames{{{"additive", 128}, {"bloom", 64}, {"uncorrected", 32}, {"flag4", 16}}};

constexpr int TextureBits = 0x0F;
constexpr int EffectBits = 0xF0;

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

const TFlagName* FindName(const std::array<TFlagName, 4>& names, const std::string& name) {
    const auto it = std::find_if(names.begin(), names.end(), [&](const TFlagName& n) { return name == n.Name; });
    return it == names.end() ? nullptr : &*it;
}

}  // namespace

std::vector<int> FlagNumbers(TMarkKind kind, std::uint8_t flags) {
    std::vector<int> numbers;
    if (kind != TMarkKind::mkTexture && kind != TMarkKind::mkEffect) return numbers;
    const auto& names = kind == TMarkKind::mkTexture ? TextureNames : EffectNames;
    for (const TFlagName& n : names) {
        const std::uint8_t bit =
            kind == TMarkKind::mkTexture ? RecordTextureFlags(n.Number) : RecordEffectFlags(n.Number);
        if (flags & bit) numbers.push_back(n.Number);
    }
    return numbers;
}

TFlagList ParseFlagList(TFlagAction action, std::string_view list, std::string_view option) {
    const bool texture = action == TFlagAction::faTextureFlags;
    const char* aFlag = texture ? "a texture flag" : "an effect flag";
    const char* anOtherFlag = texture ? "an effect flag" : "a texture flag";
    const auto& own = texture ? TextureNames : EffectNames;
    const auto& other = texture ? EffectNames : TextureNames;
    const int ownBits = texture ? TextureBits : EffectBits;
    const char* allowed = texture ? "specular, replacement, flag3, flag4 or 1, 2, 4, 8"
                                  : "additive, bloom, uncorrected, flag4 or 128, 64, 32, 16";

    TFlagList result;
    int bits = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view item = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        const std::string name = Lower(item);
        if (name.empty()) {
            result.Error = std::string(option) + ": an empty item in \"" + std::string(list) + "\"";
            return result;
        }
        if (const TFlagName* n = FindName(own, name)) {
            bits |= n->Number;
        } else if (const auto number = TryParseInteger(item)) {
            if (*number < 0 || (*number & ~ownBits) != 0) {
                result.Error = std::string(option) + ": " + std::string(item) + " is not " + aFlag + " (" + allowed +
                               ", or a sum of the numbers)";
                return result;
            }
            bits |= *number;
        } else {
            result.Error = std::string(option) + ": \"" + std::string(item) + "\" is " +
                           (FindName(other, name) ? anOtherFlag : "no flag") + "; the flags are " + allowed;
            return result;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    result.Flags = texture ? RecordTextureFlags(bits) : RecordEffectFlags(bits);
    return result;
}
