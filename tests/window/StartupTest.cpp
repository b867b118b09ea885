// What the program takes on its command line, a file opened from there, and
// the keys that do what the buttons do.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "tests/support/IffBuilder.h"
#include "tests/window/WindowFixture.h"
#include "window/ProgramArguments.h"

// A row with no Exit is one where the program goes on to its window; otherwise Exit is the code to
// end with, 0 for help and version and 2 for a usage error. After "--" a leading dash is part of
// the file name, and -h takes effect even when a file comes before it.
TEST(ProgramArgumentsTest, AFileHelpVersionAndUsageErrors) {
    const struct {
        QStringList Arguments;
        QString File;
        std::optional<int> Exit;
        const char* OutStart;
        const char* ErrStart;
    } cases[] = {
        {{}, {}, std::nullopt, "", ""},
        {{"texture.pal"}, "texture.pal", std::nullopt, "", ""},
        {{"--", "-odd.pal"}, "-odd.pal", std::nullopt, "", ""},
        {{"--help"}, {}, 0, "Usage: palette-flags [FILE]", ""},
        {{"x.pal", "-h"}, {}, 0, "Usage: palette-flags [FILE]", ""},
        {{"--version"}, {}, 0, "palette-flags " PROJECT_VERSION "\n", ""},
        {{"--flags"}, {}, 2, "", "palette-flags: unknown option \"--flags\"\nSee palette-flags --help."},
        {{"a.pal", "b.pal"}, {}, 2, "", "palette-flags: one file at a time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TProgramArguments parsed = ParseProgramArguments(c.Arguments);
        EXPECT_EQ(parsed.Exit, c.Exit);
        // File is compared only when the program goes on, so the rows that exit say nothing about
        // what it holds.
        if (!c.Exit) {
            EXPECT_EQ(parsed.File, c.File);
        }
        // Nothing printed where nothing is expected; else the text's start.
        const auto starts = [](const QString& text, const char* start) {
            // An empty start needs its own test, because startsWith("") is true of any text and
            // would let stray output pass.
            return *start ? text.startsWith(QString::fromUtf8(start)) : text.isEmpty();
        };
        EXPECT_TRUE(starts(parsed.Out, c.OutStart)) << parsed.Out.toStdString();
        EXPECT_TRUE(starts(parsed.Err, c.ErrStart)) << parsed.Err.toStdString();
    }
}

TEST_F(WindowTest, AFileNamedAtStartOpensAsOpenDoes) {
    // 0x5F marks a texture. The value is the low half of 0x30, which is 0, followed by 0x2A, so
    // the field shows 42; the 3 in the high half is flags.
    const std::string file = dir.Write("texture.pal", PaletteFile(0x5F, 0x30, 0x2A));
    form->OpenStartupFile(ToQString(file));
    EXPECT_EQ(Status(), QStringLiteral("Texture hack set !"));
    EXPECT_EQ(Control<QLabel>("LabelFilename")->toolTip(), ToQString(file));
    EXPECT_EQ(Edit("FlagValue")->text(), QStringLiteral("42"));
    EXPECT_TRUE(State().SaveEnabled);
}

TEST_F(WindowTest, AMissingFileNamedAtStartShowsTheErrorBoxAndLeavesSaveOff) {
    // Taken before the attempt, so the last check can require that the state differs from it only
    // by the error.
    const TWindowState before = State();
    form->OpenStartupFile(ToQString(dir.PathOf("missing.pal")));
    const std::vector<TMessageBox> shown = TakeBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, QStringLiteral("File not found."));
    EXPECT_EQ(State(), WithError(before, QStringLiteral("File not found.")));
}

TEST_F(WindowTest, CtrlOSAndBDoWhatTheirButtonsDo) {
    form->activateWindow();
    // Qt matches shortcuts only in an active window, so keys sent before activation could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const std::string file = dir.Write("plain.pal", PaletteFile(1, 2, 3));
    const std::string listed = dir.Write("listed.pal", PaletteFile(1, 2, 3));

    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);  // Save is off: nothing to write
    EXPECT_EQ(ReadWholeFile(file), PaletteFile(1, 2, 3));

    dialog->Script.push_back(ToQString(file));
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    // The answer has been used up, which shows that the key really reached the file dialog.
    EXPECT_TRUE(dialog->Script.empty());
    EXPECT_EQ(Status(), QStringLiteral("Not Hacked yet"));

    Edit("FlagValue")->setText(QStringLiteral("300"));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    // 300 is 0x12C, and with no flag ticked that gives 01 2C.
    EXPECT_EQ(MarkBytesOf(file), "\x5F\x01\x2C");

    // In the batch record 2 is the flags and 9 the value, which gives 20 09 after the texture's
    // 5F. It names the second file, so the mark found there cannot come from the Ctrl+S above.
    dialog->Script.push_back(ToQString(dir.Write("batch.txt", "2 9 listed.pal\n")));
    QTest::keyClick(form.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(MarkBytesOf(listed), "\x5F\x20\x09");
}
