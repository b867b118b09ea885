// show --recursive: nested folders, extensions in any case, links to folders
// not followed (so a loop of links ends), and failures that do not stop it.
// Wine makes no symbolic links or junctions, so the links are Linux cases.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

#include "CliRun.h"
#include "Fixtures.h"
#include "TempDir.h"

namespace {

#ifdef _WIN32
constexpr bool Links = false;
#else
constexpr bool Links = true;
#endif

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
        Link("sub/e.pal", "root/link.pal");  // a link to a file: shown
        Link("self.pal", "root/self.pal");   // a link to itself: fails, the walk goes on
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
};

TEST_F(WalkTest, WalksNestedFoldersInNameOrderWithoutFollowingLinksToFolders) {
    const TFolderState before = FolderState(dir.Path());
    const TCliRun run = RunCli({"show", "--recursive", PathOf("root")});
    EXPECT_EQ(run.Status, 1);  // broken.pal, and self.pal
    std::vector<std::string> expected{Shown("root/B.PAL", "effect.pal"), Shown("root/a.pal", "texture.pal")};
    if (Links) expected.push_back(Shown("root/link.pal", "plain.pal"));
    const std::size_t self = expected.size();
    if (Links) expected.push_back("(self.pal)");
    expected.push_back(Shown("root/sub/deeper/broken.pal", "cut-header.pal"));
    expected.push_back(Shown("root/sub/deeper/f.pAl", "hires.pal"));
    expected.push_back(Shown("root/sub/e.pal", "plain.pal"));
    auto lines = run.OutLines();
    ASSERT_EQ(lines.size(), expected.size()) << run.Out;
    if (Links) {
        // Whatever error the system gives for a link to itself.
        EXPECT_TRUE(lines[self].starts_with(PathOf("root/self.pal") + ": error: ")) << lines[self];
        lines[self] = "(self.pal)";
    }
    EXPECT_EQ(lines, expected);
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
    if (Links)
        EXPECT_EQ(files("pal,iff"),
                  V({"B.PAL", "a.pal", "d.iff", "link.pal", "self.pal", "broken.pal", "f.pAl", "e.pal"}));
    else
        EXPECT_EQ(files("pal,iff"), V({"B.PAL", "a.pal", "d.iff", "broken.pal", "f.pAl", "e.pal"}));
    EXPECT_EQ(files("png"), V({}));
}

TEST_F(WalkTest, NamedFilesAreShownWhateverTheirExtensionBesideAWalk) {
    const TCliRun run = RunCli({"show", "--recursive", PathOf("root/notes.txt"), PathOf("root/sub")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.OutLines(),
              (std::vector<std::string>{
                  Shown("root/notes.txt", "plain.pal"), Shown("root/sub/deeper/broken.pal", "cut-header.pal"),
                  Shown("root/sub/deeper/f.pAl", "hires.pal"), Shown("root/sub/e.pal", "plain.pal")}));
}

#ifndef _WIN32
TEST_F(WalkTest, AFolderNamedThroughALinkIsWalked) {
    const TCliRun run = RunCli({"show", "--recursive", dir.PathOf("root/folder.pal")});
    const auto lines = run.OutLines();
    ASSERT_EQ(lines.size(), 3u) << run.Out;
    EXPECT_EQ(lines[2], Shown("root/folder.pal/e.pal", "plain.pal"));
}
#endif

}  // namespace
