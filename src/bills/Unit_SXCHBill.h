#pragma once

#include "bills/TradeBillStore.h"
#include "bills/UnitBaseBillForm.h"

#include <QHash>

// The sales delivery bill "销售送货单" (BUSBILL kind XS): goods delivered to
// a customer out of one warehouse at agreed prices and discounts. Saving
// leaves stock alone; confirming takes the goods out of stock.
class TfrmSXCHBill : public TfrmBaseBillForm {
    Q_OBJECT
public:
    explicit TfrmSXCHBill(Tdm& dm, QWidget* parent = nullptr);

    QLineEdit* edtCustom = nullptr; // "客户名称": code)name, set by the picker only
    QPushButton* btnCustom = nullptr;
    QLineEdit* edtAddr = nullptr;      // "联系地址"
    QLineEdit* edtPhone = nullptr;     // "联系电话"
    QLineEdit* edtMan = nullptr;       // "联  系  人"
    TWarehouseCombo* cbbCK = nullptr;  // "发货仓库"
    QComboBox* cbbMoneyType = nullptr; // "结算方式"
    QComboBox* cbbShType = nullptr;    // "送货方式"
    QComboBox* cbbCarNo = nullptr;     // "送货车号"
    QLineEdit* edtDBillCode = nullptr; // "订单号"
    QLineEdit* edtFpCode = nullptr;    // "发票号码"
    QLineEdit* edtWlMoney = nullptr;   // "运输费用"
    QLineEdit* edtBillQty = nullptr;   // "合计数量"
    QLineEdit* edtBillMoney = nullptr; // "合计金额"
    QLineEdit* edtYhMoney = nullptr;   // "优惠金额"
    QLineEdit* edtYsMoney = nullptr;   // "应收金额"
    QLineEdit* edtDiscount = nullptr;  // "一键打折"
    QAction* miFromPurchase = nullptr; // "从采购进货单中选择"
    QAction* miFromStockIn = nullptr;  // "从其它入库单中选择"

    void AddRecord() override;
    void EditRecord(const QString& ABillCode) override;
    void ViewRecord(const QString& ABillCode) override;
    // "复制新增": a new bill with the header and lines of a saved one.
    void CopyRecord(const QString& ABillCode);

    void customClicked();
    // Key releases in "优惠金额" and "一键打折".
    void rebateEdited();
    void discountAllEdited();
    // Lines of an earlier purchase ("JH") or other stock-in ("RK") bill.
    void takeLinesFrom(const QString& kind);

    // What the screen would store now (tests and the save).
    TradeBillStore::Header headerFromScreen(const QString& billCode) const;

protected:
    void InitGrid() override;
    bool ConfirmBill() override;
    bool SaveNewBill() override;
    bool SaveEditBill() override;
    void PrintBill() override;
    bool CheckBill() override;
    bool ClearBill() override;

    void recomputeLines(std::optional<int> typedAmountRow) override;
    void goodsButtonClicked() override;
    void priceButtonClicked() override;
    void codeEntered(int row, const QString& text) override;
    void barcodeEntered() override;
    void ApplyListCaptions() override;
    QString moduleName() const override { return QStringLiteral("mmSXCH"); }

private:
    QLabel* labelOf(QWidget* field) const;
    void loadNamedLists();
    // Shows a stored bill; false (nothing shown) when it is not there.
    bool loadBill(const QString& billCode, bool asCopy);
    void showTotals(const BillLines::Totals& totals);
    void showDue();
    bool requireWarehouse();
    bool requireCustomer(bool asWarning);
    QString warehouse() const;
    QString customerCode() const;
    // Picks goods from a prepared or full goods list and fills them in.
    void pickGoods(int row, const QString& key);
};
