/*
 * Lock screen that keeps the program covered until the current operator's password is typed again.
 * Unlocking compares the typed text with the password kept in appContext().op. Exiting asks first,
 * then closes the dialog and runs exitProgram. FIfLocal gates reject(), so Escape and the window
 * close are refused until one of the two buttons has set it.
 */
#include "app/Unit_LockSys.h"

#include "app/Operators.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLockSys::TfrmLockSys(Tdm& dm, QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmLockSys"));
    setWindowTitle(QStringLiteral("系统锁定"));
    // No close box: the only ways out are the two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Captures dm by reference, so the Tdm must still exist when the exit runs.
    exitProgram = [&dm] {
        dm.DataModuleDestroy();
        QCoreApplication::exit(0);
    };

    edtPassword_ = new QLineEdit(this);
    edtPassword_->setObjectName(QStringLiteral("edtPassword"));
    edtPassword_->setEchoMode(QLineEdit::Password);
    auto* label = new QLabel(QStringLiteral("系统已锁定，请输入密码："), this);
    label->setBuddy(edtPassword_);
    edtPassword_->setAccessibleName(label->text());

    btnUnlock_ = new QPushButton(QStringLiteral("解锁"), this);
    btnUnlock_->setObjectName(QStringLiteral("btnUnlock"));
    btnExit_ = new QPushButton(QStringLiteral("退出系统"), this);
    btnExit_->setObjectName(QStringLiteral("btnExit"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edtPassword_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUnlock_);
    buttons->addWidget(btnExit_);
    layout->addLayout(buttons);

    connect(btnUnlock_, &QPushButton::clicked, this, &TfrmLockSys::btnUnlockClick);
    connect(btnExit_, &QPushButton::clicked, this, &TfrmLockSys::btnExitClick);
}

void TfrmLockSys::btnUnlockClick()
{
    // The comparison uses the in-memory copy set at login and updated by a password change, not
    // the database, and the typed text is passed untrimmed.
    if (!Operators::unlocks(edtPassword_->text(), appContext().op.password)) {
        ShowWarning(QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！"));
        edtPassword_->setFocus();
        // Selecting the text lets the next attempt overwrite the wrong one.
        edtPassword_->selectAll();
        return;
    }
    // Set before accept() so the closing is permitted.
    FIfLocal = true;
    accept();
}

void TfrmLockSys::btnExitClick()
{
    if (!AskYesNo(QStringLiteral("退出系统吗？")))
        return;
    FIfLocal = true;
    // The dialog is closed first; QCoreApplication::exit only tells the event loops to end.
    accept();
    exitProgram();
}

void TfrmLockSys::reject()
{
    // Until FIfLocal is set, closing without the password only shows a warning and the dialog
    // stays open.
    if (!FIfLocal) {
        ShowWarning(QStringLiteral("请输入正确的密码解锁。"));
        return;
    }
    TfrmBase::reject();
}

bool TfrmLockSys::enterPressed()
{
    // Typing the password and pressing Enter is how anyone unlocks.
    if (focusWidget() != edtPassword_)
        return false;
    btnUnlockClick();
    return true;
}
