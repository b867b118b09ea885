// What `show --recursive` costs the system per file, counted by the file
// layer: the folder's listing tells a regular file, so a minimal file is the
// open, its fstat, one read of its headers and the close.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/Commands.h"
#include "iff/FileLayer.h"
#include "iff/IffReader.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32

namespace {

// The system calls of one `show --recursive` over a folder of `files`
// minimal palettes, and the lines it printed.
struct TShowCost {
    std::uint64_t Calls = 0;
    int Lines = 0;
};

TShowCost ShowFolderOf(const TempDir& dir, int files) {
    const std::string folder = "tree" + std::to_string(files);
    std::filesystem::create_directory(PathOfUtf8(dir.PathOf(folder)));
    for (int i = 0; i < files; ++i) dir.Write(folder + "/" + std::to_string(i) + ".pal", PaletteFile(0, 0, 0));
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    TShowCost cost;
    if (!out) return cost;
    {
        TOutput output(out, out);
        TShowArgs args;
        args.Paths = {dir.PathOf(folder)};
        args.Recursive = true;
        args.Extensions.Items = {"pal"};
        ResetSystemCallsForTests();
        EXPECT_EQ(RunShow(args, output), 0);
        cost.Calls = SystemCallsForTests();
    }
    std::rewind(out);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) cost.Lines += c == '\n';
    std::fclose(out);
    return cost;
}

// Two folders of different sizes tell the cost per file from the walk's own.
TEST(ShowCostTest, AMinimalFileInAWalkCostsFourSystemCalls) {
    IffInit();
    TempDir dir;
    const TShowCost few = ShowFolderOf(dir, 10);
    const TShowCost many = ShowFolderOf(dir, 30);
    EXPECT_EQ(few.Lines, 10);
    EXPECT_EQ(many.Lines, 30);
    EXPECT_LE(many.Calls - few.Calls, 20u * 4) << (many.Calls - few.Calls) / 20.0 << " per file";
}

}  // namespace

#endif
