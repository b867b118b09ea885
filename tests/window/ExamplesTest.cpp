// The example palettes and batch files shipped in examples/, used on copies.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "operations/FirstMap.h"
#include "operations/MarkingOps.h"
#include "tests/window/WindowFixture.h"

namespace {

// Runs the shipped examples through the window on copies in the fixture's folder, so the originals
// are never written. A palette is opened to check its status line; a batch goes through one shared
// method, which a TBatchCase steers. That method first checks the batch's own records against the
// action and the palettes' present marks, then takes a snapshot of the folder, runs the batch and
// reads the marks again. The snapshot must come before the window opens anything, so that a change
// made by opening shows too.
struct TExampleRecord {
    int Bits = 0;
    int Value = 0;
    std::string Name;
};

// The examples write their records in decimal, so a plain reader is enough.
std::vector<TExampleRecord> RecordsOf(const std::string& path) {
    std::ifstream in(path);
    // EXPECT, since ASSERT cannot be used in a function that returns a value; an unreadable file
    // gives an empty list, which the caller rejects.
    EXPECT_TRUE(in) << path;
    std::vector<TExampleRecord> records;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Made anew for each line, so a failed read cannot leave the previous line's values in it.
        TExampleRecord record;
        EXPECT_TRUE(fields >> record.Bits >> record.Value >> record.Name) << "record '" << line << "'";
        records.push_back(record);
    }
    return records;
}

// Which batch fits which action, and how a user gets there: a fresh window
// has the texture action, and opening an effect palette chooses the effect one.
struct TBatchCase {
    const char* Batch;
    const char* OpenFirst;  // nullptr: the fresh window's action
    TFlagAction Action;
    TMarkKind Kind;
    int ActionBits;  // the flag bits that action reads from a record
    int Shift;       // from those bits to the marking's flags
};

class ExamplesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // copy_file throws on a folder, so the examples must lie flat in theirs.
        for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES_DIR))
            std::filesystem::copy_file(entry.path(), dir.PathOf(entry.path().filename().string()));
    }

    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> contents;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            contents[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
        return contents;
    }

    void RunsUnderItsActionAndTouchesNothingElse(const TBatchCase& c) {
        const std::vector<TExampleRecord> records = RecordsOf(dir.PathOf(c.Batch));
        ASSERT_FALSE(records.empty());
        for (const auto& r : records) {
            // With ActionBits 0x0F, a record of 0x13 leaves 0x10 and fails.
            EXPECT_EQ(r.Bits & ~c.ActionBits, 0) << r.Name << ": bits the action does not read";
            ASSERT_TRUE(std::filesystem::exists(dir.PathOf(r.Name))) << r.Name << ": no such example";
            const auto mark = ReadFileMark(dir.PathOf(r.Name));
            ASSERT_TRUE(mark.has_value()) << r.Name;
            EXPECT_EQ(mark->Kind, c.Kind) << r.Name << " is not of the batch's kind";
        }
        const auto before = Contents();

        if (c.OpenFirst) Open(dir.PathOf(c.OpenFirst));
        // Stops here on a mismatch, since the batch would otherwise run under another action.
        ASSERT_EQ(form->Action(), c.Action);
        Choose(dir.PathOf(c.Batch), "ButtonLoadBatch");

        std::map<std::string, bool> named;
        for (const auto& r : records) {
            named[r.Name] = true;
            // An effect record of 0xC0 with Shift 4 expects flags 0x0C; a texture record of 3 with
            // Shift 0 expects 3.
            const TPaletteMark expected{c.Kind, static_cast<std::uint8_t>(r.Bits >> c.Shift),
                                        static_cast<std::uint16_t>(r.Value)};
            // A file whose mark can no longer be read gives an empty optional, which equals no
            // expected mark. Were a palette listed twice, both records would be compared with its
            // final mark.
            EXPECT_EQ(ReadFileMark(dir.PathOf(r.Name)), expected) << r.Name;
        }
        const auto after = Contents();
        for (const auto& [name, bytes] : before) {
            if (!named.count(name)) {
                // at() throws if the file is gone, which fails the test as well.
                EXPECT_EQ(after.at(name), bytes) << name << " changed";
            }
        }
        for (const QString& line : Log())
            EXPECT_FALSE(line.endsWith(QStringLiteral("not found."))) << line.toStdString();
    }
};

}  // namespace

TEST_F(ExamplesTest, EachExamplePaletteShowsItsMarking) {
    const struct {
        const char* Name;
        const char* Status;
    } cases[] = {{"texture.pal", "Texture hack set !"},
                 {"effect.pal", "Effect hack set !"},
                 {"hires.pal", "Hi-res flag set !"},
                 {"plain.pal", "Not Hacked yet"}};
    // One window opens them all in turn, so each status has to replace the one before.
    for (const auto& c : cases) {
        Open(dir.PathOf(c.Name));
        EXPECT_EQ(Status(), QString::fromUtf8(c.Status)) << c.Name;
    }
}

TEST_F(ExamplesTest, TheTextureBatchMarksItsTexturePalettesInAFreshWindow) {
    RunsUnderItsActionAndTouchesNothingElse(
        {"texture-batch.txt", nullptr, TFlagAction::faTextureFlags, TMarkKind::mkTexture, 0x0F, 0});
}

TEST_F(ExamplesTest, TheEffectBatchMarksItsEffectPalettesAfterAnEffectPaletteIsOpened) {
    // The effect flags sit in the high four bits: 0xF0 keeps 128 to 16, and the shift by 4 makes
    // them 8 to 1.
    RunsUnderItsActionAndTouchesNothingElse(
        {"effect-batch.txt", "effect.pal", TFlagAction::faEffectFlags, TMarkKind::mkEffect, 0xF0, 4});
}
