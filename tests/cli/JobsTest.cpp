// --jobs: a run on workers reports what a run in order reports, byte for
// byte and in the same order, and leaves the same bytes in every file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

// Every fixture, a hard link to plain.pal, and a batch file, in one folder
// that each run starts from afresh: the files written are written back in
// place, so that links stay links and the report's names stay the same.
class TJobsFolder {
public:
    explicit TJobsFolder(const std::string& batch) {
        for (const TFixture& f : Fixtures())
            if (!f.Missing && !f.ReadOnly) original_[f.Name] = f.Bytes;
        std::error_code error;
        std::filesystem::create_hard_link(PathOfUtf8(folder_.PathOf("plain.pal")),
                                          PathOfUtf8(folder_.PathOf("link.pal")), error);
        linked_ = !error;
        batchFile_ = folder_.Dir().Write("list.txt", batch);
    }
    const std::string& BatchFile() const { return batchFile_; }
    std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }
    bool Linked() const { return linked_; }
    bool ReadOnlyWorks() const { return folder_.ReadOnlyWorks(); }
    TFolderState State() const { return FolderState(folder_.Path()); }
    void Restore() const {
        for (const auto& [name, bytes] : original_) {
            std::ofstream file(PathOfUtf8(folder_.PathOf(name)), std::ios::binary | std::ios::in);
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(file.good()) << name;
        }
    }

private:
    TFixtureFolder folder_;
    std::map<std::string, std::string> original_;
    std::string batchFile_;
    bool linked_ = false;
};

struct TRunResult {
    int Status;
    std::string Output;  // standard error among standard output, in the order written
    TFolderState Files;
};

// Runs the command with `--jobs jobs` before its other arguments.
TRunResult RunWithJobs(const TJobsFolder& folder, std::vector<std::string> args, const std::string& jobs) {
    args.insert(args.begin() + 1, {"--jobs", jobs});
    const TCliRun run = RunCli(args, ErrorsAmongResults());
    TRunResult result{run.Status, run.Out, folder.State()};
    folder.Restore();
    return result;
}

// Whatever --jobs says, the run is the run of --jobs 1.
void ExpectAsOneJob(const TJobsFolder& folder, const std::vector<std::string>& args, const std::string& what) {
    const TRunResult inOrder = RunWithJobs(folder, args, "1");
    ASSERT_NE(inOrder.Status, 2) << what << ": " << inOrder.Output;  // not a usage error
    for (const std::string jobs : {"2", "4", "16"}) {
        const TRunResult onWorkers = RunWithJobs(folder, args, jobs);
        EXPECT_EQ(onWorkers.Status, inOrder.Status) << what << ", --jobs " << jobs;
        EXPECT_EQ(onWorkers.Output, inOrder.Output) << what << ", --jobs " << jobs;
        EXPECT_EQ(onWorkers.Files, inOrder.Files) << what << ", --jobs " << jobs;
    }
}

struct TBatchJobsCase {
    const char* What;
    std::string Batch;
    bool NeedsLink = false, NeedsReadOnly = false;
};

const std::vector<TBatchJobsCase>& BatchJobsCases() {
    static const std::vector<TBatchJobsCase> cases = {
        {"one file again and again",
         "1 1 plain.pal\n2 2 texture.pal\n4 3 plain.pal\n8 4 plain.pal\n1 5 effect.pal\n"
         "2 6 texture.pal\n4 7 plain.pal\n"},
        {"a hard link and ./ name one file",
         "1 1 plain.pal\n2 2 link.pal\n4 3 ./plain.pal\n8 4 link.pal\n1 9 texture.pal\n2 10 ./link.pal\n", true},
        {"names that denote no file", "1 1 missing.pal\n2 2 plain.pal\n3 3 nowhere/x.pal\n1 4 missing.pal\n"},
        {"files that fail",
         "1 1 plain.pal\n2 2 cut-header.pal\n4 3 read-only.pal\n8 4 texture.pal\n1 5 cut-map.pal\n"
         "2 6 plain.pal\n",
         false, true},
        {"a value out of range", "1 1 plain.pal\n2 5000 texture.pal\n4 3 plain.pal\n"},
        {"every kind of file",
         "1 1 texture.pal\n2 2 effect.pal\n4 3 hires.pal\n8 4 plain.pal\n1 5 named.pal\n"
         "2 6 two-maps.pal\n4 7 image.iff\n8 8 short-map.pal\n1 9 damaged-after.pal\n"
         "2 10 cut-after.pal\n4 11 effect.pal\n8 12 two-maps.pal\n1 13 texture.pal\n"},
        {"a record that is not a number", "1 1 plain.pal\n2 2 texture.pal\nx 3 effect.pal\n4 4 plain.pal\n"},
    };
    return cases;
}

TEST(JobsTest, ABatchOnWorkersReportsAndWritesWhatABatchInOrderDoes) {
    const std::vector<std::vector<std::string>> optionSets = {
        {"--keep-going"},
        {"--keep-going", "--json"},
        {"--keep-going", "--verbose"},
        {"--keep-going", "--quiet"},
        {"--keep-going", "--dry-run"},
        {"--keep-going", "--effect", "--no-journal"},
        {},  // in order whatever --jobs says
        {"--json"},
    };
    for (const TBatchJobsCase& c : BatchJobsCases()) {
        const TJobsFolder folder(c.Batch);
        if ((c.NeedsLink && !folder.Linked()) || (c.NeedsReadOnly && !folder.ReadOnlyWorks())) continue;
        for (const auto& options : optionSets) {
            std::vector<std::string> args = {"batch"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(folder.BatchFile());
            std::string what = c.What;
            for (const std::string& option : options) what += " " + option;
            ExpectAsOneJob(folder, args, what);
        }
    }
}

TEST(JobsTest, ASetOnWorkersReportsAndWritesWhatASetInOrderDoes) {
    const TJobsFolder folder("");
    std::vector<std::string> files;
    for (const char* name : {"plain.pal", "texture.pal", "link.pal", "cut-header.pal", "missing.pal", "plain.pal",
                             "two-maps.pal", "image.iff", "read-only.pal", "effect.pal", "short-map.pal"})
        files.push_back(folder.PathOf(name));
    files.push_back(folder.PathOf("."));  // a folder
    files.push_back(folder.BatchFile() + "/../plain.pal");
    const std::vector<std::vector<std::string>> optionSets = {
        {"--texture", "--flags", "1,4", "--value", "9"},
        {"--effect", "--flags", "additive", "--json"},
        {"--texture", "--flags", "2", "--verbose"},
        {"--texture", "--quiet", "--no-journal"},
        {"--hires", "--dry-run", "--json"},
        {"--add", "specular"},
        {"--remove", "2", "--verbose"},
    };
    for (const auto& options : optionSets) {
        std::vector<std::string> args = {"set"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), files.begin(), files.end());
        std::string what = "set";
        for (const std::string& option : options) what += " " + option;
        ExpectAsOneJob(folder, args, what);
    }
}

TEST(JobsTest, AShowOnWorkersReportsWhatAShowInOrderDoes) {
    const TJobsFolder folder("");
    std::vector<std::string> files;
    for (const TFixture& f : Fixtures()) files.push_back(folder.PathOf(f.Name));
    files.push_back(folder.PathOf("."));
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{}, {"--json"}, {"--quiet"}, {"--ext", "pal,iff", "--json"}}) {
        std::vector<std::string> named = {"show"}, walked = {"show", "--recursive"};
        named.insert(named.end(), options.begin(), options.end());
        named.insert(named.end(), files.begin(), files.end());
        walked.insert(walked.end(), options.begin(), options.end());
        walked.push_back(folder.PathOf("."));
        ExpectAsOneJob(folder, named, "show of names");
        ExpectAsOneJob(folder, walked, "show --recursive");
    }
}

// Workers take records a block at a time, each block's names looked at on
// several workers: a file's records named in many ways, far more of them
// than one block holds, are still saved in batch order.
TEST(JobsTest, AFilesRecordsStayInOrderAcrossBlocks) {
    const char* const names[] = {"plain.pal", "link.pal", "texture.pal", "./plain.pal", "missing.pal", "./link.pal"};
    std::string batch;
    for (int i = 0; i < 1200; ++i) {
        // Appended piece by piece: a chain of + here meets a false -Wrestrict of MinGW's g++ 12.
        batch.append(std::to_string(1 << (i % 4))).append(" ").append(std::to_string(i % 4096)).append(" ");
        batch.append(names[i % 6]).append("\n");
    }
    const TJobsFolder folder(batch);
    if (!folder.Linked()) GTEST_SKIP() << "no hard links here";
    ExpectAsOneJob(folder, {"batch", "--keep-going", "--json", folder.BatchFile()}, "1200 records --json");
    ExpectAsOneJob(folder, {"batch", "--keep-going", "--verbose", folder.BatchFile()}, "1200 records --verbose");
}

// The later record wins however its file is named, and each record's
// "before" is the one before's "after".
TEST(JobsTest, EveryRecordOfAFileSeesTheOneBefore) {
    const TJobsFolder folder("1 1 plain.pal\n2 2 ./plain.pal\n4 3 link.pal\n8 4 plain.pal\n");
    if (!folder.Linked()) GTEST_SKIP() << "no hard links here";
    const TCliRun run = RunCli({"batch", "--keep-going", "--jobs", "4", "--json", folder.BatchFile()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<nlohmann::json> objects = run.Objects();
    ASSERT_EQ(objects.size(), 4u);
    for (std::size_t i = 1; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]["before"]["bytes"], objects[i - 1]["after"]["bytes"]) << i;
    EXPECT_EQ(objects[3]["after"]["flags"], nlohmann::json::array({8}));
    EXPECT_EQ(objects[3]["after"]["value"], 4);
    const std::string bytes = ReadWholeFile(folder.PathOf("link.pal"));
    const std::size_t map = FixtureNamed("plain.pal").MapOffsets.at(0);
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string mark;
    for (std::size_t i = map; i < map + 3; ++i) {
        mark += Digits[static_cast<unsigned char>(bytes.at(i)) >> 4];
        mark += Digits[static_cast<unsigned char>(bytes.at(i)) & 15];
    }
    EXPECT_EQ(mark, objects[3]["after"]["bytes"]);
}

}  // namespace
