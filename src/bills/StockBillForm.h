#pragma once

#include "bills/GoodsBillForm.h"
#include "bills/StockBillStore.h"
#include "bills/Unit_ExportInPD.h"

// The entry screen of the stock bills: other stock-in and stock-out (partner,
// movement type, one warehouse), the warehouse transfer (source and
// destination) and the stock count (one warehouse, book and counted
// quantities). The kind decides which header fields show; saving leaves
// stock alone, confirming posts the lines.
class TfrmStockBillForm : public TfrmGoodsBillForm {
    Q_OBJECT
public:
    TfrmStockBillForm(Tdm& dm, const BillKinds::Kind& kind, QWidget* parent);

    QLineEdit* edtCustom = nullptr; // "单位名称": code)name, set by the picker only
    QPushButton* btnCustom = nullptr;
    QLineEdit* edtAddr = nullptr;  // "联系地址"
    QLineEdit* edtPhone = nullptr; // "联系电话"
    QLineEdit* edtMan = nullptr;   // "联  系  人"
    QLineEdit* edtType = nullptr;  // "入库类型" / "出库类型", from the named list
    QPushButton* btnType = nullptr;
    TWarehouseCombo* cbbCK = nullptr;    // "收货仓库", "出货仓库", "盘点仓库"
    TWarehouseCombo* cbbOutCK = nullptr; // "调出仓库"
    TWarehouseCombo* cbbInCK = nullptr;  // "调入仓库"
    QLineEdit* edtBillQty = nullptr;     // "合计数量"
    QLineEdit* edtBillMoney = nullptr;   // "合计金额"

    void customClicked();
    void typeClicked();
    // "从盘点机中导入" (stock counts): the device dialog, then its rows into
    // the lines.
    void importFromDevice();
    // Row r of the device rows fills line r with the goods of its barcode
    // (book: their stock in the warehouse; counted: the device's quantity);
    // a barcode without goods or stock there leaves its line empty and is
    // named to the user.
    void fillFromDevice(const std::vector<TfrmExportInPD::Counted>& counted);

    // What the screen would store now (tests and the save).
    StockBillStore::Header headerFromScreen(const QString& billCode) const;

protected:
    BillStore::Outcome insertBill(const QString& code) override;
    BillStore::Outcome replaceBill(const QString& code) override;
    bool CheckBill() override;
    bool showStoredBill(const QString& billCode) override;
    bool ClearBill() override;
    void ApplyListCaptions() override;

    QString goodsWarehouse() const override;
    QComboBox* goodsWarehouseCombo() const override;
    bool readyForGoods() override;
    bool readyForTypedCode() override;
    void showTotals() override;
    StockPosting::Outcome postSaved(const QString& code) override;

private:
    // A header text: its column, the widget showing it, where the header
    // keeps it. Load, save, clear and the custom captions go through it.
    struct Binding {
        const char* column;
        QWidget* widget;
        QString StockBillStore::Header::*value;
    };
    std::vector<Binding> bindings() const;
    bool counts() const { return kind().layout == BillKinds::Layout::Count; }
    bool transfers() const { return cbbOutCK != nullptr; }
    bool requireDestination();
    // What the last save stored (its fingerprint), for the confirmation.
    QByteArray saved_;
};
