// `show` on every kind of file, as text and as JSON.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"
#include "tests/support/SystemFiles.h"
#include "tests/support/TempDir.h"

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
        // A file that could not be read is told on standard error.
        const bool unread = IsError(f) && f.Shown["kind"] == "error";
        EXPECT_EQ(unread ? run.ErrLines() : run.OutLines(), std::vector<std::string>{path + ": " + f.Line}) << f.Name;
        EXPECT_EQ(unread ? run.Out : run.Err, "") << f.Name;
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
    const TCliRun run = RunCli(args, ErrorsAmongResults());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.OutLines(), expected);
    EXPECT_EQ(FolderState(folder.Path()), before) << "show wrote into a file";
}

// Names reach the program and come back in its output as UTF-8, given as
// arguments or found in a walk.
TEST_F(ShowTest, ANameBeyondAsciiIsShownAsGiven) {
    const std::string name = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xA8.pal";  // "café 日本 🎨.pal"
    std::filesystem::create_directory(PathOfUtf8(folder.PathOf("beyond")));
    const std::string path = folder.Dir().Write(Native("beyond/" + name), FixtureNamed("texture.pal").Bytes);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"show", "--json", path}, {"show", "--json", "--recursive", folder.PathOf("beyond")}}) {
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
        const auto objects = run.Objects();
        ASSERT_EQ(objects.size(), 1u) << run.Out;
        EXPECT_EQ(objects[0]["file"], path);
        EXPECT_EQ(objects[0]["kind"], "texture");
    }
    const TCliRun set = RunCli({"set", "--hires", path});
    EXPECT_EQ(set.OutLines(),
              std::vector<std::string>{path + ": texture, flags 1 2, value 42 -> hi-res (1 colour map written)"});
}

#ifndef _WIN32
// A Windows name is UTF-16 and so always has a UTF-8 form; here a name is bytes.
TEST_F(ShowTest, ANameThatIsNotUtf8StaysOneJsonLine) {
    const std::string path = folder.Dir().Write("caf\xE9.pal", FixtureNamed("texture.pal").Bytes);
    const TCliRun run = RunCli({"show", "--json", path});
    EXPECT_EQ(run.Status, 0);
    const auto objects = run.Objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["file"], folder.Path() + "/caf\xEF\xBF\xBD.pal");
    EXPECT_EQ(objects[0]["kind"], "texture");
}
#endif

#ifdef _WIN32
// Held open by another program that shares it with no one: neither shown nor
// marked, left as it was, and the files beside it are done.
TEST_F(ShowTest, AFileHeldWithoutSharingIsAccessDenied) {
    const std::string held = folder.PathOf("texture.pal");
    const std::string other = folder.PathOf("plain.pal");
    {
        const THeldFile holder(held);
        const TCliRun show = RunCli({"show", held, other}, ErrorsAmongResults());
        EXPECT_EQ(show.Status, 1);
        EXPECT_EQ(show.OutLines(), (std::vector<std::string>{held + ": error: File access denied",
                                                             other + ": " + FixtureNamed("plain.pal").Line}));
        const TCliRun set = RunCli({"set", "--json", "--hires", held, other});
        EXPECT_EQ(set.Status, 1);
        const auto objects = set.Objects();
        ASSERT_EQ(objects.size(), 2u) << set.Out;
        EXPECT_EQ(objects[0]["error"], "File access denied");
        EXPECT_EQ(objects[1]["written"], 1);
    }
    EXPECT_EQ(ReadWholeFile(held), FixtureNamed("texture.pal").Bytes);
}

// Device names are no files: refused at once, never opened (CON would wait
// for the console).
TEST_F(ShowTest, DeviceNamesAreRefused) {
    const TCliRun run = RunCli({"show", "NUL", "CON", "COM1", "--recursive", "nul.pal"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.ErrLines(),
              (std::vector<std::string>{"NUL: error: File access denied", "CON: error: File access denied",
                                        "COM1: error: File access denied", "nul.pal: error: File access denied"}));
}
#endif

// A name from the root is a path, never an option, on Windows too (where
// "/x" could be taken for an option of the Windows style).
TEST(RootPathTest, ANameFromTheRootIsAPath) {
    const std::string palette = "/palette-flags-no-such-file.pal";
    const std::string batch = "/palette-flags-no-such-batch.txt";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"show", palette}, {"set", "--hires", palette}}) {
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.Status, 1) << run.Err;
        EXPECT_EQ(run.ErrLines(), std::vector<std::string>{palette + ": error: File not found"}) << args[0];
    }
    const TCliRun run = RunCli({"batch", batch});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"palette-flags-cli: " + batch + ": File not found"});
}

TEST_F(ShowTest, AFolderNeedsRecursive) {
    const TCliRun run = RunCli({"show", folder.Path()});
    EXPECT_EQ(run.Status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u);
    EXPECT_EQ(run.ErrLines()[0].rfind(folder.Path() + ": error: ", 0), 0u) << run.Err;
}

}  // namespace
