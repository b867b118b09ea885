#include "iff/IffReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "tests/support/IffBuilder.h"
#include "tests/support/SystemFiles.h"
#include "tests/support/TempDir.h"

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

TEST_F(IffReaderTest, TruncatedHeadersRaiseWithExactMessagesAndTheCursorPastTheId) {
    struct TCase {
        std::string Bytes;
        std::string Error;
        std::int32_t Pos;  // the header's start + 4: the id was read
    };
    const TCase cases[] = {
        {IffBuilder().Raw("FORM").Long(20).Raw("PA").Bytes(),
         "EIffReader_ErrorInForm: Error in Form \"PA\" at offset 0", 4},
        {IffBuilder().Raw("FORM").Long(20).Bytes(), "EIffReader_ErrorInForm: Error in Form \"\" at offset 0", 4},
        // A CMAP at offset 28 whose size is cut short.
        {IffBuilder()
             .Raw("FORM")
             .Long(100)
             .Raw("PAL ")
             .Chunk("BODY", std::string(8, 'b'))
             .Raw("CMAP")
             .Raw(std::string("\0\0", 2))
             .Bytes(),
         "EIffReader_ErrorInChunk: Error in Chunk \"CMAP\" at offset 1C", 28 + 4},
        // "FORM" alone: the size read is not counted.
        {"FORM", "Read beyond end of file", 4},
        {IffBuilder().Chunk("BODY", "").Raw("FORM").Raw("xy").Bytes(), "Read beyond end of file", 8 + 4},
    };
    for (const TCase& c : cases) {
        const int slot = OpenFile(c.Bytes);
        EXPECT_EQ(MessageOf<std::exception>(slot), c.Error);
        EXPECT_EQ(IffSlots[slot].Pos, c.Pos) << c.Error;
        IffClose(slot);
    }
    try {
        ScanAll(OpenFile("FORM"));
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 100);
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

// Threads taking and giving back slots at once each get one no other
// thread holds, and every slot is free again at the end.
TEST_F(IffReaderTest, ThreadsTakingSlotsAtOnceNeverShareOne) {
    std::atomic<int> shared{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &shared] {
            const std::string name = "thread-" + std::to_string(t);
            for (int i = 0; i < 2000; ++i) {
                const int slot = IffOpen(name, TIffAccess::ReadOnly);
                IffSlots[slot].Pos = t;
                if (IffSlots[slot].FileName != name || IffSlots[slot].Pos != t) ++shared;
                IffClose(slot);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(shared.load(), 0);
    for (int i = 1; i <= MaxIffSlots; ++i) EXPECT_EQ(IffOpen("again"), i);
}

TEST_F(IffReaderTest, SlotsKeepTheirOwnCursors) {
    const std::string a = dir.Write("a.iff", PaletteFile(1, 2, 3));
    // Reading only: on Windows one slot holding a file for writing keeps another out.
    const int s1 = IffOpen(a), s2 = IffOpen(a, TIffAccess::ReadOnly);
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
    std::uint8_t got[3] = {9, 9, 9};
    EXPECT_EQ(IffReadBytes(slot, c, 0, got, 3), 2);  // as far as the end of the file
    EXPECT_EQ(got[0], 0x5F);
    EXPECT_EQ(got[1], 0x30);
    EXPECT_EQ(IffReadBytes(slot, c, 2, got, 3), 0);
    EXPECT_EQ(IffSlots[slot].Pos, 16);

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
    std::uint8_t got[16];
    EXPECT_THROW(IffReadBytes(slot, c, 0, got, 16), EIffReader_OffsetOutOfRange);  // its last byte is outside
    EXPECT_THROW(IffWriteByte(slot, c, 100, 0), EIffReader_OffsetOutOfRange);
    c.Offset = 0;
    EXPECT_THROW(IffReadByte(slot, c, -9), EIffReader_OffsetOutOfRange);
}

// ---- One call per search ----------------------------------------------------

// What a search gave: its result, the descriptor, the cursor, and the error
// (type and message) that stopped it.
struct TSearch {
    bool Found = false;
    Seen Chunk{};
    std::int32_t Pos = 0;
    std::string Error;
    friend bool operator==(const TSearch&, const TSearch&) = default;
};

std::ostream& operator<<(std::ostream& os, const TSearch& s) {
    return os << (s.Found ? "found " : "not found ") << s.Chunk << ", pos " << s.Pos << ' ' << s.Error;
}

template <class F>
TSearch Searched(int slot, TIffChunk& c, F&& search) {
    TSearch result;
    try {
        result.Found = search();
    } catch (const std::exception& e) {
        result.Error = std::string(typeid(e).name()) + ": " + e.what();
    }
    result.Chunk = {std::string(c.Id.data(), 4), c.Offset, c.Size, c.HeaderLen};
    result.Pos = IffSlots[slot].Pos;
    return result;
}

// The searches as they are defined: IffNextChunk called until a chunk fits.
bool StepwiseFind(int slot, TIffChunk& c, const TChunkId& id, std::optional<std::int32_t> headerLen) {
    while (IffNextChunk(slot, c))
        if (c.Id == id && (!headerLen || c.HeaderLen == *headerLen)) return true;
    c.Offset = -1;
    c.Size = -1;
    return false;
}

// Headers of every length and alignment, a FORM now and then, colour maps
// among them: the walks of the searches below cross the ends of their reads
// at every place inside a header.
std::string HeadersAtEveryAlignment() {
    IffBuilder b;
    b.Raw("FORM").Long(0).Raw("PAL ");
    for (int i = 0; i < 60; ++i) {
        if (i % 11 == 5) b.Raw("FORM").Long(0).Raw("ILBM");
        b.Chunk(i % 7 == 3 ? "CMAP" : "DATA", std::string(static_cast<std::size_t>(i % 14), 'd'));
    }
    return b.Chunk("TAIL", "end").Bytes();
}

TEST_F(IffReaderTest, EachSearchIsOneCallThatGivesWhatIffNextChunkGivesInALoop) {
    const std::string whole = HeadersAtEveryAlignment();
    const std::string name = dir.PathOf("walk.iff");
    // Every way the file can be cut short, so that every header is met cut
    // at every place, whichever read it falls into.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        dir.Write("walk.iff", whole.substr(0, length));
        const int one = IffOpen(name), stepwise = IffOpen(name, TIffAccess::ReadOnly);
        TIffChunk a, b;
        const auto both = [&](const TChunkId& id, std::optional<std::int32_t> headerLen) {
            const TSearch got = Searched(one, a, [&] {
                return headerLen ? IffFindChunkKind(one, a, id, *headerLen) : IffFindChunk(one, a, id);
            });
            const TSearch want = Searched(stepwise, b, [&] { return StepwiseFind(stepwise, b, id, headerLen); });
            EXPECT_EQ(got, want) << "file cut to " << length << " bytes";
            return got.Found;
        };
        if (both(ChunkId("PAL "), 12)) {
            while (both(ChunkId("CMAP"), 8)) {}
        }
        IffRewind(one);
        IffRewind(stepwise);
        both(ChunkId("ILBM"), std::nullopt);
        both(ChunkId("NONE"), std::nullopt);
        both(ChunkId("NONE"), std::nullopt);  // again, from where the last one ended
        IffClose(one);
        IffClose(stepwise);
    }
}

TEST_F(IffReaderTest, ReadsAskForNotMuchMoreThanTheWalkCrosses) {
    // A save's pattern: one search per colour map, each finding the next
    // header. A read of more than a header per call would multiply this.
    IffBuilder maps;
    maps.Raw("FORM").Long(0).Raw("PAL ");
    for (int i = 0; i < 5000; ++i) maps.Chunk("CMAP", "rgb_");
    const int slot = OpenFile(maps.Bytes());
    TIffChunk c;
    ResetReadBytesAskedForTests();
    int found = 0;
    while (IffFindChunkKind(slot, c, ChunkId("CMAP"), 8)) ++found;
    EXPECT_EQ(found, 5000);
    EXPECT_LE(ReadBytesAskedForTests(), 2 * maps.Size());

    // One walk over large chunks reads a bounded amount per header.
    IffBuilder large;
    for (int i = 0; i < 8; ++i) large.Chunk("BODY", std::string(200 * 1024, 'b'));
    const int other = OpenFile(large.Bytes());
    ResetReadBytesAskedForTests();
    EXPECT_FALSE(IffFindChunk(other, c, ChunkId("NONE")));
    EXPECT_LE(ReadBytesAskedForTests(), 8u * 64 * 1024);

    // IffNextChunk on its own reads one header.
    IffRewind(other);
    ResetReadBytesAskedForTests();
    ASSERT_TRUE(IffNextChunk(other, c));
    EXPECT_EQ(ReadBytesAskedForTests(), 12u);
}

TEST_F(IffReaderTest, AReadOnlySlotReadsAndRefusesEveryWrite) {
    const std::string original = PaletteFile(0x5F, 0x10, 0x00);
    const std::string name = dir.Write("p.iff", original);
    const TIffSlotGuard guard(name, TIffAccess::ReadOnly);
    TIffChunk c;
    ASSERT_TRUE(IffFindChunkKind(guard.Slot(), c, ChunkId("CMAP"), 8));
    EXPECT_EQ(IffReadByte(guard.Slot(), c, 0), 0x5F);
    const std::uint8_t bytes[] = {1, 2, 3};
    for (const auto& write :
         std::vector<std::function<void()>>{[&] { IffWriteBytesInside(guard.Slot(), c, 0, bytes, 3); },
                                            [&] { IffWriteByte(guard.Slot(), c, 0, 1); }}) {
        try {
            write();
            ADD_FAILURE() << "no exception";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 5);
        }
    }
    EXPECT_EQ(ReadWholeFile(name), original);
}

TEST_F(IffReaderTest, AReadOnlySlotReadsAFileNobodyMayWrite) {
    const std::string name = dir.Write("locked.iff", PaletteFile(0x2D, 0x40, 0x00));
    const TUnwritableFile lock(name);
    if (!lock.ok()) GTEST_SKIP() << "this file system cannot make a file unwritable";
    TIffChunk c;
    int readOnly = 0;
    EXPECT_THROW(
        {
            const TIffSlotGuard guard(name);
            IffFindChunkKind(guard.Slot(), c, ChunkId("PAL "), 12);
        },
        EInOutError);
    {
        const TIffSlotGuard guard(name, TIffAccess::ReadOnly);
        EXPECT_TRUE(IffFindChunkKind(guard.Slot(), c, ChunkId("CMAP"), 8));
        readOnly = IffReadByte(guard.Slot(), c, 0);
    }
    EXPECT_EQ(readOnly, 0x2D);
}

// ---- The end of the 32-bit offsets ---------------------------------------------

TEST_F(IffReaderTest, AScanIntoTheEndOfTheOffsetsEndsThereOrSaysSo) {
    // A sparse file past 2 GiB; a chunk's data runs up to `end`, where the
    // file holds `next` (and zeros after it) or nothing but zeros.
    struct TCase {
        const char* Label;
        std::int64_t End;
        std::string Next;
        std::vector<Seen> Chunks;  // after PAL and CMAP
        std::string Error;
        std::int32_t Pos;  // the cursor afterwards
    };
    const std::int64_t dataStart = 12 + 12 + 8;  // FORM, CMAP with 4 bytes, BIG_ header
    const auto big = [&](std::int64_t end) { return Seen{"BIG_", 24, std::int32_t(end - dataStart), 8}; };
    const TCase cases[] = {
        {"no room for an id", 0x7FFFFFFC, "CMAP", {big(0x7FFFFFFC)}, "", 0x7FFFFFFC},
        {"zeros where no id fits", 0x7FFFFFFC, "", {big(0x7FFFFFFC)}, "", 0x7FFFFFFC},
        {"a zero id in the last place", 0x7FFFFFF8, "", {big(0x7FFFFFF8)}, "", 0x7FFFFFFC},
        {"a header across the end",
         0x7FFFFFF8,
         "DATA",
         {big(0x7FFFFFF8)},
         "EIffReader_OffsetOutOfRange: The header at offset 7FFFFFF8 runs past the file's 32-bit offsets",
         0x7FFFFFFC},
        {"a chunk past the end",
         0x7FFFFFF0,
         IffBuilder().Raw("DATA").Long(8).Bytes(),
         {big(0x7FFFFFF0)},
         "EIffReader_ErrorInChunk: Error in Chunk \"DATA\" at offset 7FFFFFF0",
         0x7FFFFFF4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string name = dir.PathOf("sparse.iff");
        const std::string head = IffBuilder()
                                     .Raw("FORM")
                                     .Long(4)
                                     .Raw("PAL ")
                                     .Chunk("CMAP", "rgb_")
                                     .Raw("BIG_")
                                     .Long(std::uint32_t(c.End - dataStart))
                                     .Bytes();
        bool made = false;
        {
            std::ofstream out(PathOfUtf8(name), std::ios::binary | std::ios::trunc);
            out << head;
            out.close();
            std::error_code failed;
            std::filesystem::resize_file(PathOfUtf8(name), 3ULL << 30, failed);
            std::fstream patch(PathOfUtf8(name), std::ios::binary | std::ios::in | std::ios::out);
            patch.seekp(c.End);
            patch << c.Next;
            made = !failed && patch.good();
        }
        if (!made) GTEST_SKIP() << "this file system refuses a sparse file of 3 GiB";

        const int slot = IffOpen(name);
        std::vector<Seen> want = {{"PAL ", 0, 4, 12}, {"CMAP", 12, 4, 8}};
        want.insert(want.end(), c.Chunks.begin(), c.Chunks.end());
        std::vector<Seen> seen;
        std::string error;
        TIffChunk chunk;
        try {
            while (IffNextChunk(slot, chunk))
                seen.push_back({std::string(chunk.Id.data(), 4), chunk.Offset, chunk.Size, chunk.HeaderLen});
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(seen, want);
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(IffSlots[slot].Pos, c.Pos);
        // Where it ended, a search ends too, or raises the same again.
        if (error.empty()) {
            EXPECT_FALSE(IffFindChunkKind(slot, chunk, ChunkId("PAL "), 12));
            EXPECT_EQ(IffSlots[slot].Pos, c.Pos);
        }
        IffClose(slot);
        std::remove(name.c_str());
    }
}

TEST(SwapLong, ReversesTheBytes) {
    EXPECT_EQ(SwapLong(0x11223344u), 0x44332211u);
    EXPECT_EQ(SwapLong(SwapLong(0xDEADBEEFu)), 0xDEADBEEFu);
}

}  // namespace
