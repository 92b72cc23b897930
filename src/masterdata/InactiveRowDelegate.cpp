/*
 * Greys out rows of a data grid by reading the state column of the data-set row behind each view
 * row. The grid maps each view row to a data-set row, and the colour goes into the palette before
 * each cell is drawn.
 */
#include "masterdata/InactiveRowDelegate.h"

#include "data/DataSet.h"
#include "framework/DataGrid.h"

TInactiveRowDelegate::TInactiveRowDelegate(TDataGrid* grid, QString stateField)
    : QStyledItemDelegate(grid), grid_(grid), stateField_(std::move(stateField))
{
}

bool TInactiveRowDelegate::isInactive(int dataRow) const
{
    const DataSet* data = grid_->dataSet();
    if (!data || !data->isOpen() || dataRow < 0 || dataRow >= data->rowCount())
        return false;
    const fb::Row& row = data->row(dataRow);
    if (!row.has(stateField_))
        return false;
    const fb::Value& state = row[stateField_];
    // A null state counts as inactive, and so does false. A row without the column, a closed or
    // missing data set, and an out-of-range row are all drawn black.
    return state.isNull() || !state.toBool();
}

QColor TInactiveRowDelegate::colourOf(int dataRow) const
{
    return isInactive(dataRow) ? QColor(128, 128, 128) : QColor(Qt::black);
}

void TInactiveRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The view's row number goes through the grid's rowAt to reach the data-set row whose state
    // decides the colour.
    option->palette.setColor(QPalette::Text, colourOf(grid_->rowAt(index.row())));
}
