/*
 * Lets an operator who has forgotten the password set a new one from the operator name, hint
 * question and answer. Leaving the name field looks up that operator's hint question and fills it
 * in. Submitting checks that all three fields are non-empty, checks the answer against the
 * database, asks twice for the new password through the UI host, and then writes it. Database
 * errors (fb::Error) become error messages rather than closing the dialog. Enter moves from the
 * name to the answer, and from the answer it submits.
 */
#include "app/Unit_GetPassWord.h"

#include "app/HintQuestions.h"
#include "app/Operators.h"
#include "common/UiHost.h"
#include "data/fb/Error.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Used both as the window title and as the caption of the two new-password prompts.
const QString kCaption = QStringLiteral("找回密码");
// The same refusal text is shown whether the first check or the check made while writing fails.
const QString kRefused = QStringLiteral("密码找回失败，请正确填入您的信息。");

} // namespace

TfrmGetPassWord::TfrmGetPassWord(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmGetPassWord"));
    setWindowTitle(kCaption);

    edtName_ = new QLineEdit(this);
    edtName_->setObjectName(QStringLiteral("edtName"));
    cbbQuestion_ = new QComboBox(this);
    cbbQuestion_->setObjectName(QStringLiteral("cbbQuestion"));
    // Editable, so a question that is not among kHintQuestions can be typed. Index -1 leaves the
    // box blank until a name fills it or the operator picks one.
    cbbQuestion_->setEditable(true);
    cbbQuestion_->addItems(kHintQuestions);
    cbbQuestion_->setCurrentIndex(-1);
    edtAnswer_ = new QLineEdit(this);
    edtAnswer_->setObjectName(QStringLiteral("edtAnswer"));

    auto* form = new QFormLayout(this);
    // Each label is the buddy of its field so its mnemonic reaches it, and the field's accessible
    // name is the same caption.
    const auto addField = [this, form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        field->setAccessibleName(caption);
        form->addRow(label, field);
    };
    addField(QStringLiteral("操作员名称"), edtName_);
    addField(QStringLiteral("密码提示问题"), cbbQuestion_);
    addField(QStringLiteral("密码提示答案"), edtAnswer_);

    btnSubmit_ = new QPushButton(QStringLiteral("提交(&Y)"), this);
    btnSubmit_->setObjectName(QStringLiteral("btnSubmit"));
    btnClose_ = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSubmit_);
    buttons->addWidget(btnClose_);
    form->addRow(buttons);

    connect(edtName_, &QLineEdit::editingFinished, this, &TfrmGetPassWord::edtNameExit);
    connect(btnSubmit_, &QPushButton::clicked, this, &TfrmGetPassWord::btnSubmitClick);
    // Close rejects at once; nothing is saved.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmGetPassWord::enterPressed()
{
    QWidget* focused = focusWidget();
    if (focused == edtName_) {
        // The question usually comes from the name, so the answer is next.
        edtAnswer_->setFocus();
        return true;
    }
    if (focused == edtAnswer_) {
        btnSubmitClick();
        return true;
    }
    // In any other widget, such as the question box or a button, Enter is left to the base class.
    return false;
}

void TfrmGetPassWord::edtNameExit()
{
    const QString name = edtName_->text().trimmed();
    // An empty name skips the lookup, so leaving a blank field does nothing.
    if (name.isEmpty())
        return;
    try {
        // An empty result, meaning no question was found for that name, leaves whatever the box
        // already holds.
        if (const auto question = Operators::hintQuestion(dm_, name))
            cbbQuestion_->setEditText(*question);
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("找回失败：") + e.message());
    }
}

void TfrmGetPassWord::btnSubmitClick()
{
    // All three values are trimmed first, so a field holding only spaces counts as empty.
    const QString name = edtName_->text().trimmed();
    const QString question = cbbQuestion_->currentText().trimmed();
    const QString answer = edtAnswer_->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请输入操作员。"));
        edtName_->setFocus();
        return;
    }
    if (question.isEmpty()) {
        ShowWarning(QStringLiteral("请输入密码提示问题。"));
        cbbQuestion_->setFocus();
        return;
    }
    if (answer.isEmpty()) {
        ShowWarning(QStringLiteral("请输入密码提示答案。"));
        edtAnswer_->setFocus();
        return;
    }
    try {
        // The answer is checked before any prompt, so a wrong answer is refused without asking for
        // a new password.
        if (!Operators::checkRecovery(dm_, name, question, answer)) {
            ShowWarning(kRefused);
            return;
        }
        QString password;
        // Cancelling or a refused entry returns quietly, because askNewPassword has already shown
        // its own warning where one is needed.
        if (!askNewPassword(password))
            return;
        // The answer is checked once more where the password is written.
        if (!Operators::recoverPassword(dm_, name, question, answer, password)) {
            ShowWarning(kRefused);
            return;
        }
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("找回失败：") + e.message());
        return;
    }
    // Reached only when the new password was written.
    ShowInfo(QStringLiteral("恭喜您！密码已找回成功，新密码已设置，请记住新密码。"));
}

bool TfrmGetPassWord::askNewPassword(QString& password)
{
    const auto first = uiHost().askText(kCaption, QStringLiteral("请输入新密码："), {}, true);
    // An empty optional means the prompt was cancelled.
    if (!first)
        return false;
    const auto repeated = uiHost().askText(kCaption, QStringLiteral("请再次输入新密码："), {}, true);
    if (!repeated)
        return false;
    // The two raw entries are compared first; the length limit is checked only when they match.
    if (!Operators::newPasswordsMatch(*first, *repeated)) {
        ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        return false;
    }
    if (!Operators::newPasswordFits(*first)) {
        ShowWarning(QStringLiteral("新密码不能超过%1个字符，请重新输入。").arg(Operators::kMaxPasswordLength));
        return false;
    }
    // Stored trimmed, as the login trims the typed password before checking it.
    password = first->trimmed();
    return true;
}
