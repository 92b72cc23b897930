#pragma once

#include "masterdata/MasterInputDialog.h"

struct PartnerRecord;

// The partner dialog: adds customers and suppliers (from the partner list,
// the partner picker and the bills) or edits the partner the list shows.
class TfrmEditCustom : public TfrmMasterInput {
    Q_OBJECT
public:
    explicit TfrmEditCustom(Tdm& dm, QWidget* parent = nullptr);

    QLineEdit* edtMan = nullptr;   // "联系人"
    QLineEdit* edtPhone = nullptr; // "电话"
    QLineEdit* edtFax = nullptr;   // "传真"
    QLineEdit* edtEmail = nullptr; // "电子邮箱"
    QLineEdit* edtAddr = nullptr;  // "联系地址"
    QLineEdit* edtUrl = nullptr;   // "企业网址"
    QLineEdit* edtBank = nullptr;  // "开户行"
    QLineEdit* edtAccNo = nullptr; // "帐号"
    QLineEdit* edtTaxNo = nullptr; // "税号"
    QLineEdit* edtNote = nullptr;  // "备注说明"

    // Shows the dialog for new partners (savedAny() tells whether any was saved).
    void AddRecord() override;
    // Loads the partner of `code` and shows the dialog for editing it.
    void EditRecord(const QString& code) override;
    void prepareAdd();
    bool prepareEdit(const QString& code);
    bool savedAny() const { return saved_; }

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveEdit() override;
    bool changeCode(const QString& oldCode, const QString& newCode) override;

private:
    PartnerRecord record(const QString& code) const;

    CaptionLinks captionLinks_;
    bool saved_ = false;
};
