// File names as the report prints them: a name that could forge a line,
// reach a terminal as an escape sequence or not read back as the same bytes
// is written in double quotes with C escapes, as git and ls write it.
#pragma once

#include <string>
#include <string_view>

// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view text);

// A name that holds no control character (C0, DEL or C1), no double quote,
// no backslash (except where it separates folders, on Windows) and no byte
// that is not UTF-8.
bool IsPlainName(std::string_view name);

// A plain name as it stands; any other in double quotes, with \n, \t, \",
// \\ and the other C escapes, \ooo for each byte of a control character or
// of what is not UTF-8. Letters beyond ASCII stay as they are.
std::string QuotedName(std::string_view name);

// Text with its control characters and bytes that are not UTF-8 escaped as
// inside QuotedName, and nothing else changed: for text that is not a name
// but may hold one, such as an error's message.
std::string EscapedControls(std::string_view text);

// A log line the core composed with `name` at its start: the name quoted as
// QuotedName does, control characters in the rest escaped. A line that does
// not start with the name has only its control characters escaped.
std::string LogLineNaming(std::string_view line, std::string_view name);
