/*
 * Pins down which texts count as a 32-bit integer, running each through both entry points.
 * TryParseInteger returns nullopt for a refused text, and ParseInteger must agree with it by
 * throwing an error that quotes the text unchanged.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "operations/IntegerText.h"

namespace {

struct IntegerCase {
    std::string text;
    std::optional<std::int32_t> expected;  // nullopt: refused
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << "'";
    // A tab is printed as \\t, so that it can be told from spaces in the test output.
    for (char ch : c.text) *os << (ch == '\t' ? std::string("\\t") : std::string(1, ch));
    *os << "'";
}

// The accepted form is leading spaces, one optional sign, an optional hex prefix ($, x or 0x, in
// either case) and at least one digit, with nothing after it. Hex does not wrap: $80000000 is
// refused, while -$80000000 is exactly the lowest value.
const std::vector<IntegerCase> IntegerCases = {
    {"0", 0},
    {"12", 12},
    {" 12", 12},
    {"   7", 7},
    {"+5", 5},
    {"-5", -5},
    {" -42", -42},
    {"007", 7},
    {"$ff", 255},
    {"$FF", 255},
    {"x10", 16},
    {"X1a", 26},
    {"0x1F", 31},
    {"-0x1F", -31},
    {"+$10", 16},
    {"0X7fffffff", 2147483647},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"-$80000000", -2147483647 - 1},
    {"000000000000000000000000000042", 42},
    {"2147483648", std::nullopt},
    {"$80000000", std::nullopt},
    {"$FFFFFFFF", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"12 ", std::nullopt},
    {"1 2", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"\t5", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"+-5", std::nullopt},
    {"- 5", std::nullopt},
    {"0x", std::nullopt},
    {"$", std::nullopt},
    {"-$", std::nullopt},
    {"$g", std::nullopt},
    {"12a", std::nullopt},
    {"1e3", std::nullopt},
    {"0b101", std::nullopt},
    {"00x1", std::nullopt},
    {"x", std::nullopt},
    {"$-1", std::nullopt},
    {"٣", std::nullopt},  // a digit, but not an ASCII one
};

class IntegerSyntax : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerSyntax, AcceptsOrRefuses) {
    const IntegerCase& c = GetParam();
    EXPECT_EQ(TryParseInteger(c.text), c.expected) << "text: '" << c.text << "'";
    if (c.expected) {
        EXPECT_EQ(ParseInteger(c.text), *c.expected);
    } else {
        try {
            ParseInteger(c.text);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + c.text + "' is not a valid integer value");
        }
    }
}

// No name generator is given, as texts like "$ff" cannot be test names; the cases are numbered
// instead.
INSTANTIATE_TEST_SUITE_P(Forms, IntegerSyntax, testing::ValuesIn(IntegerCases));

}  // namespace
