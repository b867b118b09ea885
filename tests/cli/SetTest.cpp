// `set`: the bytes, the log lines and the JSON of a save, and dry runs that
// leave every byte as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"

namespace {

// Runs `set` on fixture files and compares what it leaves behind with what it reports: the file's
// bytes, the JSON or plain lines on standard output, and the log or errors on standard error. The
// table-driven tests state the expected result beside each command, and the helpers below fill in
// the file's path and pick the comparable keys out of a JSON object. The later tests cover the
// runs that must not write: dry runs, refused or unreadable files, and files that hold the marking
// already. A test that writes needs fixtures in their first state, so each case that could disturb
// another gets its own folder.
struct TSetCase {
    std::string Fixture;
    std::vector<std::string> Args;  // before the file
    // Empty where nothing may be written: no palette, or a colour map too short. The test then
    // expects zero maps written and skips the comparison of the marking's bytes.
    std::string Mark;               // the three bytes written into each colour map
    nlohmann::json After;           // the first map's marking afterwards: kind, flags, value
    std::vector<std::string> Log;   // "{file}" stands for the file's path
};

// The marks can be worked out by hand. A texture mark is 5F, then the flags in the high four bits
// and a 12-bit value in the rest: flags 1 and 4 make 5 and 300 is 0x12C, so 5F 51 2C. An effect
// mark is 2D, one byte of flags and one of value: 128 + 16 is 0x90 and the value 7 follows, so 2D
// 90 07. The hi-res pattern is fixed and has neither flags nor value, hence the nulls.
const std::vector<TSetCase>& SetCases() {
    using nlohmann::json;
    // Marks that hold a zero byte are built with an explicit length of 3, since a string made from
    // the bare literal would stop at the first zero: 5F 00 00 would shrink to one byte. The log
    // lines differ by kind too: a texture save names the file, while effect and hi-res saves say
    // only "File Saved."
    static const std::vector<TSetCase> cases = {
        {"plain.pal",
         {"--texture", "--flags", "specular,4", "--value", "300"},
         "\x5F\x51\x2C",
         {{"kind", "texture"}, {"flags", {1, 4}}, {"value", 300}},
         {"Enter save function.", "Found palette chunk.", "{file}: File Saved."}},
        {"texture.pal",
         {"--texture", "--flags", "replacement,FLAG4", "--value", "300"},
         "\x5F\xA1\x2C",
         {{"kind", "texture"}, {"flags", {2, 8}}, {"value", 300}},
         {"Enter save function.", "Found palette chunk.", "{file}: File Saved."}},
        {"hires.pal",
         {"--texture", "--flags", "15", "--value", "$FFF"},
         "\x5F\xFF\xFF",
         {{"kind", "texture"}, {"flags", {1, 2, 4, 8}}, {"value", 4095}},
         {"Enter save function.", "Found palette chunk.", "{file}: File Saved."}},
        {"texture.pal",
         {"--texture"},
         std::string("\x5F\x00\x00", 3),
         {{"kind", "texture"}, {"flags", json::array()}, {"value", 0}},
         {"Enter save function.", "Found palette chunk.", "{file}: File Saved."}},
        {"plain.pal",
         {"--effect", "--flags", "bloom"},
         std::string("\x2D\x40\x00", 3),
         {{"kind", "effect"}, {"flags", {64}}, {"value", 0}},
         {"Enter save function.", "Found palette chunk.", "File Saved."}},
        {"effect.pal",
         {"--effect", "--flags", "144", "--value", "7"},
         "\x2D\x90\x07",
         {{"kind", "effect"}, {"flags", {128, 16}}, {"value", 7}},
         {"Enter save function.", "Found palette chunk.", "File Saved."}},
        {"effect.pal",
         {"--effect", "--flags", "uncorrected,Additive,flag4", "--value", "0x10"},
         "\x2D\xB0\x10",
         {{"kind", "effect"}, {"flags", {128, 32, 16}}, {"value", 16}},
         {"Enter save function.", "Found palette chunk.", "File Saved."}},
        {"texture.pal",
         {"--hires"},
         std::string("\x0F\xA3\x00", 3),
         {{"kind", "hires"}, {"flags", nullptr}, {"value", nullptr}},
         {"Enter save function.", "Found palette chunk.", "File Saved."}},
        {"named.pal",
         {"--texture", "--flags", "1"},
         std::string("\x5F\x10\x00", 3),
         {{"kind", "texture"}, {"flags", {1}}, {"value", 0}},
         {"Enter save function.", "Found palette chunk.", "{file}: File Saved."}},
        {"two-maps.pal",
         {"--texture", "--flags", "2", "--value", "1"},
         std::string("\x5F\x20\x01", 3),
         {{"kind", "texture"}, {"flags", {2}}, {"value", 1}},
         {"Enter save function.", "Found palette chunk.", "{file}: File Saved.", "Found palette chunk.",
          "{file}: File Saved."}},
        {"image.iff",
         {"--texture", "--flags", "1"},
         "",
         {{"kind", "no-palette"}, {"flags", nullptr}, {"value", nullptr}},
         {"Enter save function.", "No palette found."}},
        {"short-map.pal",
         {"--effect"},
         "",
         {{"kind", "none"}, {"flags", nullptr}, {"value", nullptr}},
         {"Enter save function.", "Found palette chunk.", "{file}: Colour map too short, left alone."}},
        {"cut-map.pal",
         {"--hires"},
         "",
         {{"kind", "none"}, {"flags", nullptr}, {"value", nullptr}},
         {"Enter save function.", "Found palette chunk.", "{file}: Colour map too short, left alone."}},
    };
    return cases;
}

// Lines without the placeholder pass through unchanged. Only the first "{file}" of a line is
// replaced, which is enough for the log lines in the table.
std::vector<std::string> WithFile(const std::vector<std::string>& lines, const std::string& file) {
    std::vector<std::string> out;
    // Taken by value, since the replacement edits the line and the table it comes from is shared
    // and const.
    for (std::string line : lines) {
        if (const auto at = line.find("{file}"); at != std::string::npos) line.replace(at, 6, file);
        out.push_back(line);
    }
    return out;
}

// The first list is taken by value, so the caller's stays as it was and calls can be nested to
// build a command line in order: the command, the case's options, then the path.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The keys that tell a file's marking, as `show` writes them without "file".
nlohmann::json Marking(const nlohmann::json& object) {
    nlohmann::json marking;
    // at() throws on an absent key, so a report that drops one of these six fails the test instead
    // of comparing as null.
    for (const char* key : {"kind", "flags", "value", "bytes", "maps", "error"}) marking[key] = object.at(key);
    return marking;
}

// One run checks both reports: --json puts its object on standard output while --verbose puts the
// log on standard error, so neither mixes with the other.
TEST(SetTest, WritesTheMarkingIntoEveryColourMapAndLogsAsSaveDoes) {
    for (const TSetCase& c : SetCases()) {
        // A new folder for each case, because a fixture such as texture.pal is used by several
        // cases and each must start from its first marking.
        TFixtureFolder folder;
        const TFixture& f = FixtureNamed(c.Fixture);
        const std::string path = folder.PathOf(f.Name);
        const TCliRun run = RunCli(Concat(Concat({"set"}, c.Args), {"--json", "--verbose", path}));
        const std::string what = c.Fixture + " " + testing::PrintToString(c.Args);

        EXPECT_EQ(run.Status, 0) << what << run.Err;
        // The whole file is compared, so a stray change outside the colour maps fails as well as a
        // wrong mark.
        EXPECT_EQ(ReadWholeFile(path), WithMark(f.Bytes, c.Mark, f.MapOffsets)) << what;
        EXPECT_EQ(run.ErrLines(), WithFile(c.Log, path)) << what;

        const auto objects = run.Objects();
        ASSERT_EQ(objects.size(), 1u) << what;
        const nlohmann::json& o = objects[0];
        EXPECT_EQ(Marking(o["before"]), f.Shown) << what;
        for (const char* key : {"kind", "flags", "value"}) EXPECT_EQ(o["after"][key], c.After[key]) << what << key;
        if (!c.Mark.empty()) {
            EXPECT_EQ(o["after"]["bytes"], Hex(c.Mark)) << what;
        }
        // Counts maps, not files: two-maps.pal must report 2.
        EXPECT_EQ(o["written"], c.Mark.empty() ? 0 : f.MapOffsets.size()) << what;
        EXPECT_EQ(Marking(o), Marking(o["after"])) << what << ": the file as left is the one after";
        EXPECT_EQ(o["file"], path);
        EXPECT_FALSE(o.contains("dry_run")) << what;
    }
}

// Each failing file goes first on the command line with a good one after it, which shows that the
// run carries on past a failure and still ends with status 1.
TEST(SetTest, FailuresLeaveTheFileAsItWasAndTheOthersAreMarked) {
    TFixtureFolder folder;
    // A file damaged after its first colour map is refused whole, as Save refuses it.
    std::vector<std::string> failing{"cut-header.pal", "missing.pal", "damaged-after.pal", "cut-after.pal"};
    // Added only where the folder can hold a file that refuses writing; elsewhere the save would
    // succeed and the case would fail wrongly.
    if (folder.ReadOnlyWorks()) failing.push_back("read-only.pal");
    for (const std::string& name : failing) {
        const TFixture& f = FixtureNamed(name);
        // Not marked yet, so that it is written.
        const std::string other = folder.Dir().Write("plain.pal", FixtureNamed("plain.pal").Bytes);
        const std::string before = ReadWholeFile(other);
        const TCliRun run = RunCli({"set", "--json", "--texture", "--flags", "1", folder.PathOf(name), other});
        EXPECT_EQ(run.Status, 1) << name;
        const auto objects = run.Objects();
        ASSERT_EQ(objects.size(), 2u) << name;
        EXPECT_EQ(objects[0]["kind"], "error") << name;
        EXPECT_EQ(objects[0]["written"], 0) << name;
        // No marking is reported as the earlier one when the file was refused, so "before" is
        // null, not an object of kind "none".
        EXPECT_TRUE(objects[0]["before"].is_null()) << name;
        // A missing file has no bytes to read back.
        if (!f.Missing) {
            EXPECT_EQ(ReadWholeFile(folder.PathOf(name)), f.Bytes) << name;
        }
        EXPECT_EQ(objects[1]["written"], 1) << name;
        // The colour map of plain.pal starts at byte 20. Flag 1 in the high four bits gives 0x10,
        // and no value was given, so the last byte is 0.
        EXPECT_EQ(ReadWholeFile(other), WithMark(before, std::string("\x5F\x10\x00", 3), {20})) << name;
    }
}

// Without --json the error is a plain line on standard error, led by the path.
TEST(SetTest, AReadOnlyFileIsAccessDenied) {
    TFixtureFolder folder;
    if (!folder.ReadOnlyWorks()) GTEST_SKIP() << "no read-only files on this file system";
    const std::string path = folder.PathOf("read-only.pal");
    const TCliRun run = RunCli({"set", "--hires", path});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{path + ": error: File access denied"});
    EXPECT_EQ(ReadWholeFile(path), FixtureNamed("read-only.pal").Bytes);
}

TEST(SetTest, PlainLinesTellBeforeAndAfter) {
    TFixtureFolder folder;
    // Runs `set` with the given options on one fixture and gives back its single line of output.
    // The run options bring errors into standard output, so the cut-header.pal case below can be
    // read the same way as the others.
    const auto line = [&](const std::string& name, std::vector<std::string> args) {
        args.insert(args.begin(), "set");
        args.push_back(folder.PathOf(name));
        // Any other number of lines comes back as a count, such as "2 lines", which matches no
        // expectation and shows in the failure message what happened.
        const auto lines = RunCli(args, ErrorsAmongResults()).OutLines();
        // Appended, not "literal" + string: that trips a false -Wrestrict in g++ 12.
        return lines.size() == 1 ? lines[0] : std::to_string(lines.size()).append(" lines");
    };
    const std::string dir = folder.Dir().BaseDir();
    EXPECT_EQ(line("plain.pal", {"--texture", "--flags", "1,4", "--value", "300"}),
              dir + "plain.pal: not marked -> texture, flags 1 4, value 300 (1 colour map written)");
    // With neither --flags nor --value both start from zero, so the marking to write has no flags
    // and value 0 whatever the file held before.
    EXPECT_EQ(line("two-maps.pal", {"--effect", "--dry-run"}),
              dir +
                  "two-maps.pal: effect, flags 16, value 255 -> effect, no flags, value 0 (dry run: 2 colour maps "
                  "to write)");
    EXPECT_EQ(line("image.iff", {"--hires"}), dir + "image.iff: no palette, nothing written");
    EXPECT_EQ(line("short-map.pal", {"--hires"}), dir + "short-map.pal: Colour map too short, left alone.");
    EXPECT_EQ(line("cut-header.pal", {"--hires"}),
              dir + "cut-header.pal: error: " + FixtureNamed("cut-header.pal").Shown["error"].get<std::string>());
}

// Every kind of file under every action: a dry run reads and tells, and
// writes nothing anywhere in the folder, read-only files included.
TEST(SetTest, ADryRunLeavesEveryByteAsItWas) {
    // One folder serves every action and file, unlike in the tests that write: a dry run that did
    // write would show in the comparison at the end.
    TFixtureFolder folder;
    const std::vector<std::pair<std::vector<std::string>, std::string>> actions = {
        {{"--texture", "--flags", "specular", "--value", "9"}, std::string("\x5F\x10\x09", 3)},
        {{"--effect", "--flags", "bloom"}, std::string("\x2D\x40\x00", 3)},
        {{"--hires"}, std::string("\x0F\xA3\x00", 3)},
    };
    // Must be taken before the first run, as it is what the folder is held against afterwards.
    const TFolderState before = FolderState(folder.Path());
    for (const auto& [args, mark] : actions) {
        for (const TFixture& f : Fixtures()) {
            if (f.ReadOnly && !folder.ReadOnlyWorks()) continue;
            const std::string what = f.Name + " " + args[0];
            const TCliRun run =
                RunCli(Concat(Concat({"set", "--dry-run", "--json", "--verbose"}, args), {folder.PathOf(f.Name)}));
            EXPECT_EQ(run.Status, IsError(f) ? 1 : 0) << what << run.Out;
            const auto objects = run.Objects();
            ASSERT_EQ(objects.size(), 1u) << what;
            const nlohmann::json& o = objects[0];
            EXPECT_EQ(o["dry_run"], true) << what;
            if (IsError(f)) {
                EXPECT_EQ(o["error"], f.Shown["error"]) << what;
                // The checks below need a marking before and after, which a file in error has not.
                continue;
            }
            EXPECT_EQ(Marking(o), f.Shown) << what << ": the file as left is the one before";
            EXPECT_EQ(Marking(o["before"]), f.Shown) << what;
            // A file that holds the marking already is unchanged: no map to write.
            const bool holds = f.Shown["bytes"] == Hex(mark) && f.Shown["maps"] == f.MapOffsets.size();
            // For example, hires.pal under --hires has 0 maps to write, while two-maps.pal has 2.
            EXPECT_EQ(o["written"], holds ? 0 : f.MapOffsets.size()) << what;
            // The key is left out of the report when the file would change, so its absence is read
            // as false.
            EXPECT_EQ(o.value("unchanged", false), holds) << what;
            if (!f.MapOffsets.empty()) {
                EXPECT_EQ(o["after"]["bytes"], Hex(mark)) << what;
            }
            // The log may tell of the palette it found, but must not claim a save.
            for (const std::string& line : run.ErrLines())
                EXPECT_EQ(line.find("Saved"), std::string::npos) << what << ": " << line;
        }
    }
    EXPECT_EQ(FolderState(folder.Path()), before);
}

// A file whose every colour map holds the marking already is not written:
// its time stays; the report says "unchanged" and the log is Save's.
TEST(UnchangedTest, AFileThatHoldsTheMarkingIsNotWritten) {
    namespace fs = std::filesystem;
    TFixtureFolder folder;
    const std::string hires = folder.PathOf("hires.pal");
    // Two days back, so that a write, which would set the time to now, cannot be missed on a file
    // system with coarse times.
    const auto past = fs::last_write_time(PathOfUtf8(hires)) - std::chrono::hours(48);
    fs::last_write_time(PathOfUtf8(hires), past);

    const TCliRun run = RunCli({"set", "--verbose", "--hires", hires});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.OutLines(), std::vector<std::string>{hires + ": hi-res (unchanged)"});
    EXPECT_EQ(run.ErrLines(),
              (std::vector<std::string>{"Enter save function.", "Found palette chunk.", "File Saved."}));
    const TCliRun dryRun = RunCli({"set", "-n", "--hires", hires});
    EXPECT_EQ(dryRun.OutLines(), std::vector<std::string>{hires + ": hi-res (dry run: unchanged)"});
    const TCliRun json = RunCli({"set", "--json", "--hires", hires});
    ASSERT_EQ(json.Objects().size(), 1u) << json.Out;
    EXPECT_EQ(json.Objects()[0]["written"], 0);
    EXPECT_EQ(json.Objects()[0]["unchanged"], true);
    // Checked after a plain run, a dry run and a JSON run, so none of the three may have touched
    // the file.
    EXPECT_EQ(fs::last_write_time(PathOfUtf8(hires)), past);
    EXPECT_EQ(ReadWholeFile(hires), FixtureNamed("hires.pal").Bytes);

    // The batch counts it.
    folder.Dir().Write("batch.txt", "0 0 hires.pal\n0 0 texture.pal\n");
    // hires.pal holds the pattern already and counts as unchanged; texture.pal does not and counts
    // as marked. The summary is the last line of output.
    const TCliRun batch = RunCli({"batch", "--hires", folder.PathOf("batch.txt")});
    EXPECT_EQ(batch.OutLines().back(), "2 records: 1 marked, 1 unchanged, 0 left alone, 0 not found, 0 failed");
    EXPECT_EQ(fs::last_write_time(PathOfUtf8(hires)), past);
}

// A file with one map holding the marking and another not has both written,
// each write checking what it writes over.
TEST(UnchangedTest, AFileWithOneMapToChangeHasEveryMapWritten) {
    TFixtureFolder folder;
    const TFixture& f = FixtureNamed("two-maps.pal");
    const std::string mark("\x0F\xA3\x00", 3);
    // Only the first map gets the pattern, so a check that looked at the first map alone would
    // wrongly call the file unchanged.
    const std::string path = folder.Dir().Write("half.pal", WithMark(f.Bytes, mark, {f.MapOffsets[0]}));
    const TCliRun run = RunCli({"set", "--json", "--hires", path});
    ASSERT_EQ(run.Objects().size(), 1u) << run.Out;
    // Two, not one: the map that was right already is written and counted too.
    EXPECT_EQ(run.Objects()[0]["written"], 2);
    EXPECT_FALSE(run.Objects()[0].contains("unchanged"));
    EXPECT_EQ(ReadWholeFile(path), WithMark(f.Bytes, mark, f.MapOffsets));
}

// --add and --remove change some flags and keep each file's others and its
// value; a file they cannot change is refused and left as it was.
TEST(FlagChangeTest, SomeFlagsChangeAndTheRestIsKept) {
    struct TCase {
        std::string Fixture;
        std::vector<std::string> Args;
        std::string Shown;  // what show tells afterwards, or the error
    };
    const std::string refusedTexture =
        "error: holds a texture marking, which --add and --remove do not change; give --effect and --value to write "
        "one";
    // The results follow from the fixtures' own markings: texture.pal holds flags 1 and 2 with
    // value 42, effect.pal flags 128 and 64 with value 5. Adding a flag that is set already
    // changes nothing. Naming a kind together with --value allows a file of another kind or none,
    // and then nothing of the old marking is kept: texture.pal becomes an effect with flag 64
    // alone. Without --value such a file is refused, even when the kind is named.
    const std::vector<TCase> cases = {
        {"texture.pal", {"--add", "flag3"}, "texture, flags 1 2 4, value 42"},
        {"texture.pal", {"--remove", "specular"}, "texture, flags 2, value 42"},
        {"texture.pal", {"--add", "specular"}, "texture, flags 1 2, value 42"},
        {"effect.pal", {"--add", "uncorrected", "--remove", "bloom"}, "effect, flags 128 32, value 5"},
        // flag4 is a flag of both kinds: the file's kind decides.
        {"texture.pal", {"--add", "flag4"}, "texture, flags 1 2 8, value 42"},
        {"effect.pal", {"--add", "flag4"}, "effect, flags 128 64 16, value 5"},
        {"texture.pal", {"--texture", "--add", "1", "--value", "7"}, "texture, flags 1 2, value 7"},
        {"plain.pal", {"--effect", "--value", "9", "--add", "bloom"}, "effect, flags 64, value 9"},
        {"texture.pal", {"--effect", "--value", "9", "--add", "bloom"}, "effect, flags 64, value 9"},
        {"texture.pal", {"--add", "bloom"}, refusedTexture},
        {"texture.pal", {"--effect", "--add", "bloom"}, refusedTexture},
        {"plain.pal",
         {"--add", "specular"},
         "error: holds no marking, which --add and --remove do not change; give --texture and --value to write one"},
        {"hires.pal",
         {"--texture", "--add", "1"},
         "error: holds the hi-res pattern, which --add and --remove do not change; give --texture and --value to "
         "write one"},
    };
    for (const TCase& c : cases) {
        TFixtureFolder folder;
        const std::string path = folder.PathOf(c.Fixture);
        const std::string what = c.Fixture + " " + testing::PrintToString(c.Args);
        std::vector<std::string> args{"set"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(path);
        const TCliRun run = RunCli(args);
        // The expected text itself tells which outcome is meant: one that starts with "error: " is
        // a refusal, with status 1 and the file's bytes unchanged.
        const bool refused = c.Shown.starts_with("error: ");
        EXPECT_EQ(run.Status, refused ? 1 : 0) << what << run.Err;
        if (refused) {
            EXPECT_EQ(run.ErrLines(), std::vector<std::string>{path + ": " + c.Shown}) << what;
            EXPECT_EQ(ReadWholeFile(path), FixtureNamed(c.Fixture).Bytes) << what;
        } else {
            // Read back by a separate `show`, so the result comes from the file and not from what
            // `set` says of its own work.
            EXPECT_EQ(RunCli({"show", path}).OutLines(), std::vector<std::string>{path + ": " + c.Shown}) << what;
        }
    }
}

// Every colour map gets the marking made from the first.
TEST(FlagChangeTest, EveryColourMapIsWritten) {
    TFixtureFolder folder;
    const TFixture& f = FixtureNamed("two-maps.pal");
    const std::string path = folder.PathOf(f.Name);
    const TCliRun run = RunCli({"set", "--json", "--add", "bloom", path});
    ASSERT_EQ(run.Objects().size(), 1u) << run.Out << run.Err;
    EXPECT_EQ(run.Objects()[0]["written"], 2);
    // The first map holds effect flag 16 and value 255. Adding bloom, 64, makes the flags 80, or
    // 0x50, and the value stays FF, so both maps must read 2D 50 FF.
    EXPECT_EQ(ReadWholeFile(path), WithMark(f.Bytes, std::string("\x2D\x50\xFF", 3), f.MapOffsets));
}

}  // namespace
