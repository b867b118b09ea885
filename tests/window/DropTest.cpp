// Files dropped on the window open as "Open..." would open them.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "tests/support/IffBuilder.h"
#include "tests/window/WindowFixture.h"

namespace {

// Sends hand-made drag-enter and drop events to the window and checks what they leave in the log,
// the window state, the message boxes and the saved file. The tests write or name files in the
// fixture's folder and pass them to Drop(), which delivers the enter first and the drop only after
// that was accepted. A false result therefore means a refusal at either step. Where no file opens,
// the state taken beforehand is the measure: unchanged, or changed only by the error.
class DropTest : public WindowTest {
protected:
    // Delivers a drag that enters the window and, when it was accepted, its drop.
    bool Drop(const QList<QUrl>& urls) {
        // The events keep only a pointer to this data; sendEvent returns after delivery, so a
        // local outlives both.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(100, 150);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
        return drop.isAccepted();
    }
    static QUrl File(const std::string& path) { return QUrl::fromLocalFile(ToQString(path)); }
};

TEST_F(DropTest, ADroppedPaletteOpensAndBecomesTheSaveTarget) {
    const std::string texture = dir.Write("texture.pal", PaletteFile(0x5F, 0x30, 0x2A));
    EXPECT_TRUE(form->acceptDrops());  // else a file manager never offers the drop
    ASSERT_TRUE(Drop({File(texture)}));
    EXPECT_EQ(Log(), QStringList{"Texture hack set !"});
    EXPECT_EQ(State().FileName, ToQString(texture));
    EXPECT_TRUE(State().SaveEnabled);
    // The third mark byte, 0x2A, is 42 in decimal.
    EXPECT_EQ(State().FlagValue, "42");

    Edit("FlagValue")->setText("7");
    Click("ButtonSave");
    // Only the value byte changes, 0x2A to 0x07; the flags in 0x30 survive the save.
    EXPECT_EQ(MarkBytesOf(texture), std::string("\x5F\x30\x07", 3));
}

TEST_F(DropTest, SeveralFilesOpenTheFirstAndSaySo) {
    const std::string effect = dir.Write("effect.pal", PaletteFile(0x2D, 0xC0, 0x05));
    const std::string plain = dir.Write("plain.pal", PaletteFile(1, 2, 3));
    ASSERT_TRUE(Drop({File(effect), File(plain)}));
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(Log(), (QStringList{"2 files dropped: opening only the first.", "Effect hack set !"}));
    EXPECT_EQ(State().FileName, ToQString(effect));
}

TEST_F(DropTest, WhatIsNotALocalFileIsRefusedQuietly) {
    const TWindowState before = State();
    EXPECT_FALSE(Drop({QUrl("https://example.org/texture.pal")}));
    EXPECT_FALSE(Drop({}));
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(DropTest, AFailingDropShowsTheErrorBoxLikeOpen) {
    const TWindowState before = State();
    // The drop is accepted although the file is missing: the failure shows in the box, not in the
    // event.
    ASSERT_TRUE(Drop({File(dir.PathOf("missing.pal"))}));
    const auto shown = TakeBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "File not found.");
    EXPECT_EQ(State(), WithError(before, "File not found."));
}

}  // namespace
