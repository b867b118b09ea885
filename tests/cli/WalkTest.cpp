// show --recursive: nested folders, extensions in any case, links to folders
// not followed (so a loop of links ends), and failures that do not stop it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "CliRun.h"
#include "Fixtures.h"
#include "TempDir.h"

namespace {

class WalkTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.PathOf("root/sub/deeper"));
        Put("root/a.pal", "texture.pal");
        Put("root/B.PAL", "effect.pal");
        Put("root/c.Pal.txt", "plain.pal");
        Put("root/d.iff", "hires.pal");
        Put("root/notes.txt", "plain.pal");
        Put("root/sub/e.pal", "plain.pal");
        Put("root/sub/deeper/broken.pal", "cut-header.pal");
        Put("root/sub/deeper/f.pAl", "hires.pal");
        Link("..", "root/sub/loop");         // a loop: the walk must end
        Link("sub", "root/folder.pal");      // a link to a folder: neither walked nor shown
        Link("sub/e.pal", "root/link.pal");  // a link to a file: shown
        Link("self.pal", "root/self.pal");   // a link to itself: fails, the walk goes on
    }
    void Put(const std::string& name, const std::string& fixture) { dir.Write(name, FixtureNamed(fixture).Bytes); }
    void Link(const std::string& target, const std::string& name) {
        ASSERT_EQ(::symlink(target.c_str(), dir.PathOf(name).c_str()), 0) << name;
    }
    // "<name>: <what show tells of the fixture>"
    std::string Shown(const std::string& name, const std::string& fixture) {
        return dir.PathOf(name) + ": " + FixtureNamed(fixture).Line;
    }
    TempDir dir;
};

TEST_F(WalkTest, WalksNestedFoldersInNameOrderWithoutFollowingLinksToFolders) {
    const TFolderState before = FolderState(dir.Path());
    const TCliRun run = RunCli({"show", "--recursive", dir.PathOf("root")});
    EXPECT_EQ(run.Status, 1);  // broken.pal and self.pal
    const auto lines = run.OutLines();
    ASSERT_EQ(lines.size(), 7u) << run.Out;
    EXPECT_EQ(lines[0], Shown("root/B.PAL", "effect.pal"));
    EXPECT_EQ(lines[1], Shown("root/a.pal", "texture.pal"));
    EXPECT_EQ(lines[2], Shown("root/link.pal", "plain.pal"));
    EXPECT_TRUE(lines[3].starts_with(dir.PathOf("root/self.pal") + ": error: ")) << lines[3];
    EXPECT_EQ(lines[4], Shown("root/sub/deeper/broken.pal", "cut-header.pal"));
    EXPECT_EQ(lines[5], Shown("root/sub/deeper/f.pAl", "hires.pal"));
    EXPECT_EQ(lines[6], Shown("root/sub/e.pal", "plain.pal"));
    EXPECT_EQ(FolderState(dir.Path()), before);
}

TEST_F(WalkTest, ExtensionsAreAListInAnyCaseWithOrWithoutTheDot) {
    const auto files = [&](const std::string& ext) {
        std::vector<std::string> names;
        for (const nlohmann::json& o :
             RunCli({"show", "--recursive", "--json", "--ext", ext, dir.PathOf("root")}).Objects())
            names.push_back(std::filesystem::path(o["file"].get<std::string>()).filename().string());
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(files("IFF"), V({"d.iff"}));
    EXPECT_EQ(files(".iff,TXT"), V({"c.Pal.txt", "d.iff", "notes.txt"}));
    EXPECT_EQ(files("pal,iff"), V({"B.PAL", "a.pal", "d.iff", "link.pal", "self.pal", "broken.pal", "f.pAl", "e.pal"}));
    EXPECT_EQ(files("png"), V({}));
}

TEST_F(WalkTest, NamedFilesAreShownWhateverTheirExtensionBesideAWalk) {
    const TCliRun run = RunCli({"show", "--recursive", dir.PathOf("root/notes.txt"), dir.PathOf("root/sub")});
    EXPECT_EQ(run.Status, 1);
    const auto lines = run.OutLines();
    ASSERT_EQ(lines.size(), 4u) << run.Out;
    EXPECT_EQ(lines[0], Shown("root/notes.txt", "plain.pal"));
    EXPECT_EQ(lines[1], Shown("root/sub/deeper/broken.pal", "cut-header.pal"));
    EXPECT_EQ(lines[3], Shown("root/sub/e.pal", "plain.pal"));
}

TEST_F(WalkTest, AFolderNamedThroughALinkIsWalked) {
    const TCliRun run = RunCli({"show", "--recursive", dir.PathOf("root/folder.pal")});
    const auto lines = run.OutLines();
    ASSERT_EQ(lines.size(), 3u) << run.Out;
    EXPECT_EQ(lines[2], Shown("root/folder.pal/e.pal", "plain.pal"));
}

}  // namespace
