#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class TDataGrid;

// Draws in grey the rows of a list whose Boolean state column is not true
// (employees who left, goods and partners no longer in use), every other row
// in black. The pickers offer only rows whose state is true, so a row without
// a state counts as not in use too.
class TInactiveRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TInactiveRowDelegate(TDataGrid* grid, QString stateField);

    // Whether the data-set row is drawn grey.
    bool isInactive(int dataRow) const;
    // The text colour of a data-set row.
    QColor colourOf(int dataRow) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TDataGrid* grid_;
    QString stateField_;
};
