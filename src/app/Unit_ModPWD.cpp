/*
 * Changes the current operator's password. The operator shown is the read-only name from
 * appContext().op. Save checks the old password against the copy kept in memory and checks that
 * the two new entries match. It then writes the trimmed new password to the database, updates the
 * kept copy and accepts. A database error is reported and the dialog stays open with nothing
 * changed.
 */
#include "app/Unit_ModPWD.h"

#include "app/Operators.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/fb/Error.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmModPWD::TfrmModPWD(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmModPWD"));
    setWindowTitle(QStringLiteral("修改当前用户密码"));

    auto* form = new QFormLayout(this);
    // Builds one labelled line edit. The label is its buddy, the caption is its accessible name,
    // and masked fields hide input and are length-limited.
    const auto addField = [this, form](const QString& caption, const QString& objectName, bool masked) {
        auto* field = new QLineEdit(this);
        field->setObjectName(objectName);
        if (masked) {
            field->setEchoMode(QLineEdit::Password);
            // What cannot be typed into the login must not become a password.
            field->setMaxLength(Operators::kMaxPasswordLength);
        }
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        field->setAccessibleName(caption);
        form->addRow(label, field);
        return field;
    };
    edtOperator_ = addField(QStringLiteral("当前操作员"), QStringLiteral("edtOperator"), false);
    // Read-only, so only the logged-in operator's password can be changed here.
    edtOperator_->setReadOnly(true);
    edtOperator_->setText(appContext().op.name);
    edtOldPassword_ = addField(QStringLiteral("旧密码"), QStringLiteral("edtOldPassword"), true);
    edtNewPassword_ = addField(QStringLiteral("输入新密码"), QStringLiteral("edtNewPassword"), true);
    edtNewPassword2_ = addField(QStringLiteral("再次输入新密码"), QStringLiteral("edtNewPassword2"), true);

    btnSave_ = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnClose_ = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnClose_);
    form->addRow(buttons);

    connect(btnSave_, &QPushButton::clicked, this, &TfrmModPWD::btnSaveClick);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmModPWD::btnSaveClick()
{
    const QString name = edtOperator_->text().trimmed();
    // Empty only when no operator name is held in the context.
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("当前操作员不能为空。"));
        return;
    }
    AppContext& app = appContext();
    // Compared with the in-memory password from login, not with the database.
    if (!Operators::oldPasswordMatches(edtOldPassword_->text(), app.op.password)) {
        ShowWarning(QStringLiteral("旧密码不正确。"));
        edtOldPassword_->setFocus();
        return;
    }
    if (!Operators::newPasswordsMatch(edtNewPassword_->text(), edtNewPassword2_->text())) {
        ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        // Selecting the second entry lets it be retyped at once.
        edtNewPassword2_->selectAll();
        edtNewPassword2_->setFocus();
        return;
    }
    // Trimmed, as the login trims what is typed.
    const QString password = edtNewPassword_->text().trimmed();
    try {
        // On failure the kept password is left alone, so memory and database still agree.
        Operators::setPassword(dm_, name, password);
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("修改失败，错误信息：") + e.message());
        return;
    }
    // The kept password follows the change: the operator has just learnt the
    // new one, and a lock screen or a second change still asking for the old
    // one would lock them out of their own session.
    app.op.password = password;
    ShowInfo(QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
    // Accepted only after the database write and the in-memory update have both been made.
    accept();
}
