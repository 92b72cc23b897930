/*
 * Implements the receipt and payment entry screen on the base bill form. The constructor adds the
 * partner, account, advance and total fields, attaches a SettlementRowsModel over rows_ to the
 * grid and fills the account combo. The base form then drives ClearBill, showStoredBill,
 * CheckBill, insertBill or replaceBill, and ConfirmBill. Partner and account are kept on screen as
 * code)name text and are split at ')' when a header is built. A successful save stores the
 * fingerprint of what was written in saved_, and ConfirmBill hands it to
 * SettlementPosting::confirm; a failed save clears it.
 */
#include "money/SettlementBillForm.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "framework/FormWidgets.h"
#include "framework/ScreenRegistry.h"
#include "framework/Unit_SelectBill.h"
#include "framework/Unit_SelectCustom.h"
#include "money/SettlementRowsModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace SettlementLines;

namespace {

const QString kIncomplete = QStringLiteral("表格中的业务单据信息填写不完整。");

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

} // namespace

TfrmSettlementBillForm::TfrmSettlementBillForm(Tdm& dm, const QString& kind, QWidget* parent)
    : TfrmBaseBillForm(dm, BillKinds::of(kind), parent), settlement_(*Settlements::find(kind)), rows_(emptyRows())
{
    lblTitle->setText(this->kind().title);
    setWindowTitle(this->kind().title);
    // The model reads the money format through a callback rather than taking a copied value.
    model_ = new SettlementRowsModel(
        rows_, [this] { return formats().money; }, this);
    grid->setRows(model_);
    // Only the amount and note columns take edits, matching the two columns cellEdited accepts.
    grid->setEditableColumns({ColAmount, ColNote});
    grid->setNumericColumns({ColAmount});
    btnGoods->setToolTip(QStringLiteral("选择单据"));
    // Receipts have no goods to scan.
    edtSN->hide();
    // Labels whose buddy is the scan field are hidden along with it.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == edtSN)
            l->hide();

    edtCustom = readOnlyEdit(this, "edtCustom");
    btnCustom = makeButton(QStringLiteral("..."), "btnCustom", this);
    btnCustom->setAccessibleName(QStringLiteral("选择") + this->kind().party);
    btnCustom->setMaximumWidth(30);
    cbbBank = new QComboBox(this);
    cbbBank->setObjectName(QStringLiteral("cbbBank"));
    cbbBank->setEditable(false);
    edtAdvance = readOnlyEdit(this, "edtAdvance");
    chkAdvance = new QCheckBox(settlement_.advanceBox, this);
    chkAdvance->setObjectName(QStringLiteral("chkAdvance"));
    edtBillMoney = readOnlyEdit(this, "edtBillMoney");
    addHeaderField(settlement_.partnerLabel, withPicker(edtCustom, btnCustom), 1, 0, 2)->setBuddy(edtCustom);
    addHeaderField(QStringLiteral("结算帐户 "), cbbBank, 1, 2);
    addHeaderField(settlement_.advanceLabel, edtAdvance, 1, 3);
    addHeaderField(QString(), chkAdvance, 2, 0);
    addFooterField(QStringLiteral("合计金额"), edtBillMoney, 1, 0);
    connect(btnCustom, &QPushButton::clicked, this, [this] { customClicked(); });
    // Pressing Enter in the read-only partner edit also opens the picker.
    connect(edtCustom, &QLineEdit::returnPressed, this, [this] { customClicked(); });

    // Accounts are loaded before InitGrid. The combo ends with no selection, which CheckBill
    // refuses.
    loadAccounts();
    InitGrid();
}

QString TfrmSettlementBillForm::partnerCode() const
{
    // The code is the trimmed text before ')' in the code)name partner text.
    return TextBefore(edtCustom->text(), QStringLiteral(")")).trimmed();
}

void TfrmSettlementBillForm::loadAccounts()
{
    try {
        // A read-only transaction, committed after all rows are read; on an error, the items added
        // so far stay in the combo.
        fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        for (const fb::Row& r :
             fb::query(tr, QStringLiteral("SELECT BANKNAME, BANKCODE FROM ZLBANK WHERE BANKSTATE=TRUE")))
            cbbBank->addItem(r[1].toString().trimmed() + QStringLiteral(")") + r[0].toString().trimmed());
        tr.commit();
    } catch (const fb::Error& e) {
        ShowError(e.message());
    }
    // No account is preselected, even when the query fails.
    cbbBank->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- modes

bool TfrmSettlementBillForm::showStoredBill(const QString& billCode)
{
    // The bill and its documents' current figures are read first. A database error, or a bill that
    // is not found, leaves the screen untouched and returns false.
    std::optional<SettlementStore::Bill> bill;
    std::vector<std::optional<Document>> documents;
    try {
        bill = SettlementStore::load(dm_.db(), billCode.trimmed());
        if (bill)
            documents = documentsOf(dm_.db(), bill->lines);
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return false;
    }
    if (!bill) {
        ShowError(settlement_.loadFailed);
        return false;
    }
    const SettlementStore::Header& h = bill->header;
    edtBillCode->setText(h.billCode);
    dtpDate->setDate(h.date);
    edtMyBillCode->setText(h.myBillCode);
    edtEmp->setText(h.billMan);
    edtNote->setText(h.billNote);
    // A partner with neither code nor name shows as empty text rather than a bare ')'.
    edtCustom->setText(h.cusCode.isEmpty() && h.cusName.isEmpty() ? QString()
                                                                  : h.cusCode + QStringLiteral(")") + h.cusName);
    // The account is selected by matching its code)name text against the combo items; an empty
    // code clears the selection.
    setComboText(cbbBank, h.bankCode.isEmpty() ? QString() : h.bankCode + QStringLiteral(")") + h.bankName);
    chkAdvance->setChecked(h.fromAdvance);
    // The confirmed stamp is shown only when a confirmed bill is opened for viewing.
    setStamp(bill->confirmed && FOpt == TOpType::otView);
    // The live advance balance is fetched only for bills settled from the advance; other bills
    // show 0.
    if (h.fromAdvance)
        showAdvance();
    else
        edtAdvance->setText(QStringLiteral("0"));
    // Any open cell edit is cancelled before rows_ is overwritten by the stored lines.
    grid->cancelEditing();
    load(rows_, settlement_, bill->lines, documents);
    showLines();
    // The total is recomputed from the loaded rows, not taken from the stored header.
    recomputeLines(std::nullopt);
    return true;
}

// ---------------------------------------------------------------- the operations

void TfrmSettlementBillForm::InitGrid()
{
    grid->lines()->setTitles(titles(settlement_));
    grid->setColumnWidth(ColNo, 40);
    grid->setColumnWidth(ColDocument, 150);
}

bool TfrmSettlementBillForm::ClearBill()
{
    // The base form is cleared first, then this screen's own fields.
    TfrmBaseBillForm::ClearBill();
    dtpDate->setDate(dm_.today());
    for (QLineEdit* e : {edtBillCode, edtCustom, edtNote, edtMyBillCode})
        e->clear();
    cbbBank->setCurrentIndex(-1);
    edtBillMoney->setText(QStringLiteral("0"));
    edtAdvance->setText(QStringLiteral("0"));
    chkAdvance->setChecked(false);
    edtEmp->setText(appContext().settings.defaultEmp.trimmed());
    // The grid gets kRowCount numbered empty rows again.
    resetLines(kRowCount);
    return true;
}

// The checks run in a fixed order and stop at the first failure: employee, account, partner,
// advance cover, row completeness, and finally a yes/no question when an amount exceeds a
// document's outstanding figure.
bool TfrmSettlementBillForm::CheckBill()
{
    if (edtEmp->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择经手人。"));
        empClicked();
        return false;
    }
    if (cbbBank->currentIndex() < 0) {
        ShowWarning(QStringLiteral("请选择结算帐户。"));
        cbbBank->showPopup();
        return false;
    }
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowWarning(settlement_.partnerMissing);
        return false;
    }
    if (chkAdvance->isChecked()) {
        // With advance settlement, the rows' total must not exceed the shown balance, and an
        // unparsable balance also fails. For example, a balance of 500.00 against rows totalling
        // 520.00 is refused.
        const auto advance = Decimal::tryParse(edtAdvance->text().trimmed());
        if (!advance || total(rows_) > *advance) {
            ShowWarning(settlement_.advanceShort);
            return false;
        }
    }
    if (!complete(rows_)) {
        ShowWarning(kIncomplete);
        return false;
    }
    // An amount above the outstanding figure only triggers a question; answering no cancels the
    // save.
    return !aboveOutstanding(rows_, settlement_) || AskYesNo(settlement_.aboveOutstanding);
}

SettlementStore::Header TfrmSettlementBillForm::headerFromScreen(const QString& billCode) const
{
    SettlementStore::Header h;
    h.billCode = billCode;
    h.date = dtpDate->date();
    h.myBillCode = edtMyBillCode->text().trimmed();
    h.billMan = edtEmp->text().trimmed();
    h.cusCode = partnerCode();
    // The name is the trimmed text after ')' in the partner text.
    h.cusName = TextAfter(edtCustom->text(), QStringLiteral(")")).trimmed();
    // With no selection the account code and name are both empty; otherwise both are split from
    // the selected item's text.
    const QString bank = cbbBank->currentIndex() < 0 ? QString() : cbbBank->currentText();
    h.bankCode = TextBefore(bank, QStringLiteral(")")).trimmed();
    h.bankName = TextAfter(bank, QStringLiteral(")")).trimmed();
    h.billNote = edtNote->text().trimmed();
    // The total comes from the rows, not from the field showing it.
    h.billMoney = total(rows_);
    h.fromAdvance = chkAdvance->isChecked();
    return h;
}

BillStore::Outcome TfrmSettlementBillForm::insertBill(const QString& code)
{
    const SettlementStore::Header header = headerFromScreen(code);
    const auto lines = toStore(rows_);
    const auto outcome =
        SettlementStore::insertNew(dm_.db(), settlement_, header, lines, appContext().op.name, NowText());
    // saved_ keeps the fingerprint of exactly the header and lines passed to the store, for the
    // confirmation to compare against; any other outcome empties it.
    saved_ = outcome == BillStore::Outcome::Saved ? SettlementStore::fingerprint(settlement_, header, lines)
                                                  : QByteArray();
    return outcome;
}

BillStore::Outcome TfrmSettlementBillForm::replaceBill(const QString& code)
{
    const SettlementStore::Header header = headerFromScreen(code);
    const auto lines = toStore(rows_);
    const auto outcome =
        SettlementStore::replace(dm_.db(), settlement_, header, lines, appContext().op.name, NowText());
    // Same rule as insertBill: only a Saved outcome keeps a fingerprint.
    saved_ = outcome == BillStore::Outcome::Saved ? SettlementStore::fingerprint(settlement_, header, lines)
                                                  : QByteArray();
    return outcome;
}

bool TfrmSettlementBillForm::ConfirmBill()
{
    const QString code = edtBillCode->text().trimmed();
    SettlementPosting::Result result;
    try {
        // A bill with no rows in SKFKBILL_2 is refused before any posting is attempted.
        if (!dm_.HaveValue(QStringLiteral("SKFKBILL_2"), QStringLiteral("BILLCODE"), code)) {
            ShowWarning(QStringLiteral("单据明细信息保存失败，不能审核，请在单据列表界面删除本单据后重新录入"));
            return false;
        }
        result = SettlementPosting::confirm(dm_.db(), code, appContext().op.name, saved_);
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return false;
    } catch (const DecimalError& e) {
        ShowError(e.message());
        return false;
    }
    // Any outcome other than Done, including a bill that is already confirmed, is shown as a
    // refusal and leaves the buttons unchanged.
    if (result.outcome != SettlementPosting::Outcome::Done) {
        ShowWarning(SettlementPosting::refusalText(settlement_, result));
        return false;
    }
    // The base form marks the bill confirmed only after posting succeeds; save and confirm are
    // then disabled.
    TfrmBaseBillForm::ConfirmBill();
    btnConfir->setEnabled(false);
    btnSave->setEnabled(false);
    ShowInfo(QStringLiteral("审核成功"));
    return true;
}

void TfrmSettlementBillForm::PrintBill()
{
    const ScreenRegistry::PrintBill& print = ScreenRegistry::printBill();
    // Without a registered print callback, printing does nothing.
    if (!print)
        return;
    const QString code = edtBillCode->text().trimmed();
    try {
        // The bill must already exist in SKFKBILL, so an unsaved or deleted bill is not printed.
        if (code.isEmpty() || !dm_.HaveValue(QStringLiteral("SKFKBILL"), QStringLiteral("BILLCODE"), code)) {
            ShowError(QStringLiteral("单据不存在，原因：没保存或已被删除。"));
            return;
        }
        print(dm_, this, kind().code, code);
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("打印出错，错误信息：") + e.message());
    }
}

// ---------------------------------------------------------------- rows, partner, documents

void TfrmSettlementBillForm::recomputeLines(std::optional<int>)
{
    if (!edtBillMoney) // the grid moves to its rows before the fields exist
        return;
    // The total uses the same rule as the save: only filled rows count.
    edtBillMoney->setText(BillLines::showKeeping(total(rows_), formats().money));
}

bool TfrmSettlementBillForm::cellEdited(int row, int column, const QString& text, bool)
{
    // Returning false rejects the edit. This happens for a row out of range, an amount that is not
    // a number, or any column other than amount and note.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return false;
    Row& r = rows_[static_cast<size_t>(row)];
    if (column == ColAmount) {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            // An empty amount clears the row's amount. The row then drops out of the total, and
            // toStore leaves it out.
            r.amount.reset();
        } else {
            const auto number = BillLines::parseNumber(t);
            if (!number) {
                ShowWarning(BillLines::notANumberText(t));
                return false;
            }
            r.amount = *number;
        }
    } else if (column == ColNote) {
        // The note is kept as typed; toStore trims it.
        r.note = text;
    } else {
        return false;
    }
    showLines();
    recomputeLines(std::nullopt);
    return true;
}

void TfrmSettlementBillForm::customClicked()
{
    TfrmSelectCustom picker(dm_, this);
    if (!picker.ShowMe())
        return;
    // A picked partner replaces the text and refreshes the advance balance; cancelling the picker
    // changes neither.
    if (const auto c = picker.chosen()) {
        edtCustom->setText(c->codeAndName());
        showAdvance();
    }
}

void TfrmSettlementBillForm::showAdvance()
{
    try {
        edtAdvance->setText(BillLines::showKeeping(advanceOf(dm_.db(), settlement_, partnerCode()), formats().money));
    } catch (const fb::Error& e) {
        ShowError(e.message());
    }
}

void TfrmSettlementBillForm::goodsButtonClicked()
{
    // A partner is required first, because the bill picker is limited to that partner's code.
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowWarning(settlement_.pickPartner);
        return;
    }
    TfrmSelectBill picker(dm_, this);
    picker.FCusCode = partnerCode();
    if (!picker.ShowMe(settlement_.pickerKind))
        return;
    std::vector<Document> chosen;
    for (const PickedBill& b : picker.chosenBills())
        chosen.push_back({b.billCode, b.billMoney, b.yhMoney, b.ysMoney, b.getedMoney, b.noMoney});
    grid->cancelEditing();
    const int current = grid->currentRow();
    // The current row matters to place: a single pick overwrites it, and it is skipped by the
    // duplicate check.
    const PlaceResult placed = place(rows_, settlement_, chosen, current);
    // place checks every pick before it changes any row, so after a duplicate nothing has been
    // placed.
    if (!placed.duplicate.isEmpty()) {
        ShowWarning(QStringLiteral("表格中已存在相同业务单据信息，请重新选择。单号：") + placed.duplicate);
        return;
    }
    showLines();
    // When rows ran out, the picks placed before that point are kept.
    if (placed.truncated)
        ShowWarning(QStringLiteral("您批量选择的信息条数已超出表格现有的空行数，部份被截断，请在下一张单中录入。"));
    // Focus moves to the amount cell of the current row, or of the first row when no row is
    // current.
    grid->setCurrentCell(std::max(current, 0), ColAmount);
    recomputeLines(std::nullopt);
}
