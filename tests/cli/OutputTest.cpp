// A report that cannot be written: the run ends at the end of the file under
// way, with a message on standard error and exit status 1, and every file
// is whole, marked or as it was.
#include <gtest/gtest.h>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

#ifndef _WIN32
// A full disk is /dev/full, which Linux has and Windows has not.

const std::string Lost = "palette-flags-cli: cannot write the report: No space left on device";

struct TFullCase {
    std::vector<std::string> Args;  // "{a}", "{b}" and "{batch}" stand for the files
    bool ErrFull = false;           // standard error full, else standard output
    std::size_t Marked = 0;         // of a and b, in order
    std::size_t OutLines = 0;       // written to standard output when it is not full
};

class FullOutputTest : public testing::Test {
protected:
    void SetUp() override {
        a = dir.Write("a.pal", FixtureNamed("plain.pal").Bytes);
        b = dir.Write("b.pal", FixtureNamed("plain.pal").Bytes);
        batch = dir.Write("batch.txt", "1 0 a.pal\n1 0 b.pal\n");
    }
    std::vector<std::string> Args(std::vector<std::string> args) const {
        for (std::string& arg : args) arg = arg == "{a}" ? a : arg == "{b}" ? b : arg == "{batch}" ? batch : arg;
        return args;
    }
    TempDir dir;
    std::string a, b, batch;
};

TEST_F(FullOutputTest, TheRunEndsAfterTheFileUnderWayAndFails) {
    const std::string plain = FixtureNamed("plain.pal").Bytes;
    const std::string marked = WithMark(plain, std::string("\x5F\x10\x00", 3), {20});
    const auto state = [&](const std::string& path) -> std::string {
        const std::string bytes = ReadWholeFile(path);
        return bytes == marked ? "marked" : bytes == plain ? "untouched" : "neither marked nor untouched";
    };
    const std::vector<TFullCase> cases = {
        {{"show", "{a}", "{b}"}, false, 0, 0},
        {{"show", "--json", "{a}", "{b}"}, false, 0, 0},
        // In order: on workers b may be done before a's line is lost.
        {{"set", "--jobs", "1", "--texture", "--flags", "1", "{a}", "{b}"}, false, 1, 0},
        {{"set", "--jobs", "1", "--json", "--texture", "--flags", "1", "{a}", "{b}"}, false, 1, 0},
        {{"set", "--jobs", "1", "--verbose", "--texture", "--flags", "1", "{a}", "{b}"}, true, 1, 1},
        {{"batch", "{batch}"}, false, 1, 0},
        {{"batch", "--verbose", "{batch}"}, true, 1, 2},  // a's line and the summary
        // Only the summary goes to standard error: both files are done first.
        {{"batch", "--json", "{batch}"}, true, 2, 2},
    };
    for (const TFullCase& c : cases) {
        const std::string what = testing::PrintToString(c.Args) + (c.ErrFull ? " 2>/dev/full" : " >/dev/full");
        dir.Write("a.pal", plain);
        dir.Write("b.pal", plain);
        TCliRunOptions options;
        (c.ErrFull ? options.ErrFile : options.OutFile) = "/dev/full";
        const TCliRun run = RunCli(Args(c.Args), options);

        EXPECT_EQ(run.Status, 1) << what;
        if (c.ErrFull) {
            EXPECT_EQ(run.OutLines().size(), c.OutLines) << what << run.Out;
        } else {
            EXPECT_EQ(run.ErrLines(), std::vector<std::string>{Lost}) << what;
        }
        EXPECT_EQ(state(a), c.Marked >= 1 ? "marked" : "untouched") << what;
        EXPECT_EQ(state(b), c.Marked >= 2 ? "marked" : "untouched") << what;
    }
}

TEST_F(FullOutputTest, BothStreamsFullStillFail) {
    TCliRunOptions options;
    options.OutFile = options.ErrFile = "/dev/full";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", a}, {"set", "--hires", a}, {"batch", batch}, {"--help"}}) {
        const TCliRun run = RunCli(args, options);
        EXPECT_EQ(run.Status, 1) << args[0];
    }
}

// A report written whole is no failure, whatever stream is full but unused.
TEST_F(FullOutputTest, AFullStreamNothingIsWrittenToIsNoFailure) {
    TCliRunOptions options;
    options.ErrFile = "/dev/full";
    const TCliRun run = RunCli({"show", a, b}, options);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.OutLines().size(), 2u);
}
#endif

}  // namespace
