#pragma once

#include <QStyledItemDelegate>

class TDataGrid;

// Draws in grey the rows of a list whose Boolean state column is false
// (employees who left, goods no longer in use); other rows keep the grid's
// colours.
class TInactiveRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TInactiveRowDelegate(TDataGrid* grid, QString stateField);

    // Whether the data-set row is drawn grey.
    bool isInactive(int dataRow) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TDataGrid* grid_;
    QString stateField_;
};
