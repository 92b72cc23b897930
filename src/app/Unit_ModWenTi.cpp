/*
 * Dialog in which the logged-in operator replaces the hint question and answer on their account.
 * The constructor lays out a read-only operator name, the password field, two editable question
 * lists and two answer fields. It then fills the name from the application context and shows the
 * question stored for it. Pressing OK packs all six fields into one Operators::HintChange and lets
 * Operators::changeHint check the password and old answer and store the new pair. The dialog
 * closes only when that call succeeds.
 */
#include "app/Unit_ModWenTi.h"

#include "app/HintQuestions.h"
#include "app/Operators.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/fb/Error.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Editable, so an operator can type a question that is not in kHintQuestions. Index -1 leaves the
// edit text empty instead of showing the first prepared question.
QComboBox* questionList(QWidget* parent, const QString& objectName)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->setEditable(true);
    list->addItems(kHintQuestions);
    list->setCurrentIndex(-1);
    return list;
}

} // namespace

TfrmModWenTi::TfrmModWenTi(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmModWenTi"));
    setWindowTitle(QStringLiteral("修改当前操作员的密码提示问题"));

    edtOperator_ = new QLineEdit(this);
    edtOperator_->setObjectName(QStringLiteral("edtOperator"));
    edtOperator_->setReadOnly(true);
    edtPassword_ = new QLineEdit(this);
    edtPassword_->setObjectName(QStringLiteral("edtPassword"));
    edtPassword_->setEchoMode(QLineEdit::Password);
    cbbOldQuestion_ = questionList(this, QStringLiteral("cbbOldQuestion"));
    edtOldAnswer_ = new QLineEdit(this);
    edtOldAnswer_->setObjectName(QStringLiteral("edtOldAnswer"));
    cbbNewQuestion_ = questionList(this, QStringLiteral("cbbNewQuestion"));
    edtNewAnswer_ = new QLineEdit(this);
    edtNewAnswer_->setObjectName(QStringLiteral("edtNewAnswer"));

    auto* form = new QFormLayout(this);
    const auto addField = [this, form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        // Trimmed because one caption ends with a space; the label keeps the space but the
        // accessible name drops it.
        field->setAccessibleName(caption.trimmed());
        form->addRow(label, field);
    };
    addField(QStringLiteral("当前操作员"), edtOperator_);
    addField(QStringLiteral("操作员密码"), edtPassword_);
    addField(QStringLiteral("旧的密码问题"), cbbOldQuestion_);
    addField(QStringLiteral("旧的密码答案"), edtOldAnswer_);
    addField(QStringLiteral("新的密码问题 "), cbbNewQuestion_);
    addField(QStringLiteral("新的密码答案"), edtNewAnswer_);

    btnOK_ = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnCancel_ = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    form->addRow(buttons);

    connect(btnOK_, &QPushButton::clicked, this, &TfrmModWenTi::btnOKClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    // The name must be set before showOldQuestion, which reads it back from this field and does
    // nothing while it is empty.
    edtOperator_->setText(appContext().op.name);
    showOldQuestion();
}

void TfrmModWenTi::showOldQuestion()
{
    const QString name = edtOperator_->text().trimmed();
    if (name.isEmpty())
        return;
    try {
        // An operator with no stored question gets an empty edit text. A database error is
        // reported and leaves the list as it was.
        cbbOldQuestion_->setEditText(Operators::hintQuestion(dm_, name).value_or(QString()));
    } catch (const fb::Error& e) {
        ShowError(e.message());
    }
}

void TfrmModWenTi::btnOKClick()
{
    const QString name = edtOperator_->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。"));
        return;
    }
    const Operators::HintChange change{name,
                                       edtPassword_->text(),
                                       cbbOldQuestion_->currentText(),
                                       edtOldAnswer_->text(),
                                       cbbNewQuestion_->currentText(),
                                       edtNewAnswer_->text()};
    try {
        // A false result means the check failed, not a database error. The dialog stays open so
        // the user can correct the input.
        if (!Operators::changeHint(dm_, change)) {
            ShowWarning(QStringLiteral("密码或密码提示问题错误，请重新输入。"));
            return;
        }
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return;
    }
    ShowInfo(QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。"));
    accept();
}
