// A batch file's bytes as UTF-8, whichever way the file was cut into blocks.
#include <gtest/gtest.h>

#include "operations/BatchText.h"

namespace {

// All at once, and a byte at a time: a mark or a UTF-16 unit split across
// two reads is read the same.
std::string Decoded(const std::string& bytes, bool byteAtATime) {
    TBatchTextDecoder decoder;
    std::string out;
    if (byteAtATime) {
        for (const char c : bytes) out += decoder.Decode(std::string_view(&c, 1), false);
        return out + decoder.Decode({}, true);
    }
    return decoder.Decode(bytes, true);
}

TEST(BatchTextTest, MarksAreDroppedAndUtf16BecomesUtf8) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1 0 a.pal\n", "1 0 a.pal\n"},
        {"\xEF\xBB\xBF"
         "1 0 a.pal\n",
         "1 0 a.pal\n"},
        {std::string("\xFF\xFE"
                     "1\0 \0\xDC\0\n\0",
                     10),
         "1 \xC3\x9C\n"},
        {std::string("\xFE\xFF\0"
                     "1\0 \0\xDC\0\n",
                     10),
         "1 \xC3\x9C\n"},
        // A pair of surrogates is one character; a lone half, or half a unit at the end, is U+FFFD.
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a"},
        {std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a\xEF\xBF\xBD"},
        // Shorter than a mark: as it is.
        {"1", "1"},
        {"", ""},
        // A mark of UTF-8 only at the start.
        {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Decoded(bytes, false), text) << testing::PrintToString(bytes);
        EXPECT_EQ(Decoded(bytes, true), text) << testing::PrintToString(bytes);
    }
}

}  // namespace
