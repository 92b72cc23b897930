/*
 * Dialog that adds or edits an operator. The caller picks the mode with AddRecord or EditRecord
 * and then calls ShowMe. The name comes only from the employee picker, which also sets the code
 * when adding. Save gathers the fields into an OperatorInput, and OperatorAdmin::checkInput either
 * refuses it, with a message and a field to focus, or lets addOperator or editOperator store it.
 * Both password fields cap the length and take back any character that isn't allowed.
 */
#include "app/Unit_EditUser.h"

#include "app/HintQuestions.h"
#include "app/Operators.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "framework/FormWidgets.h"
#include "framework/Unit_SelectEmp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A character the password may not hold is taken back as soon as it is
// typed or pasted, with the warning.
void refuseIllegalPasswordChars(QLineEdit* field)
{
    // The last valid text is shared by both handlers. textChanged fires on every change, setText
    // included, and keeps it current. textEdited fires only for the user's own edits, so reverting
    // with setText does not raise the warning a second time.
    auto accepted = std::make_shared<QString>(field->text());
    QObject::connect(field, &QLineEdit::textChanged, field, [accepted](const QString& text) {
        if (OperatorAdmin::isPasswordText(text))
            *accepted = text;
    });
    QObject::connect(field, &QLineEdit::textEdited, field, [field, accepted](const QString& text) {
        if (OperatorAdmin::isPasswordText(text))
            return;
        // Puts the cursor back before the rejected insert. For example, accepted "ab" plus a
        // pasted "x#" at the end gives "abx#" with the cursor at 4; 4 − (4 − 2) = 2. qMax keeps
        // the result from going negative.
        const int cursor = field->cursorPosition() - static_cast<int>(text.size() - accepted->size());
        field->setText(*accepted);
        field->setCursorPosition(qMax(0, cursor));
        ShowWarning(QStringLiteral("非法的密码字符。"));
    });
}

QLineEdit* passwordField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setEchoMode(QLineEdit::Password);
    // The login takes no more, so a longer password could never be typed there.
    field->setMaxLength(Operators::kMaxPasswordLength);
    refuseIllegalPasswordChars(field);
    return field;
}

} // namespace

TfrmEditUser::TfrmEditUser(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmEditUser"));
    setWindowTitle(QStringLiteral("新增操作员"));

    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    // Only the picker can set the name, so the name and the code cannot drift apart by typing.
    edtUser->setReadOnly(true); // filled from the employee picker only
    btnSelectEmp = makeButton(QStringLiteral("..."), "btnSelectEmp", this);
    btnSelectEmp->setAccessibleName(QStringLiteral("员工选择"));
    edtPassword = passwordField(this, "edtPassword");
    edtPassword2 = passwordField(this, "edtPassword2");
    cbbState = new QComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    cbbState->addItems({OperatorAdmin::kStateInUse, OperatorAdmin::kStateStopped});
    // The state starts blank; an unset state reaches checkInput as an empty string through
    // input().
    cbbState->setCurrentIndex(-1);
    cbbQuestion = new QComboBox(this);
    cbbQuestion->setObjectName(QStringLiteral("cbbQuestion"));
    // Editable, so a question can be typed freely or picked from the list.
    cbbQuestion->setEditable(true);
    cbbQuestion->addItems(kHintQuestions);
    cbbQuestion->setCurrentIndex(-1);
    edtAnswer = new QLineEdit(this);
    edtAnswer->setObjectName(QStringLiteral("edtAnswer"));
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setTabChangesFocus(true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The label's buddy links it to the field. The accessible name is trimmed because several
    // captions end with a space. row, when given, is the widget placed in the form, as with the
    // user field and its picker button.
    const auto addField = [this, form](const QString& caption, QWidget* field, QWidget* row) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        field->setAccessibleName(caption.trimmed());
        form->addRow(label, row ? row : field);
    };
    auto* userRow = new QWidget(this);
    auto* userLayout = new QHBoxLayout(userRow);
    userLayout->setContentsMargins(0, 0, 0, 0);
    userLayout->addWidget(edtUser, 1);
    userLayout->addWidget(btnSelectEmp);
    addField(QStringLiteral("选择操作员"), edtUser, userRow);
    addField(QStringLiteral("输入密码 "), edtPassword, nullptr);
    addField(QStringLiteral("再次输入密码"), edtPassword2, nullptr);
    addField(QStringLiteral("使用状态 "), cbbState, nullptr);
    addField(QStringLiteral("提示问题 "), cbbQuestion, nullptr);
    addField(QStringLiteral("问题答案"), edtAnswer, nullptr);
    addField(QStringLiteral("用户描述 "), memNote, nullptr);
    lblNote = new QLabel(QStringLiteral("提示：提示问题、问题答案用于找回密码"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    layout->addWidget(lblNote);

    btnSave = makeButton(QStringLiteral("保存(&S)"), "btnSave", this);
    btnClose = makeButton(QStringLiteral("退出(&E)"), "btnClose", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnSelectEmp, &QPushButton::clicked, this, &TfrmEditUser::selectEmployee);
    connect(btnSave, &QPushButton::clicked, this, &TfrmEditUser::saveClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditUser::AddRecord()
{
    Opt = TOpType::otAdd;
    // An empty FCode means the code can only come from the employee picker.
    FCode.clear();
    setWindowTitle(QStringLiteral("新增操作员"));
}

// Returns false, with an error or warning shown, when loading throws or finds no operator; in that
// case the dialog should not be shown.
bool TfrmEditUser::EditRecord(const QString& code)
{
    Opt = TOpType::otEdit;
    setWindowTitle(QStringLiteral("修改操作员"));
    std::optional<OperatorAdmin::OperatorRecord> op;
    try {
        op = OperatorAdmin::loadOperator(dm_, code);
    } catch (const std::exception& e) {
        ShowError(errorText(e));
        return false;
    }
    if (!op) {
        ShowWarning(QStringLiteral("请选中表格中的操作员。"));
        return false;
    }
    FCode = op->code;
    edtUser->setText(op->name);
    // The stored password is a hash: the fields start empty and stay so
    // unless the password is to change.
    edtPassword->clear();
    edtPassword2->clear();
    cbbState->setCurrentIndex(cbbState->findText(op->state));
    // The question and the answer start empty; the stored ones are not loaded into the form.
    cbbQuestion->setCurrentIndex(-1);
    cbbQuestion->setEditText(QString());
    edtAnswer->clear();
    memNote->setPlainText(op->note);
    return true;
}

bool TfrmEditUser::ShowMe()
{
    // True only when saveClicked accepted, which means something was stored.
    return uiHost().runModal(*this) == QDialog::Accepted;
}

void TfrmEditUser::selectEmployee()
{
    TfrmSelectEmp picker(dm_, this);
    if (!picker.ShowMe())
        return;
    const auto emp = picker.chosen();
    if (!emp)
        return;
    // When editing, only the shown name changes; FCode keeps the loaded operator's code.
    if (Opt == TOpType::otAdd)
        FCode = emp->empCode.trimmed();
    edtUser->setText(emp->empName);
}

void TfrmEditUser::focusField(OperatorAdmin::Field field)
{
    using OperatorAdmin::Field;
    switch (field) {
    case Field::Name: edtUser->setFocus(); break;
    case Field::Question:
        cbbQuestion->setFocus();
        // The popup opens too, so the list of questions is in view right after the refusal.
        cbbQuestion->showPopup();
        break;
    case Field::Answer: edtAnswer->setFocus(); break;
    case Field::Password2: edtPassword2->setFocus(); break;
    case Field::State: cbbState->setFocus(); break;
    case Field::None: break;
    }
}

OperatorAdmin::OperatorInput TfrmEditUser::input() const
{
    // Must follow the member order of OperatorInput. A state index of −1 turns into an empty
    // string rather than a stray text.
    return {FCode,
            edtUser->text(),
            edtPassword->text(),
            edtPassword2->text(),
            cbbState->currentIndex() < 0 ? QString() : cbbState->currentText(),
            cbbQuestion->currentText(),
            edtAnswer->text(),
            memNote->toPlainText()};
}

void TfrmEditUser::saveClicked()
{
    // Any mode other than otEdit is treated as adding.
    const bool adding = Opt != TOpType::otEdit;
    const OperatorAdmin::OperatorInput in = input();
    try {
        // A refusal leaves the dialog open, with its text shown and its field focused; nothing is
        // written.
        if (const auto refusal = OperatorAdmin::checkInput(dm_, adding, in)) {
            ShowWarning(refusal->text);
            focusField(refusal->field);
            return;
        }
        if (adding)
            OperatorAdmin::addOperator(dm_, in);
        else
            OperatorAdmin::editOperator(dm_, FCode, in, appContext().op);
    } catch (const std::exception& e) {
        // On a failed write the dialog stays open; only adding shows the underlying error text.
        if (adding) {
            ShowInfo(QStringLiteral("错误信息:") + errorText(e));
            ShowError(QStringLiteral("添加用户失败，请关闭该窗口重试。"));
        } else {
            ShowError(QStringLiteral("修改用户失败，请关闭该窗口重试"));
        }
        return;
    }
    ShowInfo(adding ? QStringLiteral("添加操作员成功，请返回操作员管理界面分配权限。")
                    : QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
    // Accepting only after a successful write is what makes ShowMe return true.
    accept();
}
