// A signal during a run of `set` or `batch`: the file under way is finished
// or left as it was, the report tells every file written in whole lines and
// ends with where the run stopped, and the exit status names the signal.
// The program sends itself the signal at a write or read of its choosing
// (PALETTE_FLAGS_STOP_AT), so no test waits on time.
#include <gtest/gtest.h>

#include <set>

#ifndef _WIN32
#include <signal.h>
#endif

#include "tests/cli/CliRun.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int Maps = 1000;
const std::string Marked("\x5F\x10\x00", 3);  // --texture --flags 1, or a batch record "1 0"

// The data offsets of ManyMapsFile's colour maps.
std::vector<std::size_t> ManyMapsOffsets() {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < Maps; ++i) offsets.push_back(12 + 8 + i * 14);
    return offsets;
}

std::string MarkedEverywhere(std::string bytes, const std::vector<std::size_t>& offsets) {
    for (const std::size_t offset : offsets) bytes.replace(offset, 3, Marked);
    return bytes;
}

// How many of ManyMapsFile's colour maps hold the marking.
int MarkedMaps(const std::string& bytes) {
    int marked = 0;
    for (const std::size_t offset : ManyMapsOffsets()) marked += bytes.compare(offset, 3, Marked) == 0;
    return marked;
}

struct TSignalCase {
    std::string Signal;  // as PALETTE_FLAGS_STOP_AT names it
    int Status;
};

// On Windows the console's Ctrl+C and its close event; there is no SIGTERM.
const std::vector<TSignalCase>& SignalCases() {
#ifdef _WIN32
    static const std::vector<TSignalCase> cases = {{"INT", 130}, {"CLOSE", 129}};
#else
    static const std::vector<TSignalCase> cases = {{"INT", 130}, {"TERM", 143}, {"HUP", 129}};
#endif
    return cases;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// In order (--jobs 1): on workers the next file may be done before the
// signal comes (ABatchOnWorkersStoppedByASignalReportsExactlyTheFilesWritten).
TEST(InterruptTest, ASignalDuringASavesWritesFinishesThatFileAndStopsBeforeTheNext) {
    for (const TSignalCase& c : SignalCases()) {
        TempDir dir;
        const std::string many = dir.Write("many.pal", ManyMapsFile(Maps));
        const std::string next = dir.Write("next.pal", PaletteFile(0x20, 0x40, 0x60));
        const TCliRun run = RunCli({"set", "--jobs", "1", "--texture", "--flags", "1", many, next},
                                   {{}, false, c.Signal + ":write:500"});

        EXPECT_EQ(run.Status, c.Status) << c.Signal << run.Err;
        const std::string bytes = ReadWholeFile(many);
        EXPECT_EQ(MarkedMaps(bytes), Maps) << c.Signal;
        EXPECT_TRUE(bytes == MarkedEverywhere(ManyMapsFile(Maps), ManyMapsOffsets())) << c.Signal;
        EXPECT_EQ(ReadWholeFile(next), PaletteFile(0x20, 0x40, 0x60)) << c.Signal;
        const std::vector<std::string> lines = run.OutLines();
        ASSERT_EQ(lines.size(), 2u) << c.Signal << run.Out;
        EXPECT_EQ(lines[0].rfind(many + ": ", 0), 0u) << lines[0];
        EXPECT_TRUE(EndsWith(lines[0], "(1000 colour maps written)")) << lines[0];
        EXPECT_EQ(lines[1], "interrupted after 1 of 2 files");
        EXPECT_TRUE(EndsWith(run.Out, "\n"));
    }
}

#ifndef _WIN32
// As a user's kill or Ctrl+C would: the signal comes from another process
// while the program is in the middle of the file's writes.
TEST(InterruptTest, ASignalFromAnotherProcessIsDeferredAsWell) {
    for (const TSignalCase& c : SignalCases()) {
        const int signal = c.Signal == "INT" ? SIGINT : c.Signal == "TERM" ? SIGTERM : SIGHUP;
        TempDir dir;
        const std::string many = dir.Write("many.pal", ManyMapsFile(Maps));
        const std::string next = dir.Write("next.pal", PaletteFile(0x20, 0x40, 0x60));
        TCliRunOptions options;
        options.StopAt = "WAIT:write:500";
        options.AtStopPoint = [&](long pid) { ASSERT_EQ(::kill(static_cast<pid_t>(pid), signal), 0); };
        const TCliRun run = RunCli({"set", "--jobs", "1", "--texture", "--flags", "1", many, next}, options);

        EXPECT_EQ(run.Status, c.Status) << c.Signal << run.Err;
        EXPECT_EQ(MarkedMaps(ReadWholeFile(many)), Maps) << c.Signal;
        EXPECT_EQ(ReadWholeFile(next), PaletteFile(0x20, 0x40, 0x60)) << c.Signal;
        ASSERT_FALSE(run.OutLines().empty()) << c.Signal;
        EXPECT_EQ(run.OutLines().back(), "interrupted after 1 of 2 files") << c.Signal;
    }
}
#endif

TEST(InterruptTest, ASignalDuringASavesScanWritesNothing) {
    for (const bool json : {false, true}) {
        TempDir dir;
        const std::string many = dir.Write("many.pal", ManyMapsFile(Maps));
        std::vector<std::string> args = {"set", "--effect", many};
        if (json) args.insert(args.begin() + 1, "--json");
        // The save reads the file's headers in one read: the scan's.
        const TCliRun run = RunCli(args, {{}, false, SignalCases().back().Signal + ":read:1"});

        EXPECT_EQ(run.Status, SignalCases().back().Status) << run.Err;
        EXPECT_TRUE(ReadWholeFile(many) == ManyMapsFile(Maps)) << MarkedMaps(ReadWholeFile(many)) << " maps marked";
        if (json) {
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"interrupted after 0 of 1 file"});
        } else {
            EXPECT_EQ(run.OutLines(), std::vector<std::string>{"interrupted after 0 of 1 file"});
        }
    }
}

// Records 1 to 40 name files of one colour map each, record 3 a missing one.
struct TBatchFolder {
    TempDir Dir;
    std::vector<std::string> Files;
    std::string Batch;

    explicit TBatchFolder(const std::string& firstFile = PaletteFile(0x20, 0x40, 0x60)) {
        std::string text;
        for (int i = 1; i <= 41; ++i) {
            // Appended: "literal" + string trips a false -Wrestrict in g++ 12.
            std::string name(1, 'p');
            name.append(std::to_string(i)).append(".pal");
            if (i != 3) Files.push_back(Dir.Write(name, i == 1 ? firstFile : PaletteFile(0x20, 0x40, 0x60)));
            text += "1 0 " + name + "\n";
        }
        Batch = Dir.Write("batch.txt", text);
    }
};

TEST(InterruptTest, ABatchStoppedByASignalReportsEveryFileItWroteAndWhereItStopped) {
    for (const TSignalCase& c : SignalCases()) {
        for (const bool json : {false, true}) {
            const std::string what = c.Signal + (json ? " json" : " text");
            TBatchFolder folder;
            std::vector<std::string> args = {"batch", folder.Batch};
            if (json) args.insert(args.begin() + 1, "--json");
            // The 15th write is the 15th file's, record 16's.
            const TCliRun run = RunCli(args, {{}, false, c.Signal + ":write:15"});

            EXPECT_EQ(run.Status, c.Status) << what << run.Err;
            const std::string summary =
                "interrupted after 16 of 41 records: 15 marked, 0 unchanged, 0 left alone, 1 not found, 0 failed";
            std::set<std::string> reported;
            if (json) {
                for (const nlohmann::json& object : run.Objects())
                    if (object["written"] == 1) reported.insert(object["file"].get<std::string>());
                EXPECT_EQ(run.Objects().size(), 16u) << what;
                ASSERT_FALSE(run.ErrLines().empty()) << what;
                EXPECT_EQ(run.ErrLines().back(), summary) << what;
            } else {
                const std::vector<std::string> lines = run.OutLines();
                for (const std::string& line : lines)
                    if (EndsWith(line, "(1 colour map written)")) reported.insert(line.substr(0, line.find(": ")));
                ASSERT_EQ(lines.size(), 16u) << what << run.Out;
                // The record that named no file, on standard error.
                EXPECT_EQ(run.ErrLines().size(), 1u) << what << run.Err;
                EXPECT_EQ(lines.back(), summary) << what;
            }
            EXPECT_TRUE(EndsWith(run.Out, "\n")) << what;
            // What the report says was written is what the disk holds.
            std::set<std::string> marked;
            for (const std::string& file : folder.Files) {
                const std::string bytes = ReadWholeFile(file);
                if (bytes == PaletteFile(0x20, 0x40, 0x60)) continue;
                EXPECT_EQ(bytes, WithMark(PaletteFile(0x20, 0x40, 0x60), Marked, {20})) << file;
                marked.insert(file);
            }
            EXPECT_EQ(marked.size(), 15u) << what;
            EXPECT_EQ(reported, marked) << what;
        }
    }
}

// On workers the files under way when the signal comes end as they would
// alone: those past their scan are written, the others left as they were.
// Which they are is the machine's to choose; the report tells exactly them,
// in record order, and counts them in its summary.
TEST(InterruptTest, ABatchOnWorkersStoppedByASignalReportsExactlyTheFilesWritten) {
    for (const TSignalCase& c : SignalCases()) {
        TBatchFolder folder;
        const TCliRun run = RunCli({"batch", "--keep-going", "--jobs", "4", "--json", folder.Batch},
                                   {{}, false, c.Signal + ":write:15"});

        EXPECT_EQ(run.Status, c.Status) << c.Signal << run.Err;
        std::vector<std::string> reported;
        for (const nlohmann::json& object : run.Objects())
            if (object["written"] == 1) reported.push_back(object["file"].get<std::string>());
        std::vector<std::string> marked;
        for (const std::string& file : folder.Files) {
            const std::string bytes = ReadWholeFile(file);
            if (bytes == PaletteFile(0x20, 0x40, 0x60)) continue;
            EXPECT_EQ(bytes, WithMark(PaletteFile(0x20, 0x40, 0x60), Marked, {20})) << file;
            marked.push_back(file);
        }
        EXPECT_GE(marked.size(), 15u) << c.Signal;
        EXPECT_EQ(reported, marked) << c.Signal;  // in record order, as Files are
        // The record that named no file is told when a record after it is.
        const bool missingTold = run.Objects().size() > reported.size();
        const std::size_t told = reported.size() + (missingTold ? 1 : 0);
        EXPECT_EQ(run.Objects().size(), told) << c.Signal;
        ASSERT_FALSE(run.ErrLines().empty()) << c.Signal;
        EXPECT_EQ(run.ErrLines().back(),
                  "interrupted after " + std::to_string(told) + " of 41 records: " + std::to_string(reported.size()) +
                      " marked, 0 unchanged, 0 left alone, " + (missingTold ? "1" : "0") + " not found, 0 failed")
            << c.Signal;
    }
}

TEST(InterruptTest, ASetOnWorkersStoppedByASignalReportsExactlyTheFilesWritten) {
    for (const TSignalCase& c : SignalCases()) {
        TBatchFolder folder;
        std::vector<std::string> args = {"set", "--jobs", "4", "--texture", "--flags", "1"};
        args.insert(args.end(), folder.Files.begin(), folder.Files.end());
        const TCliRun run = RunCli(args, {{}, false, c.Signal + ":write:15"});

        EXPECT_EQ(run.Status, c.Status) << c.Signal << run.Err;
        std::vector<std::string> lines = run.OutLines(), reported, marked;
        ASSERT_FALSE(lines.empty()) << c.Signal;
        const std::string summary = lines.back();
        lines.pop_back();
        for (const std::string& line : lines) {
            EXPECT_TRUE(EndsWith(line, "(1 colour map written)")) << line;
            reported.push_back(line.substr(0, line.find(": ")));
        }
        for (const std::string& file : folder.Files)
            if (ReadWholeFile(file) != PaletteFile(0x20, 0x40, 0x60)) marked.push_back(file);
        EXPECT_GE(marked.size(), 15u) << c.Signal;
        EXPECT_EQ(reported, marked) << c.Signal;
        EXPECT_EQ(summary, "interrupted after " + std::to_string(marked.size()) + " of 40 files") << c.Signal;
    }
}

TEST(InterruptTest, ABatchStoppedInItsFirstFilesScanWritesNothing) {
    TBatchFolder folder(ManyMapsFile(Maps));
    // After the batch file's two reads, the first file's scan reads its headers in one.
    const TCliRun run = RunCli({"batch", folder.Batch}, {{}, false, SignalCases().front().Signal + ":read:3"});

    EXPECT_EQ(run.Status, SignalCases().front().Status) << run.Err;
    EXPECT_EQ(run.OutLines(),
              std::vector<std::string>{
                  "interrupted after 0 of 41 records: 0 marked, 0 unchanged, 0 left alone, 0 not found, 0 failed"});
    EXPECT_TRUE(ReadWholeFile(folder.Files.front()) == ManyMapsFile(Maps))
        << MarkedMaps(ReadWholeFile(folder.Files.front())) << " maps marked";
    for (std::size_t i = 1; i < folder.Files.size(); ++i)
        EXPECT_EQ(ReadWholeFile(folder.Files[i]), PaletteFile(0x20, 0x40, 0x60)) << folder.Files[i];
}

}  // namespace
