#pragma once

#include "bills/UnitBaseBillForm.h"
#include "money/SettlementLines.h"
#include "money/SettlementPosting.h"

class QCheckBox;
class SettlementRowsModel;

// The entry screen of receipts ("销售收款单") and payments ("采购付款单"): a
// partner, a settlement account or the partner's advance balance, and one row
// per settled document with the amount of this receipt. Saving changes no
// balance; confirming applies the balance rule.
class TfrmSettlementBillForm : public TfrmBaseBillForm {
    Q_OBJECT
public:
    TfrmSettlementBillForm(Tdm& dm, const QString& kind, QWidget* parent);

    QLineEdit* edtCustom = nullptr; // code)name, set by the picker only
    QPushButton* btnCustom = nullptr;
    QComboBox* cbbBank = nullptr;      // "结算帐户": code)name of the active accounts
    QLineEdit* edtAdvance = nullptr;   // "预收余额" / "预付余额"
    QCheckBox* chkAdvance = nullptr;   // "预收款余额结算" / "预付款余额结算"
    QLineEdit* edtBillMoney = nullptr; // "合计金额"

    void customClicked();
    const Settlements::Kind& settlement() const { return settlement_; }
    SettlementLines::Rows& rows() { return rows_; }
    // What the screen would store now (tests and the save).
    SettlementStore::Header headerFromScreen(const QString& billCode) const;

protected:
    void InitGrid() override;
    bool ClearBill() override;
    bool CheckBill() override;
    bool showStoredBill(const QString& billCode) override;
    BillStore::Outcome insertBill(const QString& code) override;
    BillStore::Outcome replaceBill(const QString& code) override;
    bool ConfirmBill() override;
    void PrintBill() override;
    void recomputeLines(std::optional<int> typedAmountRow) override;
    void goodsButtonClicked() override;
    bool cellEdited(int row, int column, const QString& text, bool byEnter) override;

private:
    void loadAccounts();
    void showAdvance();
    QString partnerCode() const;

    const Settlements::Kind& settlement_;
    SettlementLines::Rows rows_;
    SettlementRowsModel* model_ = nullptr;
    // What the last save stored (its fingerprint), for the confirmation.
    QByteArray saved_;
};
