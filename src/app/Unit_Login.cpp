/*
 * Login dialog: an operator is picked from a list and a password typed. checkLogin returns the
 * operator code when they match. On success the name, code and password are kept in
 * appContext().op, the name is saved as the next login's default, and the dialog is accepted with
 * FCanLogin set. "找回密码" opens the recovery dialog modally and returns to the login afterwards.
 */
#include "app/Unit_Login.h"

#include "app/Operators.h"
#include "app/Unit_GetPassWord.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <stdexcept>

namespace {

// The operator is chosen, never typed: any key opens the list, and the list
// is read from the database each time it opens, so an operator added or
// stopped on another workstation shows up without reopening the login.
class OperatorList final : public QComboBox {
public:
    // refill is called before every popup, so the list is re-read each time it opens.
    explicit OperatorList(std::function<void()> refill, QWidget* parent) : QComboBox(parent), refill_(std::move(refill))
    {
    }

    void showPopup() override
    {
        refill_();
        QComboBox::showPopup();
    }

protected:
    // Tab, Backtab, Return, Enter, Escape and Ctrl/Alt combinations keep the base behaviour, so
    // focus moves, the default button and mnemonics still work. Any other key opens the list and
    // is consumed, so typing never selects an operator directly.
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: QComboBox::keyPressEvent(event); return;
        default:
            if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
                QComboBox::keyPressEvent(event);
                return;
            }
            showPopup();
            event->accept();
        }
    }

private:
    std::function<void()> refill_;
};

} // namespace

TfrmLogin::TfrmLogin(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));

    // The refill lambda runs only when the popup opens, after cbbUser_ has been assigned here.
    cbbUser_ = new OperatorList([this] { fillOperators(); }, this);
    cbbUser_->setObjectName(QStringLiteral("cbbUser"));
    cbbUser_->setEditable(false);
    cbbUser_->setMinimumWidth(180);
    auto* lblUser = new QLabel(QStringLiteral("操作员"), this);
    lblUser->setBuddy(cbbUser_);
    cbbUser_->setAccessibleName(lblUser->text());

    edtPassword_ = new QLineEdit(this);
    edtPassword_->setObjectName(QStringLiteral("edtPassword"));
    edtPassword_->setEchoMode(QLineEdit::Password);
    // Matches the length limit that new passwords must meet.
    edtPassword_->setMaxLength(Operators::kMaxPasswordLength);
    auto* lblPassword = new QLabel(QStringLiteral("密    码"), this);
    lblPassword->setBuddy(edtPassword_);
    edtPassword_->setAccessibleName(lblPassword->text());

    auto* lblNote = new QLabel(QStringLiteral("初次使用密码为空，请直接点击登陆！"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));

    // A link, drawn as one, but a button underneath so the keyboard and
    // screen readers reach it like any other.
    btnGetPassWord_ = new QPushButton(QStringLiteral("找回密码"), this);
    btnGetPassWord_->setObjectName(QStringLiteral("btnGetPassWord"));
    btnGetPassWord_->setFlat(true);
    // Not an auto-default button, so Enter in the dialog does not open recovery.
    btnGetPassWord_->setAutoDefault(false);
    btnGetPassWord_->setStyleSheet(QStringLiteral("QPushButton{color:#0000FF;text-decoration:underline;border:none;}"));

    btnLogin_ = new QPushButton(QStringLiteral("登 陆(&L)"), this);
    btnLogin_->setObjectName(QStringLiteral("btnLogin"));
    btnExit_ = new QPushButton(QStringLiteral("退 出(&C)"), this);
    btnExit_->setObjectName(QStringLiteral("btnExit"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(cbbUser_, 0, 1, 1, 2);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword_, 1, 1, 1, 2);
    grid->addWidget(lblNote, 2, 0, 1, 2);
    grid->addWidget(btnGetPassWord_, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin_);
    buttons->addWidget(btnExit_);
    grid->addLayout(buttons, 3, 0, 1, 3);

    connect(btnLogin_, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(btnExit_, &QPushButton::clicked, this, &TfrmLogin::btnExitClick);
    connect(btnGetPassWord_, &QPushButton::clicked, this, &TfrmLogin::lblGetPassWordClick);

    // Fills the list and sets the initial state before the first show.
    FormShow();
}

void TfrmLogin::FormShow()
{
    // Reset so that a dialog shown again does not report an earlier success.
    FCanLogin = false;
    fillOperators();
    // A last operator who has since been stopped is not offered.
    cbbUser_->setCurrentIndex(cbbUser_->findText(appContext().settings.lastLoginUser.trimmed()));
    edtPassword_->clear();
    edtPassword_->setFocus();
}

// FormShow runs in the constructor, before the window is visible; focusing again here puts the
// password field in focus on each showing.
void TfrmLogin::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    edtPassword_->setFocus();
}

bool TfrmLogin::enterPressed()
{
    if (focusWidget() != edtPassword_)
        return false;
    btnLoginClick();
    return true;
}

// The chosen name is remembered by text. If it is no longer listed, findText gives -1 and nothing
// is selected. On a database error the error is shown and the old items stay.
void TfrmLogin::fillOperators()
{
    const QString chosen = cbbUser_->currentText();
    QStringList names;
    try {
        names = Operators::loginNames(dm_);
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return;
    }
    cbbUser_->clear();
    cbbUser_->addItems(names);
    cbbUser_->setCurrentIndex(cbbUser_->findText(chosen));
}

void TfrmLogin::btnLoginClick()
{
    const QString name = cbbUser_->currentText().trimmed();
    // An empty name shows a message and opens the list, so the user can choose.
    if (name.isEmpty()) {
        ShowInfo(QStringLiteral("操作员名称不能为空。"));
        cbbUser_->showPopup();
        return;
    }
    // Trimmed, so leading or trailing spaces are never part of a password; recovery and the
    // password change also trim before storing.
    const QString password = edtPassword_->text().trimmed();
    std::optional<QString> code;
    try {
        // The wait window lives inside the try block, so it is gone before any error is shown.
        WaitWindow wait(QStringLiteral("正在登入系统..."));
        code = Operators::checkLogin(dm_, name, password);
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return;
    }
    // An empty optional means the name and password did not match.
    if (!code) {
        ShowInfo(QStringLiteral("操作员或密码不正确。"));
        edtPassword_->selectAll();
        edtPassword_->setFocus();
        return;
    }

    AppContext& app = appContext();
    // The password is kept so the lock screen and the password change can check it without the
    // database.
    app.op = {name, *code, password};
    FCanLogin = true;
    app.settings.lastLoginUser = name;
    try {
        // Saved under the program directory; any std::exception from the write is caught.
        SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::LastLoginUser, name);
    } catch (const std::exception& e) {
        // The login itself stands; only the name offered next time is lost.
        ShowWarning(QString::fromUtf8(e.what()));
    }
    // Accepted even when saving the name failed.
    accept();
}

void TfrmLogin::btnExitClick()
{
    // Cleared so CanLogin() reports no login.
    FCanLogin = false;
    reject();
}

void TfrmLogin::lblGetPassWordClick()
{
    // Lives on the stack as a child of the login; runModal returns once it closes, and the login
    // stays as it was.
    TfrmGetPassWord dialog(dm_, this);
    uiHost().runModal(dialog);
}
