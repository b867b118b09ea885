/*
 * Checks how files are opened, told apart, read and written, on POSIX systems and on Windows, and
 * which numeric code each failure gives. CodeOfOpen turns an open into its code so that tables of
 * names can be compared with it. Tests that go through a reader slot call IffInit before IffOpen.
 * Failures of single calls are produced by a hook given to SetFileFault, which stays in force
 * until it is replaced, so those tests end by setting an empty one.
 */
#include "iff/FileLayer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "iff/IffReader.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/SystemFiles.h"
#include "tests/support/TempDir.h"

namespace {

// Gives 0 when the open succeeded, otherwise the error's code. The opened file is a temporary and
// is dropped at once. Exceptions other than EInOutError pass through to the test.
int CodeOfOpen(const std::string& name, TFile::TMode mode = TFile::TMode::ReadWrite) {
    try {
        TFile::OpenExisting(name, mode);
    } catch (const EInOutError& e) {
        return e.ErrorCode();
    }
    return 0;
}

// Names of things that are no files, whose open alone could disturb them or
// never return: a FIFO and a character device, or on Windows devices by
// their reserved names and a pipe.
std::vector<std::string> DevicesAndPipes(const TempDir& dir) {
#ifdef _WIN32
    (void)dir;
    return {"NUL",
            "con",
            "COM1",
            "CONIN$",
            "\\\\.\\pipe\\palette-flags-none",
            "\\\\.\\PhysicalDrive0",
            "\\\\?\\GLOBALROOT\\Device\\Null"};
#else
    // Call this once per TempDir: mkfifo fails on a name that exists, and a second call would
    // throw.
    const std::string fifo = dir.PathOf("fifo");
    if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return {fifo, "/dev/zero"};
#endif
}

TEST(FileLayer, MessagesFollowTheCodes) {
    // 42 has no text of its own and shows the general form with the number.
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
    // Code 2 means that only the last part of the name is missing, 3 that the way to it is no
    // usable path. A file used as a folder counts as the latter, and so does an empty name.
    std::vector<std::pair<std::string, int>> cases = {
        {dir.PathOf("missing.iff"), 2},
        {dir.PathOf("no-folder/missing.iff"), 3},  // a path not found
        {dir.PathOf("no-folder/deeper/missing.iff"), 3},
        {file + "/below-a-file", 3},
        {"", 3},
        {dir.Path(), 5},  // a directory
        {file, 0},
    };
    // Without a writer, a reader or a driver, and no hang.
    for (const std::string& name : DevicesAndPipes(dir)) cases.push_back({name, 5});
    for (const auto& [name, code] : cases) EXPECT_EQ(CodeOfOpen(name), code) << name;
    // Nothing was created along the way.
    EXPECT_FALSE(FileExists(dir.PathOf("missing.iff")));
}

TEST(FileLayer, NamesThatAreNoRegularFilesAreRefusedWithoutAnOpen) {
    TempDir dir;
    std::vector<std::string> names = DevicesAndPipes(dir);
    names.push_back(dir.Path());
    int opens = 0;
    // The hook only counts: returning 0 lets the call go ahead. The expected code 5 alone would
    // not show whether the refusal came before or after an open.
    SetFileFault([&](TFileCall call, std::size_t&) {
        opens += call == TFileCall::Open;
        return 0;
    });
    for (const std::string& name : names) {
        EXPECT_EQ(CodeOfOpen(name), 5) << name;
        EXPECT_EQ(CodeOfOpen(name, TFile::TMode::ReadOnly), 5) << name;
        EXPECT_FALSE(IdentityOfName(name).Regular) << name;
    }
    // The hook refers to the local `opens`, so it must be gone before the test returns. The loop
    // above uses EXPECT and not ASSERT, so a mismatch there does not leave the test early with the
    // hook still set.
    SetFileFault({});
    EXPECT_EQ(opens, 0);
}

#ifndef _WIN32
// Opening a FIFO for reading would release a writer that waits in its own open. The test therefore
// looks from two sides: inotify must report no completed open, and the writer process must still
// be waiting at the end.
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
        // The child blocks here for as long as nobody opens the other end. It leaves through
        // _exit, which skips the destructors and exit handlers it inherited from the test process.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        _exit(fd >= 0 ? 0 : 1);
    }

    EXPECT_EQ(CodeOfOpen(fifo), 5);
    IffInit();
    const int slot = IffOpen(fifo, TIffAccess::ReadOnly);
    TIffChunk c;
    // IffOpen is not expected to fail on such a name. The refusal shows at the first call that
    // needs the file's bytes.
    EXPECT_THROW(IffNextChunk(slot, c), EInOutError);
    IffClose(slot);

    // No open of the FIFO completed, ours or a writer's released by ours.
    inotify_event event{};
    // The watch was made non-blocking, so with no event queued the read fails with EAGAIN at once
    // instead of waiting.
    EXPECT_LT(::read(watch, &event, sizeof event), 0);
    EXPECT_EQ(errno, EAGAIN);
    int status = 0;
    // With WNOHANG a result of 0 means that the child is still running. Had its open returned, it
    // would have exited.
    EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer was let through";
    ::kill(writer, SIGKILL);
    // Collects the killed child, which would otherwise remain as a zombie until the test process
    // ends.
    waitpid(writer, &status, 0);
    ::close(watch);
}

#endif

TEST(FileLayer, AFileNobodyMayWriteIsAccessDeniedUnlessOpenedReadOnly) {
    TempDir dir;
    const std::string name = dir.Write("locked.iff", PaletteFile(0x5F, 0, 0));
    const TUnwritableFile lock(name);
    if (!lock.ok()) GTEST_SKIP() << "this file system cannot make a file unwritable";
    // The two opens differ only in their mode, so the code 5 is due to the wish to write and not
    // to the name or the file.
    EXPECT_EQ(CodeOfOpen(name), 5);
    EXPECT_EQ(CodeOfOpen(name, TFile::TMode::ReadOnly), 0);
}

TEST(FileLayer, FileExistsCountsRegularFilesOnly) {
    TempDir dir;
    EXPECT_TRUE(FileExists(dir.Write("a", "")));
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir.PathOf("b")));
    EXPECT_FALSE(FileExists(""));
    // The name is "c", a zero byte and an "x". File "c" exists, so a check that stopped reading
    // the name at the zero byte would wrongly find it.
    EXPECT_FALSE(FileExists(dir.Write("c", "") + std::string("\0x", 2)));
    for (const std::string& name : DevicesAndPipes(dir)) EXPECT_FALSE(FileExists(name)) << name;
}

TEST(FileLayer, NamesAreUtf8) {
    TempDir dir;
    // The name holds a space and UTF-8 sequences of two, three and four bytes. The last kind
    // becomes a surrogate pair in the UTF-16 names of Windows.
    const std::string name = dir.PathOf("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xA8.iff");
    std::filesystem::copy_file(PathOfUtf8(dir.Write("plain.iff", "FORM")), PathOfUtf8(name));
    TFile file = TFile::OpenExisting(name);
    char bytes[4] = {};
    file.ReadExact(0, bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "FORM");
    EXPECT_TRUE(FileExists(name));
    // The identity asked by name and the one taken from the open file must agree for the same
    // file.
    EXPECT_EQ(IdentityOfName(name), file.Identity());
}

TEST(FileLayer, ANameLongerThanTheClassicWindowsLimitWorks) {
    TempDir dir;
    std::vector<std::filesystem::path> folders;  // the deepest last
    // Made through the long form on Windows, which std::filesystem does not add.
#ifdef _WIN32
    folders.push_back(std::filesystem::path(L"\\\\?\\") += PathOfUtf8(dir.Path()).make_preferred());
#else
    folders.push_back(PathOfUtf8(dir.Path()));
#endif
    std::string folder = dir.Path();
    // Each round adds 51 characters, a slash and 50 letters, until the folder alone has at least
    // 300. The single parts stay short, since file systems also limit the length of one name.
    while (folder.size() < 300) {
        const std::string part(50, 'f');
        folder += "/" + part;
        // `folders` keeps the path used with std::filesystem in step with `folder`, the plain name
        // that is passed to the file layer.
        folders.push_back(folders.back() / part);
        std::filesystem::create_directory(folders.back());
    }
    std::filesystem::copy_file(PathOfUtf8(dir.Write("plain.iff", "FORM")), folders.back() / "plain.iff");
    const std::string name = folder + "/plain.iff";
    ASSERT_GT(name.size(), 300u);

    EXPECT_EQ(CodeOfOpen(name), 0);
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(IdentityOfName(name).Size, 4);
    // Code 2 and not 3: the long folder itself was found, and only the file in it is missing.
    EXPECT_EQ(CodeOfOpen(folder + "/missing.iff"), 2);

    std::filesystem::remove(folders.back() / "plain.iff");
    // std::filesystem::remove takes only empty folders, so the deepest goes first. The first entry
    // is the TempDir's own folder and is left in place.
    while (folders.size() > 1) {
        std::filesystem::remove(folders.back());
        folders.pop_back();
    }
}

TEST(FileLayer, ReaderCallsCloseTheirFilesOnEveryPath) {
    TempDir dir;
    IffInit();
    // The form's type has two of its four bytes, so decoding the header throws while the reader is
    // at work on the file.
    const std::string broken = dir.Write("broken.iff", IffBuilder().Raw("FORM").Long(8).Raw("PA").Bytes());
    const std::string good = dir.Write("good.iff", PaletteFile(1, 2, 3));
    // Counted before the first slot is opened, so that the number at the end covers the failing
    // and the successful path alike.
    const std::size_t before = OpenDescriptors();
    const int slot = IffOpen(broken);
    TIffChunk c;
    for (int i = 0; i < 50; ++i) {
        // A failed step leaves the cursor past the header's id. Without the rewind the next round
        // would start inside the header and not meet the same error.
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

#ifdef _WIN32

// ---- Windows only -----------------------------------------------------------

TEST(FileLayerWindows, AFileAnotherProgramHoldsWithoutSharingIsAccessDenied) {
    // The inner block bounds the life of `held`. The open after it must succeed, which shows that
    // the refusals came from the other handle and not from the file.
    TempDir dir;
    const std::string name = dir.Write("held.iff", PaletteFile(1, 2, 3));
    {
        const THeldFile held(name);
        EXPECT_EQ(CodeOfOpen(name), 5);
        EXPECT_EQ(CodeOfOpen(name, TFile::TMode::ReadOnly), 5);
        // What the name denotes can still be told, as with any file in use.
        EXPECT_TRUE(FileExists(name));
        EXPECT_TRUE(IdentityOfName(name).Regular);
    }
    EXPECT_EQ(CodeOfOpen(name), 0);
}

TEST(FileLayerWindows, APipeWithAServerWaitingIsLeftAlone) {
    // The process id keeps the pipe names of test runs at the same time apart.
    const std::wstring pipe = L"\\\\.\\pipe\\palette-flags-" + std::to_wstring(GetCurrentProcessId());
    // One instance: whoever opens it first connects, and it stays taken.
    const HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const std::string name = Utf8Of(std::filesystem::path(pipe));

    EXPECT_EQ(CodeOfOpen(name), 5);
    EXPECT_EQ(CodeOfOpen(name, TFile::TMode::ReadOnly), 5);
    IffInit();
    const int slot = IffOpen(name, TIffAccess::ReadOnly);
    TIffChunk c;
    EXPECT_THROW(IffNextChunk(slot, c), EInOutError);
    IffClose(slot);

    // The instance was never taken: a client of the server's still gets it.
    const HANDLE client = CreateFileW(pipe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The pipe has a single instance. Had one of the opens above connected to it, this client
    // would find it taken and get no handle.
    EXPECT_NE(client, INVALID_HANDLE_VALUE) << "the pipe was opened, error " << GetLastError();
    if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    CloseHandle(server);
}

// The identity is the one Windows gives for the handle (the volume's serial
// and the file's index), the same for the open and for the name, while the
// volume is asked once at most however many files and folders there are.
TEST(FileLayerWindows, TheVolumeIsAskedOnceForAllFilesAndFoldersOfIt) {
    TempDir dir;
    std::vector<std::string> names;
    for (const char* folder : {"a", "b", "b/c"}) {
        std::filesystem::create_directories(PathOfUtf8(dir.PathOf(folder)));
        for (int i = 0; i < 3; ++i)
            names.push_back(dir.Write(std::string(folder) + "/" + std::to_string(i) + ".iff", PaletteFile(1, 2, 3)));
    }
    const std::uint64_t before = VolumeSerialQueriesForTests();
    for (const std::string& name : names) {
        TFile file = TFile::OpenExisting(name);
        const TFileIdentity opened = file.Identity();
        EXPECT_EQ(IdentityOfName(name), opened) << name;

        // A second handle, opened directly through Windows, supplies the expected numbers
        // independently of the file layer.
        const HANDLE handle = CreateFileW(PathOfUtf8(name).c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        BY_HANDLE_FILE_INFORMATION info{};
        ASSERT_TRUE(GetFileInformationByHandle(handle, &info));
        CloseHandle(handle);
        EXPECT_EQ(opened.Device, info.dwVolumeSerialNumber) << name;
        // The index comes in two halves. The high one is widened to 64 bits before the shift, so
        // high 1 and low 2 give 0x100000002.
        EXPECT_EQ(opened.Inode, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) << name;
        file.Close();
    }
    // The difference is 0 if the volume was already known before the loop and 1 if it was first
    // asked for within it, so both are accepted.
    EXPECT_LE(VolumeSerialQueriesForTests() - before, 1u);
}

TEST(FileLayerWindows, NamesThatAreNoUtf8AreInvalid) {
    TempDir dir;
    // The first name has a lead byte followed by a dot, the second one followed by a bracket,
    // where continuation bytes must stand. The third encodes a surrogate, which UTF-8 does not
    // allow.
    for (const std::string& name : {dir.PathOf("caf\xE9.iff"), dir.PathOf("\xC3("), dir.PathOf("\xED\xA0\x80.iff")}) {
        EXPECT_EQ(CodeOfOpen(name), 3);
        EXPECT_FALSE(FileExists(name));
    }
}

TEST(FileLayerWindows, Win32ErrorsMapOntoTheTable) {
    // Several Windows errors share one code of the table. Those without a counterpart give 1000
    // plus the Windows number: ERROR_CRC is 23 and becomes 1023.
    const std::pair<unsigned long, int> table[] = {
        {ERROR_FILE_NOT_FOUND, 2},      {ERROR_PATH_NOT_FOUND, 3}, {ERROR_INVALID_NAME, 3},
        {ERROR_BAD_PATHNAME, 3},        {ERROR_DIRECTORY, 3},      {ERROR_FILENAME_EXCED_RANGE, 3},
        {ERROR_TOO_MANY_OPEN_FILES, 4}, {ERROR_ACCESS_DENIED, 5},  {ERROR_SHARING_VIOLATION, 5},
        {ERROR_LOCK_VIOLATION, 5},      {ERROR_WRITE_PROTECT, 5},  {ERROR_DISK_FULL, 101},
        {ERROR_HANDLE_DISK_FULL, 101},  {ERROR_CRC, 1023},         {ERROR_NOT_READY, 1021},
    };
    for (const auto& [err, code] : table) EXPECT_EQ(IoCodeFromWin32Error(err), code) << err;
    EXPECT_STREQ(EInOutError(IoCodeFromWin32Error(ERROR_CRC)).what(), "I/O error 1023");
}

#endif

}  // namespace

namespace {

// Makes the n-th write (counting from 1) stop after `keep` bytes, and the
// write that goes on with the rest fail with `error`.
TFileFault FailingWrite(int n, std::size_t keep, int error) {
    // The counter is shared through the pointer, so copies of the returned hook go on counting
    // together instead of each starting at 0.
    auto seen = std::make_shared<int>(0);
    return [=](TFileCall call, std::size_t& count) {
        if (call != TFileCall::Write) return 0;
        if (++*seen == n && count > keep) count = keep;  // the first part goes out
        // With n = 1 and keep = 1, a write of 3 bytes is cut to 1, the write of the other 2 fails,
        // and from the third write on everything passes. That lets the old bytes be put back.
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
    // The first new byte, 0x2D, reaches the file and the rest fails with ENOSPC, so the file is
    // changed in part at the moment the error arises.
    SetFileFault(FailingWrite(1, 1, ENOSPC));
    const std::uint8_t bytes[] = {0x2D, 0x40, 0x00};
    try {
        IffWriteBytesInside(slot, c, 0, bytes, 3);
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 101);
        EXPECT_STREQ(e.what(), "Disk full");
    }
    // The hook is taken away before the slot is closed and the file is read back.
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
    // The chunk header found before the failure is still valid for the second write, and the whole
    // file is compared to show that nothing outside the three bytes changed.
    EXPECT_EQ(ReadWholeFile(name), PaletteFile(0x2D, 0x40, 0x00));
}

TEST(FileLayerFaults, InjectedErrorsMapOntoTheTable) {
    TempDir dir;
    const std::string name = dir.Write("p.iff", "FORM");
    // Errors with an entry in the table give its code; EIO has none and gives 1000 plus its
    // number, 5.
    const std::pair<int, int> cases[] = {{EMFILE, 4}, {EACCES, 5}, {EROFS, 5}, {ENOSPC, 101}, {EIO, 1005}};
    for (const auto& [err, code] : cases) {
        // Only the open fails, and the file exists and can be opened, so the code can come from
        // nothing but the injected error. Each pass replaces the hook of the one before.
        SetFileFault([err = err](TFileCall call, std::size_t&) { return call == TFileCall::Open ? err : 0; });
        EXPECT_EQ(CodeOfOpen(name), code);
    }
    SetFileFault({});
    EXPECT_STREQ(EInOutError(IoCodeFromErrno(EIO)).what(), "I/O error 1005");
}

}  // namespace
