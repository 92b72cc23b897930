#pragma once

#include "common/UnitBase.h"

class QPushButton;
class QTableView;
class QTableWidget;

// "表格列设置" of a bill-entry line grid: which columns (from the second on)
// show. A hidden column is one of width -1 in the stored layout.
class TfrmstrGridColSet : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmstrGridColSet(QWidget* parent = nullptr);

    // Lists the grid's columns and shows the dialog modally.
    void ShowME(QTableView* grid);
    void fill(QTableView* grid);
    void saveClicked();

    QTableWidget* list = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QTableView* grid_ = nullptr;
};
