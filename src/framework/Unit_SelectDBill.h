#pragma once

#include "common/GoodsItem.h"
#include "common/UnitBase.h"
#include "data/DataSet.h"
#include "data/Decimal.h"

#include <optional>
#include <vector>

class QDateEdit;
class QPushButton;
class TDataGrid;
class Tdm;

// One goods line copied from an earlier bill.
struct PickedLine : GoodsItem {
    QString billCode;
    Decimal qty;
    Decimal price;
    std::optional<Decimal> jk;      // trade bills only
    std::optional<Decimal> jkPrice; // trade bills only
    Decimal money;
    QString note;
    Decimal inPrice; // 0 for stock bills
};

// The bill-line picker "单据选择": the bills of one kind in a date range and
// the goods lines of the bill under the cursor, of which several may be
// chosen to copy into a new bill. The columns carry their display titles as
// names, which is how the bill screens read them.
class TfrmSelectDBill : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectDBill(Tdm& dm, QWidget* parent = nullptr);

    // Kind of bill to copy from: "JH", "XS", "XT", "TH" (trade bills) or
    // "RK", "CK" (stock bills).
    QString FstrBillType;
    bool FIsSelect = false;

    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QPushButton* btnQuery = nullptr;     // "查询"
    QPushButton* btnSelectAll = nullptr; // "全选"
    QPushButton* btnClearAll = nullptr;  // "全不选"
    QPushButton* btnOk = nullptr;        // "确定(&S)"
    QPushButton* btnClose = nullptr;     // "关闭"
    TDataGrid* grdBill = nullptr;
    TDataGrid* grdLine = nullptr;

    // Everything done when the screen shows: this month, maximized, the
    // grid font of the settings, nothing chosen, the bills loaded.
    void prepare();
    // prepare() and the modal screen; returns FIsSelect.
    bool ShowMe();

    void queryClicked();
    // The lines of the bill in data-set row `billRow`.
    void loadLines(int billRow);
    void selectAll();
    void clearAll();
    void okClicked();

    DataSet& bills() { return bills_; }
    DataSet& lines() { return lines_; }
    // The selected lines in list order (nothing unless confirmed).
    std::vector<PickedLine> chosenLines() const;

    static bool isStockBill(const QString& billType);
    // The flag the list of a kind of bill keeps its column captions under.
    static QString captionFlag(const QString& billType);
    // With :kind, :dt1 and :dt2.
    static QString billListSql(const QString& billType);
    static QString lineSql(const QString& billType);

private:
    Tdm& dm_;
    DataSet bills_;
    DataSet lines_;
    QString lineBillCode_;
};
