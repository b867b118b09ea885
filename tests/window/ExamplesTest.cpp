// The example palettes and batch file shipped in examples/, used on copies.
#include <filesystem>

#include "WindowFixture.h"
#include "operations/MarkingOps.h"

namespace {

class ExamplesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES_DIR))
            std::filesystem::copy_file(entry.path(), dir.PathOf(entry.path().filename().string()));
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
    for (const auto& c : cases) {
        Open(dir.PathOf(c.Name));
        EXPECT_EQ(Status(), QString::fromUtf8(c.Status)) << c.Name;
    }
}

TEST_F(ExamplesTest, TheExampleBatchMarksEachListedFile) {
    Choose(dir.PathOf("batch.txt"), "ButtonLoadBatch");
    // Under the texture action the window starts with.
    EXPECT_EQ(ReadFileMark(dir.PathOf("plain.pal")), (TPaletteMark{TMarkKind::mkTexture, 0b0001, 0}));
    EXPECT_EQ(ReadFileMark(dir.PathOf("texture.pal")), (TPaletteMark{TMarkKind::mkTexture, 0b0110, 300}));
    EXPECT_EQ(ReadFileMark(dir.PathOf("effect.pal")), (TPaletteMark{TMarkKind::mkTexture, 0b0000, 7}));
    EXPECT_EQ(Log().count(QStringLiteral("Found palette chunk.")), 3);
    EXPECT_EQ(Status(), ToQString(dir.PathOf("missing.pal")) + ": not found.");
}
