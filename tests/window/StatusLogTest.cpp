// The status line and the log as only Qt shows them: their models, views
// and scrolling; what every front end shows is in the window cases (tests/cases).
#include <QAbstractSlider>
#include <QScrollBar>
#include <QTest>
#include <set>
#include <stdexcept>

#include "tests/support/IffBuilder.h"
#include "tests/window/WindowFixture.h"
#include "window/StatusLogModel.h"
#include "window/StatusLogView.h"

// The form's guard decides the box's text (tests/form); on Qt it is the
// application's critical box with one OK button.
TEST_F(WindowTest, TheErrorBoxIsTheApplicationsCriticalBoxWithOneOkButton) {
    Open(dir.PathOf("missing.pal"));
    const std::vector<TMessageBox> shown = TakeBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Title, QStringLiteral("Palette flags"));
    EXPECT_EQ(shown[0].Text, QStringLiteral("File not found."));
    EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(shown[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST(StatusLogModel, KeepsEveryLineAsItWasGiven) {
    TStatusLogModel model;
    QStringList lines{QString(), QStringLiteral("a"), QStringLiteral("Ünïcode ✓ \U0001D11E"),
                      QString(int(TStatusLogModel::BlockChars) + 10, u'x')};
    // Enough short lines to fill several blocks, each ending in its number.
    for (int i = 0; i < 3000; ++i) lines << QStringLiteral("/tmp/palette-flags/window/%1.pal: File Saved.").arg(i);
    for (const QString& line : lines) model.Append(line);

    ASSERT_EQ(model.rowCount(), lines.size());
    for (int row = 0; row < lines.size(); ++row) {
        const QModelIndex index = model.index(row);
        ASSERT_EQ(index.data(Qt::DisplayRole).toString(), lines[row]) << row;
        ASSERT_EQ(index.data(Qt::ToolTipRole).toString(), lines[row]) << row;
    }
    EXPECT_FALSE(model.index(1).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.index(0, 0, model.index(1)).isValid()) << "a list, not a tree";
}

namespace {

// Notes which lines a view asks for.
class TCountingLogModel : public TStatusLogModel {
public:
    QVariant data(const QModelIndex& index, int role) const override {
        Asked.insert(index.row());
        return TStatusLogModel::data(index, role);
    }
    mutable std::set<int> Asked;
};

}  // namespace

TEST(StatusLogView, AppendingAndPaintingAskForTheShownLinesOnly) {
    TCountingLogModel model;
    TStatusLogView view;
    view.setModel(&model);
    view.resize(369, 10 * TStatusLogView::ItemHeight);
    view.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 200'000; ++i) model.Append(QString::number(i));
    EXPECT_TRUE(model.Asked.empty());

    QCoreApplication::processEvents();
    view.repaint();
    ASSERT_FALSE(model.Asked.empty());
    EXPECT_LE(model.Asked.size(), 11u);
    EXPECT_GE(*model.Asked.begin(), 200'000 - 11) << "the newest lines are the ones shown";
}

TEST_F(WindowTest, TheLogKeepsItsNewestLineInViewUntilTheUserScrollsUp) {
    form->LabelLogClick();
    auto* view = Control<QAbstractItemView>("ListKestraneHacked");
    const auto report = [&](int count) {
        for (int i = 0; i < count; ++i) form->ReportStatus(QString::number(Log().size()));
        QCoreApplication::processEvents();
    };
    // The newest line lies whole inside the view, and what the view's top row is.
    const auto newestShown = [&] {
        const QRect newest = view->visualRect(view->model()->index(view->model()->rowCount() - 1, 0));
        return view->viewport()->rect().contains(newest);
    };
    const auto topLine = [&] { return view->indexAt(QPoint(1, 1)).data().toString(); };

    report(100);
    EXPECT_TRUE(newestShown());
    report(1);
    EXPECT_TRUE(newestShown());

    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    const QString top = topLine();
    report(50);
    EXPECT_FALSE(newestShown()) << "the user scrolled up to read";
    EXPECT_EQ(topLine(), top);

    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    report(50);
    EXPECT_TRUE(newestShown()) << "back at the end, the view follows again";

    form->LabelLogClick();  // folded and unfolded, it still shows the newest line
    report(10);
    form->LabelLogClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(newestShown());
}

TEST_F(WindowTest, TheLogSelectsOneLineByClickOrKey) {
    form->LabelLogClick();
    for (int i = 0; i < 40; ++i) form->ReportStatus(QStringLiteral("line %1").arg(i));
    QCoreApplication::processEvents();
    auto* view = Control<QAbstractItemView>("ListKestraneHacked");
    const auto selected = [&] {
        QStringList rows;
        for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) rows << index.data().toString();
        return rows;
    };
    // The newest lines are shown: the first row shown is the 40 less those the view holds.
    const QString top = view->indexAt(QPoint(1, 1)).data().toString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, TStatusLogView::ItemHeight + 5));
    const int clicked = top.mid(5).toInt() + 1;
    EXPECT_EQ(selected(), QStringList{QStringLiteral("line %1").arg(clicked)});

    const struct {
        Qt::Key Key;
        int Row;
    } keys[] = {{Qt::Key_Down, clicked + 1}, {Qt::Key_Up, clicked}, {Qt::Key_Home, 0}, {Qt::Key_End, 39}};
    for (const auto& k : keys) {
        QTest::keyClick(view, k.Key);
        EXPECT_EQ(selected(), QStringList{QStringLiteral("line %1").arg(k.Row)}) << k.Key;
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->currentIndex()))) << "scrolled to it";
    }
}
