#pragma once

#include "common/UnitBase.h"

#include <functional>

class QLineEdit;
class QPushButton;
class Tdm;

// The lock screen: hides the program until the current operator's password
// is typed again. It cannot be dismissed any other way than by unlocking or
// by ending the program.
class TfrmLockSys : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLockSys(Tdm& dm, QWidget* parent = nullptr);

    // True once the dialog may close: unlocked, or the program is ending.
    bool FIfLocal = false;

    // How "退出系统" ends the program: by default the account set is closed
    // and the event loops are left at once, with no exit dialog and no
    // backup. Replaceable so the choice can be observed without ending.
    std::function<void()> exitProgram;

    void btnUnlockClick();
    void btnExitClick();

    QLineEdit* edtPassword() const { return edtPassword_; }
    QPushButton* btnUnlock() const { return btnUnlock_; }
    QPushButton* btnExit() const { return btnExit_; }

public slots:
    // Escape and the window system's close land here.
    void reject() override;

protected:
    bool enterPressed() override;

private:
    QLineEdit* edtPassword_ = nullptr;
    QPushButton* btnUnlock_ = nullptr;
    QPushButton* btnExit_ = nullptr;
};
