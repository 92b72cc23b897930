#pragma once

#include "common/UnitBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class Tdm;

// The login: an operator of the account set gives name and password. A
// successful login fixes the current operator for the rest of the run.
class TfrmLogin : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLogin(Tdm& dm, QWidget* parent = nullptr);

    // True only after a successful login; the program ends otherwise.
    bool CanLogin() const { return FCanLogin; }

    // The state the dialog opens in: the last operator chosen, the password
    // field empty and focused. Also run each time the dialog is shown.
    void FormShow();

    void btnLoginClick();
    void btnExitClick();
    // "找回密码": the recovery dialog, modally; the login stays afterwards.
    void lblGetPassWordClick();

    QComboBox* cbbUser() const { return cbbUser_; }
    QLineEdit* edtPassword() const { return edtPassword_; }
    QPushButton* btnLogin() const { return btnLogin_; }
    QPushButton* btnExit() const { return btnExit_; }
    QPushButton* btnGetPassWord() const { return btnGetPassWord_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool enterPressed() override;

private:
    // Fills the operator list again, keeping the chosen name when it is
    // still listed.
    void fillOperators();

    Tdm& dm_;
    bool FCanLogin = false;
    QComboBox* cbbUser_ = nullptr;
    QLineEdit* edtPassword_ = nullptr;
    QPushButton* btnLogin_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    QPushButton* btnGetPassWord_ = nullptr;
};
