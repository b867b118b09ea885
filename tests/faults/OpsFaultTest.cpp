// Saving and reading markings when the file cannot be used or the disk fails:
// a clear message, the file as it was, nothing kept open, and the next good
// operation works.
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "iff/IffReader.h"
#include "operations/FirstMap.h"
#include "operations/MarkingOps.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/IffBuilder.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t FirstMapData = 20;  // FORM header 12 + CMAP header 8
const TMarkRequest TextureRequest{TFlagAction::faTextureFlags, 0b0101, 300};
const TPaletteMark TextureMark{TMarkKind::mkTexture, 0b0101, 300};

void Save(const std::string& path) {
    SaveFileMarks(path, TextureRequest, [](const std::string&, std::optional<TStatusColour>) {});
}

#ifndef _WIN32
// Holds the process's file size limit at `bytes` while it lives, as a
// quota would: a write reaching past it goes out short, the next one fails.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, before_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit before_{};
    void (*previous_)(int) = nullptr;
};
#endif

// A file the operations cannot use, how it is made, and what each says.
struct TCondition {
    std::string Label;
    // The name to operate on; nullopt when this machine cannot make it.
    std::function<std::optional<std::string>(TFaultSite&)> Make;
    // What fails while the operation on the name runs, held for as long as it lives.
    std::function<std::shared_ptr<void>(const std::string& name)> Arm;
    std::string SaveMessage;
    std::string ReadMessage;  // "" when reading is not affected
};

std::optional<std::string> Palette(TFaultSite& site) { return site.Dir().Write("p.pal", PaletteFile(1, 2, 3)); }

template <class TGuard, class... TArgs>
std::function<std::shared_ptr<void>(const std::string&)> Arming(TArgs... args) {
    return [=](const std::string&) { return std::make_shared<TGuard>(args...); };
}

std::function<std::shared_ptr<void>(const std::string&)> Injecting(std::function<TFileFault()> fault) {
    return [=](const std::string&) { return std::make_shared<TScopedFileFault>(fault()); };
}

#ifdef _WIN32
// Another program holds the file, shared with no one, while the operation runs.
std::shared_ptr<void> Held(const std::string& name) { return std::make_shared<THeldFile>(name); }
// Another program holds it open for writing and shares it with everyone, as
// one that may write it in place at any moment: Windows keeps the save out.
std::shared_ptr<void> HeldForWriting(const std::string& name) {
    return std::make_shared<THeldFile>(name, THeldFile::TSharing::All);
}
#endif

const std::vector<TCondition> Conditions = {
    {"MissingFile", [](TFaultSite& s) { return std::optional(s.Dir().PathOf("missing.pal")); }, nullptr,
     "File not found", "File not found"},
    {"MissingFolder", [](TFaultSite& s) { return std::optional(s.Dir().PathOf("none/p.pal")); }, nullptr,
     "Invalid filename", "Invalid filename"},
    {"Directory", [](TFaultSite& s) { return std::optional(s.Folder("folder.pal")); }, nullptr, "File access denied",
     "File access denied"},
#ifdef _WIN32
    {"HeldWithoutSharing", Palette, Held, "File access denied", "File access denied"},
    {"HeldForWritingByAnother", Palette, HeldForWriting, "File access denied", "File access denied"},
    {"DeviceName", [](TFaultSite&) { return std::optional<std::string>("NUL"); }, nullptr, "File access denied",
     "File access denied"},
    {"PipeName", [](TFaultSite&) { return std::optional<std::string>("\\\\.\\pipe\\palette-flags-none"); }, nullptr,
     "File access denied", "File access denied"},
#else
    {"FifoWithoutWriter", [](TFaultSite& s) { return std::optional(s.Fifo("fifo")); }, nullptr, "File access denied",
     "File access denied"},
    {"CharacterDevice", [](TFaultSite&) { return std::optional<std::string>("/dev/zero"); }, nullptr,
     "File access denied", "File access denied"},
#endif
    {"ReadOnlyFile", [](TFaultSite& s) { return s.ImmutablePalette("locked.pal"); }, nullptr, "File access denied",
     "File access denied"},
    {"NoSpaceOnTheWrite", Palette, Injecting([] { return WriteFault(1, std::nullopt, ENOSPC); }), "Disk full", ""},
    {"ShortWriteThenNoSpace", Palette, Injecting([] { return WriteFault(1, 1, ENOSPC); }), "Disk full", ""},
    {"WriteThatPutsNothingOut", Palette, Injecting([] { return WriteFault(1, 0, ENOSPC); }), "Disk full", ""},
#ifndef _WIN32
    // A real short write: the limit ends inside the colour map's marking.
    {"FileSizeLimitInsideTheMarking", Palette, Arming<TFileSizeLimit>(rlim_t{FirstMapData + 1}), "Disk full", ""},
#endif
    {"DeviceFailsOnRead", Palette, Injecting([] { return ReadFault(EIO); }), "I/O error 1005", "I/O error 1005"},
};

void PrintTo(const TCondition& c, std::ostream* os) { *os << c.Label; }

class FaultTest : public testing::Test {
protected:
    void SetUp() override {
        IffInit();
        descriptors = OpenDescriptors();
    }

    // The operation's message, with the condition's fault armed around it.
    static std::string MessageUnder(const TCondition& c, const std::string& name,
                                    const std::function<void()>& operation) {
        const std::shared_ptr<void> armed = c.Arm ? c.Arm(name) : nullptr;
        return MessageWithin(5s, operation);
    }

    void ExpectNothingKeptAndGoodOperationsWork() {
        EXPECT_TRUE(AllSlotsFree());
        EXPECT_EQ(OpenDescriptors(), descriptors);
        const std::string good = site.Dir().Write("good.pal", PaletteFile(1, 2, 3));
        Save(good);
        EXPECT_EQ(ReadFileMark(good), TextureMark);
    }

    TFaultSite site;
    std::size_t descriptors = 0;
};

class OpsFault : public FaultTest, public testing::WithParamInterface<TCondition> {};

TEST_P(OpsFault, SaveReportsItAndLeavesTheFileAsItWas) {
    const TCondition& c = GetParam();
    const std::optional<std::string> path = c.Make(site);
    if (!path) GTEST_SKIP() << "this file system cannot make a file read-only for root (chattr +i)";
    const TNodeState before = StateOf(*path);

    EXPECT_EQ(MessageUnder(c, *path, [&] { Save(*path); }), c.SaveMessage);

    EXPECT_EQ(StateOf(*path), before);
    ExpectNothingKeptAndGoodOperationsWork();
}

TEST_P(OpsFault, ReadReportsItOrIsNotAffected) {
    const TCondition& c = GetParam();
    const std::optional<std::string> path = c.Make(site);
    if (!path) GTEST_SKIP() << "this file system cannot make a file read-only for root (chattr +i)";
    const TNodeState before = StateOf(*path);
    std::optional<TPaletteMark> mark;

    EXPECT_EQ(MessageUnder(c, *path, [&] { mark = ReadFileMark(*path); }), c.ReadMessage);

    if (c.ReadMessage.empty()) {
        EXPECT_EQ(mark, TPaletteMark{});  // colour 1, 2, 3: not marked
    }
    EXPECT_EQ(StateOf(*path), before);
    ExpectNothingKeptAndGoodOperationsWork();
}

INSTANTIATE_TEST_SUITE_P(Conditions, OpsFault, testing::ValuesIn(Conditions),
                         [](const auto& info) { return info.param.Label; });

TEST_F(FaultTest, FortyFailingFilesInARowThenAGoodOne) {
    // More failures than the reader has slots: one slot or file kept per
    // failure would make the good one fail too.
    struct TFailing {
        TCondition Condition;
        std::string Path;
        TNodeState Before;
    };
    std::vector<TFailing> failing;
    for (const TCondition& c : Conditions)
        if (const auto path = c.Make(site)) failing.push_back({c, *path, StateOf(*path)});
    for (int i = 0; i < 40; ++i) {
        const TFailing& f = failing[static_cast<std::size_t>(i) % failing.size()];
        EXPECT_EQ(MessageUnder(f.Condition, f.Path, [&] { Save(f.Path); }), f.Condition.SaveMessage)
            << f.Condition.Label;
    }
    for (const TFailing& f : failing) EXPECT_EQ(StateOf(f.Path), f.Before) << f.Condition.Label;
    ExpectNothingKeptAndGoodOperationsWork();
}

// ---- A file cut short after the scan found its colour map --------------------

class TruncatedBeforeTheWrite : public FaultTest, public testing::WithParamInterface<std::uintmax_t> {};

TEST_P(TruncatedBeforeTheWrite, IsSeenAndNothingIsWritten) {
    const std::uintmax_t size = GetParam();
    const std::string original = PaletteFile(1, 2, 3);
    const std::string path = site.Dir().Write("p.pal", original);
    std::vector<std::string> log;
    // The first tick comes after the colour map was found and before it is
    // written: the file is cut there, by someone else.
    bool cut = false;
    TSaveOptions options;
    options.Tick = [&] {
        if (cut) return;
        cut = true;
        std::error_code failed;
        std::filesystem::resize_file(PathOfUtf8(path), size, failed);
#ifdef _WIN32
        // Windows keeps others from writing a file while it is saved.
        EXPECT_TRUE(failed) << "truncated during the save";
#else
        if (failed) ADD_FAILURE() << "truncate failed: " << failed.message();
#endif
    };

    const std::string message = MessageWithin(5s, [&] {
        SaveFileMarks(
            path, TextureRequest, [&](const std::string& text, std::optional<TStatusColour>) { log.push_back(text); },
            options);
    });

#ifdef _WIN32
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadFileMark(path), TextureMark);
    EXPECT_EQ(ReadWholeFile(path).size(), original.size());
#else
    EXPECT_EQ(message, "EIffReader_FileChanged: " + path + " changed since it was read; nothing written");
    EXPECT_EQ(ReadWholeFile(path), original.substr(0, static_cast<std::size_t>(size)));
    EXPECT_EQ(std::count(log.begin(), log.end(), path + ": File Saved."), 0);
#endif
    ExpectNothingKeptAndGoodOperationsWork();
}

// Cut before the map's header, inside it, inside the marking, just after it.
INSTANTIATE_TEST_SUITE_P(Sizes, TruncatedBeforeTheWrite,
                         testing::Values(std::uintmax_t{0}, std::uintmax_t{FirstMapData},
                                         std::uintmax_t{FirstMapData + 2}, std::uintmax_t{FirstMapData + 3},
                                         std::uintmax_t{100}),
                         [](const auto& info) { return "To" + std::to_string(info.param); });

}  // namespace
