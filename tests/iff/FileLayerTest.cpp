#include "iff/FileLayer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "IffBuilder.h"
#include "TempDir.h"
#include "iff/IffReader.h"

namespace {

int OpenDescriptors() {
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++count;
        closedir(d);
    }
    return count;
}

int CodeOfOpen(const std::string& name) {
    try {
        TFile::OpenExisting(name);
    } catch (const EInOutError& e) {
        return e.ErrorCode();
    }
    return 0;
}

// Makes a file immutable, which stops writers even when the tests run as root.
class ImmutableFile {
public:
    explicit ImmutableFile(std::string path) : path_(std::move(path)) {
        ok_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~ImmutableFile() {
        if (ok_) [[maybe_unused]]
            int rc = std::system(("chattr -i '" + path_ + "'").c_str());
    }
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

TEST(FileLayer, MessagesFollowTheCodes) {
    const std::pair<int, const char*> table[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {42, "I/O error 42"},
    };
    for (const auto& [code, message] : table) {
        EInOutError e(code);
        EXPECT_EQ(e.ErrorCode(), code);
        EXPECT_STREQ(e.what(), message);
    }
}

TEST(FileLayer, OpensOnlyExistingRegularFilesAndNeverWaits) {
    TempDir dir;
    const std::string file = dir.Write("plain.iff", "FORM");
    ASSERT_EQ(mkfifo(dir.PathOf("fifo").c_str(), 0600), 0);

    EXPECT_EQ(CodeOfOpen(dir.PathOf("missing.iff")), 2);
    EXPECT_EQ(CodeOfOpen(dir.PathOf("no-folder/missing.iff")), 3);  // a path not found
    EXPECT_EQ(CodeOfOpen(dir.PathOf("no-folder/deeper/missing.iff")), 3);
    EXPECT_EQ(CodeOfOpen(file + "/below-a-file"), 3);
    EXPECT_EQ(CodeOfOpen(""), 3);
    EXPECT_EQ(CodeOfOpen(dir.Path()), 5);          // a directory
    EXPECT_EQ(CodeOfOpen(dir.PathOf("fifo")), 5);  // no writer, and no hang
    EXPECT_EQ(CodeOfOpen("/dev/zero"), 5);         // a character device
    EXPECT_EQ(CodeOfOpen(file), 0);
    // Nothing was created along the way.
    EXPECT_FALSE(FileExists(dir.PathOf("missing.iff")));
}

TEST(FileLayer, NamesThatAreNoRegularFilesAreRefusedWithoutAnOpen) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.PathOf("fifo").c_str(), 0600), 0);
    int opens = 0;
    SetFileFault([&](TFileCall call, std::size_t&) {
        opens += call == TFileCall::Open;
        return 0;
    });
    for (const std::string& name : {dir.PathOf("fifo"), dir.Path(), std::string("/dev/zero")})
        EXPECT_EQ(CodeOfOpen(name), 5) << name;
    SetFileFault({});
    EXPECT_EQ(opens, 0);
}

TEST(FileLayer, AFifoWithAWriterWaitingIsLeftAlone) {
    TempDir dir;
    const std::string fifo = dir.PathOf("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Every open of the FIFO that completes is recorded as it happens.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, fifo.c_str(), IN_OPEN) < 0) GTEST_SKIP() << "no inotify here";
    // A writer waits in open() until some reader opens the FIFO.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        _exit(fd >= 0 ? 0 : 1);
    }

    EXPECT_EQ(CodeOfOpen(fifo), 5);
    IffInit();
    const int slot = IffOpen(fifo, TIffAccess::ReadOnly);
    TIffChunk c;
    EXPECT_THROW(IffNextChunk(slot, c), EInOutError);
    IffClose(slot);

    // No open of the FIFO completed, ours or a writer's released by ours.
    inotify_event event{};
    EXPECT_LT(::read(watch, &event, sizeof event), 0);
    EXPECT_EQ(errno, EAGAIN);
    int status = 0;
    EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer was let through";
    ::kill(writer, SIGKILL);
    waitpid(writer, &status, 0);
    ::close(watch);
}

TEST(FileLayer, ReadOnlyFileIsAccessDeniedEvenForReading) {
    TempDir dir;
    const std::string name = dir.Write("locked.iff", PaletteFile(0x5F, 0, 0));
    ImmutableFile lock(name);
    if (!lock.ok()) GTEST_SKIP() << "this file system cannot make a file immutable";
    EXPECT_EQ(CodeOfOpen(name), 5);
}

TEST(FileLayer, FileExistsCountsRegularFilesOnly) {
    TempDir dir;
    EXPECT_TRUE(FileExists(dir.Write("a", "")));
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir.PathOf("b")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(dir.Write("c", "") + std::string("\0x", 2)));
}

TEST(FileLayer, ReaderCallsCloseTheirFilesOnEveryPath) {
    TempDir dir;
    IffInit();
    const std::string broken = dir.Write("broken.iff", IffBuilder().Raw("FORM").Long(8).Raw("PA").Bytes());
    const std::string good = dir.Write("good.iff", PaletteFile(1, 2, 3));
    const int before = OpenDescriptors();
    const int slot = IffOpen(broken);
    TIffChunk c;
    for (int i = 0; i < 50; ++i) {
        IffRewind(slot);
        EXPECT_THROW(IffNextChunk(slot, c), EIffReader_ErrorInForm);
    }
    IffClose(slot);
    const int goodSlot = IffOpen(good);
    ASSERT_TRUE(IffFindChunkKind(goodSlot, c, ChunkId("CMAP"), 8));
    EXPECT_EQ(IffReadByte(goodSlot, c, 2), 3);
    IffClose(goodSlot);
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace

namespace {

// Makes the n-th write (counting from 1) stop after `keep` bytes, and the
// write that goes on with the rest fail with `error`.
TFileFault FailingWrite(int n, std::size_t keep, int error) {
    auto seen = std::make_shared<int>(0);
    return [=](TFileCall call, std::size_t& count) {
        if (call != TFileCall::Write) return 0;
        if (++*seen == n && count > keep) count = keep;  // the first part goes out
        return *seen == n + 1 ? error : 0;
    };
}

TEST(FileLayerFaults, AShortWriteOfAColourMapLeavesItAsItWas) {
    TempDir dir;
    IffInit();
    const std::string original = PaletteFile(0x5F, 0x30, 0x2A);
    const std::string name = dir.Write("p.iff", original);
    const int slot = IffOpen(name);
    TIffChunk c;
    ASSERT_TRUE(IffFindChunkKind(slot, c, ChunkId("CMAP"), 8));
    SetFileFault(FailingWrite(1, 1, ENOSPC));
    const std::uint8_t bytes[] = {0x2D, 0x40, 0x00};
    try {
        IffWriteBytesInside(slot, c, 0, bytes, 3);
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 101);
        EXPECT_STREQ(e.what(), "Disk full");
    }
    SetFileFault({});
    IffClose(slot);
    EXPECT_TRUE(ReadWholeFile(name) == original) << "the colour map was left half-written";
}

TEST(FileLayerFaults, AfterAWriteFailedAndWasPutBackTheSlotMayWriteAgain) {
    TempDir dir;
    IffInit();
    const std::string name = dir.Write("p.iff", PaletteFile(0x5F, 0x30, 0x2A));
    const int slot = IffOpen(name);
    TIffChunk c;
    ASSERT_TRUE(IffFindChunkKind(slot, c, ChunkId("CMAP"), 8));
    const std::uint8_t bytes[] = {0x2D, 0x40, 0x00};
    SetFileFault(FailingWrite(1, 1, ENOSPC));
    EXPECT_THROW(IffWriteBytesInside(slot, c, 0, bytes, 3), EInOutError);
    SetFileFault({});
    // The put back is the slot's own write, no change by someone else.
    EXPECT_TRUE(IffWriteBytesInside(slot, c, 0, bytes, 3));
    IffClose(slot);
    EXPECT_EQ(ReadWholeFile(name), PaletteFile(0x2D, 0x40, 0x00));
}

TEST(FileLayerFaults, InjectedErrorsMapOntoTheTable) {
    TempDir dir;
    const std::string name = dir.Write("p.iff", "FORM");
    const std::pair<int, int> cases[] = {{EMFILE, 4}, {EACCES, 5}, {EROFS, 5}, {ENOSPC, 101}, {EIO, 1005}};
    for (const auto& [err, code] : cases) {
        SetFileFault([err = err](TFileCall call, std::size_t&) { return call == TFileCall::Open ? err : 0; });
        EXPECT_EQ(CodeOfOpen(name), code);
    }
    SetFileFault({});
    EXPECT_STREQ(EInOutError(IoCodeFromErrno(EIO)).what(), "I/O error 1005");
}

}  // namespace
