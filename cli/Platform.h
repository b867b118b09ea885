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

// Standard input, output and error carry the bytes as they are: on
// Windows they are made binary streams, so that lines end in LF as
// elsewhere. Nothing to do elsewhere.
void UseBinaryStreams();

// Whether the stream goes to a terminal (on Windows: a console).
bool IsTerminal(std::FILE* stream);

// On Windows: whether the program was started from Explorer, by a double
// click, and so has a console of its own that closes as it ends (no other
// process shares it) and writes to it. False elsewhere.
bool StartedOutsideAConsole();
// Tells the user a message in a box that waits for them (Windows only).
void ShowMessageBox(const std::string& text);

// Writes UTF-8 text to a stream that is a terminal. A Windows console is
// given UTF-16, which it shows whatever its code page; bytes would be read
// in that code page. Returns 0, or the errno of a write that failed.
int WriteToTerminal(std::FILE* stream, std::string_view text);

// A file argument as the program takes it.
struct TArgumentName {
    std::string Name;
    std::string Error;  // a pattern that matched nothing; empty otherwise
};
// On Windows the shell leaves wildcards to the program: `*` and `?` in the
// last component of a name are expanded to the names they match there, in
// name order, "." and ".." never; a name that exists as written is taken as
// written, and a pattern that matches nothing is an error naming it.
// Elsewhere the shell has expanded them, and every name is taken as written.
std::vector<TArgumentName> ExpandWildcards(const std::vector<std::string>& names);
