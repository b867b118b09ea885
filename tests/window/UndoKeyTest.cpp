// Ctrl+Z on the Qt window: the last save taken back after the Yes/No box.
#include <QTest>

#include "tests/support/IffBuilder.h"
#include "tests/support/StateHome.h"
#include "tests/window/WindowFixture.h"

TEST_F(WindowTest, CtrlZTakesBackTheLastSaveOnceTheBoxSaysYes) {
    TPrivateStateHome state;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const std::string file = dir.Write("plain.pal", PaletteFile(1, 2, 3));
    Open(file);
    Edit("FlagValue")->setText(QStringLiteral("300"));
    Click("ButtonSave");
    ASSERT_EQ(MarkBytesOf(file), "\x5F\x01\x2C");

    // In a value box the key is the box's own: it undoes the typing there.
    QTest::keyClicks(Edit("FlagValue"), "5");
    QTest::keyClick(Edit("FlagValue"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Edit("FlagValue")->text(), QStringLiteral("300"));
    EXPECT_TRUE(boxes->Asked.empty());

    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);  // No
    ASSERT_EQ(boxes->Asked.size(), 1u);
    EXPECT_EQ(boxes->Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(boxes->Asked[0].Text, QStringLiteral("Take back the last save? 1 file will be changed."));
    EXPECT_EQ(MarkBytesOf(file), "\x5F\x01\x2C");

    boxes->Answers.push_back(true);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(boxes->Asked.size(), 2u);
    EXPECT_EQ(ReadWholeFile(file), PaletteFile(1, 2, 3));
    EXPECT_EQ(Status(), QStringLiteral("Undo: 1 file: 1 put back, 0 left alone, 0 failed."));
    EXPECT_EQ(Edit("FlagValue")->text(), QStringLiteral("0"));
}
