/*
 * Implements the base dialog shared by goods and partners. The constructor rebuilds the code row
 * with the auto-code box and the change-code button, and it creates the name, pinyin, class and
 * state editors, which concrete dialogs place through the addRow helpers. startAdd, fillAutoCode
 * and startEdit switch between add and edit modes, and codeForSave picks the code a new record is
 * saved under. The button handlers update the setting, the code and the class text.
 */
#include "masterdata/MasterInputDialog.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/Pinyin.h"
#include "common/UiHost.h"
#include "data/DataSet.h"
#include "data/UnitDm.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"
#include "framework/UnitBaseManagerForm.h"
#include "framework/Unit_ClassSelect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmMasterInput::TfrmMasterInput(Tdm& dm, const Setup& setup, QWidget* parent)
    : TfrmBaseBaseInfoInput(dm, parent), setup_(setup)
{
    setObjectName(setup.objectName);

    // The code row: the edit, "自动编码" and "修改编码" side by side.
    chkAuto = new QCheckBox(QStringLiteral("自动编码"), this);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    btnChangeCode = makeButton(QStringLiteral("修改编码"), "btnChangeCode", this);
    btnChangeCode->hide();
    // The base form's first row holds the code edit. The row is taken out and its layout items
    // deleted, while the widgets remain, so the edit can be rejoined with the two code controls in
    // one row at the same place.
    const QFormLayout::TakeRowResult taken = form()->takeRow(0);
    delete taken.labelItem;
    delete taken.fieldItem;
    auto* codeRow = new QWidget(this);
    auto* codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->addWidget(edtCode, 1);
    codeLayout->addWidget(chkAuto);
    codeLayout->addWidget(btnChangeCode);
    form()->insertRow(0, lblCode, codeRow);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtIMCode = new QLineEdit(this);
    edtIMCode->setObjectName(QStringLiteral("edtIMCode"));
    edtIMCode->setReadOnly(true);
    edtClass = new QLineEdit(this);
    edtClass->setObjectName(QStringLiteral("edtClass"));
    edtClass->setReadOnly(true);
    btnClass = makeButton(QStringLiteral("..."), "btnClassPick", this);
    btnClass->setAccessibleName(QStringLiteral("选择类别"));
    cbbState = new QComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    cbbState->setEditable(false);

    connect(chkAuto, &QCheckBox::clicked, this, &TfrmMasterInput::autoCodeClicked);
    connect(btnChangeCode, &QPushButton::clicked, this, &TfrmMasterInput::changeCodeClicked);
    connect(btnClass, &QPushButton::clicked, this, &TfrmMasterInput::chooseClass);
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { edtIMCode->setText(MakePinyinCode(name, kPinyinMarkUnmapped, 255)); });
}

QLabel* TfrmMasterInput::addRow(const QString& caption, QWidget* edit, QPushButton* button)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(edit);
    // The accessible name drops the padding spaces some captions carry, such as "使用状态 ".
    edit->setAccessibleName(caption.trimmed());
    if (!button) {
        form()->addRow(label, edit);
        return label;
    }
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    // The picker button sits right of the edit, which takes all spare width.
    button->setMaximumWidth(36);
    layout->addWidget(button);
    form()->addRow(label, row);
    return label;
}

void TfrmMasterInput::addNameRows(const QString& nameCaption, const QString& pinyinCaption)
{
    lblName = addRow(nameCaption, edtName);
    lblIMCode = addRow(pinyinCaption, edtIMCode);
}

void TfrmMasterInput::addClassRow(const QString& caption)
{
    lblClass = addRow(caption, edtClass, btnClass);
}

void TfrmMasterInput::addStateRow(const QStringList& entries)
{
    cbbState->addItems(entries);
    lblState = addRow(QStringLiteral("使用状态 "), cbbState);
    // A new state row starts at 启用. If the entries lack that text, the non-editable combo keeps
    // its current item.
    setState(true);
}

bool TfrmMasterInput::autoCodeOn() const
{
    return chkAuto->isChecked();
}

int TfrmMasterInput::classId() const
{
    // The class text has the form "id)name", so the part before ")" is the id: "12)饮料" gives 12,
    // and a prefix that isn't a number gives 0.
    return TextBefore(edtClass->text().trimmed(), QStringLiteral(")")).toInt();
}

bool TfrmMasterInput::stateInUse() const
{
    // Only the exact text 启用 counts as in use; any other text, including an empty combo, reads as
    // not in use.
    return cbbState->currentText() == QStringLiteral("启用");
}

void TfrmMasterInput::setState(bool inUse)
{
    cbbState->setCurrentText(inUse ? QStringLiteral("启用") : QStringLiteral("停用"));
}

void TfrmMasterInput::startAdd()
{
    setState(true);
    btnChangeCode->hide();
    chkAuto->setEnabled(true);
    // The box follows the running setting the member pointer selects, and only the value 1 ticks
    // it.
    chkAuto->setChecked(appContext().settings.*setup_.setting == 1);
    edtCode->setEnabled(true);
    edtCode->setFocus();
    fillAutoCode();
}

void TfrmMasterInput::fillAutoCode()
{
    // Also run by 新增 and after each saved record: the next record starts
    // in use.
    setState(true);
    // With auto-code off, the code edit stays as the base left it.
    if (!chkAuto->isChecked())
        return;
    edtCode->setEnabled(false);
    edtName->setFocus();
    // The code fetched here is only shown; codeForSave fetches another one when the record is
    // saved.
    const QString code = GetAutoCode(dm_, setup_.table, setup_.codeColumn, setup_.prefix);
    if (code.isEmpty()) {
        // The code service failed (and said so): the user types the code.
        edtCode->setEnabled(true);
        chkAuto->setChecked(false);
        return;
    }
    edtCode->setText(code);
}

void TfrmMasterInput::startEdit()
{
    // In edit mode the code can change only through 修改编码.
    chkAuto->setEnabled(false);
    btnChangeCode->show();
    edtCode->setEnabled(false);
}

QString TfrmMasterInput::codeForSave()
{
    // An empty result from the code service is passed on unchanged to the caller.
    if (chkAuto->isChecked())
        return GetAutoCode(dm_, setup_.table, setup_.codeColumn, setup_.prefix);
    return edtCode->text().trimmed();
}

void TfrmMasterInput::autoCodeClicked(bool checked)
{
    AppContext& app = appContext();
    // The running setting changes first, so it holds even when writing the setting file throws.
    // The error is only shown, and the edit still switches.
    app.settings.*setup_.setting = checked ? 1 : 0;
    try {
        SysSettings::writeKey(app.programDir, SettingKeys::SysSet, setup_.settingKey,
                              checked ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::exception& e) {
        ShowError(errorText(e));
    }
    edtCode->setEnabled(!checked);
    // Turning auto-code off clears the code, so the user types from empty.
    if (checked)
        edtCode->setText(GetAutoCode(dm_, setup_.table, setup_.codeColumn, setup_.prefix));
    else
        edtCode->clear();
}

void TfrmMasterInput::changeCodeClicked()
{
    const auto answer = uiHost().askText(QStringLiteral("编码修改"), QStringLiteral("请输入一个新的编码"));
    // Cancel or a blank answer leaves everything as it was.
    if (!answer || answer->trimmed().isEmpty())
        return;
    const QString newCode = answer->trimmed();
    const QString taken = QStringLiteral("系统已存在该编码，请输入另一个。");
    try {
        // The code is checked here, and changeCode may still refuse it, for instance when it is
        // taken between the two steps. Both cases show the same warning.
        if (dm_.HaveValue(setup_.table, setup_.codeColumn, newCode)) {
            ShowWarning(taken);
            return;
        }
        if (!changeCode(edtCode->text().trimmed(), newCode)) {
            ShowWarning(taken);
            return;
        }
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("错误：") + errorText(e));
        return;
    }
    edtCode->setText(newCode);
    ShowInfo(setup_.changedInfo);
    // A successful change closes the dialog.
    accept();
}

void TfrmMasterInput::chooseClass()
{
    TfrmClassSelect picker(dm_, this);
    picker.ShowMe(setup_.classTable);
    // Cancelling the picker returns an empty class and keeps the class already shown.
    if (!picker.GetClass().isEmpty())
        edtClass->setText(picker.GetClass());
}
