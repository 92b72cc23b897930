#pragma once

#include "common/UnitBase.h"

class QLineEdit;
class QPushButton;
class Tdm;

// The current operator changes their own password.
class TfrmModPWD : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmModPWD(Tdm& dm, QWidget* parent = nullptr);

    // "保存(&S)": closes the dialog only when the new password was stored.
    void btnSaveClick();

    QLineEdit* edtOperator() const { return edtOperator_; }
    QLineEdit* edtOldPassword() const { return edtOldPassword_; }
    QLineEdit* edtNewPassword() const { return edtNewPassword_; }
    QLineEdit* edtNewPassword2() const { return edtNewPassword2_; }
    QPushButton* btnSave() const { return btnSave_; }
    QPushButton* btnClose() const { return btnClose_; }

private:
    Tdm& dm_;
    QLineEdit* edtOperator_ = nullptr;
    QLineEdit* edtOldPassword_ = nullptr;
    QLineEdit* edtNewPassword_ = nullptr;
    QLineEdit* edtNewPassword2_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};
