// `show` on every kind of file, as text and as JSON.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "Fixtures.h"

namespace {

class ShowTest : public testing::Test {
protected:
    TFixtureFolder folder;
    void SkipReadOnlyWhereImpossible(const TFixture& f) {
        if (f.ReadOnly && !folder.ReadOnlyWorks()) GTEST_SKIP() << "no read-only files on this file system";
    }
};

TEST_F(ShowTest, EachKindOfFileAsJson) {
    for (const TFixture& f : Fixtures()) {
        if (f.ReadOnly && !folder.ReadOnlyWorks()) continue;
        const std::string path = folder.PathOf(f.Name);
        const TCliRun run = RunCli({"show", "--json", path});
        EXPECT_EQ(run.Status, IsError(f) ? 1 : 0) << f.Name;
        const auto objects = run.Objects();
        ASSERT_EQ(objects.size(), 1u) << f.Name << ": " << run.Out;
        nlohmann::json expected = f.Shown;
        expected["file"] = path;
        EXPECT_EQ(objects[0], expected) << f.Name;
        EXPECT_EQ(run.Err, "") << f.Name;
    }
}

TEST_F(ShowTest, EachKindOfFileAsALine) {
    for (const TFixture& f : Fixtures()) {
        if (f.ReadOnly && !folder.ReadOnlyWorks()) continue;
        const std::string path = folder.PathOf(f.Name);
        const TCliRun run = RunCli({"show", path});
        EXPECT_EQ(run.Status, IsError(f) ? 1 : 0) << f.Name;
        EXPECT_EQ(run.OutLines(), std::vector<std::string>{path + ": " + f.Line}) << f.Name;
    }
}

TEST_F(ShowTest, AReadOnlyFileIsShown) {
    const TFixture& f = FixtureNamed("read-only.pal");
    SkipReadOnlyWhereImpossible(f);
    const TCliRun run = RunCli({"show", "--json", folder.PathOf(f.Name)});
    EXPECT_EQ(run.Status, 0) << run.Out;
    ASSERT_EQ(run.Objects().size(), 1u);
    EXPECT_EQ(run.Objects()[0]["bytes"], "2D8000");
}

TEST_F(ShowTest, FilesInTheOrderGivenAndAFailureDoesNotStopTheOthers) {
    std::vector<std::string> args{"show"};
    std::vector<std::string> expected;
    bool anyError = false;
    for (const TFixture& f : Fixtures()) {
        if (f.ReadOnly && !folder.ReadOnlyWorks()) continue;
        args.push_back(folder.PathOf(f.Name));
        expected.push_back(folder.PathOf(f.Name) + ": " + f.Line);
        anyError = anyError || IsError(f);
    }
    ASSERT_TRUE(anyError);
    const TFolderState before = FolderState(folder.Path());
    const TCliRun run = RunCli(args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.OutLines(), expected);
    EXPECT_EQ(FolderState(folder.Path()), before) << "show wrote into a file";
}

TEST_F(ShowTest, ANameThatIsNotUtf8StaysOneJsonLine) {
    const std::string path = folder.Dir().Write("caf\xE9.pal", FixtureNamed("texture.pal").Bytes);
    const TCliRun run = RunCli({"show", "--json", path});
    EXPECT_EQ(run.Status, 0);
    const auto objects = run.Objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["file"], folder.Path() + "/caf\xEF\xBF\xBD.pal");
    EXPECT_EQ(objects[0]["kind"], "texture");
}

TEST_F(ShowTest, AFolderNeedsRecursive) {
    const TCliRun run = RunCli({"show", folder.Path()});
    EXPECT_EQ(run.Status, 1);
    ASSERT_EQ(run.OutLines().size(), 1u);
    EXPECT_EQ(run.OutLines()[0].rfind(folder.Path() + ": error: ", 0), 0u) << run.Out;
}

}  // namespace
