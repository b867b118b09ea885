// The report's lines go out in blocks when standard output is no terminal,
// and still in their order among the notes of standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/Output.h"

#if defined(__GLIBC__)

namespace {

// A stream that keeps what reaches it and counts the writes it is given,
// as the system calls a file or a pipe would be.
struct TCountedSink {
    std::string Bytes;
    int Writes = 0;
};

std::FILE* OpenCounted(TCountedSink& sink) {
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char* bytes, std::size_t size) -> ssize_t {
        auto& s = *static_cast<TCountedSink*>(cookie);
        ++s.Writes;
        s.Bytes.append(bytes, size);
        return static_cast<ssize_t>(size);
    };
    return fopencookie(&sink, "w", functions);
}

TEST(OutputBlockTest, LinesGoOutInBlocksAndKeepTheirPlaceAmongNotes) {
    TCountedSink sink;
    std::FILE* stream = OpenCounted(sink);
    ASSERT_NE(stream, nullptr);
    std::string expected;
    {
        TOutput output(stream, stream);  // both streams into one, as 2>&1 shows them
        for (int i = 0; i < 1000; ++i) {
            const std::string line = "file-" + std::to_string(i) + ".pal: marked";
            output.Line(line);
            expected += line + "\n";
            if (i == 500) {
                output.Note("a note after line 500");
                expected += "a note after line 500\n";
            }
        }
        EXPECT_TRUE(output.Finish());
    }
    std::fclose(stream);
    EXPECT_EQ(sink.Bytes, expected);
    // One line a write would be a thousand.
    EXPECT_LE(sink.Writes, 20);
}

}  // namespace

#endif
