#include "cli/NameText.h"

#include <filesystem>

namespace {

// Where a backslash separates folders it is part of every path, not of a
// name, and no name can hold one.
constexpr bool BackslashSeparates = std::filesystem::path::preferred_separator == '\\';

bool InRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// The length of the well-formed UTF-8 character that text starts with (its
// code point in `code`), or 0 when its first byte starts none: a stray
// continuation byte, an overlong form, a surrogate, a code point beyond
// U+10FFFF or a character cut short.
std::size_t CharAt(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // what the second byte may be
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || !InRange(byte(1), low, high)) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!InRange(byte(i), 0x80, 0xBF)) return 0;
    code = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (byte(i) & 0x3F);
    return length;
}

bool IsControl(char32_t code) { return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F); }

void AppendOctal(std::string& out, unsigned char c) {
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

void AppendControl(std::string& out, std::string_view bytes, char32_t code) {
    const char* letters = "abtnvfr";  // for codes 7 to 13
    if (code >= 7 && code <= 13) {
        out += '\\';
        out += letters[code - 7];
        return;
    }
    for (const char c : bytes) AppendOctal(out, static_cast<unsigned char>(c));
}

// Appends text with control characters and bytes that are not UTF-8
// escaped, and with quotes and backslashes too when `quoting`.
void AppendEscaped(std::string& out, std::string_view text, bool quoting) {
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = CharAt(text, code);
        if (length == 0) {
            AppendOctal(out, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        const std::string_view bytes = text.substr(0, length);
        if (IsControl(code)) {
            AppendControl(out, bytes, code);
        } else if (quoting && (code == '"' || code == '\\')) {
            out += '\\';
            out += static_cast<char>(code);
        } else {
            out += bytes;
        }
        text.remove_prefix(length);
    }
}

}  // namespace

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = CharAt(text, code);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

bool IsPlainName(std::string_view name) {
    while (!name.empty()) {
        char32_t code = 0;
        const std::size_t length = CharAt(name, code);
        if (length == 0 || IsControl(code) || code == '"' || (code == '\\' && !BackslashSeparates)) return false;
        name.remove_prefix(length);
    }
    return true;
}

std::string QuotedName(std::string_view name) {
    if (IsPlainName(name)) return std::string(name);
    std::string out(1, '"');
    AppendEscaped(out, name, true);
    out += '"';
    return out;
}

std::string EscapedControls(std::string_view text) {
    std::string out;
    AppendEscaped(out, text, false);
    return out;
}

std::string LogLineNaming(std::string_view line, std::string_view name) {
    if (name.empty() || !line.starts_with(name)) return EscapedControls(line);
    return QuotedName(name) + EscapedControls(line.substr(name.size()));
}
