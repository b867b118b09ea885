// Wildcards in file arguments. A Windows shell leaves `*` and `?` to the
// program, which expands them in the last component of a name; elsewhere
// the shell has expanded them, and the program takes every name as written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the command line on a small folder whose names differ in case, length, extension and depth,
// and compares the printed lines and the exit status with what a pattern should give. The files
// all hold the same unmarked palette, so the lines differ by name alone and show which names were
// taken and in what order. The Windows cases expect the program to expand the patterns; the other
// case expects a star in a name to be taken literally.
class WildcardTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(PathOfUtf8(dir.PathOf(Native("sub/deeper"))));
        for (const char* name : {"a.pal", "B.PAL", "ab.pal", "a.pal.txt", "c.iff", "sub/d.pal", "sub/deeper/e.pal"})
            dir.Write(Native(name), FixtureNamed("plain.pal").Bytes);
    }
    std::string PathOf(const std::string& name) const { return dir.PathOf(Native(name)); }
    std::string Plain(const std::string& name) const { return PathOf(name) + ": not marked"; }
    std::string Folder(const std::string& name) const {
        return PathOf(name) + ": error: Is a folder (--recursive walks it)";
    }
    TempDir dir;
};

#ifdef _WIN32
TEST_F(WildcardTest, ShowTakesEveryNameAPatternMatchesInNameOrder) {
    using V = std::vector<std::string>;
    // Name order puts capitals before small letters, so B.PAL precedes a.pal although the matching
    // itself ignores case.
    const std::vector<std::pair<std::string, V>> cases = {
        {"*.pal", {Plain("B.PAL"), Plain("a.pal"), Plain("ab.pal")}},  // in any case; not a.pal.txt
        {"?.pal", {Plain("B.PAL"), Plain("a.pal")}},
        {"a*", {Plain("a.pal"), Plain("a.pal.txt"), Plain("ab.pal")}},
        {"*.i?f", {Plain("c.iff")}},
        {"sub\\*", {Plain("sub/d.pal"), Folder("sub/deeper")}},
        {"s*.*", {Folder("sub")}},  // as on Windows, names without a dot too
    };
    for (const auto& [pattern, expected] : cases) {
        const TCliRun run = RunCli({"show", PathOf(pattern)}, ErrorsAmongResults());
        EXPECT_EQ(run.OutLines(), expected) << pattern;
        // Only the two patterns that begin with s reach a folder, and without --recursive that
        // gives status 1 even when a file beside it was shown.
        EXPECT_EQ(run.Status, pattern.starts_with('s') ? 1 : 0) << pattern;  // a folder is an error
    }
}

TEST_F(WildcardTest, APatternThatMatchesNothingIsAnErrorNamingIt) {
    const TCliRun show = RunCli({"show", PathOf("*.png"), PathOf("a.pal")}, ErrorsAmongResults());
    EXPECT_EQ(show.Status, 1);
    // The pattern that fails does not end the run: a.pal, named after it, is still shown, in the
    // order of the arguments.
    EXPECT_EQ(show.OutLines(),
              (std::vector<std::string>{PathOf("*.png") + ": error: No file matches", Plain("a.pal")}));

    const TCliRun json = RunCli({"show", "--json", PathOf("none?.pal")});
    EXPECT_EQ(json.Status, 1);
    ASSERT_EQ(json.Objects().size(), 1u) << json.Out;
    EXPECT_EQ(json.Objects()[0]["file"], PathOf("none?.pal"));
    EXPECT_EQ(json.Objects()[0]["error"], "No file matches");
}

TEST_F(WildcardTest, OnlyTheLastComponentIsAPattern) {
    // sub/d.pal exists, so a star expanded in the folder part would show it as not marked; the
    // error must carry the name as written instead.
    const TCliRun run = RunCli({"show", PathOf("s*\\d.pal")}, ErrorsAmongResults());
    EXPECT_EQ(run.Status, 1);
    ASSERT_EQ(run.OutLines().size(), 1u) << run.Out;
    EXPECT_TRUE(run.OutLines()[0].starts_with(PathOf("s*\\d.pal") + ": error: ")) << run.Out;
}

TEST_F(WildcardTest, AWalkTakesTheFoldersAPatternMatches) {
    // Of the names in the folder s* matches only sub, so the palettes beside it stay out of the
    // walk.
    const TCliRun run = RunCli({"show", "--recursive", PathOf("s*")}, ErrorsAmongResults());
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(run.OutLines(), (std::vector<std::string>{Plain("sub/d.pal"), Plain("sub/deeper/e.pal")}));
}

TEST_F(WildcardTest, SetMarksEveryFileAPatternMatchesAndFailsOnOneThatMatchesNothing) {
    // The ? stands for one character, so ab.pal is left out and is read back at the end to prove
    // it unmarked. The status is 1 because of *.png, although both matched files were written.
    const TCliRun run =
        RunCli({"set", "--texture", "--value", "7", PathOf("?.pal"), PathOf("*.png")}, ErrorsAmongResults());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.OutLines(), (std::vector<std::string>{
                                  PathOf("B.PAL") + ": not marked -> texture, no flags, value 7 (1 colour map written)",
                                  PathOf("a.pal") + ": not marked -> texture, no flags, value 7 (1 colour map written)",
                                  PathOf("*.png") + ": error: No file matches"}));
    EXPECT_EQ(RunCli({"show", PathOf("ab.pal")}).OutLines(), std::vector<std::string>{Plain("ab.pal")});
}
#else
TEST_F(WildcardTest, NamesAreTakenAsWrittenSinceTheShellExpandedThem) {
    // Palettes that the pattern would match do exist, so an expansion would show them instead of
    // this error.
    const TCliRun show = RunCli({"show", PathOf("*.pal")});
    EXPECT_EQ(show.Status, 1);
    EXPECT_EQ(show.ErrLines(), std::vector<std::string>{PathOf("*.pal") + ": error: File not found"});

    // Now a file bears the star in its own name, and it alone is taken.
    dir.Write("*.pal", FixtureNamed("plain.pal").Bytes);
    const TCliRun set = RunCli({"set", "--hires", "--dry-run", PathOf("*.pal")});
    EXPECT_EQ(set.Status, 0);
    EXPECT_EQ(set.OutLines(),
              std::vector<std::string>{PathOf("*.pal") + ": not marked -> hi-res (dry run: 1 colour map to write)"});
}
#endif

}  // namespace
