#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "IffBuilder.h"
#include "TempDir.h"
#include "iff/FileLayer.h"
#include "iff/IffReader.h"
#include "operations/BatchFile.h"
#include "operations/UndoJournal.h"

namespace {

std::vector<nlohmann::json> LinesOf(const std::string& path) {
    std::ifstream in(PathOfUtf8(path), std::ios::binary);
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
    void TearDown() override { SetFileFault({}); }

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

// One write per file; a sync as well once a second has passed since the last.
TEST_F(UndoJournalTest, AFileCostsOneWriteAndASyncOnceASecond) {
    const std::string palette = dir.Write("a.pal", PaletteFile(1, 2, 3));
    TUndoJournal journal(folder(), "set", clock.Clock());
    const TWritePlan plan{palette, IdentityOfName(palette), {{20, {1, 2, 3}, {4, 5, 6}}}};
    const auto callsOf = [&] {
        ResetSystemCallsForTests();
        journal.AddFile(plan);
        return SystemCallsForTests();
    };
    EXPECT_EQ(callsOf(), 1u);
    clock.now += std::chrono::milliseconds(999);
    EXPECT_EQ(callsOf(), 1u);
    clock.now += std::chrono::milliseconds(1);
    EXPECT_EQ(callsOf(), 2u);
    EXPECT_EQ(callsOf(), 1u);
}

// The newest 50 stay, the new one among them; other files are not journals.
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
