// The one integer syntax for text typed or read by the user: leading blanks,
// an optional sign, decimal digits or hex digits after "$", "x", "X", "0x" or
// "0X", nothing after, and a 32-bit signed range.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& text);  // "'text' is not a valid integer value"
};

std::optional<std::int32_t> TryParseInteger(std::string_view text);
std::int32_t ParseInteger(std::string_view text);  // throws EConvertError
