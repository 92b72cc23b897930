/*
 * Settlement-account dialog: the constructor builds the form beneath the base class's code row,
 * AddRecord and EditRecord prime the fields and run the dialog modally, CheckInput validates them,
 * and SaveNew or SaveEdit turn the fields into a BankRecord and hand it to BankStore with the
 * operator name and current time. The account code is not editable once saved; changeCodeClicked
 * checks that the new code is free, then calls BankStore::changeCode and closes the dialog.
 * EditRecord fills the fields only if setRecord was called first with the account's row.
 */
#include "masterdata/Unit_EditBank.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/FormWidgets.h"
#include "masterdata/BankStore.h"
#include "masterdata/DialogRows.h"
#include "masterdata/Unit_ZlBank.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
const QString kEnabled = QStringLiteral("启用");

// Read from the application settings on every call, so the balance is shown and rounded with the
// same format the rest of the program uses.
QString moneyFormat()
{
    return appContext().settings.moneySet;
}
} // namespace

TfrmEditBank::TfrmEditBank(Tdm& dm, QWidget* parent) : TfrmBaseBaseInfoInput(dm, parent)
{
    setObjectName(QStringLiteral("frmEditBank"));
    lblCode->setText(QStringLiteral("帐户编码"));
    edtCode->setAccessibleName(QStringLiteral("帐户编码"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    addField(QStringLiteral("帐户名称"), edtName);
    edtInitMoney = new QLineEdit(this);
    edtInitMoney->setObjectName(QStringLiteral("edtInitMoney"));
    // Only digits and the point can be typed; "1.2.3" still gets through and
    // is refused when saved.
    edtInitMoney->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edtInitMoney));
    addField(QStringLiteral("期初余额"), edtInitMoney);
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
    btnChangeCode = makeButton(QStringLiteral("修改编码"), "btnChangeCode", this);
    // Hidden until EditRecord shows it; AddRecord hides it again so a dialog once used for editing
    // does not offer it for a new account.
    btnChangeCode->hide();
    form()->addRow(QString(), btnChangeCode);

    connect(btnChangeCode, &QPushButton::clicked, this, &TfrmEditBank::changeCodeClicked);
}

void TfrmEditBank::applyListCaptions()
{
    QFormLayout* f = form();
    ApplyListCaptions(TfrmZlBank::instance(), {{QStringLiteral("BANKCODE"), lblCode},
                                               {QStringLiteral("BANKNAME"), labelOf(f, edtName)},
                                               {QStringLiteral("INITMONEY"), labelOf(f, edtInitMoney)},
                                               {QStringLiteral("BANKNOTE"), labelOf(f, edtNote)},
                                               {QStringLiteral("BANKSTATE"), labelOf(f, cbbState)}});
}

void TfrmEditBank::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    edtCode->setEnabled(true);
    edtCode->setFocus();
    btnChangeCode->hide();
    fillAutoCode();
    // Captions and the modal run come last, so the dialog opens with its fields and labels already
    // set.
    applyListCaptions();
    uiHost().runModal(*this);
}

void TfrmEditBank::fillAutoCode()
{
    // Account codes are typed, never numbered; a new account is in use
    // unless the user says otherwise.
    cbbState->setCurrentText(kEnabled);
}

void TfrmEditBank::EditRecord(const QString& code)
{
    TfrmBaseBaseInfoInput::EditRecord(code);
    // The code is the key of an existing account, so it is locked here and changed only through
    // btnChangeCode.
    edtCode->setEnabled(false);
    btnChangeCode->show();
    // Without a row from setRecord the fields keep whatever the base class left in them.
    if (record_) {
        const fb::Row& r = *record_;
        edtCode->setText(r[u"BANKCODE"].toString());
        edtName->setText(r[u"BANKNAME"].toString().trimmed());
        edtInitMoney->setText(r[u"INITMONEY"].toDecimal().format(moneyFormat()));
        edtNote->setText(r[u"BANKNOTE"].toString().trimmed());
        // A null state leaves nothing selected so the user must choose; true selects index 0
        // ("启用") and false index 1 ("停用"), which depends on the item order set in the constructor.
        cbbState->setCurrentIndex(r[u"BANKSTATE"].isNull() ? -1 : r[u"BANKSTATE"].toBool() ? 0 : 1);
    }
    applyListCaptions();
    uiHost().runModal(*this);
}

bool TfrmEditBank::CheckInput()
{
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("帐户编码不能为空。"));
        edtCode->setFocus();
        return false;
    }
    if (edtName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("帐户名称不能为空。"));
        edtName->setFocus();
        return false;
    }
    // An empty balance is written back into the field as "0" before inputs() parses it, so leaving
    // it blank saves zero instead of failing to parse.
    if (edtInitMoney->text().trimmed().isEmpty())
        edtInitMoney->setText(QStringLiteral("0"));
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择使用状态。"));
        cbbState->setFocus();
        return false;
    }
    // Only a new account can collide; when editing, the code field is locked.
    if (FOpt == TOpType::otAdd
        && dm_.HaveValue(QStringLiteral("zlbank"), QStringLiteral("BankCode"), edtCode->text().trimmed())) {
        ShowWarning(QStringLiteral("已存在该结算帐户编码，请重新输入一个。"));
        edtCode->setFocus();
        edtCode->selectAll();
        return false;
    }
    return true;
}

BankRecord TfrmEditBank::inputs() const
{
    BankRecord r;
    r.code = edtCode->text().trimmed();
    r.name = edtName->text().trimmed();
    r.note = edtNote->text().trimmed();
    // Rounded half away from zero to the money format's decimals: with two decimals, 1.005 becomes
    // 1.01 and -1.005 becomes -1.01.
    r.initMoney = Decimal::parse(edtInitMoney->text()).roundedHalfAway(Decimal::decimalsOf(moneyFormat()));
    // Any text other than exactly "启用" saves the account as disabled.
    r.enabled = cbbState->currentText() == kEnabled;
    return r;
}

bool TfrmEditBank::SaveNew()
{
    try {
        BankStore::insert(dm_.db(), inputs(), appContext().op.name, NowText());
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    return true;
}

bool TfrmEditBank::SaveEdit()
{
    try {
        BankStore::update(dm_.db(), inputs(), appContext().op.name, NowText());
    } catch (const fb::Error& e) {
        // A unique violation gets its own warning; every other database error is shown with the
        // engine's message.
        if (e.isUniqueViolation())
            ShowWarning(QStringLiteral("系统已存在相同编码，请重新输入。"));
        else
            ShowError(QStringLiteral("错误信息：") + e.message());
        return false;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("错误信息：") + errorText(e));
        return false;
    }
    return true;
}

void TfrmEditBank::changeCodeClicked()
{
    const auto answer = uiHost().askText(QStringLiteral("编码修改"), QStringLiteral("请输入一个新的编码"));
    // A cancelled prompt and a blank answer both leave everything unchanged.
    const QString newCode = answer ? answer->trimmed() : QString();
    if (newCode.isEmpty())
        return;
    try {
        // The existence check and the change share one try block, so a database error from either
        // is reported the same way and the field is left alone.
        if (dm_.HaveValue(QStringLiteral("ZlBank"), QStringLiteral("BankCode"), newCode)) {
            ShowWarning(QStringLiteral("系统已存在该编码，请输入另一个。"));
            return;
        }
        BankStore::changeCode(dm_.db(), edtCode->text(), newCode);
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("错误：") + errorText(e));
        return;
    }
    // The field shows the new code before the dialog closes; the list window is not refreshed
    // here, which is why the message tells the user to refresh it.
    edtCode->setText(newCode);
    ShowInfo(QStringLiteral("编码修改成功，刷新资料窗口将会看到已修改的编码。"));
    accept();
}
