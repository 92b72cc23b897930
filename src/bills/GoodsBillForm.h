#pragma once

#include "bills/StockPosting.h"
#include "bills/UnitBaseBillForm.h"

#include <QHash>

class DataSet;

// What every bill of goods lines does the same way, whatever its header:
// picking goods for a warehouse (button, typed code, barcode), taking the
// lines of an earlier bill, recomputing the lines, the stock test at saving,
// confirming from the screen and printing. The trade bills and the stock
// bills add their headers, checks and stores.
class TfrmGoodsBillForm : public TfrmBaseBillForm {
    Q_OBJECT
public:
    // Lines of an earlier bill of `kind` (one of the kind's sources).
    void takeLinesFrom(const QString& sourceKind);
    // The "更多" command taking lines from bills of `kind`; nullptr for none.
    QAction* linesFromCommand(const QString& kind) const { return linesFrom_.value(kind); }

protected:
    TfrmGoodsBillForm(Tdm& dm, const BillKinds::Kind& kind, QWidget* parent);

    // The warehouse goods are picked from and tested against, and its combo.
    virtual QString goodsWarehouse() const = 0;
    virtual QComboBox* goodsWarehouseCombo() const = 0;
    // What must be chosen before goods are picked or scanned; shows what is
    // missing. By default the warehouse.
    virtual bool readyForGoods() { return requireWarehouse(); }
    // ... before a typed code is looked up.
    virtual bool readyForTypedCode() { return requireWarehouse(); }
    // The totals after the lines changed.
    virtual void showTotals() {}
    // Confirms the bill `code` as this screen saved it (the stored lines;
    // Changed when another workstation changed it since).
    virtual StockPosting::Outcome postSaved(const QString& code) = 0;

    void InitGrid() override;
    bool ConfirmBill() override;
    void PrintBill() override;
    void recomputeLines(std::optional<int> typedAmountRow) override;
    void goodsButtonClicked() override;
    void codeEntered(int row, const QString& text) override;
    void codeLeft(int row, const QString& text, const QString& previous) override;
    void barcodeEntered() override;

    bool requireWarehouse();
    // The last checks of a save: every line complete, then the stock test.
    bool linesReadyToSave();
    // The question of the stock test for each line above the stock on hand
    // (under "出库时提示库存不足"); false when the user stops the save.
    bool stockTestPasses();
    // The grid titles from the goods' custom captions.
    void applyLineCaptions();
    QLabel* labelOf(QWidget* field) const;
    // The partner picker; the chosen partner's code)name, address, phone and
    // contact into the fields.
    void pickPartner(QLineEdit* partner, QLineEdit* address, QLineEdit* phone, QLineEdit* contact);
    // A header field's text, trimmed; an unchosen drop-down is empty.
    static QString fieldText(const QWidget* field);
    // The filter of the user's own captions of a field of `table` (and of
    // one kind of bill, `flag`).
    static QString captionFilter(const QString& table, const QString& field, const QString& flag = {});
    static QString tooLargeText();

private:
    // Picks goods from a prepared or full goods list and fills them in;
    // returns how many were chosen.
    int pickGoods(int row, const QString& key);
    // The active goods whose code, name, barcode ... contain `key`, with
    // their stock in the goods warehouse.
    void openMatching(DataSet& found, const QString& key) const;

    QHash<QString, QAction*> linesFrom_;
};
