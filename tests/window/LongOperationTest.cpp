// While an operation runs: the window is painted now and then, and no
// input or drop reaches a handler of its before the operation has ended.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>
#include <cstdint>

#include "tests/support/IffBuilder.h"
#include "tests/window/WindowFixture.h"

namespace {

// Counts the status line's paints and what it showed at each.
class TPaintRecorder : public QObject {
public:
    explicit TPaintRecorder(QLineEdit* line) : line_(line) { line->installEventFilter(this); }
    QStringList Shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == line_ && event->type() == QEvent::Paint) Shown << line_->text();
        return false;
    }

private:
    QLineEdit* line_;
};

class LongOperationTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QCoreApplication::processEvents();  // the window's first paint
        // A clock that moves 100 ms each time it is read, read on every call:
        // with a 200 ms interval every second call paints.
        form->SetRepaintPaceForTests({200, 1, [this] { return clockMs += 100; }});
    }

    void RunBatch(const std::string& text) { Choose(dir.Write("batch.txt", text), "ButtonLoadBatch"); }

    // A real drop of a file, as a file manager's drag ends, with its enter first.
    bool DeliverDrop(const std::string& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(ToQString(path))});
        QDragEnterEvent enter(QPoint(100, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(100, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
        return enter.isAccepted() || drop.isAccepted();
    }

    std::int64_t clockMs = 0;
};

}  // namespace

TEST_F(LongOperationTest, ASaveOfManyColourMapsPaintsTheStatusLineAsItGoes) {
    constexpr int Maps = 200;
    const std::string path = dir.Write("many.pal", ManyMapsFile(Maps));
    Open(path);
    const std::int64_t clockBefore = clockMs;
    TPaintRecorder paints(Edit("EditKestraneHacked"));
    Click("ButtonSave");

    // Every colour map is a call at least, and every second call paints.
    EXPECT_GE(paints.Shown.size(), Maps / 2);
    EXPECT_LE(paints.Shown.size(), (clockMs - clockBefore) / 200 + 1) << "more often than the interval";
    for (const QString& shown : paints.Shown) EXPECT_EQ(shown, QStringLiteral("Enter save function."));
    EXPECT_EQ(Log().back(), ToQString(path) + ": File Saved.");
}

TEST_F(LongOperationTest, ABatchPaintsTheRecordUnderWayWithItsFlags) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "3 " + std::to_string(i) + " missing\n";
    TPaintRecorder paints(Edit("EditKestraneHacked"));
    RunBatch(text);

    EXPECT_GE(paints.Shown.size(), 50);
    for (const QString& shown : paints.Shown)
        EXPECT_TRUE(shown.contains(QStringLiteral("  Flags:3  Value:"))) << "painted " << shown.toStdString();
}

TEST_F(LongOperationTest, TheUnfoldedLogShowsItsNewestLineAtEachPaint) {
    form->LabelLogClick();
    QCoreApplication::processEvents();
    auto* view = Control<QAbstractItemView>("ListKestraneHacked");
    struct TLogPaints : QObject {
        QAbstractItemView* View = nullptr;
        int Paints = 0;
        int NewestHidden = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::Paint) return false;
            ++Paints;
            const QModelIndex newest = View->model()->index(View->model()->rowCount() - 1, 0);
            if (!View->viewport()->rect().contains(View->visualRect(newest))) ++NewestHidden;
            return false;
        }
    } paints;
    paints.View = view;
    view->viewport()->installEventFilter(&paints);
    std::string text;
    for (int i = 0; i < 100; ++i) text += "3 " + std::to_string(i) + " missing\n";
    RunBatch(text);
    view->viewport()->removeEventFilter(&paints);

    EXPECT_GE(paints.Paints, 50);
    EXPECT_EQ(paints.NewestHidden, 0);
}

TEST_F(LongOperationTest, APaintDeliversNoEvent) {
    // Anything waiting in the event loop that could start a handler waits
    // until the operation has ended.
    struct TReceiver : QObject {
        int Delivered = 0;
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User) return QObject::event(event);
            ++Delivered;
            return true;
        }
    } receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    const std::string path = dir.Write("many.pal", ManyMapsFile(50));
    TPaintRecorder paints(Edit("EditKestraneHacked"));
    dialog->Script.push_back(ToQString(path));
    form->SetRepaintPaceForTests({0, 1, [] { return 0; }});  // a paint on every call
    Click("ButtonOpen");
    Click("ButtonSave");
    EXPECT_GE(paints.Shown.size(), 50);
    EXPECT_EQ(receiver.Delivered, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(receiver.Delivered, 1);
}

TEST_F(LongOperationTest, AFileDroppedDuringABatchIsNotOpenedInTheMiddleOfIt) {
    const std::string effect = dir.Write("effect.pal", PaletteFile(0x2D, 0xC0, 0x05));
    std::string text;
    std::vector<std::string> listed;
    for (int i = 0; i < 20; ++i) {
        listed.push_back(dir.Write("p" + std::to_string(i) + ".pal", PaletteFile(0, 0, 0)));
        text += "1 0 p" + std::to_string(i) + ".pal\n";
    }
    // The file is dragged onto the window, and its drop is waiting when the
    // batch starts, as one made during the batch would be.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQString(effect))});
    QDragEnterEvent enter(QPoint(100, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QCoreApplication::postEvent(
        form.get(), new QDropEvent(QPointF(100, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier));
    RunBatch(text);

    for (const std::string& path : listed) EXPECT_EQ(MarkBytesOf(path), std::string("\x5F\x10\x00", 3)) << path;
    // Read straight from the controls: the fixture's State() runs the posted events.
    EXPECT_FALSE(Log().contains(QStringLiteral("Effect hack set !")));
    EXPECT_EQ(Control<QLabel>("LabelFilename")->text(), QString());
    EXPECT_EQ(form->Action(), TFlagAction::faTextureFlags);
    // The batch's paints deliver what waits, and a drop then is refused, as
    // during an operation's dialog: its drag has ended, so it cannot wait.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(Log().contains(QStringLiteral("Effect hack set !")));
    EXPECT_TRUE(DeliverDrop(effect)) << "once the batch has ended, a drop opens its file";
    EXPECT_EQ(Log().back(), QStringLiteral("Effect hack set !"));
}

TEST_F(LongOperationTest, ADropIsRefusedWhileAnOperationsDialogIsShown) {
    const std::string effect = dir.Write("effect.pal", PaletteFile(0x2D, 0xC0, 0x05));
    const std::string texture = dir.Write("texture.pal", PaletteFile(0x5F, 0x30, 0x2A));
    bool dropTaken = true;
    dialog->WhileShown = [&] { dropTaken = DeliverDrop(effect); };
    Open(texture);
    EXPECT_FALSE(dropTaken);
    EXPECT_EQ(Log(), QStringList{"Texture hack set !"});
    EXPECT_EQ(State().FileName, ToQString(texture));

    dialog->WhileShown = nullptr;
    EXPECT_TRUE(DeliverDrop(effect)) << "once the operation has ended, a drop opens its file";
    EXPECT_EQ(Log().back(), QStringLiteral("Effect hack set !"));
}
