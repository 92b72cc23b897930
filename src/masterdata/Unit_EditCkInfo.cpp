/*
 * Warehouse dialog: the warehouse name is its key, typed on add and changed afterwards only
 * through renameClicked, which calls WarehouseStore::rename, refreshes any open list and keeps
 * settings.defaultCK pointing at the renamed warehouse. chooseKeeper fills the keeper field from
 * the employee picker. SaveNew and SaveEdit send a WarehouseRecord to WarehouseStore, count each
 * success in saved_ (read through savedCount), and then, only if "设为默认仓库" is ticked, make that
 * warehouse the default through RunningDefaults. EditRecord fills the fields only if setRecord was
 * called first.
 */
#include "masterdata/Unit_EditCkInfo.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/FormWidgets.h"
#include "framework/Unit_SelectEmp.h"
#include "masterdata/DialogRows.h"
#include "masterdata/RunningDefaults.h"
#include "masterdata/Unit_ZlCkInfo.h"
#include "masterdata/WarehouseStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kEnabled = QStringLiteral("启用");
} // namespace

TfrmEditCkInfo::TfrmEditCkInfo(Tdm& dm, QWidget* parent) : TfrmBaseBaseInfoInput(dm, parent)
{
    setObjectName(QStringLiteral("frmEditCkInfo"));
    lblCode->setText(QStringLiteral("仓库名称"));
    edtCode->setAccessibleName(QStringLiteral("仓库名称"));
    edtAddr = new QLineEdit(this);
    edtAddr->setObjectName(QStringLiteral("edtAddr"));
    addField(QStringLiteral("所在位置"), edtAddr);
    edtMan = new QLineEdit(this);
    edtMan->setObjectName(QStringLiteral("edtMan"));
    btnMan = makeButton(QStringLiteral("..."), "btnMan", this);
    addPickRow(form(), QStringLiteral("仓管员"), edtMan, btnMan);
    edtPhone = new QLineEdit(this);
    edtPhone->setObjectName(QStringLiteral("edtPhone"));
    addField(QStringLiteral("联系电话"), edtPhone);
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    addField(QStringLiteral("备注说明"), edtNote);
    cbbState = new QComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    cbbState->setEditable(false);
    cbbState->addItems({kEnabled, QStringLiteral("停用")});
    // No state is selected at first, so CheckInput's empty-state check fires unless fillAutoCode
    // or EditRecord picks one.
    cbbState->setCurrentIndex(-1);
    addField(QStringLiteral("使用状态"), cbbState);
    chkDefault = new QCheckBox(QStringLiteral("设为默认仓库"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    btnRename = makeButton(QStringLiteral("修改名称"), "btnRename", this);
    btnRename->hide();
    // The default checkbox and the rename button share one form row; the button stays hidden until
    // EditRecord.
    form()->addRow(chkDefault, btnRename);

    connect(btnMan, &QPushButton::clicked, this, &TfrmEditCkInfo::chooseKeeper);
    connect(btnRename, &QPushButton::clicked, this, &TfrmEditCkInfo::renameClicked);
}

void TfrmEditCkInfo::applyListCaptions()
{
    QFormLayout* f = form();
    ApplyListCaptions(TfrmZlCkInfo::instance(), {{QStringLiteral("CKNAME"), lblCode},
                                                 {QStringLiteral("ADDR"), labelOf(f, edtAddr)},
                                                 {QStringLiteral("CKMAN"), labelOf(f, edtMan)},
                                                 {QStringLiteral("CKPHONE"), labelOf(f, edtPhone)},
                                                 {QStringLiteral("CKNOTE"), labelOf(f, edtNote)},
                                                 {QStringLiteral("CKSTATE"), labelOf(f, cbbState)}});
}

void TfrmEditCkInfo::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    edtCode->setEnabled(true);
    edtCode->setFocus();
    btnRename->hide();
    // Cleared on add so a default choice from an earlier warehouse is not carried over to the new
    // one.
    chkDefault->setChecked(false);
    fillAutoCode();
    applyListCaptions();
    uiHost().runModal(*this);
}

void TfrmEditCkInfo::fillAutoCode()
{
    // Warehouse names are typed, never numbered; a new warehouse is in use
    // unless the user says otherwise.
    cbbState->setCurrentText(kEnabled);
}

void TfrmEditCkInfo::EditRecord(const QString& code)
{
    TfrmBaseBaseInfoInput::EditRecord(code);
    edtCode->setEnabled(false);
    btnRename->show();
    if (record_) {
        const fb::Row& r = *record_;
        const QString name = r[u"CKNAME"].toString();
        edtCode->setText(name);
        edtAddr->setText(r[u"ADDR"].toString().trimmed());
        edtMan->setText(r[u"CKMAN"].toString().trimmed());
        edtPhone->setText(r[u"CKPHONE"].toString().trimmed());
        edtNote->setText(r[u"CKNOTE"].toString().trimmed());
        // A null state leaves nothing selected; true selects index 0 ("启用") and false index 1
        // ("停用"), matching the item order in the constructor.
        cbbState->setCurrentIndex(r[u"CKSTATE"].isNull() ? -1 : r[u"CKSTATE"].toBool() ? 0 : 1);
        // The box starts ticked only when this warehouse is the current default, compared against
        // the untrimmed CKNAME value.
        chkDefault->setChecked(appContext().settings.defaultCK == name);
    }
    applyListCaptions();
    uiHost().runModal(*this);
}

void TfrmEditCkInfo::chooseKeeper()
{
    TfrmSelectEmp picker(dm_, this);
    // Cancelling the picker, or confirming without a chosen employee, leaves the keeper field
    // unchanged.
    if (!picker.ShowMe())
        return;
    if (const auto emp = picker.chosen())
        edtMan->setText(emp->empName);
}

bool TfrmEditCkInfo::CheckInput()
{
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("仓库名称不能为空。"));
        edtCode->setFocus();
        return false;
    }
    // The keeper is required, unlike the address, phone and note.
    if (edtMan->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("仓管员不能为空。"));
        edtMan->setFocus();
        return false;
    }
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择使用状态。"));
        cbbState->setFocus();
        return false;
    }
    // Only a new warehouse can collide; when editing, the name field is locked.
    if (FOpt == TOpType::otAdd
        && dm_.HaveValue(QStringLiteral("zlckinfo"), QStringLiteral("ckname"), edtCode->text().trimmed())) {
        ShowWarning(QStringLiteral("已存在该仓库名称，请重新输入一个。"));
        edtCode->setFocus();
        edtCode->selectAll();
        return false;
    }
    return true;
}

WarehouseRecord TfrmEditCkInfo::inputs() const
{
    WarehouseRecord r;
    r.name = edtCode->text().trimmed();
    r.addr = edtAddr->text().trimmed();
    r.keeper = edtMan->text().trimmed();
    r.phone = edtPhone->text().trimmed();
    r.note = edtNote->text().trimmed();
    r.enabled = cbbState->currentText() == kEnabled;
    return r;
}

void TfrmEditCkInfo::applyDefaultWarehouse(const QString& name)
{
    // Nothing happens unless the box is ticked, so a save never clears an existing default.
    if (!chkDefault->isChecked())
        return;
    try {
        RunningDefaults::setDefaultWarehouse(appContext(), name);
    } catch (const std::exception& e) {
        // A failure here is only a warning: the warehouse is already saved and the caller still
        // reports success.
        ShowWarning(QStringLiteral("提示：") + errorText(e));
    }
    // Unticked in every case, so a later save in the same dialog does not set the default again
    // unless the user ticks it.
    chkDefault->setChecked(false);
}

bool TfrmEditCkInfo::SaveNew()
{
    // Read once before the store call, so the name made the default is the same one that was
    // saved.
    const WarehouseRecord r = inputs();
    try {
        WarehouseStore::insert(dm_.db(), r, appContext().op.name, NowText());
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    // Counted only after the store accepts the record; savedCount reports the total.
    ++saved_;
    applyDefaultWarehouse(r.name);
    return true;
}

bool TfrmEditCkInfo::SaveEdit()
{
    const WarehouseRecord r = inputs();
    try {
        WarehouseStore::update(dm_.db(), r, appContext().op.name, NowText());
    } catch (const fb::Error& e) {
        // A unique violation gets its own warning; every other database error is shown with the
        // engine's message.
        if (e.isUniqueViolation())
            ShowWarning(QStringLiteral("系统已存在相同仓库，请重新输入。"));
        else
            ShowError(QStringLiteral("错误信息：") + e.message());
        return false;
    }
    ++saved_;
    applyDefaultWarehouse(r.name);
    return true;
}

void TfrmEditCkInfo::renameClicked()
{
    const auto answer = uiHost().askText(QStringLiteral("名称修改"), QStringLiteral("请输入一个新的名称"));
    const QString newName = answer ? answer->trimmed() : QString();
    if (newName.isEmpty())
        return;
    // Captured before the field changes: the store needs it to find the warehouse, and the
    // default-warehouse setting is compared against it.
    const QString oldName = edtCode->text();
    try {
        if (dm_.HaveValue(QStringLiteral("ZlCkInfo"), QStringLiteral("CKNAME"), newName)) {
            ShowWarning(QStringLiteral("系统已存在该名称，请输入另一个。"));
            return;
        }
        WarehouseStore::rename(dm_.db(), oldName, newName);
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("错误：") + errorText(e));
        return;
    }
    // Any open warehouse list is refreshed so it shows the new name.
    if (TfrmZlCkInfo* list = TfrmZlCkInfo::instance())
        list->RefreshRecord(QString());
    AppContext& app = appContext();
    // The in-memory default follows the rename even when the box is unticked; only a ticked box
    // also saves the new name through RunningDefaults.
    if (app.settings.defaultCK == oldName)
        app.settings.defaultCK = newName;
    edtCode->setText(newName);
    if (chkDefault->isChecked()) {
        try {
            RunningDefaults::setDefaultWarehouse(appContext(), newName);
        } catch (const std::exception& e) {
            ShowWarning(QStringLiteral("提示：") + errorText(e));
        }
    }
    ShowInfo(QStringLiteral("名称修改成功"));
    // The rename is complete, so the dialog closes with acceptance instead of waiting for a save.
    accept();
}
