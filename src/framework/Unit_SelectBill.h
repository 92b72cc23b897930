#pragma once

#include "common/UnitBase.h"
#include "data/DataSet.h"
#include "data/Decimal.h"

#include <QDate>
#include <vector>

class QDateEdit;
class QPushButton;
class TDataGrid;
class Tdm;

// One open bill chosen for a receipt or payment.
struct PickedBill {
    QString billCode;
    QDate dDate;
    QString billMan;
    QString cusCode;
    QString cusName;
    Decimal billMoney;
    Decimal yhMoney;
    Decimal ysMoney;
    Decimal getedMoney;
    Decimal noMoney; // still to settle
};

// The open-bill picker "单据选择（双击选择）": the confirmed, unsettled bills
// of one partner (with their returns and unsettled opening balances) that a
// receipt or payment may settle.
class TfrmSelectBill : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectBill(Tdm& dm, QWidget* parent = nullptr);

    QString FstrBillType;
    QString FCusCode;
    bool FisSelect = false;

    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QPushButton* btnQuery = nullptr;  // "查询"
    QPushButton* btnSelect = nullptr; // "选择"
    QPushButton* btnClose = nullptr;  // "关闭"
    TDataGrid* grid = nullptr;

    // Lists the bills of kind "XS" (receivables) or "JH" (payables) and
    // shows the screen modally; returns FisSelect.
    bool ShowMe(const QString& strBillType);
    // Everything ShowMe does before showing the screen.
    void prepare(const QString& strBillType);

    // "查询": the list again for the dates shown.
    void queryClicked();
    // "选择" and double click.
    void selectClicked();

    DataSet& dataSet() { return data_; }
    // The selected bills in list order (nothing unless confirmed).
    std::vector<PickedBill> chosenBills() const;

    static QString listSql(const QString& billType, const QString& cusCode, const QDate& begin, const QDate& end);

private:
    Tdm& dm_;
    DataSet data_;
};
