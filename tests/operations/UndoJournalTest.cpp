#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "iff/FileLayer.h"
#include "iff/IffReader.h"
#include "operations/BatchFile.h"
#include "operations/UndoJournal.h"
#include "operations/UndoRun.h"
#include "operations/UnfinishedRun.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/StateHome.h"
#include "tests/support/TempDir.h"

namespace {

// The journal's lines; while it is written, its allocated end of NUL bytes is none.
std::vector<nlohmann::json> LinesOf(const std::string& path) {
    std::string text = ReadWholeFile(path);
    text.erase(text.find_last_not_of('\0') + 1);
    std::istringstream in(text);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::string HexAt(const std::string& bytes, std::int64_t offset) {
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<unsigned char>(bytes[offset]),
                  static_cast<unsigned char>(bytes[offset + 1]), static_cast<unsigned char>(bytes[offset + 2]));
    return text;
}

// A clock that moves only when told.
struct TStillClock {
    std::chrono::steady_clock::time_point now{};
    TUndoJournal::TClock Clock() {
        return [this] { return now; };
    }
};

class UndoJournalTest : public testing::Test {
protected:
    void SetUp() override { IffInit(); }
    void TearDown() override {
        SetFileFault({});
#ifndef _WIN32
        SetJournalAllocationFaultForTests({});
#endif
    }

    std::string folder() const { return dir.PathOf("state/palette-flags/undo"); }
    std::string RunBatch(const std::string& text, TUndoJournal& journal, bool finish = true) {
        const std::string batch = dir.Write("batch.txt", text);
        TBatchOptions options;
        options.BeforeWrite = journal.Hook();
        TBatchHooks hooks;
        hooks.Report = [](const std::string&, std::optional<TStatusColour>) {};
        try {
            ::RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faTextureFlags, hooks, options);
        } catch (const std::exception& e) {
            return e.what();
        }
        if (finish) journal.Finish();
        return {};
    }

    TempDir dir;
    TStillClock clock;
};

// Each file's line holds the bytes the file held before at each offset and
// those it holds after; the last line ends the run.
TEST_F(UndoJournalTest, ABatchLeavesEachFilesOffsetsAndBytesBeforeAndAfter) {
    const std::string two = IffBuilder()
                                .Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(1, 2, 3)); })
                                .Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(4, 5, 6)); })
                                .Bytes();
    const std::string twoMaps = dir.Write("two.pal", two);
    const std::string plain = dir.Write("plain.pal", PaletteFile(7, 8, 9));
    dir.Write("unchanged.pal", PaletteFile(0x5F, 0x10, 0x00));
    TUndoJournal journal(folder(), "batch", clock.Clock());

    ASSERT_EQ(RunBatch("1 0 two.pal\n1 0 unchanged.pal\n2 0 plain.pal\n", journal), "");

    const auto lines = LinesOf(journal.Path());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["command"], "batch");
    const std::pair<std::string, std::string> files[] = {{twoMaps, two}, {plain, PaletteFile(7, 8, 9)}};
    for (std::size_t i = 0; i < 2; ++i) {
        const nlohmann::json& line = lines[i + 1];
        const std::string now = ReadWholeFile(files[i].first);
        const TFileIdentity identity = IdentityOfName(files[i].first);
        EXPECT_EQ(line["file"], files[i].first);
        EXPECT_EQ(line["device"], identity.Device);
        EXPECT_EQ(line["inode"], identity.Inode);
        ASSERT_EQ(line["maps"].size(), i == 0 ? 2u : 1u);
        for (const auto& map : line["maps"]) {
            const std::int64_t offset = map[0];
            EXPECT_EQ(map[1], HexAt(files[i].second, offset));
            EXPECT_EQ(map[2], HexAt(now, offset));
            EXPECT_NE(map[1], map[2]);
        }
    }
    EXPECT_EQ(lines[3], (nlohmann::json{{"end", true}, {"files", 2}, {"maps", 3}}));
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(PathOfUtf8(folder())).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(PathOfUtf8(journal.Path())).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

// The file's line is in the journal before its first write: a write that
// fails leaves it there, with no end after it.
TEST_F(UndoJournalTest, AFilesLineReachesTheJournalBeforeItsFirstWrite) {
    const std::string palette = dir.Write("a.pal", PaletteFile(1, 2, 3));
    TUndoJournal journal(folder(), "batch", clock.Clock());
    std::size_t linesAtWrite = 0;
    SetFileFault([&](TFileCall call, std::size_t&) {
        if (call != TFileCall::Write) return 0;
        linesAtWrite = LinesOf(journal.Path()).size();
        return 5;
    });

    EXPECT_NE(RunBatch("1 0 a.pal\n", journal, false), "");

    EXPECT_EQ(linesAtWrite, 2u);
    EXPECT_EQ(ReadWholeFile(palette), PaletteFile(1, 2, 3));
}

// A journal that cannot take the file's line keeps the file as it was.
TEST_F(UndoJournalTest, AHookThatFailsLeavesTheFileUnwritten) {
    const std::string palette = dir.Write("a.pal", PaletteFile(1, 2, 3));
    const std::string batch = dir.Write("batch.txt", "1 0 a.pal\n");
    TBatchOptions options;
    options.BeforeWrite = [](const TWritePlan&) { throw EInOutError(IoDiskFull); };
    TBatchHooks hooks;
    hooks.Report = [](const std::string&, std::optional<TStatusColour>) {};

    EXPECT_THROW(::RunBatch(batch, BatchBaseDirOf(batch), TFlagAction::faTextureFlags, hooks, options), EInOutError);
    EXPECT_EQ(ReadWholeFile(palette), PaletteFile(1, 2, 3));
}

// A file's line is the text of the JSON object it stands for, whatever the
// name holds; a name that is no UTF-8 goes in hex, and reads back the same.
TEST_F(UndoJournalTest, AFilesLineIsItsJsonObjectAndReadsBackTheSame) {
    const std::string names[] = {
        "plain.pal",
        "quote\" back\\ slash/.pal",
        std::string("controls \b\f\n\r\t \x01\x1f\x7f and a nul \0 end", 34),
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8 \xf4\x8f\xbf\xbf.pal",
        "lone \x80 continuation",
        "overlong \xc0\x80",
        "surrogate \xed\xa0\x80",
        "past U+10FFFF \xf4\x90\x80\x80",
        "cut off \xe2\x82",
        "latin-1 caf\xe9",
    };
    TUndoJournal journal(folder(), "batch", clock.Clock());
    const TFileIdentity identity{~std::uint64_t{0}, 1234567890123456789u, 788, 0, 0, true};
    for (const std::string& name : names)
        journal.AddFile(
            {name, identity, {{20, {0, 0x10, 0xFF}, {0x5F, 0x51, 0x2C}}, {4000000000, {1, 2, 3}, {4, 5, 6}}}});
    journal.Finish();

    std::ifstream in(PathOfUtf8(journal.Path()), std::ios::binary);
    std::string line;
    std::getline(in, line);
    for (const std::string& name : names) {
        nlohmann::json expected{{"device", identity.Device},
                                {"inode", identity.Inode},
                                {"maps", {{20, "0010FF", "5F512C"}, {4000000000, "010203", "040506"}}}};
        try {
            (void)nlohmann::json(name).dump();
            expected["file"] = name;
        } catch (const nlohmann::json::type_error&) {
            std::string hex;
            for (const char c : name) hex += HexAt(std::string(3, c), 0).substr(0, 2);
            expected["file_hex"] = hex;
        }
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, expected.dump()) << name;
    }
    const TJournalContents read = ReadJournalFile(journal.Path());
    ASSERT_TRUE(read.Ended);
    ASSERT_EQ(read.Files.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(read.Files[i].Name, names[i]);
        EXPECT_EQ(read.Files[i].Device, identity.Device);
        EXPECT_EQ(read.Files[i].Inode, identity.Inode);
        ASSERT_EQ(read.Files[i].Writes.size(), 2u);
        EXPECT_EQ(read.Files[i].Writes[1].Offset, 4000000000);
        EXPECT_EQ(read.Files[i].Writes[0].Before, (TMarkBytes{0, 0x10, 0xFF}));
        EXPECT_EQ(read.Files[i].Writes[0].After, (TMarkBytes{0x5F, 0x51, 0x2C}));
    }
}

// At most one system call per file: none where the journal is mapped, its
// one write where the file system allocates nothing ahead; a sync as well
// once a second has passed since the last.
TEST_F(UndoJournalTest, AFileCostsAtMostOneSystemCallAndASyncOnceASecond) {
    struct TCase {
        bool Mapped;
        std::uint64_t PerFile, Sync;
    };
#ifdef _WIN32
    const TCase cases[] = {{false, 1, 1}};
#else
    const TCase cases[] = {{true, 0, 2}, {false, 1, 1}};  // msync and fdatasync; fdatasync
#endif
    const std::string palette = dir.Write("a.pal", PaletteFile(1, 2, 3));
    const TWritePlan plan{palette, IdentityOfName(palette), {{20, {1, 2, 3}, {4, 5, 6}}}};
    for (const TCase& c : cases) {
#ifndef _WIN32
        SetJournalAllocationFaultForTests(c.Mapped ? std::function<int()>{} : [] { return EOPNOTSUPP; });
#endif
        TUndoJournal journal(folder(), "set", clock.Clock());
        const auto callsOf = [&] {
            ResetSystemCallsForTests();
            journal.AddFile(plan);
            return SystemCallsForTests();
        };
        EXPECT_EQ(callsOf(), c.PerFile) << c.Mapped;
        clock.now += std::chrono::milliseconds(999);
        EXPECT_EQ(callsOf(), c.PerFile) << c.Mapped;
        clock.now += std::chrono::milliseconds(1);
        EXPECT_EQ(callsOf(), c.PerFile + c.Sync) << c.Mapped;
        EXPECT_EQ(callsOf(), c.PerFile) << c.Mapped;
    }
}

#ifndef _WIN32
// What a run leaves, mapped or written a line at a time (where the file
// system allocates nothing ahead from the start, or from the second chunk
// on), ended or not: the same bytes, no NUL among them. While the mapped
// run goes, the file holds its allocated end of NUL bytes.
TEST_F(UndoJournalTest, AJournalIsTheSameBytesMappedOrWrittenAndCutToThemAtItsEnd) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) names.push_back(dir.PathOf("file-" + std::to_string(i) + ".pal"));
    const auto textOf = [&](int allocationsBeforeFallback, bool finish) {
        int allocations = 0;
        SetJournalAllocationFaultForTests([&] {
            return allocationsBeforeFallback >= 0 && allocations++ >= allocationsBeforeFallback ? EOPNOTSUPP : 0;
        });
        std::string path;
        {
            TUndoJournal journal(folder(), "batch", clock.Clock());
            path = journal.Path();
            // 1,000 lines of 150 bytes and more: past the first chunk.
            for (std::uint64_t i = 0; i < 1000; ++i)
                journal.AddFile(
                    {names[i],
                     TFileIdentity{2049, 1000 + i},
                     {{20, {1, 2, 3}, {4, 5, 6}}, {800 + static_cast<std::int64_t>(i), {7, 8, 9}, {0, 0, 0}}}});
            const std::string running = ReadWholeFile(path);
            EXPECT_EQ(running.find('\0') != std::string::npos, allocationsBeforeFallback < 0)
                << allocationsBeforeFallback;
            if (finish) journal.Finish();
        }
        const std::string text = ReadWholeFile(path);
        EXPECT_EQ(text.find('\0'), std::string::npos) << allocationsBeforeFallback;
        EXPECT_EQ(ReadJournalFile(path).Files.size(), 1000u);
        std::filesystem::remove(PathOfUtf8(path));
        return text.substr(text.find('\n'));  // the first line tells when the run started
    };
    for (const bool finish : {true, false}) {
        const std::string written = textOf(0, finish);
        EXPECT_EQ(written.find("\n{\"end\":true,\"files\":1000,\"maps\":2000}\n") != std::string::npos, finish);
        EXPECT_TRUE(textOf(-1, finish) == written) << finish;  // mapped throughout
        EXPECT_TRUE(textOf(1, finish) == written) << finish;   // mapped, then written
    }
}

// A full disk at an allocation ahead: at the start no journal at all, later
// the one file whose line found no room; nothing of it is stored, and the
// lines before it stay whole.
TEST_F(UndoJournalTest, AFullDiskAtAnAllocationStoresNothingOfTheLine) {
    SetJournalAllocationFaultForTests([] { return ENOSPC; });
    EXPECT_THROW(TUndoJournal(folder(), "batch", clock.Clock()), EInOutError);
    EXPECT_TRUE(std::filesystem::is_empty(PathOfUtf8(folder())));

    int allocations = 0;
    SetJournalAllocationFaultForTests([&] { return ++allocations == 2 ? ENOSPC : 0; });
    TUndoJournal journal(folder(), "batch", clock.Clock());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 2000; ++i) names.push_back(dir.PathOf("file-" + std::to_string(i) + ".pal"));
    const auto planOf = [&](std::size_t i) {
        return TWritePlan{names.at(i), TFileIdentity{1, i}, {{20, {1, 2, 3}, {4, 5, 6}}}};
    };
    std::size_t refused = 0;
    for (std::size_t i = 0; allocations < 2; ++i) {
        try {
            journal.AddFile(planOf(i));
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), IoErrorMessage(IoDiskFull));
            refused = i;
            break;
        }
    }
    ASSERT_GT(refused, 0u);
    journal.AddFile(planOf(refused + 1));  // the disk has room again
    journal.Finish();
    const TJournalContents read = ReadJournalFile(journal.Path());
    ASSERT_EQ(read.Files.size(), refused + 1);
    EXPECT_EQ(read.Files[refused - 1].Name, planOf(refused - 1).Name);
    EXPECT_EQ(read.Files[refused].Name, planOf(refused + 1).Name);
}
#endif

// The newest 50 stay, the new one among them; other files are not journals.
// Another process's run still going holds its journal: no crash to tell of
// until it is gone without its end.
TEST_F(UndoJournalTest, ARunStillGoingIsNoUnfinishedRun) {
    TPrivateStateHome state;
    std::optional<TUndoJournal> going(std::in_place, UndoJournalFolder(), "batch", clock.Clock());
    going->AddFile({dir.PathOf("a.pal"), TFileIdentity{2049, 7}, {{20, {1, 2, 3}, {4, 5, 6}}}});
    EXPECT_FALSE(NewestUnfinishedRun().has_value());
    const std::string path = going->Path();
    going.reset();  // gone without its end, as a killed run
    const std::optional<TUnfinishedRun> run = NewestUnfinishedRun();
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->Journal, path);
}

TEST_F(UndoJournalTest, OnlyTheNewestFiftyJournalsAreKept) {
    std::filesystem::create_directories(PathOfUtf8(folder()));
    for (int i = 0; i < 60; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "20200101T0000%02d.000000Z.jsonl", i);
        dir.Write("state/palette-flags/undo/" + std::string(name), "{}\n");
    }
    const std::string other = dir.Write("state/palette-flags/undo/notes.jsonl", "mine");

    const TUndoJournal journal(folder(), "set", clock.Clock());

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PathOfUtf8(folder())))
        names.push_back(Utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 51u);
    EXPECT_EQ(names.front(), "20200101T000011.000000Z.jsonl");
    EXPECT_EQ(Utf8Of(std::filesystem::path(PathOfUtf8(journal.Path())).filename()), names[49]);
    EXPECT_EQ(names.back(), "notes.jsonl");
    EXPECT_EQ(ReadWholeFile(other), "mine");
}

TEST_F(UndoJournalTest, AFolderThatIsAFileIsRefused) {
    dir.Write("state", "not a folder");
    EXPECT_ANY_THROW(TUndoJournal(folder(), "set", clock.Clock()));
    EXPECT_EQ(ReadWholeFile(dir.PathOf("state")), "not a folder");
}

}  // namespace
