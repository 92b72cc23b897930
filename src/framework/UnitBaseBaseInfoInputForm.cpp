/*
 * Builds the base master-data dialog: a code row and a form that subclasses extend through
 * addField, above the 新增 / 保存 / 关闭 buttons. It also runs the add/edit/view cycle. Saving first
 * runs CheckInput, then SaveNew or SaveEdit according to FOpt. Each stage catches its exceptions
 * and shows them, so the dialog and the typed record survive a failure. A successful add resets
 * the dialog through newClicked, which also fetches an automatic code where the settings ask. A
 * successful edit accepts the dialog.
 */
#include "framework/UnitBaseBaseInfoInputForm.h"

#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "framework/DmScreens.h"
#include "framework/FormRoutines.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBaseInput::TfrmBaseInput(QWidget* parent) : TfrmBase(parent)
{
    keepOpenOnEscape();
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    lblCode = new QLabel(QStringLiteral("编码"), this);
    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setAccessibleName(QStringLiteral("编码"));
    lblCode->setBuddy(edtCode);
    form_->addRow(lblCode, edtCode);
    layout->addLayout(form_);

    btnAdd = new QPushButton(QStringLiteral("新增(&A)"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnAdd, btnSave, btnClose}) {
        // With auto-default off, pressing Enter in a field does not press 新增 or 保存 by focus alone.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // 新增 starts disabled; newClicked and EditRecord disable it again.
    btnAdd->setEnabled(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmBaseInput::addField(const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    // The caption is trimmed and loses both the ASCII colon and the full-width colon U+FF1A, so
    // "名称：" gives the accessible name "名称".
    field->setAccessibleName(caption.trimmed().remove(QLatin1Char(':')).remove(QChar(0xFF1A)));
    form_->addRow(label, field);
}

TfrmBaseBaseInfoInput::TfrmBaseBaseInfoInput(Tdm& dm, QWidget* parent) : TfrmBaseInput(parent), dm_(dm)
{
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::newClicked);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::saveClicked);
}

void TfrmBaseBaseInfoInput::AddRecord()
{
    // Unlike newClicked, this neither moves focus nor fetches an automatic code.
    FOpt = TOpType::otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
    ClearInputs(this);
}

void TfrmBaseBaseInfoInput::EditRecord(const QString& code)
{
    Q_UNUSED(code);
    FOpt = TOpType::otEdit;
    btnAdd->setEnabled(false);
    setWindowTitle(QStringLiteral("修改记录"));
}

void TfrmBaseBaseInfoInput::ViewRecord(const QString& code)
{
    Q_UNUSED(code);
    MakeReadOnly(this);
    // In view mode, saveClicked refuses with an error instead of saving.
    FOpt = TOpType::otView;
    setWindowTitle(QStringLiteral("查看记录"));
}

void TfrmBaseBaseInfoInput::newClicked()
{
    FOpt = TOpType::otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
    ClearInputs(this);
    // Focus goes to the code edit only when it can take it, since a subclass may hide or disable
    // it.
    if (edtCode->isVisible() && edtCode->isEnabled())
        edtCode->setFocus();
    btnSave->setEnabled(true);
    btnAdd->setEnabled(false);
    // This runs after ClearInputs, so the fresh automatic code is not wiped.
    fillAutoCode();
}

void TfrmBaseBaseInfoInput::fillAutoCode()
{
    // The three dialogs with automatic codes, each with its own setting.
    const SysSettings& s = appContext().settings;
    // Each row ties a dialog's objectName to its setting, the table and column to number, and the
    // code prefix. Only a setting of exactly 1 fills the code. A dialog matching no row keeps the
    // code edit as ClearInputs left it.
    const struct {
        const char* dialog;
        int setting;
        const char* table;
        const char* column;
        const char* prefix;
    } rules[] = {
        {"frmEditSp", s.autoSpCode, "ZlSpInfo", "SpCode", "S"},
        {"frmEditCustom", s.autoCusCode, "ZlCustom", "CusCode", "K"},
        {"frmEditEmployee", s.autoEmpCode, "ZlEmployee", "EmpCode", "E"},
    };
    for (const auto& r : rules) {
        if (objectName() == QLatin1String(r.dialog) && r.setting == 1)
            edtCode->setText(
                GetAutoCode(dm_, QLatin1String(r.table), QLatin1String(r.column), QLatin1String(r.prefix)));
    }
}

void TfrmBaseBaseInfoInput::saveClicked()
{
    // The checks read the database (an existing code or name); a failure
    // there is said, and the typed record stays for another try.
    try {
        // A false result means CheckInput already warned, so the typed record stays for
        // correction.
        if (!CheckInput())
            return;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("错误信息：") + errorText(e));
        return;
    }
    switch (FOpt) {
    case TOpType::otAdd:
        try {
            if (SaveNew()) {
                ShowInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
                // After a saved add, the dialog is cleared for the next record and may receive the
                // next automatic code.
                newClicked();
            }
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("保存失败，错误信息：") + errorText(e));
        }
        break;
    case TOpType::otEdit:
        try {
            if (SaveEdit()) {
                ShowInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
                accept();
            }
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("修改失败，错误信息：") + errorText(e));
        }
        break;
    case TOpType::otView: ShowError(QStringLiteral("保存失败，不是新增或修改状态。")); break;
    }
}
