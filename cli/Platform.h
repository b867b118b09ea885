// What the command line asks of the platform, all in this one place, so
// that the rest stays portable.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The arguments as UTF-8. On Windows they are taken from the wide command
// line, since the narrow ones are in the system's code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output and error carry the program's bytes as they are: on
// Windows they are made binary streams, so that lines end in LF as
// elsewhere. Nothing to do elsewhere.
void UseBinaryStreams();

// Whether the stream goes to a terminal (on Windows: a console).
bool IsTerminal(std::FILE* stream);

// Writes UTF-8 text to a stream that is a terminal. A Windows console is
// given UTF-16, which it shows whatever its code page; bytes would be read
// in that code page.
void WriteToTerminal(std::FILE* stream, std::string_view text);
