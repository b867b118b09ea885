#include "iff/IffReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IffBuilder.h"
#include "TempDir.h"

namespace {

struct Seen {
    std::string id;
    std::int32_t offset, size, headerLen;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << '"' << s.id << "\" @" << s.offset << " size " << s.size << " hdr " << s.headerLen;
}

class IffReaderTest : public testing::Test {
protected:
    void SetUp() override { IffInit(); }
    void TearDown() override { IffInit(); }

    int OpenFile(const std::string& bytes) {
        const int slot = IffOpen(dir.Write("f" + std::to_string(files++) + ".iff", bytes));
        IffRewind(slot);
        return slot;
    }

    std::vector<Seen> ScanAll(int slot) {
        std::vector<Seen> seen;
        TIffChunk c;
        while (IffNextChunk(slot, c)) seen.push_back({std::string(c.Id.data(), 4), c.Offset, c.Size, c.HeaderLen});
        return seen;
    }

    template <class E>
    std::string MessageOf(int slot) {
        try {
            ScanAll(slot);
        } catch (const E& e) {
            return e.what();
        }
        return "no exception";
    }

    TempDir dir;
    int files = 0;
};

TEST_F(IffReaderTest, ScanIsFlatOverNestedFormsOddSizesAndChunksAfterAForm) {
    const std::string bytes = IffBuilder()
                                  .Form("ILBM",
                                        [](IffBuilder& b) {
                                            b.Chunk("BMHD", std::string(5, 'x'))  // odd: padded to 6
                                                .Form("PAL ", [](IffBuilder& p) { p.Chunk("CMAP", "abcdef"); });
                                        })
                                  .Chunk("TAIL", "")  // after the outer FORM ends
                                  .Bytes();
    const int slot = OpenFile(bytes);
    const std::vector<Seen> expected = {
        {"ILBM", 0, 44, 12}, {"BMHD", 12, 6, 8}, {"PAL ", 26, 18, 12}, {"CMAP", 38, 6, 8}, {"TAIL", 52, 0, 8},
    };
    EXPECT_EQ(ScanAll(slot), expected);
}

TEST_F(IffReaderTest, OddSizeMovesPastThePadByte) {
    // Chunk of size 5 at offset 12: the next header is read at 12 + 8 + 6 = 26.
    const std::string bytes = IffBuilder()
                                  .Raw("FORM")
                                  .Long(100)
                                  .Raw("TEST")
                                  .Raw("ODD_")
                                  .Long(5)
                                  .Raw("12345")
                                  .Raw("P")
                                  .Raw("NEXT")
                                  .Long(0)
                                  .Bytes();
    const int slot = OpenFile(bytes);
    const auto seen = ScanAll(slot);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (Seen{"ODD_", 12, 6, 8}));
    EXPECT_EQ(seen[2], (Seen{"NEXT", 26, 0, 8}));
}

TEST_F(IffReaderTest, EndOfChunks) {
    TIffChunk c;
    // An empty file ends at once; a search reports -1 offsets.
    int slot = OpenFile("");
    EXPECT_FALSE(IffNextChunk(slot, c));
    EXPECT_FALSE(IffFindChunk(slot, c, ChunkId("CMAP")));
    EXPECT_EQ(c.Offset, -1);
    EXPECT_EQ(c.Size, -1);

    // A first id byte of 0 ends the scan; a zero later in an id does not.
    slot = OpenFile(
        IffBuilder().Chunk(std::string("AB\0D", 4), "xy").Raw(std::string("\0BCD", 4)).Long(2).Raw("zz").Bytes());
    const auto seen = ScanAll(slot);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Seen{std::string("AB\0D", 4), 0, 2, 8}));
    EXPECT_EQ(IffSlots[slot].Pos, 10 + 4);  // stays just past the zero id
}

TEST_F(IffReaderTest, TruncatedHeadersRaiseWithExactMessages) {
    const std::string form = IffBuilder().Raw("FORM").Long(20).Raw("PA").Bytes();
    EXPECT_EQ(MessageOf<EIffReader_ErrorInForm>(OpenFile(form)),
              "EIffReader_ErrorInForm: Error in Form \"PA\" at offset 0");

    const std::string noType = IffBuilder().Raw("FORM").Long(20).Bytes();
    EXPECT_EQ(MessageOf<EIffReader_ErrorInForm>(OpenFile(noType)),
              "EIffReader_ErrorInForm: Error in Form \"\" at offset 0");

    // A CMAP at offset 28 whose size is cut short.
    const std::string chunk = IffBuilder()
                                  .Raw("FORM")
                                  .Long(100)
                                  .Raw("PAL ")
                                  .Chunk("BODY", std::string(8, 'b'))
                                  .Raw("CMAP")
                                  .Raw("\0\0")
                                  .Bytes();
    EXPECT_EQ(MessageOf<EIffReader_ErrorInChunk>(OpenFile(chunk)),
              "EIffReader_ErrorInChunk: Error in Chunk \"CMAP\" at offset 1C");

    // "FORM" alone: the size read is not counted.
    try {
        ScanAll(OpenFile("FORM"));
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 100);
        EXPECT_STREQ(e.what(), "Read beyond end of file");
    }
}

TEST_F(IffReaderTest, SizesThatWouldMoveTheCursorBackOrWrapAreBrokenChunks) {
    for (std::uint32_t size : {0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF8u, 0x7FFFFFFFu, 0x7FFFFFF7u}) {
        SCOPED_TRACE(size);
        const int slot =
            OpenFile(IffBuilder().Raw("FORM").Long(4).Raw("PAL ").Raw("CMAP").Long(size).Raw("xyz").Bytes());
        EXPECT_EQ(MessageOf<EIffReader_ErrorInChunk>(slot),
                  "EIffReader_ErrorInChunk: Error in Chunk \"CMAP\" at offset C");
        IffClose(slot);
    }
    // The largest size that still ends inside the offsets is an ordinary chunk.
    const int slot = OpenFile(IffBuilder().Raw("BIG_").Long(0x7FFFFFF6u).Bytes());
    EXPECT_EQ(ScanAll(slot), (std::vector<Seen>{{"BIG_", 0, 0x7FFFFFF6, 8}}));
}

TEST_F(IffReaderTest, FindChunkKindTellsFormsFromPlainChunks) {
    const std::string bytes = IffBuilder()
                                  .Chunk("PAL ", "plain")
                                  .Form("PAL ", [](IffBuilder& b) { b.Chunk("BODY", "x"); })
                                  .Form("ANIM", [](IffBuilder& b) { b.Chunk("CMAP", "rgb"); })
                                  .Bytes();
    const int slot = OpenFile(bytes);
    TIffChunk c;
    ASSERT_TRUE(IffFindChunkKind(slot, c, ChunkId("PAL "), 12));
    EXPECT_EQ(c.Offset, 14);
    // The CMAP search goes on past the PAL FORM's end into the later FORM.
    ASSERT_TRUE(IffFindChunkKind(slot, c, ChunkId("CMAP"), 8));
    EXPECT_EQ(c.Offset, 14 + 22 + 12);
    EXPECT_EQ(IffReadByte(slot, c, 0), 'r');
    EXPECT_FALSE(IffFindChunkKind(slot, c, ChunkId("CMAP"), 8));
    EXPECT_EQ(c.Offset, -1);
}

TEST_F(IffReaderTest, SlotTableFillsAndReusesTheLowestFreeSlot) {
    const std::string name = dir.Write("p.iff", PaletteFile(0, 0, 0));
    for (int i = 1; i <= MaxIffSlots; ++i) EXPECT_EQ(IffOpen(name), i);
    try {
        IffOpen("the-33rd");
        FAIL() << "no exception";
    } catch (const EIffReader_NoFreeFileHandles& e) {
        EXPECT_STREQ(e.what(), "EIffReader_NoFreeFileHandles: No free file handles! Cannot open file the-33rd");
    }
    IffClose(5);
    EXPECT_EQ(IffOpen(name), 5);
}

TEST_F(IffReaderTest, SlotsKeepTheirOwnCursors) {
    const std::string a = dir.Write("a.iff", PaletteFile(1, 2, 3));
    const int s1 = IffOpen(a), s2 = IffOpen(a);
    TIffChunk c;
    ASSERT_TRUE(IffFindChunkKind(s1, c, ChunkId("CMAP"), 8));
    EXPECT_EQ(IffSlots[s2].Pos, 0);
    ASSERT_TRUE(IffNextChunk(s2, c));
    EXPECT_EQ(c.HeaderLen, 12);
    IffRewind(s1);
    EXPECT_EQ(IffSlots[s1].Pos, 0);
}

TEST_F(IffReaderTest, ByteReadsAndWritesAtTheEndOfTheFile) {
    const std::string name = dir.Write("short.iff", IffBuilder().Raw("CMAP").Long(8).Raw("\x5F\x30").Bytes());
    const int slot = IffOpen(name);
    TIffChunk c;
    ASSERT_TRUE(IffNextChunk(slot, c));
    EXPECT_EQ(IffReadByte(slot, c, 1), 0x30);  // last byte of the file
    EXPECT_EQ(IffReadByte(slot, c, 2), -1);    // one further
    EXPECT_EQ(IffSlots[slot].Pos, 16);         // byte access leaves the cursor alone

    IffWriteByte(slot, c, 0, 0x12D);  // low 8 bits only
    EXPECT_EQ(IffReadByte(slot, c, 0), 0x2D);

    const std::uint8_t three[] = {1, 2, 3};
    EXPECT_FALSE(IffWriteBytesInside(slot, c, 0, three, 3));  // would pass the end: nothing written
    EXPECT_EQ(ReadWholeFile(name), std::string("CMAP\0\0\0\x08\x2D\x30", 10));
    EXPECT_TRUE(IffWriteBytesInside(slot, c, 0, three, 2));
    EXPECT_EQ(ReadWholeFile(name), std::string("CMAP\0\0\0\x08\x01\x02", 10));
}

TEST_F(IffReaderTest, BytePositionsOutsideTheOffsetsAreRefused) {
    const int slot = OpenFile(PaletteFile(0, 0, 0));
    TIffChunk c{ChunkId("CMAP"), 0x7FFFFFF0, 768, 8};
    EXPECT_THROW(IffReadByte(slot, c, 100), EIffReader_OffsetOutOfRange);
    EXPECT_THROW(IffWriteByte(slot, c, 100, 0), EIffReader_OffsetOutOfRange);
    c.Offset = 0;
    EXPECT_THROW(IffReadByte(slot, c, -9), EIffReader_OffsetOutOfRange);
}

TEST(SwapLong, ReversesTheBytes) {
    EXPECT_EQ(SwapLong(0x11223344u), 0x44332211u);
    EXPECT_EQ(SwapLong(SwapLong(0xDEADBEEFu)), 0xDEADBEEFu);
}

}  // namespace
