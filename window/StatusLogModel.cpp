/*
 * Stores log lines back to back in large character blocks, with a small record of block, start and
 * length per line, and builds a QString only when a view asks for a row.
 */
#include "window/StatusLogModel.h"

#include <algorithm>

char16_t* TStatusLogModel::Reserve(std::size_t length) {
    // A line never spans two blocks, so Item can read it from one pointer; the old block's
    // remainder stays unused.
    if (blocks_.empty() || lastBlockSize_ - lastBlockUsed_ < length) {
        // A line longer than a block gets a block of its own size.
        lastBlockSize_ = std::max(BlockChars, length);
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(lastBlockSize_));
        lastBlockUsed_ = 0;
    }
    char16_t* at = blocks_.back().get() + lastBlockUsed_;
    lastBlockUsed_ += length;
    return at;
}

void TStatusLogModel::Append(QStringView text) {
    const auto length = static_cast<std::size_t>(text.size());
    char16_t* at = Reserve(length);
    std::copy_n(text.utf16(), length, at);
    // Taken after Reserve, which may have added the block that the offset counts from.
    const auto start = static_cast<std::uint32_t>(at - blocks_.back().get());

    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    // The row count comes from lines_, so it may grow only between the begin and end calls.
    lines_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1), start, static_cast<std::uint32_t>(length)});
    endInsertRows();
}

QString TStatusLogModel::Item(int row) const {
    const TLine& line = lines_[static_cast<std::size_t>(row)];
    return QString(reinterpret_cast<const QChar*>(blocks_[line.Block].get() + line.Start),
                   static_cast<qsizetype>(line.Length));
}

int TStatusLogModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, as a flat list must report.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant TStatusLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return Item(index.row());
}
