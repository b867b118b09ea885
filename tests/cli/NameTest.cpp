// Names in the report: every line that names a file writes a name that
// could forge a line or reach a terminal as an escape sequence in quotes
// with C escapes; JSON keeps the bytes of a name that is not UTF-8.
#include <gtest/gtest.h>

#include "tests/cli/CliRun.h"
#include "tests/cli/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

// The report's description of texture.pal as the fixture stands. It must stay defined above
// MarkedLine, which is built from it when the program starts, in order of definition.
const std::string TextureLine = "texture, flags 1 2, value 42";
const std::string MarkedLine = TextureLine + " -> texture, flags 1, value 0 (1 colour map written)";

// Gathers six bits a digit and takes a byte off the top whenever eight or more are pending; bits
// left over at the padding are dropped. "TWE=" gives 19, 22 and 4: after 12 bits 1238 >> 4 is 77,
// 'M', and after the third digit 79236 >> 2, masked, is 97, 'a'.
std::string Base64Decoded(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0, count = 0;
    for (const char c : text) {
        if (c == '=') break;
        const std::size_t digit = digits.find(c);
        // Returned rather than thrown, so that the caller's comparison fails with the offending
        // text in its message.
        if (digit == std::string::npos) return "(not base64: " + text + ")";
        bits = bits << 6 | static_cast<unsigned>(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

// A record's log line. Appended, not " " + string: that trips a false
// -Wrestrict in g++ 12.
std::string RecordLine(const std::string& shownName) {
    return std::string(" ").append(shownName).append("  Flags:1  Value:0");
}

// "file" holds the name when it is UTF-8; otherwise "file_bytes" does.
void ExpectJsonNames(const nlohmann::json& object, const std::string& name, const TNameCase& c) {
    if (c.Utf8) {
        EXPECT_EQ(object["file"], name) << c.Shown;
        EXPECT_FALSE(object.contains("file_bytes")) << c.Shown;
    } else {
        // The UTF-8 bytes of U+FFFD, the replacement character: "file" stays valid text but has
        // lost the name's own bytes.
        EXPECT_NE(object["file"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos) << c.Shown;
        // Stops this helper before a const object is indexed by an absent key, which
        // nlohmann::json leaves undefined.
        ASSERT_TRUE(object.contains("file_bytes")) << c.Shown;
        EXPECT_EQ(Base64Decoded(object["file_bytes"]), name) << c.Shown;
    }
}

TEST(NameTest, ShowQuotesTheNamesThatNeedIt) {
    for (const TNameCase& c : NameCases()) {
        TempDir dir;
        dir.Write(c.Name, FixtureNamed("texture.pal").Bytes);
        // One name that exists and one that doesn't, in the same run: the missing one sets the
        // status to 1, yet the other is still reported on standard output.
        const TCliRun run = RunCli({"show", c.Name, "gone-" + c.Name}, {dir.Path()});
        EXPECT_EQ(run.Status, 1) << c.Shown;
        EXPECT_EQ(run.OutLines(), std::vector<std::string>{c.Shown + ": " + TextureLine});
        // The prefix belongs inside the quotes, so "gone-" can't simply be put before c.Shown.
        EXPECT_EQ(run.ErrLines(), std::vector<std::string>{ShownAfter("gone-", c) + ": error: File not found"});

        const TCliRun json = RunCli({"show", "--json", c.Name}, {dir.Path()});
        EXPECT_EQ(json.Status, 0) << c.Shown;
        const auto objects = json.Objects();
        ASSERT_EQ(objects.size(), 1u) << c.Shown << json.Out;
        ExpectJsonNames(objects[0], c.Name, c);
    }
}

TEST(NameTest, SetQuotesTheNameInItsLineAndItsLog) {
    for (const TNameCase& c : NameCases()) {
        TempDir dir;
        dir.Write(c.Name, FixtureNamed("texture.pal").Bytes);
        const TCliRun run = RunCli({"set", "--verbose", "--texture", "--flags", "1", c.Name}, {dir.Path()});
        EXPECT_EQ(run.Status, 0) << c.Shown << run.Err;
        EXPECT_EQ(run.OutLines(), std::vector<std::string>{c.Shown + ": " + MarkedLine});
        // The outer parentheses keep the preprocessor from splitting the list at its commas into
        // further macro arguments.
        EXPECT_EQ(run.ErrLines(), (std::vector<std::string>{"Enter save function.", "Found palette chunk.",
                                                            c.Shown + ": File Saved."}));
        const TCliRun failed = RunCli({"set", "--hires", "gone-" + c.Name}, {dir.Path()});
        EXPECT_EQ(failed.ErrLines(), std::vector<std::string>{ShownAfter("gone-", c) + ": error: File not found"});
    }
}

TEST(NameTest, BatchQuotesTheNamesOfItsRecordsFilesAndLog) {
    TempDir dir;
    const std::string base = dir.BaseDir();
    std::string records;
    std::vector<std::string> out, log;
    std::vector<const TNameCase*> named;
    for (const TNameCase& c : NameCases()) {
        if (!c.InBatch) continue;
        // These pointers are used after the loop, so what NameCases() refers to must outlive it.
        named.push_back(&c);
        dir.Write(c.Name, FixtureNamed("texture.pal").Bytes);
        // Two records a name, the existing file first; the JSON check below relies on this
        // pairing.
        records.append("1 0 ").append(c.Name).append("\n1 0 gone-").append(c.Name).append("\n");
        out.push_back(ShownAfter(base, c) + ": " + MarkedLine);
        // The log shows a record's name as the batch file writes it, but a file's outcome with the
        // folder in front.
        for (const std::string& line :
             {RecordLine(c.Shown), std::string("Enter save function."), std::string("Found palette chunk."),
              ShownAfter(base, c) + ": File Saved.", RecordLine(ShownAfter("gone-", c)),
              ShownAfter(base + "gone-", c) + ": not found."})
            log.push_back(line);
    }
    const std::string batch = dir.Write("batch.txt", records);
    const std::string summary = std::to_string(2 * named.size()) + " records: " + std::to_string(named.size()) +
                                " marked, 0 unchanged, 0 left alone, " + std::to_string(named.size()) +
                                " not found, 0 failed";
    out.push_back(summary);

    // This run has to come first: it expects the fixtures' original marking as "before", and the
    // later runs find the files already marked.
    const TCliRun run = RunCli({"batch", "--verbose", batch});
    EXPECT_EQ(run.Status, 1);  // records name no file
    EXPECT_EQ(run.OutLines(), out);
    EXPECT_EQ(run.ErrLines(), log);  // a "not found." line once, in the log

    // Without --verbose the log lines go, but the names not found are still told on standard
    // error.
    const TCliRun quiet = RunCli({"batch", batch});
    std::vector<std::string> notFound;
    for (const TNameCase* c : named) notFound.push_back(ShownAfter(base + "gone-", *c) + ": not found.");
    EXPECT_EQ(quiet.ErrLines(), notFound);

    const TCliRun json = RunCli({"batch", "--json", batch});
    const auto objects = json.Objects();
    ASSERT_EQ(objects.size(), 2 * named.size()) << json.Out;
    // Objects come in record order: the second name's are 2, the file written, and 3, the missing
    // one.
    for (std::size_t i = 0; i < named.size(); ++i) {
        ExpectJsonNames(objects[2 * i], base + named[i]->Name, *named[i]);
        ExpectJsonNames(objects[2 * i + 1], base + "gone-" + named[i]->Name, *named[i]);
    }

    for (const TNameCase* c : named) {
        // Here the batch file itself is missing, so its name is shown as given, without the
        // folder.
        const TCliRun missing = RunCli({"batch", "gone-" + c->Name}, {dir.Path()});
        EXPECT_EQ(missing.ErrLines(),
                  std::vector<std::string>{"palette-flags-cli: " + ShownAfter("gone-", *c) + ": File not found"});
    }
}

}  // namespace
