#pragma once

#include "bills/GoodsBillForm.h"
#include "bills/TradeBillStore.h"

#include <QHash>

class DataSet;

// The entry screen of the trade bills kept in BUSBILL: sales delivery and
// return, purchase and purchase return. What tells them apart (captions,
// labels, line layout, rebate, copy, lines from an earlier bill, the stock
// test, prices and posting) is read from the bill kind; the kinds' own screens
// only name their kind. Saving leaves stock alone; confirming posts the lines.
class TfrmTradeBillForm : public TfrmGoodsBillForm {
    Q_OBJECT
public:
    TfrmTradeBillForm(Tdm& dm, const BillKinds::Kind& kind, QWidget* parent);

    QLineEdit* edtCustom = nullptr; // the partner: code)name, set by the picker only
    QPushButton* btnCustom = nullptr;
    QLineEdit* edtAddr = nullptr;      // "联系地址"
    QLineEdit* edtPhone = nullptr;     // "联系电话"
    QLineEdit* edtMan = nullptr;       // "联  系  人"
    TWarehouseCombo* cbbCK = nullptr;  // "发货仓库", "收货仓库", "退货仓库"
    QComboBox* cbbMoneyType = nullptr; // "结算方式"
    QComboBox* cbbShType = nullptr;    // "送货方式"
    QComboBox* cbbCarNo = nullptr;     // "送货车号"
    QLineEdit* edtDBillCode = nullptr; // "订单号"
    QLineEdit* edtFpCode = nullptr;    // "发票号码"
    QLineEdit* edtWlMoney = nullptr;   // "运输费用"
    QLineEdit* edtBillQty = nullptr;   // "合计数量"
    QLineEdit* edtBillMoney = nullptr; // "合计金额"
    // "优惠金额", "应收金额" / "应付金额" and "一键打折": shown only on kinds with
    // a rebate; elsewhere the rebate stays 0 and the amount due is the total.
    QLineEdit* edtYhMoney = nullptr;
    QLineEdit* edtYsMoney = nullptr;
    QLineEdit* edtDiscount = nullptr;

    // "复制新增": a new bill with the header and lines of a saved one.
    void CopyRecord(const QString& ABillCode);

    void customClicked();
    // Key releases in "优惠金额" and "一键打折".
    void rebateEdited();
    void discountAllEdited();

    // What the screen would store now (tests and the save).
    TradeBillStore::Header headerFromScreen(const QString& billCode) const;

protected:
    BillStore::Outcome insertBill(const QString& code) override;
    BillStore::Outcome replaceBill(const QString& code) override;
    bool CheckBill() override;
    bool showStoredBill(const QString& billCode) override;
    bool ClearBill() override;
    void priceButtonClicked() override;
    void ApplyListCaptions() override;

    QString goodsWarehouse() const override;
    QComboBox* goodsWarehouseCombo() const override;
    bool readyForGoods() override;
    void showTotals() override;
    StockPosting::Outcome postSaved(const QString& code) override;

private:
    // A header field: its BUSBILL column, the widget showing it and where the
    // stored header keeps it. Load, save, clear and the custom captions all
    // go through this one table.
    struct TextBinding {
        const char* column;
        QWidget* widget;
        QString TradeBillStore::Header::*value;
    };
    struct AmountBinding {
        const char* column;
        QLineEdit* widget;
        Decimal TradeBillStore::Header::*value;
        QString BillLines::Formats::*format;
    };
    std::vector<TextBinding> textBindings() const;
    std::vector<AmountBinding> amountBindings() const;

    void loadNamedLists();
    // Shows a stored bill; false (nothing shown) when it is not there.
    bool loadBill(const QString& billCode, bool asCopy);
    void showTotalsOf(const BillLines::Totals& totals);
    void showDue();
    bool requirePartner();
    QString warehouse() const;
    QString partnerCode() const;
    // What the last save stored (its fingerprint), for the confirmation.
    QByteArray saved_;
};
