/*
 * Shows a referenced SettlementLines::Rows vector as a ten-column grid. text() turns each row into
 * cell text, and setText() writes back only the amount and the note. The rows are held by
 * reference, so the vector must outlive the model. Each change to the number of rows is wrapped in
 * the matching begin/end notifications, so attached views stay in step.
 */
#include "money/SettlementRowsModel.h"

#include <QColor>

using namespace SettlementLines;

namespace {

// Maps a figure column to that field of the row. Text columns and unknown columns give nullptr,
// which text() shows as an empty cell.
const std::optional<Decimal>* figure(const Row& r, int column)
{
    switch (column) {
    case ColBillMoney: return &r.billMoney;
    case ColRebate: return &r.rebate;
    case ColDue: return &r.due;
    case ColReceived: return &r.received;
    case ColOutstanding: return &r.outstanding;
    case ColAmount: return &r.amount;
    default: return nullptr;
    }
}

} // namespace

SettlementRowsModel::SettlementRowsModel(Rows& rows, std::function<QString()> moneyFormat, QObject* parent)
    : BillRowsModel(parent), rows_(rows), moneyFormat_(std::move(moneyFormat))
{
}

int SettlementRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SettlementRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SettlementRowsModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const Row& r = rows_[static_cast<size_t>(row)];
    switch (column) {
    case ColNo: return QString::number(r.no);
    case ColDocument: return r.document;
    case ColType: return r.typeText;
    case ColNote: return r.note;
    default: break;
    }
    const std::optional<Decimal>* value = figure(r, column);
    // An unset figure shows as an empty cell, not as zero. The money format is fetched on each
    // call, so a changed format shows on the next read.
    return value && *value ? BillLines::showKeeping(**value, moneyFormat_()) : QString();
}

QVariant SettlementRowsModel::data(const QModelIndex& index, int role) const
{
    // The row-number column keeps the base class's colours for both roles.
    const bool typed = index.column() == ColAmount || index.column() == ColNote;
    if (role == Qt::ForegroundRole && index.column() != ColNo)
        return typed ? QColor(Qt::red) : QColor(Qt::black);
    if (role == Qt::BackgroundRole && index.column() != ColNo)
        return typed ? QColor(Qt::white) : QColor(236, 236, 236);
    return BillRowsModel::data(index, role);
}

void SettlementRowsModel::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount())
        return;
    Row& r = rows_[static_cast<size_t>(row)];
    // Only the amount and the note take input: the amount goes through Decimal::tryParse after
    // trimming. A change to any other column stores nothing but still emits dataChanged.
    if (column == ColAmount)
        r.amount = Decimal::tryParse(text.trimmed());
    else if (column == ColNote)
        r.note = text;
    emit dataChanged(index(row, column), index(row, column));
}

void SettlementRowsModel::resetLines(int rows)
{
    beginResetModel();
    rows_ = emptyRows(rows);
    endResetModel();
}

void SettlementRowsModel::removeLine(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void SettlementRowsModel::appendLine(int number)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    Row r;
    r.no = number;
    rows_.push_back(r);
    endInsertRows();
}

void SettlementRowsModel::clearRows()
{
    // Keeps the row count but blanks every row and renumbers the rows from 1.
    rows_ = emptyRows(static_cast<int>(rows_.size()));
    refresh();
}

int SettlementRowsModel::lastNumber() const
{
    // Takes the last row's own number, not the row count. For example, with rows 1 to 200 and row
    // 5 removed, there are 199 rows and the result is 200.
    return rows_.empty() ? 0 : rows_.back().no;
}

int SettlementRowsModel::filledRows() const
{
    int n = 0;
    for (const Row& r : rows_)
        n += r.exists() ? 1 : 0;
    return n;
}

QString SettlementRowsModel::copyText() const
{
    QStringList out;
    // Each line covers ColDocument through ColNote, leaving out the row number. Every cell is
    // trimmed and followed by a tab, so a line ends with a tab. The titles come first, then only
    // rows with a document, joined with CRLF.
    const auto line = [&](const std::function<QString(int)>& cell) {
        QString text;
        for (int column = ColDocument; column < ColumnCount; ++column)
            text += cell(column).trimmed() + QLatin1Char('\t');
        out << text;
    };
    line([&](int column) { return titles().value(column); });
    for (int row = 0; row < rowCount(); ++row)
        if (rows_[static_cast<size_t>(row)].exists())
            line([&](int column) { return text(row, column); });
    return out.join(QStringLiteral("\r\n"));
}
