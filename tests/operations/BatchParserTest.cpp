/*
 * Feeds batch texts to the parser and compares the records it yields, each made of two integer
 * fields and a name that runs to the end of the line. Good texts are read in a loop until Next
 * returns false; bad fields must raise an error yet leave the parser at the start of the following
 * record. The same table of good texts is then read again from a file, padded so that block
 * boundaries cut through the cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "iff/FileLayer.h"
#include "operations/BatchFile.h"
#include "tests/support/TempDir.h"

// GoogleTest finds PrintTo through the namespace of the argument's type, so this one stands
// outside the unnamed namespace.
static void PrintTo(const TBatchRecord& r, std::ostream* os) {
    *os << "{" << r.Flags << ", " << r.Value << ", \"" << r.RawName << "\"}";
}

namespace {

// One record object serves every read, so anything left over from the record before would show up
// in the comparison.
std::vector<TBatchRecord> ParseAll(std::string_view text) {
    TBatchParser parser(text);
    std::vector<TBatchRecord> records;
    TBatchRecord record;
    while (parser.Next(record)) records.push_back(record);
    return records;
}

struct ParseCase {
    std::string label;
    std::string text;
    std::vector<TBatchRecord> expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }

// A field ends after 32 characters. With 32 zeros in front, the flags are 0, the 5 becomes the
// value and " 1 a" the name; with 31 zeros, the 5 is the 32nd character and still belongs to the
// flags.
const std::string Zeros32(32, '0');

// Line breaks count as blanks before a field but end a name, so "7\\n3 4 b" takes 3 as its value
// and " 4 b" as its name. The name keeps the blank that separates it from the value.
const std::vector<ParseCase> ParseCases = {
    {"OneLine", "5 300 floor", {{5, 300, " floor"}}},
    {"TwoBlanksBeforeName", "1 0  a", {{1, 0, "  a"}}},
    {"BlanksInsideAndAfterNameStay", "1 0 a b  \n", {{1, 0, " a b  "}}},
    {"TrailingLineBreaks", "1 0 a\n\n\n", {{1, 0, " a"}}},
    {"LeadingAndBetweenEmptyLines", "\n\n1 0 a\n\n \t\n2 3 b\n", {{1, 0, " a"}, {2, 3, " b"}}},
    {"Empty", "", {}},
    {"OnlyBlankCodes", " \n\t\r\n\x01", {}},
    {"RecordSplitOverTwoLines", "7\n3 4 b", {{7, 3, " 4 b"}}},
    {"NameEmptyWhenValueEndsTheLine", "1 2\n3 4 b\n", {{1, 2, ""}, {3, 4, " b"}}},
    {"NameEmptyAtEndOfText", "5 300", {{5, 300, ""}}},
    {"CrLf", "1 2 a\r\n3 4 b\r\n", {{1, 2, " a"}, {3, 4, " b"}}},
    {"LoneCrDropped", "1 2 a\rb\r\n3 4 c\r", {{1, 2, " ab"}, {3, 4, " c"}}},
    {"TabsSeparateFields", "\t5\t300\tname", {{5, 300, "\tname"}}},
    {"HexAndSignedFields", "$10 -0x1F a\nx7 +4 b", {{16, -31, " a"}, {7, 4, " b"}}},
    {"Utf8Name", "1 2 caf\xC3\xA9.pal", {{1, 2, " caf\xC3\xA9.pal"}}},
    {"Field32Characters", Zeros32 + "5 1 a", {{0, 5, " 1 a"}}},
    {"FieldOf31ZerosAndDigit", Zeros32.substr(1) + "5 1 a", {{5, 1, " a"}}},
};

class BatchParse : public testing::TestWithParam<ParseCase> {};

TEST_P(BatchParse, Records) { EXPECT_EQ(ParseAll(GetParam().text), GetParam().expected); }

// The labels become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, BatchParse, testing::ValuesIn(ParseCases),
                         [](const auto& info) { return info.param.label; });

struct BadFieldCase {
    std::string label;
    std::string text;
    TBatchRecord after;  // the record that follows the bad one
};

void PrintTo(const BadFieldCase& c, std::ostream* os) { *os << c.label; }

// In "q\\n2 a" the flags are bad, yet the value 2 and the name on the next line are still consumed
// as part of the same record.
const std::vector<BadFieldCase> BadFieldCases = {
    {"FlagsX", "x 0 a\n1 2 b", {1, 2, " b"}},
    {"ValueNotInteger", "1 y a\n1 2 b", {1, 2, " b"}},
    {"ValueOnNextLine", "q\n2 a\n1 2 b", {1, 2, " b"}},
    // Bytes of 128 and above belong to the field; they are not skipped.
    {"HighByteInField", "1\xC3\xA9 2 a\n3 4 b", {3, 4, " b"}},
    {"ValueOutOfRange", "1 2147483648 a\n3 4 b", {3, 4, " b"}},
};

class BatchBadField : public testing::TestWithParam<BadFieldCase> {};

TEST_P(BatchBadField, RaisesInvalidNumericInputAfterTheWholeRecord) {
    TBatchParser parser(GetParam().text);
    // The values 99 and "untouched" show whether a failed read has written to the caller's record.
    TBatchRecord record{99, 99, "untouched"};
    try {
        parser.Next(record);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), IoInvalidNumericInput);
        EXPECT_EQ(std::string(e.what()), "Invalid numeric input");
    }
    EXPECT_EQ(record, (TBatchRecord{99, 99, "untouched"}));
    // The bad record's name was read as well: the next read starts on the next line.
    ASSERT_TRUE(parser.Next(record));
    EXPECT_EQ(record, GetParam().after);
    EXPECT_FALSE(parser.Next(record));
}

INSTANTIATE_TEST_SUITE_P(Texts, BatchBadField, testing::ValuesIn(BadFieldCases),
                         [](const auto& info) { return info.param.label; });

TEST(BatchParse, FieldMissingAtEndOfTextIsInvalid) {
    // A record that has begun but lacks its value is an error, not a quiet end. The read after it
    // returns false, so a loop that catches the error still comes to an end.
    for (const std::string text : {"5", "5 \n\n"}) {
        TBatchParser parser(text);
        TBatchRecord record;
        EXPECT_THROW(parser.Next(record), EInOutError) << text;
        EXPECT_FALSE(parser.Next(record));
    }
}

TEST(BatchParse, NeverReadsPastTheText) {
    // The view ends inside a larger buffer; what lies beyond must not count.
    const std::string buffer = "1 2 ab 3 4 c\n";
    // The view covers "1 2 a" only; the b right behind it would join the name if the parser looked
    // further.
    TBatchParser parser(std::string_view(buffer).substr(0, 5));
    TBatchRecord record;
    ASSERT_TRUE(parser.Next(record));
    EXPECT_EQ(record, (TBatchRecord{1, 2, " a"}));
    EXPECT_FALSE(parser.Next(record));
}

TEST(BatchRecordFlags, SplitIntoTextureAndEffectBits) {
    struct Case {
        std::int32_t flags;
        std::uint8_t texture, effect;
    };
    // Bits 0 to 3 are the texture flags and bits 4 to 7 the effect flags; higher bits are ignored.
    // 144 is 0x90, which gives effect flags 9 and no texture flags.
    for (const Case c : {Case{1, 1, 0}, Case{144, 0, 0b1001}, Case{0xFF, 0xF, 0xF}, Case{0x1F0, 0, 0xF},
                         Case{-1, 0xF, 0xF}, Case{0x25, 0x5, 0x2}}) {
        EXPECT_EQ(RecordTextureFlags(c.flags), c.texture) << c.flags;
        EXPECT_EQ(RecordEffectFlags(c.flags), c.effect) << c.flags;
    }
}

}  // namespace

namespace {

// Read from the file a block at a time, every case parses as from its text,
// wherever the block boundaries fall: in a field, in a name, between CR and LF.
TEST(BatchParseFile, ReadsAsTheTextDoesAcrossBlockBoundaries) {
    TempDir dir;
    constexpr std::size_t Block = 64 * 1024;
    for (const ParseCase& c : ParseCases) {
        // The padding leaves shift + 1 characters of the case in the first block. With shift 5, "1
        // 2 a\\r" ends that block and its "\\n" opens the next.
        for (const std::size_t shift : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
            // Blank lines push the case's text to end just past the first block.
            const std::size_t pad = Block - std::min(Block, shift + 1);
            const std::string text = std::string(pad, '\n') + c.text;
            const std::string path = dir.Write("batch.txt", text);
            TBatchParser parser = TBatchParser::ForFile(path);
            std::vector<TBatchRecord> records;
            TBatchRecord record;
            while (parser.Next(record)) records.push_back(record);
            EXPECT_EQ(records, c.expected) << c.label << " shifted by " << shift;
        }
    }
}

// The blank before the name counts towards the limit. What exceeds it has to be skipped up to the
// line break, or the leftover n's would be taken for the next record's flags.
TEST(BatchParseFile, AnOverlongNameIsCutAndTheNextRecordStillRead) {
    const std::string longName(TBatchParser::MaxNameLength + 1000, 'n');
    const auto records = ParseAll("1 2 " + longName + "\n3 4 b\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].RawName.size(), TBatchParser::MaxNameLength);
    EXPECT_EQ(records[1], (TBatchRecord{3, 4, " b"}));
}

}  // namespace
