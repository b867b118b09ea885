// The text of a batch file as Notepad may have saved it: UTF-8 with or
// without a byte-order mark, or UTF-16 (little or big endian) after its
// mark. The parser reads UTF-8; this turns the file's bytes into that, a
// block at a time.
#pragma once

#include <string>
#include <string_view>

class TBatchTextDecoder {
public:
    // The next bytes of the file, as UTF-8; `atEnd` once the file has no
    // more, so that what is held is let out. May return nothing before the
    // end while it holds bytes it cannot tell yet.
    std::string Decode(std::string_view raw, bool atEnd);

private:
    enum class TEncoding { Unknown, Utf8, Utf16Le, Utf16Be };
    std::string DecodeUtf16(bool atEnd);

    TEncoding encoding_ = TEncoding::Unknown;
    std::string held_;       // bytes before the mark is known, or half a UTF-16 unit
    char32_t highHalf_ = 0;  // a UTF-16 high surrogate waiting for its low half
};

// A name as the system's code page writes it, in UTF-8: on Windows a name
// that is not UTF-8 is read in the ANSI code page, as the window's names
// were; elsewhere names are bytes and stay as they are.
std::string NameInUtf8(std::string_view name);
