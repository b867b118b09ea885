// The log's lines: append-only and stored compactly, since a long batch
// reports millions of messages and the log is never trimmed.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// The texts lie end to end in blocks of UTF-16 that are never moved, so an
// append copies only its own text, whatever the log's length; each line
// costs its characters and one 12-byte entry.
class TStatusLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr std::size_t BlockChars = 64 * 1024;

    using QAbstractListModel::QAbstractListModel;

    void Append(QStringView text);
    QString Item(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The line for display, and whole as a tooltip where the view elides it.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct TLine {
        std::uint32_t Block;
        std::uint32_t Start;
        std::uint32_t Length;
    };

    char16_t* Reserve(std::size_t length);

    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    std::size_t lastBlockUsed_ = 0;
    std::size_t lastBlockSize_ = 0;
    // A deque grows a small piece at a time: no append copies the others.
    std::deque<TLine> lines_;
};
