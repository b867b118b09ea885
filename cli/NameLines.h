// Names read one a line from a stream such as standard input, as `find`
// or `dir /b` writes them: a line break is LF or CR LF, blank lines are
// skipped, and the text may be UTF-8 (with or without a byte-order mark)
// or UTF-16 after its mark. On Windows a name that is not UTF-8 is read in
// the system's code page.
#pragma once

#include <cstdio>
#include <string>

#include "operations/BatchText.h"

class TNameLines {
public:
    explicit TNameLines(std::FILE* stream) : stream_(stream) {}

    // False at the end of the stream; raises std::runtime_error when it
    // cannot be read.
    bool Next(std::string& name);

private:
    bool Fill();  // false at the end

    std::FILE* stream_;
    TBatchTextDecoder decoder_;
    std::string text_;
    std::size_t pos_ = 0;
    bool ended_ = false;
};
