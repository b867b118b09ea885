/*
 * Turns a comma-separated list of flag names or numbers into a marking's flag bits, and flag bits
 * back into numbers and help text. Names, numbers and their order come from the flag catalogue, so
 * parsing, error messages and help agree. ParseFlagList gathers the items as record bits, where
 * texture and effect flags take separate ranges, and converts the sum to the marking's own bits at
 * the end. A list that does not fit is answered with a message in the result.
 */
#include "cli/FlagList.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "marking/FlagCatalogue.h"
#include "operations/IntegerText.h"

namespace {

TMarkKind KindOf(TFlagAction action) {
    return action == TFlagAction::faTextureFlags ? TMarkKind::mkTexture : TMarkKind::mkEffect;
}

// The record bits a kind's flags take.
int RecordBitsOf(TMarkKind kind) { return ((1 << FlagsPerKind) - 1) << RecordShift(kind); }

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes beyond ASCII can be as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

const TFlagEntry* FindName(TMarkKind kind, const std::string& name) {
    for (const TFlagEntry& flag : FlagsOf(kind))
        if (name == flag.Name) return &flag;
    return nullptr;
}

// "specular, replacement, flag3, flag4 or 1, 2, 4, 8"
std::string AllowedFlags(TMarkKind kind) {
    std::string names, numbers;
    for (const TFlagEntry& flag : FlagsOf(kind)) {
        if (!names.empty()) {
            names += ", ";
            numbers += ", ";
        }
        names += flag.Name;
        numbers += std::to_string(FlagNumber(flag));
    }
    return names + " or " + numbers;
}

}  // namespace

std::vector<int> FlagNumbers(TMarkKind kind, std::uint8_t flags) {
    std::vector<int> numbers;
    // Any other kind has no flags to name, so it gives an empty list.
    if (kind != TMarkKind::mkTexture && kind != TMarkKind::mkEffect) return numbers;
    for (const TFlagEntry& flag : FlagsOf(kind))
        if ((flags >> flag.Bit) & 1) numbers.push_back(FlagNumber(flag));
    return numbers;
}

std::string FlagListHelp() {
    std::string help;
    for (const TMarkKind kind : {TMarkKind::mkTexture, TMarkKind::mkEffect}) {
        help += kind == TMarkKind::mkTexture ? "texture" : "; effect";
        const char* separator = " ";
        for (const TFlagEntry& flag : FlagsOf(kind)) {
            help.append(separator).append(flag.Name).append(" ").append(std::to_string(FlagNumber(flag)));
            separator = ", ";
        }
    }
    return help;
}

TFlagList ParseFlagList(TFlagAction action, std::string_view list, std::string_view option) {
    const bool texture = action == TFlagAction::faTextureFlags;
    const char* aFlag = texture ? "a texture flag" : "an effect flag";
    const char* anOtherFlag = texture ? "an effect flag" : "a texture flag";
    const TMarkKind own = KindOf(action);
    const TMarkKind other = texture ? TMarkKind::mkEffect : TMarkKind::mkTexture;
    // The mask for the range check below: 15 for texture flags, 240 for effect flags.
    const int ownBits = RecordBitsOf(own);
    const std::string allowed = AllowedFlags(own);

    TFlagList result;
    int bits = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view item = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        const std::string name = Lower(item);
        // Catches an empty list as well as "1,,2" and "1,": after a last comma, start equals the
        // list's size, where substr still yields an empty item.
        if (name.empty()) {
            result.Error = std::string(option) + ": an empty item in \"" + std::string(list) + "\"";
            return result;
        }
        if (const TFlagEntry* flag = FindName(own, name)) {
            bits |= FlagNumber(*flag);
        } else if (const auto number = TryParseInteger(item)) {
            // For a texture, 3 passes as 1 + 2, while 16 has a bit outside the mask and is
            // refused. Zero passes and sets nothing.
            if (*number < 0 || (*number & ~ownBits) != 0) {
                result.Error = std::string(option) + ": " + std::string(item) + " is not " + aFlag + " (" + allowed +
                               ", or a sum of the numbers)";
                return result;
            }
            // Or-ing rather than adding makes repeats harmless: "3,1" stays 3.
            bits |= *number;
        } else {
            // A name of the other kind gets its own wording, so the user learns that the flag
            // exists but not for this action.
            result.Error = std::string(option) + ": \"" + std::string(item) + "\" is " +
                           (FindName(other, name) ? anOtherFlag : "no flag") + "; the flags are " + allowed;
            return result;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Reached only when every item fitted; the error returns leave Flags at 0.
    result.Flags = RecordFlags(own, bits);
    return result;
}
