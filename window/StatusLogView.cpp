/*
 * Places and paints log rows by arithmetic alone: the vertical bar's value is the number of the
 * top row, and a row's pixels follow from its distance to that row. An append reaches
 * rowsInserted, which queues a single ShowNewRows for a burst of them; that refits the bar through
 * UpdateScrollRange and asks for a repaint. The bar's valueChanged handler and UpdateScrollRange
 * share following_, which decides whether the bar jumps to the new end or stays where the user
 * left it.
 */
#include "window/StatusLogView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

TStatusLogView::TStatusLogView(QWidget* parent) : QAbstractItemView(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Long paths keep their start and their file name.
    setTextElideMode(Qt::ElideMiddle);
    // Runs for the user's scrolling and for the view's own setValue calls alike, so reaching the
    // last position by either way turns following on and leaving it turns it off.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { following_ = value == verticalScrollBar()->maximum(); });
}

int TStatusLogView::Rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int TStatusLogView::TopRow() const { return verticalScrollBar()->value(); }

int TStatusLogView::verticalOffset() const {
    // Multiplied in 64 bits and capped: 200,000,000 rows of 13 pixels make 2,600,000,000, more
    // than an int holds.
    return static_cast<int>(std::min<qint64>(qint64(TopRow()) * ItemHeight, INT_MAX));
}

QRect TStatusLogView::visualRect(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    // Far from the shown rows, a row lies just outside them.
    const qint64 y = qint64(index.row() - TopRow()) * ItemHeight;
    // With row 100 on top, row 102 lies at y 26, while row 0 would lie at -1300 and is put at -13,
    // just out of sight.
    const auto top = static_cast<int>(std::clamp<qint64>(y, -ItemHeight, viewport()->height()));
    return {0, top, viewport()->width(), ItemHeight};
}

void TStatusLogView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const int row = index.row();
    // At least one, or a viewport lower than a row would make PositionAtBottom ask for the row
    // after the wanted one.
    const int shown = std::max(1, WholeRowsShown());
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop: bar->setValue(row); break;
    // With 10 whole rows shown, row 50 is the bottom one when row 41 is on top. The bar clamps
    // values outside its range, so rows near either end need no check here.
    case PositionAtBottom: bar->setValue(row - shown + 1); break;
    case PositionAtCenter: bar->setValue(row - shown / 2); break;
    case EnsureVisible:
        // A row cut off at the lower edge counts as not shown, since WholeRowsShown rounds down,
        // and is scrolled fully into view.
        if (row < TopRow())
            bar->setValue(row);
        else if (row >= TopRow() + shown)
            bar->setValue(row - shown + 1);
        break;
    }
}

QModelIndex TStatusLogView::indexAt(const QPoint& point) const {
    // Division rounds toward zero, so y = -5 would otherwise hit the top row.
    if (point.y() < 0 || !model()) return {};
    const int row = RowAt(point.y());
    return row < Rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QModelIndex TStatusLogView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = Rows();
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    // Without a current row the count starts at -1: MoveDown then lands on row 0, and the clamp at
    // the end brings MoveUp there too.
    int row = current.isValid() ? current.row() : -1;
    const int page = std::max(1, WholeRowsShown());
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: row -= 1; break;
    case MoveDown:
    case MoveNext: row += 1; break;
    case MovePageUp: row -= page; break;
    case MovePageDown: row += page; break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = rows - 1; break;
    case MoveLeft:
    case MoveRight: break;
    }
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

void TStatusLogView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = Rows();
    if (rows == 0) return;
    const QRect area = rect.normalized();
    const int first = std::clamp(RowAt(std::max(0, area.top())), 0, rows - 1);
    // The lower bound is first, so the range cannot come out reversed. With row 20 on top, y from
    // 0 to 30 selects rows 20 to 22.
    const int last = std::clamp(RowAt(std::max(0, area.bottom())), first, rows - 1);
    selectionModel()->select(
        QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())), command);
}

QRegion TStatusLogView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = TopRow();
    // Reaches past the row that may be cut off at the lower edge. Clipping each range to these
    // rows keeps the region small even when the selection is long.
    const int bottom = top + WholeRowsShown() + 1;
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last)
            region += QRect(0, (first - top) * ItemHeight, viewport()->width(), (last - first + 1) * ItemHeight);
    }
    return region;
}

void TStatusLogView::paintEvent(QPaintEvent* event) {
    const int rows = Rows();
    if (rows == 0) return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base = option.state;
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();

    const QRect area = event->rect();
    // Just the rows touched by the exposed area are drawn, and none past the end of the log.
    const int last = std::min(rows - 1, RowAt(area.bottom()));
    for (int row = std::max(0, RowAt(area.top())); row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        // The option is reused from row to row, so the state starts afresh each time; otherwise
        // one selected row would mark those after it.
        option.state = base;
        if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (focused && index == current) option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void TStatusLogView::scrollContentsBy(int, int) {
    // The bar counts rows, not pixels; a few rows are repainted whole.
    viewport()->update();
}

void TStatusLogView::UpdateScrollRange() {
    const int shown = WholeRowsShown();
    QScrollBar* bar = verticalScrollBar();
    // Read before setRange, which may move the value and so run the handler that writes
    // following_.
    const bool follow = following_;
    // The value is a top row: 100 rows with 30 shown give a maximum of 70, which shows rows 70 to
    // 99. If everything fits, the maximum is 0 and the view keeps following.
    bar->setRange(0, std::max(0, Rows() - shown));
    bar->setPageStep(std::max(1, shown));
    bar->setSingleStep(1);
    if (follow) bar->setValue(bar->maximum());
    following_ = follow || bar->value() == bar->maximum();
}

void TStatusLogView::updateGeometries() {
    // The range depends on the viewport's height, so a resize must refit it as an append does.
    UpdateScrollRange();
    QAbstractItemView::updateGeometries();
}

void TStatusLogView::ShowNewRows() {
    // Cleared first, so that the next append queues a call again and one still waiting finds
    // nothing to do.
    newRowsPending_ = false;
    UpdateScrollRange();
    viewport()->update();
}

// The base class's version only serves editors and models that fetch more,
// which the log has not, and restarts a timer on every row.
void TStatusLogView::rowsInserted(const QModelIndex&, int, int) {
    if (newRowsPending_) return;
    newRowsPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // ShowNewRows may have been called directly in the meantime, which leaves this call no
            // work.
            if (newRowsPending_) ShowNewRows();
        },
        Qt::QueuedConnection);
}
