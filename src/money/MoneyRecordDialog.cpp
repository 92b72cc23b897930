/*
 * Builds and runs the entry dialog for one money record kind. The kind's Family decides which
 * fields exist, and a field the family lacks stays null, so every shared method tests the pointer
 * first. Inputs go through recordFromInputs to MoneyRecordStore for an insert or a replace, and
 * refused turns a rejecting Outcome into a warning. Kinds that confirm get a draft save and a
 * separate confirmation step, which passes the record's fingerprint to MoneyRecordPosting. FIfSave
 * links the two steps: a draft save sets it, confirmation requires it, and the Add button clears
 * it.
 */
#include "money/MoneyRecordDialog.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "framework/FormWidgets.h"
#include "framework/PickerRegistry.h"
#include "framework/Unit_SelectCustom.h"
#include "framework/Unit_SelectEmp.h"
#include "money/MoneyRecordPosting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

using MoneyRecordKinds::Family;

// The list number passed to the named-entry picker when a fee type is chosen.
constexpr int kFeeTypeList = 12;

// Gives the amount field's label, which also begins the amount messages in CheckInput. The final
// empty return is reached only for a value outside the three families.
QString amountWord(Family family)
{
    switch (family) {
    case Family::Opening: return QStringLiteral("期初金额");
    case Family::Advance: return QStringLiteral("本次金额");
    case Family::IncomeExpense: return QStringLiteral("收支金额");
    }
    return {};
}

} // namespace

TfrmMoneyRecordBill::TfrmMoneyRecordBill(Tdm& dm, const MoneyRecordKinds::Kind& kind, QWidget* parent)
    : TfrmBaseBaseInfoInput(dm, parent), kind_(kind)
{
    setObjectName(kind.family == Family::Opening   ? QStringLiteral("frmInitMoneyBill")
                  : kind.family == Family::Advance ? QStringLiteral("frmYsYfMoneyBill")
                                                   : QStringLiteral("frmSZBill"));
    lblCode->setText(QStringLiteral("单据编码"));
    edtCode->setReadOnly(true);
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addField(QStringLiteral("业务日期"), dtpDate);
    // Openings have no settlement account, so cbbBank stays null for them. Its items use the same
    // code)name form that recordFromInputs splits and EditRecord rebuilds to find the matching
    // item.
    if (kind.family != Family::Opening) {
        cbbBank = new QComboBox(this);
        cbbBank->setObjectName(QStringLiteral("cbbBank"));
        addField(QStringLiteral("结算帐户"), cbbBank);
        try {
            fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
            for (const fb::Row& r :
                 fb::query(tr, QStringLiteral("SELECT BANKNAME, BANKCODE FROM ZLBANK WHERE BANKSTATE=TRUE")))
                cbbBank->addItem(r[1].toString().trimmed() + QStringLiteral(")") + r[0].toString().trimmed());
            tr.commit();
        } catch (const fb::Error& e) {
            ShowError(e.message());
        }
    }
    // IncomeExpense gets the type and fee fields, and the other families get a counterpart
    // instead. So edtCustom is null exactly for IncomeExpense, and cbbSzType and edtFeeType are
    // null exactly for the other families.
    if (kind.family == Family::IncomeExpense) {
        cbbSzType = new QComboBox(this);
        cbbSzType->setObjectName(QStringLiteral("cbbSzType"));
        cbbSzType->addItems({QStringLiteral("日常收入"), QStringLiteral("日常支出")});
        cbbSzType->setCurrentIndex(-1);
        addField(QStringLiteral("收支类型"), cbbSzType);
        edtFeeType = new QLineEdit(this);
        edtFeeType->setObjectName(QStringLiteral("edtFeeType"));
        auto* btnFee = makeButton(QStringLiteral("..."), "btnFeeType", this);
        connect(btnFee, &QPushButton::clicked, this, [this] {
            // With no chooser registered, the button does nothing. An empty or blank choice leaves
            // the field as it was.
            if (const auto& choose = PickerRegistry::chooseNamedEntry()) {
                const QString chosen = choose(kFeeTypeList, this).trimmed();
                if (!chosen.isEmpty())
                    edtFeeType->setText(chosen);
            }
        });
        addField(QStringLiteral("费用类型"), withButton(edtFeeType, btnFee));
    } else {
        edtCustom = new QLineEdit(this);
        edtCustom->setObjectName(QStringLiteral("edtCustom"));
        edtCustom->setReadOnly(true);
        auto* btnCustom = makeButton(QStringLiteral("..."), "btnCustom", this);
        connect(btnCustom, &QPushButton::clicked, this, [this] {
            // The counterpart field is read-only, so this picker is its only source, and it always
            // fills the field in code)name form.
            TfrmSelectCustom picker(dm_, this);
            if (picker.ShowMe())
                if (const auto c = picker.chosen())
                    edtCustom->setText(c->codeAndName());
        });
        addField(QStringLiteral("往来单位"), withButton(edtCustom, btnCustom));
    }
    edtEmp = new QLineEdit(this);
    edtEmp->setObjectName(QStringLiteral("edtEmp"));
    edtEmp->setReadOnly(true);
    auto* btnEmp = makeButton(QStringLiteral("..."), "btnEmp", this);
    connect(btnEmp, &QPushButton::clicked, this, [this] {
        TfrmSelectEmp picker(dm_, this);
        if (picker.ShowMe())
            if (const auto e = picker.chosen())
                edtEmp->setText(e->empName.trimmed());
    });
    addField(QStringLiteral("经手人"), withButton(edtEmp, btnEmp));
    edtMoney = new QLineEdit(this);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    // The validator only limits the characters to digits, dots and minus signs. Text such as 1.2.3
    // passes it and is then rejected by Decimal::tryParse in CheckInput.
    edtMoney->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edtMoney));
    addField(amountWord(kind.family), edtMoney);
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    addField(QStringLiteral("摘要说明"), edtNote);

    if (kind.confirms()) {
        btnConfirm = makeButton(QStringLiteral("审核(&Y)"), "btnConfirm", this);
        // Finds the layout row that holds btnSave and inserts the confirm button just after it.
        for (int i = 0; i < layout()->count(); ++i)
            if (auto* row = qobject_cast<QHBoxLayout*>(layout()->itemAt(i)->layout());
                row && row->indexOf(btnSave) >= 0)
                row->insertWidget(row->indexOf(btnSave) + 1, btnConfirm);
        connect(btnConfirm, &QPushButton::clicked, this, [this] { confirmClicked(); });
        // A draft's save says so and keeps the dialog for its confirmation.
        disconnect(btnSave, &QPushButton::clicked, this, nullptr);
        connect(btnSave, &QPushButton::clicked, this, [this] { draftSaveClicked(); });
        // The new record is unsaved, so FIfSave is cleared before reset, and confirmClicked
        // refuses until the new record has been saved.
        connect(btnAdd, &QPushButton::clicked, this, [this] {
            FIfSave = false;
            reset();
        });
    } else {
        connect(btnAdd, &QPushButton::clicked, this, [this] { reset(); });
    }
}

// Puts an edit and its picker button into one margin-free row, so addField receives a single
// widget; the edit takes the extra width.
QWidget* TfrmMoneyRecordBill::withButton(QLineEdit* edit, QPushButton* button)
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit, 1);
    button->setMaximumWidth(30);
    row->addWidget(button);
    return box;
}

// Returns the dialog to a blank new record with today's date, skipping the null fields. Save is
// enabled and add is disabled until a save succeeds.
void TfrmMoneyRecordBill::reset()
{
    setWindowTitle(QStringLiteral("新增记录"));
    FOpt = TOpType::otAdd;
    edtCode->clear();
    dtpDate->setDate(dm_.today());
    for (QLineEdit* e : {edtCustom, edtEmp, edtNote, edtFeeType})
        if (e)
            e->clear();
    if (cbbBank)
        cbbBank->setCurrentIndex(-1);
    // Income and expenses keep their type and start without an amount.
    edtMoney->setText(kind_.family == Family::IncomeExpense ? QString() : QStringLiteral("0"));
    btnSave->setEnabled(true);
    btnAdd->setEnabled(false);
    if (btnConfirm)
        btnConfirm->setEnabled(true);
}

void TfrmMoneyRecordBill::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    reset();
    uiHost().runModal(*this);
}

void TfrmMoneyRecordBill::EditRecord(const QString& code)
{
    TfrmBaseBaseInfoInput::EditRecord(code);
    btnSave->setEnabled(true);
    std::optional<MoneyRecordStore::Record> r;
    try {
        // On a database error, or when no record matches the trimmed code, the dialog is never
        // shown.
        r = MoneyRecordStore::load(dm_.db(), kind_, code.trimmed());
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return;
    }
    if (!r)
        return;
    edtCode->setText(r->billCode);
    dtpDate->setDate(r->date);
    if (edtCustom)
        edtCustom->setText(r->cusCode.isEmpty() ? QString() : r->cusCode + QStringLiteral(")") + r->cusName);
    if (cbbBank)
        cbbBank->setCurrentIndex(cbbBank->findText(r->bankCode + QStringLiteral(")") + r->bankName));
    if (cbbSzType)
        cbbSzType->setCurrentIndex(cbbSzType->findText(r->szType));
    if (edtFeeType)
        edtFeeType->setText(r->feeType);
    edtEmp->setText(r->billMan);
    // An advance shows its amount as plain decimals, the others in the money format.
    edtMoney->setText(kind_.family == Family::Advance ? r->amount.toString()
                                                      : r->amount.format(appContext().settings.moneySet));
    edtNote->setText(r->note);
    uiHost().runModal(*this);
}

MoneyRecordStore::Record TfrmMoneyRecordBill::recordFromInputs() const
{
    MoneyRecordStore::Record r;
    r.billCode = edtCode->text().trimmed();
    r.date = dtpDate->date();
    r.billMan = edtEmp->text().trimmed();
    if (edtCustom) {
        // Splits code)name at ')': C01)Shop gives cusCode C01 and cusName Shop.
        r.cusCode = TextBefore(edtCustom->text(), QStringLiteral(")")).trimmed();
        r.cusName = TextAfter(edtCustom->text(), QStringLiteral(")")).trimmed();
    }
    if (cbbBank && cbbBank->currentIndex() >= 0) {
        r.bankCode = TextBefore(cbbBank->currentText(), QStringLiteral(")")).trimmed();
        r.bankName = TextAfter(cbbBank->currentText(), QStringLiteral(")")).trimmed();
    }
    if (cbbSzType)
        r.szType = cbbSzType->currentIndex() < 0 ? QString() : cbbSzType->currentText();
    if (edtFeeType)
        r.feeType = edtFeeType->text().trimmed();
    // Text that does not parse becomes Decimal(); CheckInput has already refused such input before
    // any save.
    r.amount = Decimal::tryParse(edtMoney->text().trimmed()).value_or(Decimal());
    r.note = edtNote->text().trimmed();
    return r;
}

// Each family runs its checks in a fixed order and stops at the first failure, which is shown as a
// warning; the field is focused when one is given.
bool TfrmMoneyRecordBill::CheckInput()
{
    const auto fail = [](const QString& text, QWidget* focus) {
        ShowWarning(text);
        if (focus)
            focus->setFocus();
        return false;
    };
    const QString word = amountWord(kind_.family);
    const auto amountChecks = [&]() {
        if (edtMoney->text().trimmed().isEmpty())
            return fail(word + QStringLiteral("不能为空。"), edtMoney);
        const auto amount = Decimal::tryParse(edtMoney->text().trimmed());
        // Empty text and unusable text get different messages: 0.00 parses as zero, and abc does
        // not parse, so both lead to the request to enter the amount correctly.
        if (!amount || amount->isZero())
            return fail(QStringLiteral("请正确输入") + word + QStringLiteral("。"), edtMoney);
        return true;
    };
    switch (kind_.family) {
    case Family::Opening:
        if (edtCustom->text().trimmed().isEmpty())
            return fail(QStringLiteral("往来单位不能为空。"), edtCustom);
        if (edtEmp->text().trimmed().isEmpty())
            return fail(QStringLiteral("经办人不能为空。"), edtEmp);
        return amountChecks();
    case Family::Advance:
        if (cbbBank->currentIndex() < 0)
            return fail(QStringLiteral("结算帐户不能为空。"), nullptr);
        if (edtEmp->text().trimmed().isEmpty())
            return fail(QStringLiteral("经办人不能为空。"), edtEmp);
        if (!amountChecks())
            return false;
        // Unlike Opening, Advance checks the counterpart last, after the amount.
        if (edtCustom->text().trimmed().isEmpty())
            return fail(QStringLiteral("请选择往来单位。"), nullptr);
        return true;
    case Family::IncomeExpense:
        if (cbbBank->currentIndex() < 0)
            return fail(QStringLiteral("结算帐户不能为空。"), nullptr);
        if (cbbSzType->currentIndex() < 0)
            return fail(QStringLiteral("请选择收支类型。"), nullptr);
        if (edtFeeType->text().trimmed().isEmpty())
            return fail(QStringLiteral("请选择或输入费用类型。"), nullptr);
        if (edtEmp->text().trimmed().isEmpty())
            return fail(QStringLiteral("经办人不能为空。"), edtEmp);
        return amountChecks();
    }
    return true;
}

// Only Saved lets the save go through. Every other outcome, including a value outside the listed
// cases, is a refusal.
bool TfrmMoneyRecordBill::refused(MoneyRecordStore::Outcome outcome)
{
    using MoneyRecordStore::Outcome;
    switch (outcome) {
    case Outcome::Saved: return false;
    case Outcome::Duplicate: ShowWarning(QStringLiteral("本往来单位已经录入期初，不需要再录。")); return true;
    case Outcome::Confirmed: ShowWarning(kind_.editConfirmed); return true;
    case Outcome::Referenced: ShowWarning(kind_.editReferenced); return true;
    case Outcome::Missing: ShowWarning(QStringLiteral("单据不存在，原因：没保存或已被删除。")); return true;
    }
    return true;
}

bool TfrmMoneyRecordBill::SaveNew()
{
    // The bill code is drawn before the insert and shown on screen. On a refusal the field is
    // cleared, so a retry draws a fresh code.
    const QString code = dm_.GetBillCode(kind_.table, QStringLiteral("BillCode"), kind_.prefix);
    edtCode->setText(code);
    const auto outcome =
        MoneyRecordStore::insertNew(dm_.db(), kind_, recordFromInputs(), appContext().op.name, NowText());
    if (refused(outcome)) {
        edtCode->clear();
        return false;
    }
    return true;
}

bool TfrmMoneyRecordBill::SaveEdit()
{
    return !refused(MoneyRecordStore::replace(dm_.db(), kind_, recordFromInputs(), appContext().op.name, NowText()));
}

void TfrmMoneyRecordBill::draftSaveClicked()
{
    try {
        if (!CheckInput())
            return;
        // CheckInput runs inside the try, so any std::exception thrown while checking or saving
        // ends with the save-failed message.
        const bool saved = FOpt == TOpType::otAdd ? SaveNew() : SaveEdit();
        if (!saved) {
            ShowError(QStringLiteral("保存失败"));
            return;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("保存失败，错误信息：") + errorText(e));
        return;
    }
    // After a draft save, save is disabled and add is offered only for a new record. FIfSave now
    // lets confirmClicked proceed.
    btnSave->setEnabled(false);
    if (FOpt == TOpType::otAdd)
        btnAdd->setEnabled(true);
    FIfSave = true;
    ShowInfo(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
}

void TfrmMoneyRecordBill::confirmClicked()
{
    if (!FIfSave) {
        ShowWarning(QStringLiteral("单据未保存，不能执行审核过程。"));
        return;
    }
    MoneyRecordPosting::Outcome outcome;
    try {
        // What the screen shows is what it saved: any other stored record is not confirmed unseen.
        outcome = MoneyRecordPosting::confirm(
            dm_.db(), kind_.postingTable(), edtCode->text().trimmed(), appContext().op.name,
            MoneyRecordStore::fingerprint(MoneyRecordStore::asStored(kind_, recordFromInputs())));
    } catch (const fb::Error& e) {
        ShowError(e.message());
        ShowError(QStringLiteral("单据（审核）失败！"));
        return;
    }
    if (outcome == MoneyRecordPosting::Outcome::Missing) {
        ShowWarning(QStringLiteral("本单据尚未保存，不能执行审核操作。"));
        return;
    }
    if (outcome == MoneyRecordPosting::Outcome::Changed) {
        ShowWarning(MoneyRecordPosting::outcomeText(outcome, true));
        return;
    }
    // AlreadyInState counts as success, so confirming an already confirmed record ends the same
    // way as a first confirmation.
    if (outcome != MoneyRecordPosting::Outcome::Done && outcome != MoneyRecordPosting::Outcome::AlreadyInState) {
        ShowError(QStringLiteral("单据（审核）失败！"));
        return;
    }
    // Once confirmed, neither save nor confirm stays enabled for this record.
    btnConfirm->setEnabled(false);
    btnSave->setEnabled(false);
    if (FOpt == TOpType::otAdd)
        btnAdd->setEnabled(true);
    ShowInfo(QStringLiteral("单据审核成功,本单已生效！"));
}
