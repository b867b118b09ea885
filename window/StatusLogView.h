// The log's view: one line of text per 13-pixel row.
#pragma once

#include <QAbstractItemView>

// Rows are all one height, so the view needs no layout of its own: where a
// row lies follows from its number, and painting, scrolling and an append
// cost the same however long the log is. The view keeps the newest line in
// view until the user scrolls up, and again once they scroll back down.
class TStatusLogView : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 13;

    explicit TStatusLogView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    bool FollowsNewest() const { return following_; }
    // Brings the scroll range up to the rows appended so far. Appends ask for
    // it once the event loop runs, since every change of the range posts an
    // event of Qt's own; an operation that runs long calls it before a paint.
    void ShowNewRows();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    int Rows() const;
    int TopRow() const;
    int WholeRowsShown() const { return viewport()->height() / ItemHeight; }
    int RowAt(int y) const { return TopRow() + y / ItemHeight; }
    void UpdateScrollRange();

    bool following_ = true;
    bool newRowsPending_ = false;
};
