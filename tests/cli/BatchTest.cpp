// `batch`: the shared batch cases through the program, and what only the
// command line has: --keep-going, the summary, JSON and dry runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"
#include "tests/support/BatchCases.h"
#include "tests/support/TempDir.h"

namespace {

// Texture breaks out to the last return, so a value outside the enumeration gives --texture too.
const char* ActionOption(TFlagAction action) {
    switch (action) {
    case TFlagAction::faEffectFlags: return "--effect";
    case TFlagAction::faHiRes: return "--hires";
    case TFlagAction::faTextureFlags: break;
    }
    return "--texture";
}

// With 0 as its last position, rfind tries the start of the text alone and does not scan the rest.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The log lines of a verbose run: standard error without the program's own
// notes, the files' error lines and the batch file's.
std::vector<std::string> LogLines(const TCliRun& run) {
    std::vector<std::string> log;
    // The pattern drops a batch file's own error, such as "batch.txt:2: value 4096 is outside 0 to
    // 4095". A line ending in ": not found." passes all three tests and stays in the log, as the
    // shared cases expect.
    for (const std::string& line : run.ErrLines())
        if (!StartsWith(line, "palette-flags-cli: ") && line.find(": error: ") == std::string::npos &&
            !std::regex_search(line, std::regex(R"(:\d+: value )")))
            log.push_back(line);
    return log;
}

// The window's log line as the command line writes it: where a backslash
// separates no folders, a name holding one is quoted.
std::string AsTheCommandLineWrites(const std::string& line) {
#ifndef _WIN32
    // Just this one line is rewritten, its backslash doubled inside the quotes. Another shared
    // case with a backslash in a name needs a line of its own here.
    if (line == " sub\\a  Flags:8  Value:2") return R"( "sub\\a"  Flags:8  Value:2)";
#endif
    return line;
}

// Where the window names the exception of a value out of range, the command
// line names the batch file's line.
std::string AsTheCommandLineTells(const std::string& stopsWith) {
    // "EPaletteMark_ValueOutOfRange: The value 4096 is outside 0 to 4095" becomes ": value 4096 is
    // outside 0 to 4095", which leaves out the file name and line number before it. Text that does
    // not match comes back unchanged.
    static const std::regex outOfRange(R"(EPaletteMark_ValueOutOfRange: The value (-?\d+) is outside 0 to 4095)");
    return std::regex_replace(stopsWith, outOfRange, ": value $1 is outside 0 to 4095");
}

TEST(BatchTest, SharedCasesLogAndMarkAsTheWindowDoes) {
    for (const TBatchCase& c : BatchCases()) {
        TempDir dir, elsewhere;
        const std::string base = dir.BaseDir();
        for (const TBatchCaseFile& f : c.Files) {
            // A case's file name may hold a folder, which has to exist before the file is written.
            std::filesystem::create_directories(PathOfUtf8(dir.PathOf(f.Name)).parent_path());
            dir.Write(f.Name, f.Bytes);
        }
        const std::string batch = dir.Write("batch.txt", WithBase(c.Batch, base));
        // Run from another folder: names are the batch file's folder's.
        const TCliRun run = RunCli({"batch", ActionOption(c.Action), "--verbose", batch}, {elsewhere.Path()});

        std::vector<std::string> log;
        bool notFound = false;
        for (const std::string& line : c.Log) {
            log.push_back(AsTheCommandLineWrites(WithBase(line, base)));
            // A missing file does not stop the batch, but it still turns the exit status to 1, so
            // it is noted apart from StopsWith.
            notFound = notFound || line.ends_with(": not found.");
        }
        EXPECT_EQ(LogLines(run), log) << c.Name;
        EXPECT_EQ(run.Status, c.StopsWith.empty() && !notFound ? 0 : 1) << c.Name;
        if (!c.StopsWith.empty()) {
            // The two streams are searched as one text, so the check does not depend on which of
            // them carries the message.
            EXPECT_NE((run.Out + run.Err).find(AsTheCommandLineTells(c.StopsWith)), std::string::npos)
                << c.Name << run.Out << run.Err;
        }
        for (const TBatchCaseFile& f : c.Files) {
            // An empty Mark stands for a file that must keep its bytes exactly; otherwise the mark
            // is expected at the cases' common map offset and nowhere else.
            const std::string expected = f.Mark.empty() ? f.Bytes : WithMark(f.Bytes, f.Mark, {BatchCaseMapOffset});
            EXPECT_EQ(ReadWholeFile(dir.PathOf(f.Name)), expected) << c.Name << ": " << f.Name;
        }
    }
}

// Counts start at -1, which no printed summary can hold, so output without a summary line never
// equals an expected one.
struct TSummary {
    int Records = -1, Marked = -1, Unchanged = -1, LeftAlone = -1, NotFound = -1, Failed = -1;
    friend bool operator==(const TSummary&, const TSummary&) = default;
};
void PrintTo(const TSummary& s, std::ostream* os) {
    *os << s.Records << " records, " << s.Marked << " marked, " << s.Unchanged << " unchanged, " << s.LeftAlone
        << " left alone, " << s.NotFound << " not found, " << s.Failed << " failed";
}

TSummary SummaryIn(const std::vector<std::string>& lines) {
    // A dry run's "to mark" is read as the marked count. "5 records: 2 marked, 0 unchanged, 1 left
    // alone, 1 not found, 1 failed" gives {5, 2, 0, 1, 1, 1}, and text after "failed" is let
    // through.
    static const std::regex pattern(
        R"((\d+) records?: (\d+) (?:marked|to mark), (\d+) unchanged, (\d+) left alone, (\d+) not found, (\d+) failed.*)");
    TSummary summary;
    std::smatch m;
    // The whole line has to match, so the files' result lines are passed over; if several lines
    // match, the last one counts.
    for (const std::string& line : lines)
        if (std::regex_match(line, m, pattern))
            summary = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]),
                       std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
    return summary;
}

class KeepGoingTest : public testing::Test {
protected:
    // The five records meet the outcomes in a fixed order: marked, failed, not found, left alone,
    // marked. The tests' counts and indexes rely on that order, and last.pal shows whether the
    // batch got past the failure.
    void SetUp() override {
        good = dir.Write("good.pal", FixtureNamed("plain.pal").Bytes);
        damaged = dir.Write("damaged.pal", FixtureNamed("cut-header.pal").Bytes);
        dir.Write("image.iff", FixtureNamed("image.iff").Bytes);
        last = dir.Write("last.pal", FixtureNamed("plain.pal").Bytes);
        batch = dir.Write("batch.txt", "1 0 good.pal\n1 0 damaged.pal\n1 0 missing.pal\n1 0 image.iff\n2 0 last.pal\n");
    }
    TempDir dir;
    std::string good, damaged, last, batch;
};

TEST_F(KeepGoingTest, TheFirstFailureStopsTheBatch) {
    const TCliRun run = RunCli({"batch", batch});
    EXPECT_EQ(run.Status, 1);
    // Two records were reached, good.pal marked and damaged.pal failed; the three after them are
    // not counted at all.
    EXPECT_EQ(SummaryIn(run.OutLines()), (TSummary{2, 1, 0, 0, 0, 1}));
    // One line for good.pal and one for the summary.
    EXPECT_EQ(run.OutLines().size(), 2u) << run.Out;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_TRUE(StartsWith(run.ErrLines()[0], damaged + ": error: EIffReader_ErrorInChunk")) << run.Err;
    // The last record's file still has its first bytes, so the batch really stopped, while the
    // mark made before the failure stays.
    EXPECT_EQ(ReadWholeFile(last), FixtureNamed("plain.pal").Bytes);
    EXPECT_NE(ReadWholeFile(good), FixtureNamed("plain.pal").Bytes);
    EXPECT_EQ(ReadWholeFile(damaged), FixtureNamed("cut-header.pal").Bytes);
}

TEST_F(KeepGoingTest, KeepGoingRunsEveryRecordAndCountsEachOutcome) {
    const TCliRun run = RunCli({"batch", "--keep-going", batch});
    EXPECT_EQ(run.Status, 1);
    // The outcomes add up to the records: 2 marked, 0 unchanged, 1 left alone, 1 not found and 1
    // failed make 5.
    EXPECT_EQ(SummaryIn(run.OutLines()), (TSummary{5, 2, 0, 1, 1, 1}));
    // The length is given because the mark ends in a zero byte, which a plain literal would lose.
    EXPECT_EQ(ReadWholeFile(last), WithMark(FixtureNamed("plain.pal").Bytes, std::string("\x5F\x20\x00", 3), {20}));
    // Errors on standard error, results on standard output.
    ASSERT_EQ(run.ErrLines().size(), 2u) << run.Err;
    EXPECT_TRUE(StartsWith(run.ErrLines()[0], damaged + ": error: ")) << run.Err;
    EXPECT_EQ(run.ErrLines()[1], dir.PathOf("missing.pal") + ": not found.");
    // Three results, for good.pal, image.iff and last.pal, and the summary; the other two records
    // are on standard error.
    EXPECT_EQ(run.OutLines().size(), 4u) << run.Out;
}

TEST_F(KeepGoingTest, JsonHasOneObjectPerRecordAndTheSummaryOnStandardError) {
    const TCliRun run = RunCli({"batch", "--keep-going", "--json", batch});
    const auto objects = run.Objects();
    // An ASSERT, since the checks below index up to the fifth object.
    ASSERT_EQ(objects.size(), 5u) << run.Out;
    // A missing file is an object of kind "error", while a file without a palette is a result of
    // its own with nothing written.
    const std::vector<std::string> kinds{"texture", "error", "error", "no-palette", "texture"};
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(objects[i]["kind"], kinds[i]) << i;
    EXPECT_EQ(objects[0]["file"], good);
    EXPECT_EQ(objects[0]["before"]["kind"], "none");
    EXPECT_EQ(objects[0]["after"]["flags"], nlohmann::json::array({1}));
    EXPECT_EQ(objects[0]["written"], 1);
    EXPECT_EQ(objects[2]["file"], dir.PathOf("missing.pal"));
    EXPECT_EQ(objects[2]["error"], "not found");
    EXPECT_EQ(objects[3]["written"], 0);
    // With --json the summary leaves standard output, where each line has to parse as an object.
    EXPECT_EQ(SummaryIn(run.ErrLines()), (TSummary{5, 2, 0, 1, 1, 1}));
}

TEST(BatchFileTest, AMissingBatchFileFailsWithItsMessage) {
    TempDir dir;
    const TCliRun run = RunCli({"batch", dir.PathOf("none.txt")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.ErrLines(),
              std::vector<std::string>{"palette-flags-cli: " + dir.PathOf("none.txt") + ": File not found"});
}

TEST(BatchFileTest, ARelativeBatchPathTakesNamesFromItsOwnFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir.PathOf("set"));
    const std::string palette = dir.Write("set/a.pal", FixtureNamed("plain.pal").Bytes);
    // Both folders hold an a.pal, so a name looked up in the wrong one would mark this copy
    // instead of failing as not found.
    dir.Write("a.pal", FixtureNamed("plain.pal").Bytes);  // in the working folder: not this one
    dir.Write("set/batch.txt", "1 0 a.pal\n");
    const TCliRun run = RunCli({"batch", "set/batch.txt"}, {dir.Path()});
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_NE(ReadWholeFile(palette), FixtureNamed("plain.pal").Bytes);
    EXPECT_EQ(ReadWholeFile(dir.PathOf("a.pal")), FixtureNamed("plain.pal").Bytes);
}

// A batch over every kind of file, under every action: nothing is written.
TEST(BatchFileTest, ADryRunLeavesEveryByteAsItWas) {
    TFixtureFolder folder;
    std::string text;
    // Records follow the order of Fixtures(), which lets objects[i] be checked against
    // Fixtures()[i] below.
    for (const TFixture& f : Fixtures()) text += "255 7 " + f.Name + "\n";
    folder.Dir().Write("batch.txt", text);
    // Taken after batch.txt is written, so that the batch file is in both snapshots.
    const TFolderState before = FolderState(folder.Path());
    for (const char* action : {"--texture", "--effect", "--hires"}) {
        const TCliRun run =
            RunCli({"batch", action, "--dry-run", "--keep-going", "--json", folder.PathOf("batch.txt")});
        EXPECT_EQ(run.Status, 1) << action;  // missing.pal, cut-header.pal
        const auto objects = run.Objects();
        ASSERT_EQ(objects.size(), Fixtures().size()) << action;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const TFixture& f = Fixtures()[i];
            EXPECT_EQ(objects[i]["dry_run"], true) << action << f.Name;
            // Where the file could not be made read-only, its expected error need not come, so the
            // outcome is not checked.
            if (f.ReadOnly && !folder.ReadOnlyWorks()) continue;
            EXPECT_EQ(objects[i]["kind"] == "error", IsError(f)) << action << f.Name << objects[i].dump();
            // A file that holds the marking already is unchanged: no map to write.
            if (!IsError(f)) {
                // Only --hires can find its marking already there, in a fixture shown as hires.
                // Then nothing is to be written; in the other cases the count is the number of the
                // file's maps, even though a dry run writes none of them.
                const bool holds = std::string(action) == "--hires" && f.Shown["kind"] == "hires";
                EXPECT_EQ(objects[i]["written"], holds ? 0 : f.MapOffsets.size()) << action << f.Name;
                // A missing "unchanged" key counts as false.
                EXPECT_EQ(objects[i].value("unchanged", false), holds) << action << f.Name;
            }
        }
    }
    // The comparison takes in types, permissions and contents after all three actions.
    EXPECT_EQ(FolderState(folder.Path()), before);
}

}  // namespace
