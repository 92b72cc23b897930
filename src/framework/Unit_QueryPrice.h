#pragma once

#include "common/UnitBase.h"
#include "data/DataSet.h"

class QDateEdit;
class QPushButton;
class TDataGrid;
class Tdm;

// The recent-price picker "近期价格比较": the prices a query of the caller
// finds in a date range; the chosen one is handed back as text.
class TfrmQueryPrice : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmQueryPrice(Tdm& dm, QWidget* parent = nullptr);

    // The condition the caller built (" WHERE ..."), put after the query's SELECT.
    QString sWhere;
    // The chosen unit price as plain decimal text; empty when none was chosen.
    QString FstrPrice;

    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QPushButton* btnQuery = nullptr;  // "查询"
    QPushButton* btnSelect = nullptr; // "选择价格"
    QPushButton* btnClose = nullptr;  // "关闭"
    TDataGrid* grid = nullptr;

    // The caller writes its query here, sets :dt1/:dt2 and opens it.
    DataSet& fdQueryPrice() { return data_; }
    // Shows what the caller opened, modally; returns FstrPrice.
    QString ShowMe();

    void queryClicked();
    void selectClicked();

private:
    Tdm& dm_;
    DataSet data_;
};
