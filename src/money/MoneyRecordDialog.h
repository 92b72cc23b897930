#pragma once

#include "framework/UnitBaseBaseInfoInputForm.h"
#include "money/MoneyRecordKinds.h"
#include "money/MoneyRecordStore.h"

class QComboBox;
class QDateEdit;

// The entry dialog of the simple money records ("新增记录"): an opening
// amount (TfrmInitMoneyBill), an advance (TfrmYsYfMoneyBill) or an income or
// expense (TfrmSZBill). Which fields show is the kind's; advances and income /
// expenses are saved as drafts and confirmed with "审核(&Y)".
class TfrmMoneyRecordBill : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    TfrmMoneyRecordBill(Tdm& dm, const MoneyRecordKinds::Kind& kind, QWidget* parent = nullptr);

    QDateEdit* dtpDate = nullptr;      // "业务日期"
    QComboBox* cbbBank = nullptr;      // "结算帐户"
    QComboBox* cbbSzType = nullptr;    // "收支类型"
    QLineEdit* edtFeeType = nullptr;   // "费用类型"
    QLineEdit* edtCustom = nullptr;    // "往来单位": code)name, by the picker
    QLineEdit* edtEmp = nullptr;       // "经手人", by the picker
    QLineEdit* edtMoney = nullptr;     // "期初金额", "本次金额", "收支金额"
    QLineEdit* edtNote = nullptr;      // "摘要说明"
    QPushButton* btnConfirm = nullptr; // "审核(&Y)"
    bool FIfSave = false;

    void AddRecord() override;
    void EditRecord(const QString& code) override;
    void confirmClicked();
    // What the dialog would store now.
    MoneyRecordStore::Record recordFromInputs() const;

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveEdit() override;

private:
    void reset();
    void draftSaveClicked();
    bool refused(MoneyRecordStore::Outcome outcome);
    QWidget* withButton(QLineEdit* edit, QPushButton* button);

    const MoneyRecordKinds::Kind& kind_;
};
