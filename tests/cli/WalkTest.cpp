// show --recursive: nested folders, extensions in any case, no link below a
// walked folder followed (so a loop of links ends, and nothing outside the
// tree is read), and failures that do not stop it.
// Wine makes no symbolic links or junctions, so the links are Linux cases.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

class WalkTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(PathOfUtf8(dir.PathOf(Native("root/sub/deeper"))));
        Put("root/a.pal", "texture.pal");
        Put("root/B.PAL", "effect.pal");
        Put("root/c.Pal.txt", "plain.pal");
        Put("root/d.iff", "hires.pal");
        Put("root/notes.txt", "plain.pal");
        Put("root/sub/e.pal", "plain.pal");
        Put("root/sub/deeper/broken.pal", "cut-header.pal");
        Put("root/sub/deeper/f.pAl", "hires.pal");
#ifndef _WIN32
        Link("..", "root/sub/loop");         // a loop: the walk must end
        Link("sub", "root/folder.pal");      // a link to a folder: neither walked nor shown
        Link("sub/e.pal", "root/link.pal");  // a link to a file: not shown either
        Link("self.pal", "root/self.pal");   // a link to itself: not even looked at
        outside.Write("secret.pal", FixtureNamed("texture.pal").Bytes);
        Link(outside.PathOf("secret.pal"), "root/outside.pal");
        Link(outside.Path(), "root/sub/outside");
        // Refused without being opened, which would disturb it; nothing writes to it.
        ASSERT_EQ(::mkfifo(PathOf("root/fifo.pal").c_str(), 0600), 0);
#endif
    }
    void Put(const std::string& name, const std::string& fixture) {
        dir.Write(Native(name), FixtureNamed(fixture).Bytes);
    }
#ifndef _WIN32
    void Link(const std::string& target, const std::string& name) {
        ASSERT_EQ(::symlink(target.c_str(), dir.PathOf(name).c_str()), 0) << name;
    }
#endif
    std::string PathOf(const std::string& name) const { return dir.PathOf(Native(name)); }
    // "<name>: <what show tells of the fixture>"
    std::string Shown(const std::string& name, const std::string& fixture) {
        return PathOf(name) + ": " + FixtureNamed(fixture).Line;
    }
    TempDir dir;
    TempDir outside;
};

TEST_F(WalkTest, WalksNestedFoldersInNameOrderWithoutFollowingLinks) {
    const TFolderState before = FolderState(dir.Path());
    const TCliRun run = RunCli({"show", "--recursive", PathOf("root")}, ErrorsAmongResults());
    EXPECT_EQ(run.Status, 1);  // broken.pal, and the FIFO
    std::vector<std::string> expected{Shown("root/B.PAL", "effect.pal"), Shown("root/a.pal", "texture.pal")};
#ifndef _WIN32
    expected.push_back(PathOf("root/fifo.pal") + ": error: File access denied");
#endif
    for (const std::string& line : {Shown("root/sub/deeper/broken.pal", "cut-header.pal"),
                                    Shown("root/sub/deeper/f.pAl", "hires.pal"), Shown("root/sub/e.pal", "plain.pal")})
        expected.push_back(line);
    EXPECT_EQ(run.OutLines(), expected);
    EXPECT_EQ(FolderState(dir.Path()), before);
}

TEST_F(WalkTest, ExtensionsAreAListInAnyCaseWithOrWithoutTheDot) {
    const auto files = [&](const std::string& ext) {
        std::vector<std::string> names;
        for (const nlohmann::json& o :
             RunCli({"show", "--recursive", "--json", "--ext", ext, PathOf("root")}).Objects())
            names.push_back(Utf8Of(PathOfUtf8(o["file"].get<std::string>()).filename()));
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(files("IFF"), V({"d.iff"}));
    EXPECT_EQ(files(".iff,TXT"), V({"c.Pal.txt", "d.iff", "notes.txt"}));
    V walked{"B.PAL", "a.pal", "d.iff"};
#ifndef _WIN32
    walked.push_back("fifo.pal");
#endif
    walked.insert(walked.end(), {"broken.pal", "f.pAl", "e.pal"});
    EXPECT_EQ(files("pal,iff"), walked);
    EXPECT_EQ(files("png"), V({}));
}

TEST_F(WalkTest, NamedFilesAreShownWhateverTheirExtensionBesideAWalk) {
    const TCliRun run =
        RunCli({"show", "--recursive", PathOf("root/notes.txt"), PathOf("root/sub")}, ErrorsAmongResults());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.OutLines(),
              (std::vector<std::string>{
                  Shown("root/notes.txt", "plain.pal"), Shown("root/sub/deeper/broken.pal", "cut-header.pal"),
                  Shown("root/sub/deeper/f.pAl", "hires.pal"), Shown("root/sub/e.pal", "plain.pal")}));
}

#ifndef _WIN32
TEST_F(WalkTest, AFolderNamedThroughALinkIsWalked) {
    const TCliRun run = RunCli({"show", "--recursive", dir.PathOf("root/folder.pal")}, ErrorsAmongResults());
    const auto lines = run.OutLines();
    ASSERT_EQ(lines.size(), 3u) << run.Out;
    EXPECT_EQ(lines[2], Shown("root/folder.pal/e.pal", "plain.pal"));
}
#endif

}  // namespace
