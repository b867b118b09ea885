// show --recursive while the tree changes under it, run in this process: the
// file layer's fault seam makes the change at a chosen call of the walk, so
// that what the walk meets is decided by no timing. Whatever is swapped in,
// nothing outside the named tree is listed or read. The palettes outside are
// texture-marked and those inside are not, so a line that says "texture"
// tells of a file read from outside.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "iff/FileLayer.h"
#include "iff/IffReader.h"
#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string Inside = PaletteFile(0x00, 0x00, 0x00);   // "not marked"
const std::string Outside = PaletteFile(0x5F, 0x10, 0x00);  // a texture marking

// A stream in the test's folder that the command writes and the test reads back.
std::FILE* OpenScratch(const std::string& path) {
#ifdef _WIN32
    return ::_wfopen(PathOfUtf8(path).c_str(), L"w+b");
#else
    return std::fopen(path.c_str(), "w+b");
#endif
}

std::vector<std::string> LinesOf(std::FILE* stream) {
    std::rewind(stream);
    std::vector<std::string> lines;
    std::string line;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
        } else {
            lines.push_back(line);
            line.clear();
        }
    }
    return lines;
}

class WalkChangeTest : public testing::Test {
protected:
    void SetUp() override {
        IffInit();
        fs::create_directories(PathOfUtf8(dir.PathOf("tree/zzz")));
        fs::create_directories(PathOfUtf8(dir.PathOf("outside")));
        dir.Write("tree/a.pal", Inside);
        dir.Write("tree/b.pal", Inside);
        dir.Write("tree/zzz/inner.pal", Inside);
        dir.Write("outside/inner.pal", Outside);
        dir.Write("outside/secret.pal", Outside);
    }
    void TearDown() override {
        SetFileFault({});
        IffInit();
    }

    // Runs show --recursive on tree/, calling `change` once, at the nth call
    // of the file layer of the kind given; returns the lines shown.
    std::vector<std::string> ShowWhile(TFileCall when, const std::function<void()>& change, int nth = 1) {
        bool changed = false;
        int calls = 0;
        SetFileFault([&](TFileCall call, std::size_t&) {
            if (call == when && ++calls == nth) {
                changed = true;
                change();
            }
            return 0;
        });
        std::FILE* out = OpenScratch(dir.PathOf("out.txt"));
        std::FILE* err = OpenScratch(dir.PathOf("err.txt"));
        EXPECT_TRUE(out && err);
        std::vector<std::string> lines;
        if (out && err) {
            {
                // Errors among the results, as `2>&1` would show them.
                TOutput output(out, out);
                TShowArgs args;
                args.Paths = {Tree()};
                args.Recursive = true;
                args.Extensions.Items = {"pal"};
                RunShow(args, output);
            }
            lines = LinesOf(out);
        }
        if (out) std::fclose(out);
        if (err) std::fclose(err);
        SetFileFault({});
        EXPECT_TRUE(changed) << "the change was never made";
        return lines;
    }

    std::string Tree() const { return dir.PathOf("tree"); }
    // A name below tree/, with the system's separator, as the walk writes it.
    std::string InTree(std::string name) const {
        for (char& c : name)
            if (c == '/') c = static_cast<char>(fs::path::preferred_separator);
        return Tree() + static_cast<char>(fs::path::preferred_separator) + name;
    }
    std::string Line(const std::string& name, const std::string& shown) const { return InTree(name) + ": " + shown; }

    TempDir dir;
};

// Once the walk has opened a file, the name may lead elsewhere: the file is
// read through what was opened, never found again by name.
TEST_F(WalkChangeTest, AFileIsReadAsOpenedWhenAnotherTakesItsNameMeanwhile) {
    const auto lines = ShowWhile(TFileCall::Read, [&] {
        // In two steps: Windows replaces no file that is open.
        fs::rename(PathOfUtf8(InTree("a.pal")), PathOfUtf8(dir.PathOf("a-gone.pal")));
        fs::rename(PathOfUtf8(dir.PathOf("outside/secret.pal")), PathOfUtf8(InTree("a.pal")));
    });
    EXPECT_EQ(lines, (std::vector<std::string>{Line("a.pal", "not marked"), Line("b.pal", "not marked"),
                                               Line("zzz/inner.pal", "not marked")}));
}

#ifdef _WIN32
// On Windows a folder being walked is held open so that it cannot be renamed
// or removed, nor swapped for a junction, until its last file was read.
TEST_F(WalkChangeTest, NoFolderOnTheWayCanBeMovedWhileAFileInItIsRead) {
    std::vector<std::string> moved;
    const auto tryMove = [&](const std::string& from) {
        const std::wstring source = PathOfUtf8(from).wstring();
        const std::wstring target = PathOfUtf8(dir.PathOf("moved")).wstring();
        if (::MoveFileExW(source.c_str(), target.c_str(), 0)) moved.push_back(from);
    };
    // The third open is that of zzz/inner.pal.
    const auto lines = ShowWhile(
        TFileCall::Open,
        [&] {
            tryMove(InTree("zzz"));
            tryMove(Tree());
        },
        3);
    EXPECT_EQ(moved, std::vector<std::string>{});
    EXPECT_EQ(lines, (std::vector<std::string>{Line("a.pal", "not marked"), Line("b.pal", "not marked"),
                                               Line("zzz/inner.pal", "not marked")}));
}
#else
// Links are made on Linux only: Wine makes no symbolic links or junctions.

TEST_F(WalkChangeTest, AFolderSwappedForALinkOutsideWhileTheWalkRunsIsNotEntered) {
    // While the first file is open, the folder listed last leaves for a link.
    const auto lines = ShowWhile(TFileCall::Open, [&] {
        fs::rename(PathOfUtf8(InTree("zzz")), PathOfUtf8(dir.PathOf("zzz-gone")));
        fs::create_directory_symlink(PathOfUtf8(dir.PathOf("outside")), PathOfUtf8(InTree("zzz")));
    });
    EXPECT_EQ(lines, (std::vector<std::string>{Line("a.pal", "not marked"), Line("b.pal", "not marked")}));
}

TEST_F(WalkChangeTest, AFileSwappedForALinkOutsideAfterTheListingIsRefusedUnread) {
    const auto lines = ShowWhile(TFileCall::Open, [&] {
        fs::remove(PathOfUtf8(InTree("b.pal")));
        fs::create_symlink(PathOfUtf8(dir.PathOf("outside/secret.pal")), PathOfUtf8(InTree("b.pal")));
    });
    EXPECT_EQ(lines, (std::vector<std::string>{Line("a.pal", "not marked"), Line("b.pal", "error: File access denied"),
                                               Line("zzz/inner.pal", "not marked")}));
}

// The listing's word that b.pal is a file stands for a look before its open:
// a FIFO that takes the name since is opened without waiting for a writer
// and refused by what the open finds, and nothing is read from it.
TEST_F(WalkChangeTest, AFileSwappedForAFifoAfterTheListingIsRefusedWithoutWaiting) {
    const auto lines = ShowWhile(TFileCall::Open, [&] {
        fs::remove(PathOfUtf8(InTree("b.pal")));
        ASSERT_EQ(::mkfifo(InTree("b.pal").c_str(), 0600), 0);
    });
    EXPECT_EQ(lines, (std::vector<std::string>{Line("a.pal", "not marked"), Line("b.pal", "error: File access denied"),
                                               Line("zzz/inner.pal", "not marked")}));
}
#endif

}  // namespace
