// What the command line asks of the platform, all in this one place, so
// that the rest stays portable.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The arguments as UTF-8. On Windows they are taken from the wide command
// line, since the narrow ones are in the system's code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// For as long as it lives, standard output and error carry the program's
// UTF-8 bytes as they are: on Windows as binary streams (lines end in LF as
// elsewhere), and a console among them is switched to UTF-8 and switched
// back afterwards. Nothing to do elsewhere.
class TUtf8Streams {
public:
    TUtf8Streams();
    ~TUtf8Streams();
    TUtf8Streams(const TUtf8Streams&) = delete;
    TUtf8Streams& operator=(const TUtf8Streams&) = delete;

private:
    unsigned consoleCodePage_ = 0;  // the one to put back; 0: none changed
};

// Whether the stream goes to a terminal (on Windows: a console).
bool IsTerminal(std::FILE* stream);

// Whether a folder's entry is a symbolic link, not followed; on Windows any
// reparse point, a junction too, which the standard library there cannot tell.
bool IsLink(const std::filesystem::directory_entry& entry);
