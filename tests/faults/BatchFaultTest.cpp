// Batch runs over batch files and listed files that cannot be used: a clear
// message, nothing changed, no hang, and the next batch works.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "iff/IffReader.h"
#include "operations/BatchFile.h"
#include "operations/FirstMap.h"
#include "operations/MarkingOps.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/IffBuilder.h"

namespace {

using namespace std::chrono_literals;

// Runs batches in this process against a folder of prepared files and checks the message, the
// logged lines, the marks written and what is left open. Run gives back the message of the
// exception that stopped the batch and gathers the reported lines in the log, which grows over all
// runs of one test. SetUp counts the open descriptors before a test does anything, and
// ExpectNothingKept compares with that count. The parameterised cases cover batch files that
// cannot be read; the others cover bad names in a good batch and a write that fails midway.
class BatchFault : public testing::Test {
protected:
    void SetUp() override {
        IffInit();
        // Counted after IffInit, so that whatever it may open belongs to the baseline and is not
        // taken for a leak.
        descriptors = OpenDescriptors();
    }

    // Runs the batch as the window would under the texture action, logging
    // every line; returns the message of what stopped it, or "".
    std::string Run(const std::string& batch) {
        // A batch that blocks for longer than this ends the whole test program, so a hang shows as
        // a failure.
        return MessageWithin(5s, [&] {
            const TReportStatus report = [&](const std::string& text, std::optional<TStatusColour>) {
                log.push_back(text);
            };
            TBatchHooks hooks;
            hooks.Report = report;
            // The base folder is that of the batch file, which is why the batches below can list
            // bare names such as good.pal.
            RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faTextureFlags, hooks);
        });
    }

    void ExpectNothingKept() {
        EXPECT_TRUE(AllSlotsFree());
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }

    TFaultSite site;
    std::vector<std::string> log;
    std::size_t descriptors = 0;
};

struct TBadBatch {
    std::string Label;
    // Makes the file and returns its path. It is a function because the table is built before a
    // test has a folder to put the file in.
    std::function<std::string(TFaultSite&)> Make;
    std::string Message;
};

// GoogleTest finds this by its name and prints the label where it would otherwise dump the bytes
// of the struct.
void PrintTo(const TBadBatch& c, std::ostream* os) { *os << c.Label; }

class UnusableBatchFile : public BatchFault, public testing::WithParamInterface<TBadBatch> {};

TEST_P(UnusableBatchFile, StopsBeforeAnyRecordWithItsMessage) {
    const std::string batch = GetParam().Make(site);
    // For the missing file this snapshot says that nothing is there, so the later comparison also
    // proves that the run did not create it.
    const TNodeState before = StateOf(batch);

    EXPECT_EQ(Run(batch), GetParam().Message);

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(StateOf(batch), before);
    ExpectNothingKept();
    const std::string good = site.Dir().Write("good.pal", PaletteFile(1, 2, 3));
    // A good batch in the same process shows that the failure left nothing behind that blocks the
    // next one. Its record "1 300 good.pal" must give a texture mark with flags 1 and value 300.
    EXPECT_EQ(Run(site.Dir().Write("good.txt", "1 300 good.pal\n")), "");
    EXPECT_EQ(ReadFileMark(good), (TPaletteMark{TMarkKind::mkTexture, 1, 300}));
}

const TBadBatch BadBatches[] = {
    {"Missing", [](TFaultSite& s) { return s.Dir().PathOf("none.txt"); }, "File not found"},
    {"Directory", [](TFaultSite& s) { return s.Folder("folder.txt"); }, "File access denied"},
#ifdef _WIN32
    // Read as text, the console would wait for someone to type.
    {"Console", [](TFaultSite&) { return std::string("CON"); }, "File access denied"},
    {"NullDevice", [](TFaultSite&) { return std::string("NUL"); }, "File access denied"},
#else
    {"FifoWithoutWriter", [](TFaultSite& s) { return s.Fifo("fifo.txt"); }, "File access denied"},
    // Read as text, it would never end.
    {"CharacterDevice", [](TFaultSite&) { return std::string("/dev/zero"); }, "File access denied"},
#endif
};

// The label becomes the end of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Files, UnusableBatchFile, testing::ValuesIn(BadBatches),
                         [](const auto& info) { return info.param.Label; });

TEST_F(BatchFault, ListedNamesThatAreNoFilesAreReportedAndTheBatchGoesOn) {
    const std::string folder = site.Folder("folder");
    const std::string good = site.Dir().Write("good.pal", PaletteFile(1, 2, 3));
    const std::string base = site.Dir().BaseDir();
#ifdef _WIN32
    // A device's reserved name denotes the device in every folder.
    const std::string special = "2 0 CON\n3 0 NUL\n";
    const std::vector<std::string> specialNotFound = {base + "CON: not found.", base + "NUL: not found."};
#else
    site.Fifo("fifo");
    const std::string special = "2 0 fifo\n3 0 /dev/zero\n";
    // An absolute name is not joined to the base folder, so /dev/zero is reported as it was
    // written.
    const std::vector<std::string> specialNotFound = {base + "fifo: not found.", "/dev/zero: not found."};
#endif

    // The empty message means that no bad name raised an exception; they show in the log alone.
    EXPECT_EQ(Run(site.Dir().Write("b.txt", "1 0 folder\n" + special + "4 0 missing\n5 300 good.pal\n")), "");

    std::vector<std::string> notFound = {base + "folder: not found.", base + "missing: not found."};
    notFound.insert(notFound.end(), specialNotFound.begin(), specialNotFound.end());
    // Exactly one line for each bad name, wherever it stands in the log; only the line of the good
    // file has a fixed place, the last.
    for (const std::string& line : notFound) EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;
    EXPECT_EQ(log.back(), good + ": File Saved.");
    EXPECT_EQ(ReadFileMark(good), (TPaletteMark{TMarkKind::mkTexture, 5, 300}));
    EXPECT_EQ(StateOf(folder).Entries, std::vector<std::string>{"inside.pal"});
    ExpectNothingKept();
}

TEST_F(BatchFault, DiskFullStopsTheBatchAtThatRecordWithTheRestUnchanged) {
    const std::string original = PaletteFile(1, 2, 3);
    const std::vector<std::string> files = {site.Dir().Write("a.pal", original), site.Dir().Write("b.pal", original),
                                            site.Dir().Write("c.pal", original)};
    const std::string batch = site.Dir().Write("b.txt", "1 1 a.pal\n2 2 b.pal\n4 3 c.pal\n");
    {
        // Only the second write fails; a third would succeed. That c.pal is unchanged therefore
        // shows that the batch stopped, not that the fault held it back. The fault is lifted at
        // the end of this block, before the batch is run again.
        const TScopedFileFault full(WriteFault(2, std::nullopt, ENOSPC));  // the second save's write
        EXPECT_EQ(Run(batch), "Disk full");
    }
    EXPECT_EQ(ReadFileMark(files[0]), (TPaletteMark{TMarkKind::mkTexture, 1, 1}));
    EXPECT_EQ(ReadWholeFile(files[1]), original);
    EXPECT_EQ(ReadWholeFile(files[2]), original);
    ExpectNothingKept();

    // The same batch now runs from its first record, so a.pal, already marked, does not get in the
    // way of the other two.
    EXPECT_EQ(Run(batch), "");
    EXPECT_EQ(ReadFileMark(files[1]), (TPaletteMark{TMarkKind::mkTexture, 2, 2}));
    EXPECT_EQ(ReadFileMark(files[2]), (TPaletteMark{TMarkKind::mkTexture, 4, 3}));
}

}  // namespace
