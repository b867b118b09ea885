// Usage errors: exit 2, one line on standard error with the message and
// where the help is, and nothing read or written. Help and version.
#include <gtest/gtest.h>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"

namespace {

// These tests pin what the program answers to its command line: usage errors, help, version, short
// options, --quiet and exit statuses. Usage errors come from a table of arguments and expected
// message parts; InFolder puts the real folder into the arguments, and one test runs each row and
// checks status, output and message. Where nothing may be written, the folder's state is taken
// before the runs and compared after them, so files a test adds must be there before the first
// look. The remaining tests build their own lists of arguments and mostly compare one run with
// another or with a fixed status.
struct TUsageCase {
    std::vector<std::string> Args;  // "{dir}" stands for the fixture folder
    std::string Message;            // found in the first line of standard error
};

// The table is built at the first call and then kept, so the reference stays valid for the whole
// program.
const std::vector<TUsageCase>& UsageCases() {
    // A message may be just a part, such as "--ext", where only the option named matters. Some
    // rows show how a value is read: "144,1" complains of 1 and not of 144, so each item is judged
    // by itself; "-1" is taken as a value and not as an unknown option; "12a" is not cut down to
    // 12; 4096 is the first value too large. The batch.txt that some rows name is written by the
    // test that runs them.
    static const std::vector<TUsageCase> cases = {
        {{}, "A subcommand is required"},
        {{"frobnicate", "{dir}/plain.pal"}, "unknown command \"frobnicate\". See palette-flags-cli --help."},
        {{"shwo", "{dir}/plain.pal"}, "unknown command \"shwo\"; did you mean \"show\"? See palette-flags-cli --help."},
        {{"st", "{dir}/plain.pal"}, "unknown command \"st\"; did you mean \"set\"?"},
        {{"help", "sett"}, "unknown command \"sett\"; did you mean \"set\"?"},
        {{"show", "--verbose", "{dir}/plain.pal"},
         "--verbose is an option of set and batch, not of show. See palette-flags-cli show --help."},
        {{"show", "--recursiv", "{dir}"}, "unknown option \"--recursiv\" for show; did you mean \"--recursive\"?"},
        {{"set", "-x", "--texture", "{dir}/plain.pal"}, "unknown option \"-x\" for set. See"},
        {{"set", "--texture", "-q", "-v", "{dir}/plain.pal"}, "--quiet"},
        {{"show", "--recursive", "--ext", "", "{dir}"}, "--ext"},
        {{"show", "--recursive", "--ext", "pal,,iff", "{dir}"}, "--ext"},
        {{"set", "{dir}/plain.pal"}, "one of --texture, --effect, --hires is required (or --add, --remove)"},
        {{"set", "--add", "glow", "{dir}/plain.pal"}, "--add: \"glow\" is no flag"},
        {{"set", "--texture", "--add", "bloom", "{dir}/plain.pal"}, "--add: \"bloom\" is an effect flag"},
        {{"set", "--remove", "bloom,specular", "{dir}/plain.pal"}, "--remove: \"specular\" is a texture flag"},
        {{"set", "--add", "bloom", "--flags", "64", "{dir}/plain.pal"}, "does not go with --add or --remove"},
        {{"set", "--hires", "--remove", "1", "{dir}/plain.pal"}, "do not go with --hires"},
        {{"set", "--texture", "--effect", "{dir}/plain.pal"}, "--texture,--effect,--hires"},
        {{"set", "--texture"}, "FILE is required"},
        {{"set", "--texture", "--flags", "bloom", "{dir}/plain.pal"}, "\"bloom\" is an effect flag"},
        {{"set", "--effect", "--flags", "specular", "{dir}/plain.pal"}, "\"specular\" is a texture flag"},
        {{"set", "--texture", "--flags", "16", "{dir}/plain.pal"}, "16 is not a texture flag"},
        {{"set", "--effect", "--flags", "8", "{dir}/plain.pal"}, "8 is not an effect flag"},
        {{"set", "--effect", "--flags", "144,1", "{dir}/plain.pal"}, "1 is not an effect flag"},
        {{"set", "--texture", "--flags", "-1", "{dir}/plain.pal"}, "-1 is not a texture flag"},
        {{"set", "--texture", "--flags", "1,,2", "{dir}/plain.pal"}, "an empty item"},
        {{"set", "--texture", "--flags", "glow", "{dir}/plain.pal"}, "\"glow\" is no flag"},
        {{"set", "--texture", "--value", "4096", "{dir}/plain.pal"},
         "The flags value must be a positive integer lower than 4096."},
        {{"set", "--effect", "--value", "-1", "{dir}/plain.pal"},
         "The flags value must be a positive integer lower than 4096."},
        {{"set", "--texture", "--value", "12a", "{dir}/plain.pal"}, "'12a' is not a valid integer value"},
        {{"set", "--texture", "--value", "", "{dir}/plain.pal"}, "'' is not a valid integer value"},
        {{"set", "--hires", "--value", "0", "{dir}/plain.pal"}, "do not go with --hires"},
        {{"set", "--hires", "--flags", "1", "{dir}/plain.pal"}, "do not go with --hires"},
        {{"set", "--texture", "--keep-going", "{dir}/plain.pal"}, "--keep-going"},
        {{"batch"}, "BATCHFILE is required"},
        {{"batch", "--texture", "--hires", "{dir}/batch.txt"}, "--texture,--effect,--hires"},
        {{"batch", "{dir}/batch.txt", "{dir}/batch.txt"}, "batch.txt"},
        {{"batch", "--flags", "1", "{dir}/batch.txt"}, "--flags is an option of set, not of batch"},
        {{"batch", "--effect", "--flags", "64", "{dir}/batch.txt"},
         "--flags is an option of set, not of batch. See palette-flags-cli batch --help."},
        {{"batch", "-r", "{dir}/batch.txt"}, "-r is an option of show, not of batch"},
    };
    return cases;
}

// Takes the arguments by value, so the shared table keeps its "{dir}".
std::vector<std::string> InFolder(std::vector<std::string> args, const std::string& dir) {
    for (std::string& a : args)
        if (const auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir);
    return args;
}

TEST(UsageTest, AUsageErrorWritesAndReadsNothing) {
    TFixtureFolder folder;
    // Written before the state is taken, so that the file counts as part of the folder. It is a
    // good batch, so its rows fail for their options and not for its content.
    folder.Dir().Write("batch.txt", "1 0 plain.pal\n");
    const TFolderState before = FolderState(folder.Path());
    for (const TUsageCase& c : UsageCases()) {
        const std::vector<std::string> args = InFolder(c.Args, folder.Path());
        const std::string what = testing::PrintToString(args);
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.Status, 2) << what;
        EXPECT_EQ(run.Out, "") << what;
        const auto lines = run.ErrLines();
        // An ASSERT, because the checks below read lines[0], which must exist.
        ASSERT_EQ(lines.size(), 1u) << what << run.Err;
        EXPECT_TRUE(lines[0].starts_with("palette-flags-cli: ")) << what << lines[0];
        EXPECT_NE(lines[0].find(c.Message), std::string::npos) << what << ": " << lines[0];
        // Whether the error belongs to one command or to the program as a whole, the line ends by
        // pointing to a --help.
        EXPECT_TRUE(lines[0].ends_with(" --help.")) << what << ": " << lines[0];
    }
    // One comparison after the whole table: a write by any row shows up here, though not which row
    // made it.
    EXPECT_EQ(FolderState(folder.Path()), before);
}

TEST(UsageTest, HelpAndVersionGoToStandardOutput) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"show", "--help"}, {"set", "--help"}, {"batch", "--help"}}) {
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.Status, 0) << args[0];
        EXPECT_EQ(run.Err, "") << args[0];
        // With a command the usage line names it, as in "Usage: palette-flags-cli show"; a lone
        // --help or -h gives the program's own usage.
        const std::string usage = "Usage: palette-flags-cli" + (args.size() > 1 ? " " + args[0] : std::string());
        EXPECT_NE(run.Out.find(usage), std::string::npos) << run.Out;
        // `help [COMMAND]` answers the same.
        std::vector<std::string> asked{"help"};
        // {"show", "--help"} is asked again as `help show`, and a lone --help or -h as plain
        // `help`.
        if (args.size() > 1) asked.push_back(args[0]);
        const TCliRun help = RunCli(asked);
        EXPECT_EQ(help.Status, 0) << args[0];
        EXPECT_EQ(help.Out, run.Out) << args[0];
    }
    const TCliRun version = RunCli({"--version"});
    EXPECT_EQ(version.Status, 0);
    // PROJECT_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time. The whole output is compared, so nothing may be printed beside this line.
    EXPECT_EQ(version.Out, "palette-flags-cli " PROJECT_VERSION "\n");
}

// The help ends by naming where more is: the manual page, which Windows
// does not have; there README.md and each command's --help. On Windows /?
// is --help, as every program there answers it.
TEST(UsageTest, HelpNamesWhereMoreIsOnItsSystem) {
    const TCliRun help = RunCli({"--help"});
#ifdef _WIN32
    EXPECT_EQ(help.Out.find("palette-flags-cli(1)"), std::string::npos) << help.Out;
    EXPECT_NE(help.Out.find("See README.md beside the program, or palette-flags-cli COMMAND --help."),
              std::string::npos)
        << help.Out;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/?"}, {"set", "/?"}, {"help", "/?"}}) {
        std::vector<std::string> asHelp = args;
        // Only the last word is exchanged: {"set", "/?"} is compared with {"set", "--help"}, and
        // {"help", "/?"} with {"help", "--help"}.
        asHelp.back() = "--help";
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.Status, 0) << args[0];
        EXPECT_EQ(run.Out, RunCli(asHelp).Out) << args[0];
    }
#else
    EXPECT_NE(help.Out.find("See palette-flags-cli(1)."), std::string::npos) << help.Out;
#endif
}

TEST(UsageTest, HelpWritesNothingAndDoesNotRunTheCommand) {
    TFixtureFolder folder;
    const TFolderState before = FolderState(folder.Path());
    // Without its last word this is a complete command that would mark plain.pal. The --help after
    // the file must still win.
    const TCliRun run = RunCli({"set", "--hires", folder.PathOf("plain.pal"), "--help"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(FolderState(folder.Path()), before);
}

// Each short option does what its long one does.
TEST(ShortOptionTest, EachIsItsLongOption) {
    TFixtureFolder folder;
    // The middle line names a file that set fails on, with a good one after it, so that
    // --keep-going has something to go on past.
    folder.Dir().Write("batch.txt", "1 0 plain.pal\n1 0 cut-header.pal\n1 0 texture.pal\n");
    const std::string dir = folder.Path(), plain = folder.PathOf("plain.pal"), batch = folder.PathOf("batch.txt");
    const TFolderState before = FolderState(dir);
    // The set and batch pairs are dry runs: a real first run would change the files and the second
    // would start from others. "-nk" also shows that short options can be joined behind one dash.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"show", "-r", dir}, {"show", "--recursive", dir}},
        {{"set", "-n", "--hires", plain}, {"set", "--dry-run", "--hires", plain}},
        {{"set", "-n", "-v", "--hires", plain}, {"set", "--dry-run", "--verbose", "--hires", plain}},
        {{"batch", "-nk", batch}, {"batch", "--dry-run", "--keep-going", batch}},
        {{"batch", "-n", "-v", batch}, {"batch", "--dry-run", "--verbose", batch}},
    };
    for (const auto& [shortArgs, longArgs] : cases) {
        const TCliRun shortRun = RunCli(shortArgs), longRun = RunCli(longArgs);
        const std::string what = testing::PrintToString(shortArgs);
        EXPECT_EQ(shortRun.Status, longRun.Status) << what;
        EXPECT_EQ(shortRun.Out, longRun.Out) << what;
        EXPECT_EQ(shortRun.Err, longRun.Err) << what;
        // Two runs that both print nothing would be equal too, and would prove nothing.
        EXPECT_NE(shortRun.Out + shortRun.Err, "") << what;
    }
    EXPECT_EQ(FolderState(dir), before);
}

// --quiet leaves only the errors: no line for a file done, no summary.
TEST(ShortOptionTest, QuietTellsOnlyTheErrors) {
    TFixtureFolder folder;
    folder.Dir().Write("batch.txt", "1 0 plain.pal\n1 0 missing.pal\n");
    const std::string plain = folder.PathOf("plain.pal"), missing = folder.PathOf("missing.pal");
    // Both spellings work on the same folder. In the second round plain.pal still bears the mark
    // of the first round's batch, and set must bring it to the same bytes again.
    for (const std::string quiet : {"-q", "--quiet"}) {
        const TCliRun set = RunCli({"set", quiet, "--hires", plain, missing});
        EXPECT_EQ(set.Status, 1);
        EXPECT_EQ(set.Out, "");
        EXPECT_EQ(set.ErrLines(), std::vector<std::string>{missing + ": error: File not found"});
        // Quiet does not mean idle: the file is marked all the same. This has to be checked before
        // the batch below, which marks plain.pal anew. The length 3 is needed because the mark's
        // last byte is NUL, where a plain C string would end.
        EXPECT_EQ(ReadWholeFile(plain),
                  WithMark(FixtureNamed("plain.pal").Bytes, std::string("\x0F\xA3\x00", 3), {20}));

        const TCliRun batch = RunCli({"batch", quiet, folder.PathOf("batch.txt")});
        EXPECT_EQ(batch.Status, 1);
        EXPECT_EQ(batch.Out, "");
        // missing.pal is looked for beside the batch file, and batch words the failure differently
        // from set and show.
        EXPECT_EQ(batch.ErrLines(), std::vector<std::string>{missing + ": not found."});

        // For show the line about a good file is no error either, so plain.pal is left out.
        const TCliRun show = RunCli({"show", quiet, plain, missing});
        EXPECT_EQ(show.Status, 1);
        EXPECT_EQ(show.Out, "");
        EXPECT_EQ(show.ErrLines(), std::vector<std::string>{missing + ": error: File not found"});
        const TCliRun json = RunCli({"show", quiet, "--json", plain, missing});
        // With --json the error is an object on standard output; the one object is that of the
        // missing file, and plain.pal has none.
        ASSERT_EQ(json.Objects().size(), 1u) << json.Out;
        EXPECT_EQ(json.Objects()[0]["file"], missing);
    }
}

// Each status, for each command.
TEST(ExitStatusTest, ZeroWhenEveryFileWasDoneOneWhenAnyFailed) {
    TFixtureFolder folder;
    folder.Dir().Write("found.txt", "1 0 plain.pal\n0 0 image.iff\n");
    folder.Dir().Write("not-found.txt", "1 0 plain.pal\n1 0 missing.pal\n");
    // The x stands where a number belongs. That is a fault in the batch file and not in the
    // command line, so the run ends with 1 and not with 2.
    folder.Dir().Write("bad-field.txt", "1 0 plain.pal\n1 x plain.pal\n");
    const auto p = [&](const std::string& name) { return folder.PathOf(name); };
    // Status 0 does not need each file to be a whole palette: image.iff, short-map.pal and
    // cut-map.pal pass in the rows that name them, while cut-header.pal fails. A batch file that
    // is missing gives 1, like a missing palette file; 2 is left to the last row, where the
    // options contradict each other.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"show", p("texture.pal"), p("image.iff"), p("short-map.pal")}, 0},
        {{"show", p("texture.pal"), p("missing.pal")}, 1},
        {{"show", p("cut-header.pal")}, 1},
        {{"set", "--hires", p("texture.pal"), p("image.iff"), p("cut-map.pal")}, 0},
        {{"set", "--hires", p("texture.pal"), p("cut-header.pal")}, 1},
        {{"batch", p("found.txt")}, 0},
        {{"batch", p("not-found.txt")}, 1},
        {{"batch", "--keep-going", p("bad-field.txt")}, 1},
        {{"batch", p("missing.txt")}, 1},
        {{"set", "--hires", "--value", "1", p("texture.pal")}, 2},
    };
    // The rows share one folder and run in order, so later ones meet files that earlier ones have
    // marked; texture.pal, for one, is already hi-res when the second set row comes to it.
    for (const auto& [args, status] : cases) EXPECT_EQ(RunCli(args).Status, status) << testing::PrintToString(args);
}

}  // namespace
