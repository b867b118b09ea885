// The progress line: on standard error when it is a terminal, never in the
// files' lines, and nothing when standard error is not a terminal.
#include <gtest/gtest.h>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"

namespace {

class ProgressTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.pal", "b.pal", "c.pal"})
            files.push_back(dir.Write(name, FixtureNamed("plain.pal").Bytes));
        batch = dir.Write("batch.txt", "1 0 a.pal\n1 0 b.pal\n1 0 c.pal\n");
    }
    TempDir dir;
    std::vector<std::string> files;
    std::string batch;
};

#ifndef _WIN32
// Through a pseudo-terminal, which the tests make on Linux only.
TEST_F(ProgressTest, OnATerminalItCountsTheFilesDoneOfAllWhereTheTotalIsKnown) {
    // The first file always draws the line. A walk shows files as it meets
    // them, so its total is not known before.
    const std::vector<std::pair<std::vector<std::string>, std::string>> commands = {
        {{"show", files[0], files[1], files[2]}, "\r1/3 files"},
        {{"show", "--recursive", dir.Path()}, "\r1 files"},
        {{"set", "--dry-run", "--texture", files[0], files[1], files[2]}, "\r1/3 files"},
        {{"batch", "--dry-run", batch}, "\r1/3 files"},
    };
    for (const auto& [args, first] : commands) {
        const TCliRun run = RunCli(args, {.WorkingDir = {}, .ErrOnTerminal = true});
        EXPECT_EQ(run.Status, 0) << args[1] << run.Err;
        EXPECT_NE(run.Err.find(first), std::string::npos) << args[1] << ": " << run.Err;
        EXPECT_GE(run.OutLines().size(), 3u) << args[1];
        EXPECT_EQ(run.Out.find(" files"), std::string::npos) << args[1] << ": " << run.Out;
    }
}
#endif

TEST_F(ProgressTest, NothingWhenStandardErrorIsNotATerminal) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"show", files[0], files[1], files[2]}, {"batch", "--dry-run", batch}}) {
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.Status, 0) << args[0];
        EXPECT_EQ(run.Err, "") << args[0];
    }
}

}  // namespace
