// What the program reads besides its arguments: batch files as Notepad
// saves them, and names or a batch from standard input. And the messages
// that tell of a folder or of a batch file's mistake in the user's words.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"

namespace {

// The length is given because the last byte is zero, which would end a plain C string after two
// bytes. A batch record starting "1 0" must write these three bytes.
const std::string Texture1("\x5F\x10\x00", 3);  // texture, flag 1, value 0

// The text after its byte-order mark, in UTF-16 of either byte order.
std::string Utf16(const std::u16string& text, bool littleEndian) {
    // Surrogates need no care, as each unit is written by itself. U+00DC becomes DC 00 in
    // little-endian order and 00 DC in big-endian order.
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        // The braces make a string of exactly two characters, so the zero byte of an ASCII letter
        // is kept.
        out += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

// Each encoding Notepad saves in: the records are read as the plain file's.
TEST(BatchEncodingTest, AByteOrderMarkAndUtf16AreReadAsText) {
    const std::u16string records = u"1 0 plain.pal\r\n1 0 two-maps.pal\r\n";
    // The UTF-8 literal is split after the mark because a hex escape takes in every hex digit that
    // follows, here the "1" of the first record.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF"
         "1 0 plain.pal\r\n1 0 two-maps.pal\r\n"},
        {"UTF-16 LE", Utf16(records, true)},
        {"UTF-16 BE", Utf16(records, false)},
    };
    for (const auto& [what, text] : cases) {
        // A fresh folder for each encoding: files marked in the round before would pass even if
        // this batch were not read.
        TFixtureFolder folder;
        // The batch lies beside the palettes and no working folder is set, so its bare names must
        // be looked up from the batch file's own folder.
        const std::string batch = folder.Dir().Write("batch.txt", text);
        const TCliRun run = RunCli({"batch", batch});
        EXPECT_EQ(run.Status, 0) << what << run.Out << run.Err;
        EXPECT_EQ(run.Err, "") << what;
        const TFixture& plain = FixtureNamed("plain.pal");
        const TFixture& two = FixtureNamed("two-maps.pal");
        EXPECT_EQ(ReadWholeFile(folder.PathOf("plain.pal")), WithMark(plain.Bytes, Texture1, plain.MapOffsets)) << what;
        // Both maps must carry the mark, at 20 and 808, and no other byte may differ.
        EXPECT_EQ(ReadWholeFile(folder.PathOf("two-maps.pal")), WithMark(two.Bytes, Texture1, two.MapOffsets)) << what;
    }
}

// A name beyond ASCII in UTF-16: its UTF-8 is the file's name.
TEST(BatchEncodingTest, AUtf16NameBeyondAsciiIsFound) {
    TempDir dir;
    // Split for the same reason as above: "b" and "e" are hex digits and would join the escape.
    const std::string name =
        "\xC3\x9C"
        "ber.pal";  // "Über.pal"
    dir.Write(name, FixtureNamed("plain.pal").Bytes);
    // The record has no line end, so the last line must count without one.
    const std::string batch = dir.Write("batch.txt", Utf16(u"1 0 \u00DCber.pal", true));
    const TCliRun run = RunCli({"batch", batch});
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_EQ(ReadWholeFile(dir.PathOf(name)), WithMark(FixtureNamed("plain.pal").Bytes, Texture1, {20}));
}

#ifdef _WIN32
// The batch format's names are in the system's code page: a batch file that
// is not UTF-8 names its files in the ANSI code page.
TEST(BatchEncodingTest, OnWindowsANameThatIsNotUtf8IsInTheAnsiCodePage) {
    // Byte DC is "Ü" in this code page; in another it may be a different letter, and the file
    // would not be found.
    if (GetACP() != 1252) GTEST_SKIP() << "the test's name is written in code page 1252";
    TempDir dir;
    const std::string name =
        "\xC3\x9C"
        "ber.pal";  // "Über.pal"
    dir.Write(name, FixtureNamed("plain.pal").Bytes);
    // DC opens a two-byte UTF-8 sequence, but "b" cannot continue it, so the text is not valid
    // UTF-8 and has to be read in the code page.
    const std::string batch = dir.Write("batch.txt",
                                        "1 0 \xDC"
                                        "ber.pal\r\n");
    const TCliRun run = RunCli({"batch", batch});
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_EQ(ReadWholeFile(dir.PathOf(name)), WithMark(FixtureNamed("plain.pal").Bytes, Texture1, {20}));
}
#endif

// Standard input has no folder of its own, so the working folder takes its place. The names come
// in relative, yet the error for the missing one shows the full path.
TEST(StandardInputTest, BatchDashReadsTheRecordsWithNamesFromTheWorkingFolder) {
    TFixtureFolder folder;
    TCliRunOptions options;
    options.WorkingDir = folder.Path();
    options.Input = "1 0 plain.pal\n1 0 missing.pal\n";
    const TCliRun run = RunCli({"batch", "-"}, options);
    EXPECT_EQ(run.Status, 1);  // missing.pal
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{folder.PathOf("missing.pal") + ": not found."});
    EXPECT_EQ(ReadWholeFile(folder.PathOf("plain.pal")), WithMark(FixtureNamed("plain.pal").Bytes, Texture1, {20}));
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // printed.
    ASSERT_FALSE(run.OutLines().empty());
    EXPECT_EQ(run.OutLines().back(), "2 records: 1 marked, 0 unchanged, 0 left alone, 1 not found, 0 failed");
}

TEST(StandardInputTest, ShowReadsNamesOneALineWithNoPathOrDash) {
    TFixtureFolder folder;
    TCliRunOptions options;
    options.WorkingDir = folder.Path();
    // Covers a Windows line end, an empty line to be skipped and a last name with no line end.
    options.Input = "texture.pal\r\n\nhires.pal\nmissing.pal";
    const std::vector<std::string> shown{"texture.pal: texture, flags 1 2, value 42", "hires.pal: hi-res"};
    // Both forms must act alike; the number of arguments, 1 or 2, tells in a failure which one it
    // was.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"show"}, {"show", "-"}}) {
        const TCliRun run = RunCli(args, options);
        EXPECT_EQ(run.Status, 1) << args.size();
        EXPECT_EQ(run.OutLines(), shown) << args.size();
        EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"missing.pal: error: File not found"});
    }
    // "-" among names, in its place.
    const TCliRun among = RunCli({"show", "effect.pal", "-", "plain.pal"}, options);
    // The names read from standard input appear between the two arguments. The missing one is
    // reported on standard error, so four lines remain here.
    EXPECT_EQ(among.OutLines(), (std::vector<std::string>{"effect.pal: effect, flags 128 64, value 5", shown[0],
                                                          shown[1], "plain.pal: not marked"}));
    // Only WorkingDir is set, so the input is empty: no names means no output and success, not an
    // error.
    const TCliRun none = RunCli({"show"}, {folder.Path()});
    EXPECT_EQ(none.Status, 0);
    EXPECT_EQ(none.Out + none.Err, "");
}

TEST(UserWordsTest, ABatchValueOutOfRangeNamesTheBatchFileAndLine) {
    TFixtureFolder folder;
    const std::string batch = folder.Dir().Write("list.txt", "1 0 plain.pal\n\n1 70000 texture.pal\n");
    const TCliRun run = RunCli({"batch", batch});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{batch + ":3: value 70000 is outside 0 to 4095"});
    // The refused record must leave its file as it was; what became of the valid first record is
    // not checked here.
    EXPECT_EQ(ReadWholeFile(folder.PathOf("texture.pal")), FixtureNamed("texture.pal").Bytes);
}

TEST(UserWordsTest, AFolderGivenToSetOrBatchIsNamedSo) {
    TFixtureFolder folder;
    // Taken before both commands and compared after them, so a change by either one shows, in
    // contents, permissions or entries.
    const TFolderState before = FolderState(folder.Path());
    const TCliRun set = RunCli({"set", "--texture", "."}, {folder.Path()});
    EXPECT_EQ(set.Status, 1);
    EXPECT_EQ(set.ErrLines(), std::vector<std::string>{".: error: Is a folder; set marks palette files"});
    const TCliRun batch = RunCli({"batch", "."}, {folder.Path()});
    EXPECT_EQ(batch.Status, 1);
    // `set` reports the folder as one file's error, while for `batch` the whole run fails, so the
    // program's name comes first.
    EXPECT_EQ(batch.ErrLines(), std::vector<std::string>{"palette-flags-cli: .: Is a folder, not a batch file"});
    EXPECT_EQ(FolderState(folder.Path()), before);
}

}  // namespace
