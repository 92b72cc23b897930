#pragma once

#include "data/fb/Row.h"
#include "framework/UnitBaseBaseInfoInputForm.h"

#include <optional>

class QComboBox;

struct BankRecord;

// The settlement-account dialog. The opening balance may be changed at any
// time; the current balance follows it. The code is the account's key, so an
// existing account changes it only through "修改编码".
class TfrmEditBank : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditBank(Tdm& dm, QWidget* parent = nullptr);

    // edtCode is "帐户编码"
    QLineEdit* edtName = nullptr;         // "帐户名称"
    QLineEdit* edtInitMoney = nullptr;    // "期初余额": digits and "." only
    QLineEdit* edtNote = nullptr;         // "备注说明"
    QComboBox* cbbState = nullptr;        // "使用状态"
    QPushButton* btnChangeCode = nullptr; // "修改编码", only when editing

    void setRecord(const fb::Row& row) { record_ = row; }

    void AddRecord() override;
    void EditRecord(const QString& code) override;

    void changeCodeClicked();

protected:
    bool CheckInput() override;
    void fillAutoCode() override;
    bool SaveNew() override;
    bool SaveEdit() override;

private:
    // Throws DecimalError when the opening balance is no number.
    BankRecord inputs() const;
    void applyListCaptions();

    std::optional<fb::Row> record_;
};
