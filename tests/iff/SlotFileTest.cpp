// The reader keeps a slot's file open between calls; every call must still act
// on the file the name denotes at that moment.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "IffBuilder.h"
#include "TempDir.h"
#include "iff/IffReader.h"

namespace {

class SlotFileTest : public testing::Test {
protected:
    void SetUp() override {
        IffInit();
        name = dir.Write("p.iff", PaletteFile(0x5F, 0x10, 0x00));
        slot = IffOpen(name);
        ASSERT_TRUE(IffFindChunkKind(slot, chunk, ChunkId("PAL "), 12));
        ASSERT_TRUE(IffFindChunkKind(slot, chunk, ChunkId("CMAP"), 8));
        ASSERT_EQ(IffReadByte(slot, chunk, 0), 0x5F);  // now open and read
    }
    void TearDown() override { IffInit(); }

    TempDir dir;
    std::string name;
    int slot = 0;
    TIffChunk chunk;
};

TEST_F(SlotFileTest, AFileRenamedOverTheNameIsTheOneRead) {
    const std::string other = dir.Write("other.iff", PaletteFile(0x2D, 0x40, 0x00));
    ASSERT_EQ(std::rename(other.c_str(), name.c_str()), 0);
    EXPECT_EQ(IffReadByte(slot, chunk, 0), 0x2D);
}

TEST_F(SlotFileTest, AChangeInPlaceIsSeen) {
    {
        std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(20);
        f.put('\x0F');
    }
    EXPECT_EQ(IffReadByte(slot, chunk, 0), 0x0F);
}

TEST_F(SlotFileTest, ARemovedFileIsNotFound) {
    ASSERT_EQ(std::remove(name.c_str()), 0);
    try {
        IffReadByte(slot, chunk, 0);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
    }
}

TEST_F(SlotFileTest, AFileMadeReadOnlyRefusesTheNextCall) {
    if (std::system(("chattr +i '" + name + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no chattr here";
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_THROW(IffWriteBytesInside(slot, chunk, 0, bytes, 3), EInOutError);
    [[maybe_unused]] int rc = std::system(("chattr -i '" + name + "'").c_str());
    EXPECT_EQ(ReadWholeFile(name), PaletteFile(0x5F, 0x10, 0x00));
}

TEST_F(SlotFileTest, WritesAreSeenByLaterReadsAndTheScanGoesOn) {
    const std::uint8_t bytes[] = {0x2D, 0x90, 0x07};
    ASSERT_TRUE(IffWriteBytesInside(slot, chunk, 0, bytes, 3));
    EXPECT_EQ(IffReadByte(slot, chunk, 1), 0x90);
    EXPECT_FALSE(IffFindChunkKind(slot, chunk, ChunkId("CMAP"), 8));
    EXPECT_EQ(ReadWholeFile(name), PaletteFile(0x2D, 0x90, 0x07));
}

}  // namespace
