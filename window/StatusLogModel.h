// The log's items: append-only, so that hundreds of thousands of messages
// stay cheap to add and to show.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

class TStatusLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void Append(const QString& text);
    const QString& Item(int row) const { return items_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<QString> items_;
};

#include <QStyledItemDelegate>

// Draws the log's items at one fixed height.
class TStatusLogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 13;
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
