#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseQueryManagerForm.h"
#include "reports/stock/StockView.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class TClassTree;
class DropDownCombo;

// "库存查看": the stock on hand by class, warehouse and search, and the
// commands that keep stock rows outside the bills (cost prices,
// recomputation from the confirmed bills, removal, the consistency check).
// The commands work on the current row or on every row of the current
// result, all pages of it.
class TfrmViewStock : public TfrmBaseQueryNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmViewStock(Tdm& dm, QWidget* parent = nullptr);

    TClassTree* tvSpClass = nullptr;
    DropDownCombo* cbbStock = nullptr;   // "按仓库查"
    QComboBox* cbbField = nullptr;       // "查询字段"
    QLineEdit* edtValue = nullptr;       // "查询内容"
    QCheckBox* chkExact = nullptr;       // "精确查询"
    QPushButton* btnSearch = nullptr;    // "查询(&S)"
    QLineEdit* edtQty = nullptr;         // "数量小于"
    QPushButton* btnWarn = nullptr;      // "库存提醒"
    QFrame* pnlTip = nullptr;            // "当前库存信息提醒"
    QLabel* lblNegative = nullptr;
    QLabel* lblAbove = nullptr;
    QLabel* lblBelow = nullptr;

    DataSet& rows() { return data_; }
    const StockView::Filter& filter() const { return filter_; }

    // The triggering actions of the query.
    void RefreshRecord() override;
    void searchClicked();
    void warehouseChanged();
    void classChanged(QTreeWidgetItem* item);
    void PrintRecord() override;

    // "更多"
    void customCost();
    void presetCost();
    void lastPurchaseCost();
    void batchPresetCost();
    void batchLastPurchaseCost();
    void recompute();
    void removeRow();
    void checkStock();
    // "库存提醒"
    void summaryTip();
    void detailTip();

    // The text colour of a data-set row: grey for goods out of use, red for
    // goods in use below the "数量小于" figure, black otherwise.
    QColor rowColour(int row) const;

private:
    void load(StockView::Filter filter);
    // The warehouse and goods code of the current row; false after the
    // warning when there is none.
    bool currentRow(QString& warehouse, QString& code, const QString& warning);
    StockView::Filter baseFilter() const;
    void fillWarehouses();

    DataSet data_;
    StockView::Filter filter_;
};
