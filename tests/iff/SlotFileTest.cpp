// The reader may keep a slot's file open between calls. Every call must
// still act on the file the name denotes at that moment; a write must go
// into the file its chunk was found in, as it was found, or nowhere.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "iff/IffReader.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/SystemFiles.h"
#include "tests/support/TempDir.h"

namespace {

const std::string Original = PaletteFile(0x5F, 0x10, 0x00);

class SlotFileTest : public testing::Test {
protected:
    void SetUp() override {
        IffInit();
        name = dir.Write("p.iff", Original);
        slot = IffOpen(name);
        Scan();
        ASSERT_EQ(IffReadByte(slot, chunk, 0), 0x5F);  // now open and read
    }
    void TearDown() override { IffInit(); }

    // Windows keeps other writers out of a file a slot holds for writing:
    // there a test in which another program writes reads through a slot
    // opened for reading only.
    void ReadOnlyOnWindows() {
#ifdef _WIN32
        IffClose(slot);
        slot = IffOpen(name, TIffAccess::ReadOnly);
        Scan();
        ASSERT_EQ(IffReadByte(slot, chunk, 0), 0x5F);
#endif
    }

    void Scan() {
        IffRewind(slot);
        ASSERT_TRUE(IffFindChunkKind(slot, chunk, ChunkId("PAL "), 12));
        ASSERT_TRUE(IffFindChunkKind(slot, chunk, ChunkId("CMAP"), 8));
    }

    // The message of the write's error, or "" when it wrote.
    std::string WriteError(bool single = false) {
        const std::uint8_t bytes[] = {0x2D, 0x90, 0x07};
        try {
            if (single)
                IffWriteByte(slot, chunk, 0, bytes[0]);
            else
                EXPECT_TRUE(IffWriteBytesInside(slot, chunk, 0, bytes, 3));
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    TempDir dir;
    std::string name;
    int slot = 0;
    TIffChunk chunk;
};

void Overwrite(const std::string& path, std::size_t at, const std::string& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f << bytes;
}

#ifndef _WIN32  // the cases that move a file's time in place are POSIX ones
// Sets the file's modification time `seconds` away from what it is, as an
// edit made that much later would; changes within one tick of the file
// system's clock leave the times alone, and a test cannot wait for a tick.
void ShiftModified(const std::string& path, int seconds) {
    const std::filesystem::path file = PathOfUtf8(path);
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(seconds));
}
#endif

// Puts `other` in the place of `name` by renames, as a program saving a file
// does: over it on POSIX systems; on Windows, where a file held open cannot
// be replaced, after moving the old one aside.
void RenameInPlaceOf(const std::string& other, const std::string& name) {
#ifdef _WIN32
    std::filesystem::rename(PathOfUtf8(name), PathOfUtf8(name + ".old"));
#endif
    std::filesystem::rename(PathOfUtf8(other), PathOfUtf8(name));
}

// ---- Between two calls, reads see the file the name denotes now ---------------

TEST_F(SlotFileTest, AFileRenamedOverTheNameIsTheOneRead) {
    RenameInPlaceOf(dir.Write("other.iff", PaletteFile(0x2D, 0x40, 0x00)), name);
    EXPECT_EQ(IffReadByte(slot, chunk, 0), 0x2D);
}

TEST_F(SlotFileTest, AChangeInPlaceIsSeen) {
    ReadOnlyOnWindows();
    Overwrite(name, 20, "\x0F");
    EXPECT_EQ(IffReadByte(slot, chunk, 0), 0x0F);
}

TEST_F(SlotFileTest, AFileGrownIsScannedToItsNewEnd) {
    ReadOnlyOnWindows();
    EXPECT_FALSE(IffFindChunkKind(slot, chunk, ChunkId("CMAP"), 8));
    std::ofstream(name, std::ios::app | std::ios::binary) << IffBuilder().Chunk("CMAP", "abcd").Bytes();
    IffRewind(slot);
    TIffChunk c;
    ASSERT_TRUE(IffFindChunkKind(slot, c, ChunkId("PAL "), 12));
    ASSERT_TRUE(IffFindChunkKind(slot, c, ChunkId("CMAP"), 8));
    ASSERT_TRUE(IffFindChunkKind(slot, c, ChunkId("CMAP"), 8));
    EXPECT_EQ(c.Offset, static_cast<std::int32_t>(Original.size()));
    EXPECT_EQ(IffReadByte(slot, c, 3), 'd');
}

#ifndef _WIN32
// Windows keeps a removed file's name while a handle is open on it (Wine
// always, Windows before 10 as a file about to be deleted).
TEST_F(SlotFileTest, ARemovedFileIsNotFound) {
    ASSERT_EQ(std::remove(name.c_str()), 0);
    try {
        IffReadByte(slot, chunk, 0);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
    }
}

// Windows checks the read-only attribute at the open only, and the slot's
// file is open already: there the next write goes out.
TEST_F(SlotFileTest, AFileMadeImmutableRefusesTheNextWrite) {
    int code = 0;
    {
        const TUnwritableFile lock(name);
        if (!lock.ok()) GTEST_SKIP() << "no chattr here";
        // Scanned afresh, so that only the file's new state can refuse the write.
        Scan();
        try {
            const std::uint8_t bytes[] = {1, 2, 3};
            IffWriteBytesInside(slot, chunk, 0, bytes, 3);
        } catch (const EInOutError& e) {
            code = e.ErrorCode();
        }
    }
    EXPECT_EQ(code, 5);
    EXPECT_EQ(ReadWholeFile(name), Original);
}
#endif

// ---- Writes go into the file as the scan found it, or nowhere -----------------

TEST_F(SlotFileTest, WritesAreSeenByLaterReadsAndTheScanGoesOn) {
    ASSERT_EQ(WriteError(), "");
    EXPECT_EQ(IffReadByte(slot, chunk, 1), 0x90);
    // The slot's own write is no change that refuses the next one.
    IffWriteByte(slot, chunk, 2, 0x08);
    EXPECT_FALSE(IffFindChunkKind(slot, chunk, ChunkId("CMAP"), 8));
    EXPECT_EQ(ReadWholeFile(name), PaletteFile(0x2D, 0x90, 0x08));
}

struct TChange {
    const char* Label;
    // Changes the file named between the scan and the write.
    std::function<void(const TempDir& dir, const std::string& name)> Make;
};

const TChange Changes[] = {
    {"ReplacedByARename",
     [](const TempDir& dir, const std::string& name) {
         RenameInPlaceOf(dir.Write("other.iff", "keep this text exactly, and nothing else in it"), name);
     }},
#ifndef _WIN32
    // Windows keeps these out while the slot holds the file for writing
    // (AnotherProgramCannotWriteTheFileWhileTheSlotHoldsIt).
    {"RewrittenWithOtherContents",
     [](const TempDir& dir, const std::string&) {
         dir.Write("p.iff", IffBuilder().Raw("FORM").Long(4).Raw("ILBM").Chunk("BODY", "text of another file").Bytes());
     }},
    {"RewrittenWithTheSameLengthLater",
     [](const TempDir& dir, const std::string& name) {
         dir.Write("p.iff", PaletteFile(0x0F, 0xA3, 0x00));
         ShiftModified(name, 1);
     }},
    {"CutShort", [](const TempDir&, const std::string& name) { std::filesystem::resize_file(PathOfUtf8(name), 22); }},
    {"Grown",
     [](const TempDir&, const std::string& name) { std::ofstream(name, std::ios::app | std::ios::binary) << "more"; }},
    {"TouchedOnly", [](const TempDir&, const std::string& name) { ShiftModified(name, -3600); }},
#endif
};

void PrintTo(const TChange& c, std::ostream* os) { *os << c.Label; }

class WriteAfterAChange : public SlotFileTest, public testing::WithParamInterface<std::tuple<TChange, bool>> {};

TEST_P(WriteAfterAChange, IsRefusedWithAClearErrorAndWritesNothing) {
    const auto& [change, single] = GetParam();
    // What the scan found stays reachable under another name.
    const std::string kept = dir.PathOf("kept.iff");
    std::filesystem::create_hard_link(PathOfUtf8(name), PathOfUtf8(kept));
    change.Make(dir, name);
    const std::string changed = ReadWholeFile(name);

    EXPECT_EQ(WriteError(single), "EIffReader_FileChanged: " + name + " changed since it was read; nothing written");

    EXPECT_EQ(ReadWholeFile(name), changed);
    if (std::string(change.Label) == "ReplacedByARename") {
        EXPECT_EQ(ReadWholeFile(kept), Original);
    }
    // A scan of the file as it is now may write again.
    IffRewind(slot);
    if (IffFindChunkKind(slot, chunk, ChunkId("PAL "), 12) && IffFindChunkKind(slot, chunk, ChunkId("CMAP"), 8) &&
        chunk.Offset + 11 <= static_cast<std::int32_t>(changed.size())) {
        EXPECT_EQ(WriteError(single), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, WriteAfterAChange, testing::Combine(testing::ValuesIn(Changes), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Label) +
                                    (std::get<1>(info.param) ? "_OneByte" : "_Inside");
                         });

// ---- A write over what the scan saw, and its put-back --------------------------

TEST_F(SlotFileTest, AWriteOverWhatTheScanSawChecksTheHeaderAndTheBytes) {
    const std::uint8_t seen[] = {0x5F, 0x10, 0x00}, other[] = {0x5F, 0x10, 0x01}, bytes[] = {0x2D, 0x90, 0x07};
    TIffChunk resized = chunk, renamed = chunk;
    resized.SizeField = 766;
    renamed.Id = ChunkId("NAME");
    for (const TIffChunk& wrong : {resized, renamed}) {
        EXPECT_THROW(IffWriteBytesOver(slot, wrong, seen, bytes, 3), EIffReader_FileChanged);
        Scan();  // a refused write leaves the scan no longer to be written on
    }
    EXPECT_THROW(IffWriteBytesOver(slot, chunk, other, bytes, 3), EIffReader_FileChanged);
    EXPECT_EQ(ReadWholeFile(name), Original);
    Scan();
    ASSERT_TRUE(IffWriteBytesOver(slot, chunk, seen, bytes, 3));
    EXPECT_EQ(ReadWholeFile(name), PaletteFile(0x2D, 0x90, 0x07));

    // Only where the bytes are still the ones written.
    EXPECT_FALSE(IffPutBackBytes(slot, chunk, other, seen, 3));
    EXPECT_EQ(ReadWholeFile(name), PaletteFile(0x2D, 0x90, 0x07));
    EXPECT_TRUE(IffPutBackBytes(slot, chunk, bytes, seen, 3));
    EXPECT_EQ(ReadWholeFile(name), Original);
}

TEST_F(SlotFileTest, AWriteOverAFormsDataChecksItsTypeBehindItsSize) {
    IffRewind(slot);
    TIffChunk form;
    ASSERT_TRUE(IffFindChunkKind(slot, form, ChunkId("PAL "), 12));
    const std::uint8_t seen[] = {'C', 'M', 'A'}, bytes[] = {'C', 'M', 'A'};
    TIffChunk otherType = form;
    otherType.Id = ChunkId("ILBM");
    EXPECT_THROW(IffWriteBytesOver(slot, otherType, seen, bytes, 3), EIffReader_FileChanged);
    IffRewind(slot);
    ASSERT_TRUE(IffFindChunkKind(slot, form, ChunkId("PAL "), 12));
    EXPECT_TRUE(IffWriteBytesOver(slot, form, seen, bytes, 3));
    EXPECT_EQ(ReadWholeFile(name), Original);
}

TEST_F(SlotFileTest, NothingIsPutBackThroughASlotThatWroteNothing) {
    const std::uint8_t seen[] = {0x5F, 0x10, 0x00}, bytes[] = {0x2D, 0x90, 0x07};
    EXPECT_FALSE(IffPutBackBytes(slot, chunk, seen, bytes, 3));
    EXPECT_EQ(ReadWholeFile(name), Original);
}

TEST_F(SlotFileTest, AScanThatSawTheFileInTwoStatesWritesNothing) {
    IffRewind(slot);
    ASSERT_TRUE(IffFindChunkKind(slot, chunk, ChunkId("PAL "), 12));
    // Changed between two calls of one scan; on Windows, where no other
    // program may write the file the slot holds, by a copy put in its place.
#ifdef _WIN32
    RenameInPlaceOf(dir.Write("copy.iff", Original), name);
#else
    ShiftModified(name, 1);
#endif
    ASSERT_TRUE(IffFindChunkKind(slot, chunk, ChunkId("CMAP"), 8));
    EXPECT_EQ(WriteError(), "EIffReader_FileChanged: " + name + " changed since it was read; nothing written");
    EXPECT_EQ(ReadWholeFile(name), Original);
    Scan();
    EXPECT_EQ(WriteError(), "");
}

TEST_F(SlotFileTest, AWriteThroughASlotThatScannedNothingWritesNothing) {
    const int other = IffOpen(name);
    const std::uint8_t bytes[] = {1, 2, 3};
    try {
        IffWriteBytesInside(other, chunk, 0, bytes, 3);
        FAIL() << "no exception";
    } catch (const EIffReader_FileChanged& e) {
        EXPECT_EQ(std::string(e.what()),
                  "EIffReader_FileChanged: " + name + " was not read through this slot; nothing written");
    }
    EXPECT_EQ(ReadWholeFile(name), Original);
}

// ---- A slot held for one operation -------------------------------------------

// It reads the file it opened, in one read of its headers, whatever the name
// denotes later; a write goes out only while the name still denotes it.
TEST_F(SlotFileTest, AHeldSlotReadsTheFileItOpenedAndWritesOnlyWhileTheNameDenotesIt) {
    IffClose(slot);
    ResetReadBytesAskedForTests();
    const TIffSlotGuard held(name, TIffSlotGuard::THeld{});
    slot = held.Slot();
    Scan();
    ASSERT_EQ(IffReadByte(slot, chunk, 0), 0x5F);
    EXPECT_EQ(ReadBytesAskedForTests(), Original.size());

    const std::string other = PaletteFile(0x2D, 0x40, 0x00);
    RenameInPlaceOf(dir.Write("other.iff", other), name);
    EXPECT_EQ(IffReadByte(slot, chunk, 0), 0x5F);
    EXPECT_EQ(WriteError(), "EIffReader_FileChanged: " + name + " changed since it was read; nothing written");
    EXPECT_EQ(ReadWholeFile(name), other);
}

#ifdef _WIN32
TEST_F(SlotFileTest, AnotherProgramCannotWriteTheFileWhileTheSlotHoldsIt) {
    EXPECT_THROW(THeldFile(name, THeldFile::TSharing::All), std::runtime_error);
    EXPECT_THROW(dir.Write("p.iff", "another file's text"), std::runtime_error);
    EXPECT_THROW(std::filesystem::resize_file(PathOfUtf8(name), 22), std::filesystem::filesystem_error);
    EXPECT_EQ(ReadWholeFile(name), Original);
    EXPECT_EQ(WriteError(), "");
    EXPECT_EQ(ReadWholeFile(name), PaletteFile(0x2D, 0x90, 0x07));
}
#endif

}  // namespace
