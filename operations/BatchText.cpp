/*
 * Turns the raw bytes of a text file, given block by block, into UTF-8. Decode gathers each block
 * in held_, settles the encoding once from the first bytes, and then hands the bytes on or has
 * DecodeUtf16 convert them. What a block's end cuts in UTF-16 text waits in held_ or highHalf_ for
 * the next call, so blocks must come in file order and the last call must pass atEnd. NameInUtf8
 * shares none of this state and converts one name at a time.
 */
#include "operations/BatchText.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The range of c picks one to four bytes: U+20AC takes the third branch and gives E2 82 AC. The
// caller must pass no surrogate and nothing past U+10FFFF, since neither is checked here.
void AppendUtf8(std::string& out, char32_t c) {
    const auto byte = [&](char32_t v) { out.push_back(static_cast<char>(v)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

bool StartsWith(const std::string& text, std::string_view prefix) { return text.starts_with(prefix); }

}  // namespace

std::string TBatchTextDecoder::Decode(std::string_view raw, bool atEnd) {
    held_.append(raw);
    if (encoding_ == TEncoding::Unknown) {
        // The longest mark is three bytes.
        if (held_.size() < 3 && !atEnd) return {};
        if (StartsWith(held_, "\xEF\xBB\xBF")) {
            encoding_ = TEncoding::Utf8;
            held_.erase(0, 3);
        } else if (StartsWith(held_, "\xFF\xFE")) {
            encoding_ = TEncoding::Utf16Le;
            held_.erase(0, 2);
        } else if (StartsWith(held_, "\xFE\xFF")) {
            encoding_ = TEncoding::Utf16Be;
            held_.erase(0, 2);
        } else {
            // Without a mark the held bytes are text already, so none are erased.
            encoding_ = TEncoding::Utf8;
        }
    }
    // Emptying held_ keeps these bytes from coming out again with the next block. They are not
    // checked, and a sequence cut by the block's end goes out in two parts.
    if (encoding_ == TEncoding::Utf8) return std::exchange(held_, {});
    return DecodeUtf16(atEnd);
}

std::string TBatchTextDecoder::DecodeUtf16(bool atEnd) {
    std::string out;
    std::size_t i = 0;
    // An odd last byte is left for the next call to complete.
    for (; i + 1 < held_.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(held_[i]), b1 = static_cast<unsigned char>(held_[i + 1]);
        const char32_t unit = encoding_ == TEncoding::Utf16Le ? (b1 << 8 | b0) : (b0 << 8 | b1);
        if (highHalf_ != 0) {
            const char32_t high = std::exchange(highHalf_, 0);
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // Each half carries ten bits: D83D then DE00 gives 0x10000 + 0xF400 + 0x200 =
                // U+1F600.
                AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            // The waiting high half got no low one. The current unit is still handled below, as it
            // may be a character or a new high half.
            AppendUtf8(out, Replacement);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            highHalf_ = unit;
        else
            AppendUtf8(out, unit >= 0xDC00 && unit <= 0xDFFF ? Replacement : unit);
    }
    held_.erase(0, i);
    // A lone high half followed by an odd byte gives one replacement, not two.
    if (atEnd) {
        // Half a unit, or a high half with no low one.
        if (highHalf_ != 0 || !held_.empty()) AppendUtf8(out, Replacement);
        highHalf_ = 0;
        held_.clear();
    }
    return out;
}

#ifdef _WIN32
namespace {

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        // The smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        char32_t value = 0, least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, value = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, value = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, value = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = value << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace
#endif

std::string NameInUtf8(std::string_view name) {
#ifdef _WIN32
    // The UTF-8 test comes first, so bytes valid in both readings are kept as UTF-8.
    if (name.empty() || IsValidUtf8(name)) return std::string(name);
    const int size = static_cast<int>(name.size());
    // This first call only measures. The explicit size means no terminator is counted or written.
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
    if (wideLength <= 0) return std::string(name);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), wideLength);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
#else
    return std::string(name);
#endif
}
