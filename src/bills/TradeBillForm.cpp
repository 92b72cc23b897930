/*
 * Runs the entry screen for trade bills on top of the goods bill form: the constructor builds the
 * partner, contact, warehouse and list fields and lays out the rebate and whole-bill discount only
 * for kinds that use them. textBindings() and amountBindings() pair each header column with its
 * widget and its TradeBillStore::Header member, and loadBill, ClearBill, headerFromScreen and
 * ApplyListCaptions all loop over them, so a field added there is loaded, cleared, saved and
 * captioned together. insertBill and replaceBill store the bill and keep its fingerprint in
 * saved_, which postSaved passes on to TradeBillPosting::confirm. Totals are worked out from
 * lines(); when they overflow, the total fields are cleared and CheckBill refuses the save.
 */
#include "bills/TradeBillForm.h"

#include "bills/BillScreens.h"
#include "bills/TradeBillPosting.h"
#include "common/BillQueries.h"
#include "common/Common.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Transaction.h"
#include "framework/FormWidgets.h"
#include "framework/ScreenRegistry.h"
#include "framework/Unit_QueryPrice.h"
#include "framework/Unit_SelectDBill.h"
#include "framework/Unit_SelectSp.h"
#include "masterdata/NamedListKinds.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

using namespace BillLines;

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    // The object name lets the widget be found by name.
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* listCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // Not editable, so only items loaded from the named lists can be chosen.
    c->setEditable(false);
    return c;
}

// Money fields take digits, the point and a sign only.
void numbersOnly(QLineEdit* edit)
{
    // The pattern checks characters, not order, so text like "1-2" passes; parseNumber and
    // Decimal::parse still judge it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
}

// Empty is 0; any other text must be a number.
Decimal amountOf(const QLineEdit* edit)
{
    const QString t = edit->text().trimmed();
    // Empty or blank text gives zero; anything else goes to Decimal::parse.
    return t.isEmpty() ? Decimal() : Decimal::parse(t);
}

} // namespace

TfrmTradeBillForm::TfrmTradeBillForm(Tdm& dm, const BillKinds::Kind& kind, QWidget* parent)
    : TfrmGoodsBillForm(dm, kind, parent)
{
    lblTitle->setText(kind.title);
    setWindowTitle(kind.title);

    edtCustom = lineEdit(this, "edtCustom");
    // The partner is set only through the picker, which fills it as "code)name".
    edtCustom->setReadOnly(true);
    btnCustom = makeButton(QStringLiteral("..."), "btnCustom", this);
    btnCustom->setAccessibleName(QStringLiteral("选择") + kind.party);
    btnCustom->setMaximumWidth(30);
    QWidget* custom = withPicker(edtCustom, btnCustom);
    edtAddr = lineEdit(this, "edtAddr");
    edtPhone = lineEdit(this, "edtPhone");
    edtMan = lineEdit(this, "edtMan");
    cbbCK = makeWarehouseCombo("cbbCK");
    cbbMoneyType = listCombo(this, "cbbMoneyType");
    cbbShType = listCombo(this, "cbbShType");
    cbbCarNo = listCombo(this, "cbbCarNo");
    edtDBillCode = lineEdit(this, "edtDBillCode");
    edtFpCode = lineEdit(this, "edtFpCode");
    edtWlMoney = lineEdit(this, "edtWlMoney");
    edtBillQty = lineEdit(this, "edtBillQty");
    edtBillMoney = lineEdit(this, "edtBillMoney");
    edtYhMoney = lineEdit(this, "edtYhMoney");
    edtYsMoney = lineEdit(this, "edtYsMoney");
    edtDiscount = lineEdit(this, "edtDiscount");
    // These show figures worked out from the lines, so they are not typed.
    for (QLineEdit* e : {edtBillQty, edtBillMoney, edtYsMoney})
        e->setReadOnly(true);
    for (QLineEdit* e : {edtWlMoney, edtYhMoney, edtDiscount})
        numbersOnly(e);
    edtDiscount->setPlaceholderText(QStringLiteral("（如：0.8即整单商品打8折）"));
    edtDiscount->setToolTip(edtDiscount->placeholderText());

    edtCustom->setAccessibleName(kind.partnerLabel);
    // The partner spans two grid columns, with its label bound to the edit.
    addHeaderField(kind.partnerLabel, custom, 1, 0, 2)->setBuddy(edtCustom);
    addHeaderField(QStringLiteral("联  系  人"), edtMan, 1, 2);
    addHeaderField(QStringLiteral("联系电话"), edtPhone, 1, 3);
    addHeaderField(QStringLiteral("联系地址"), edtAddr, 2, 0, 2);
    addHeaderField(kind.warehouseLabel, cbbCK, 2, 2);
    addHeaderField(QStringLiteral("结算方式"), cbbMoneyType, 2, 3);
    addHeaderField(QStringLiteral("送货方式"), cbbShType, 3, 0);
    addHeaderField(QStringLiteral("送货车号"), cbbCarNo, 3, 1);
    addHeaderField(kind.orderLabel, edtDBillCode, 3, 2);
    addHeaderField(QStringLiteral("发票号码"), edtFpCode, 3, 3);
    if (QLabel* emp = labelOf(edtEmp))
        emp->setText(QStringLiteral("经  手  人"));
    addFooterField(QStringLiteral("合计数量"), edtBillQty, 1, 0);
    addFooterField(QStringLiteral("合计金额"), edtBillMoney, 1, 1);
    // For kinds without a rebate both fields stay hidden, and headerFromScreen stores a zero
    // rebate.
    if (kind.rebate) {
        addFooterField(QStringLiteral("优惠金额"), edtYhMoney, 1, 2);
        addFooterField(kind.dueLabel, edtYsMoney, 1, 3);
    } else {
        edtYhMoney->hide();
        edtYsMoney->hide();
    }
    addFooterField(QStringLiteral("运输费用"), edtWlMoney, 2, 0);
    if (kind.discountAll)
        addFooterField(QStringLiteral("一键打折"), edtDiscount, 2, 1, 2);
    else
        edtDiscount->hide();

    connect(btnCustom, &QPushButton::clicked, this, [this] { customClicked(); });
    // textEdited fires only on typing, so setText in loadBill or ClearBill does not recompute the
    // due amount or reprice the lines.
    connect(edtYhMoney, &QLineEdit::textEdited, this, [this] { rebateEdited(); });
    connect(edtDiscount, &QLineEdit::textEdited, this, [this] { discountAllEdited(); });

    // The list combos are filled before the grid is set up.
    loadNamedLists();
    InitGrid();
}

void TfrmTradeBillForm::loadNamedLists()
{
    // Each combo is filled from ZLTYPE rows of its list type, ordered by ID and trimmed.
    const std::pair<QComboBox*, int> lists[] = {{cbbMoneyType, NamedListKinds::kMoneyType},
                                                {cbbShType, NamedListKinds::kDeliveryType},
                                                {cbbCarNo, NamedListKinds::kCarNo}};
    try {
        fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        for (const auto& [combo, type] : lists) {
            for (const fb::Row& r :
                 fb::query(tr, QStringLiteral("SELECT TYPENAME FROM ZLTYPE WHERE \"TYPE\"=:t ORDER BY ID"),
                           {{QStringLiteral("t"), type}}))
                combo->addItem(r[0].toString().trimmed());
            // No item is selected, so an empty field stays empty until a value is chosen or
            // loaded.
            combo->setCurrentIndex(-1);
        }
        tr.commit();
    } catch (const fb::Error&) {
        // the lists stay empty; a stored value still shows
    }
}

QString TfrmTradeBillForm::warehouse() const
{
    return warehouseOf(cbbCK);
}

QString TfrmTradeBillForm::partnerCode() const
{
    // The text before ")" is the code, e.g. "C001)name" gives "C001".
    return TextBefore(edtCustom->text(), QStringLiteral(")")).trimmed();
}

// ---------------------------------------------------------------- modes

void TfrmTradeBillForm::CopyRecord(const QString& ABillCode)
{
    // A copy opens in add mode on a cleared screen; the screen is shown only when the source bill
    // was found.
    enterMode(TOpType::otAdd);
    ClearBill();
    if (!loadBill(ABillCode, true))
        return;
    showModally();
}

std::vector<TfrmTradeBillForm::TextBinding> TfrmTradeBillForm::textBindings() const
{
    using H = TradeBillStore::Header;
    return {{"MYBILLCODE", edtMyBillCode, &H::myBillCode},
            {"CUSADDR", edtAddr, &H::cusAddr},
            {"CUSMAN", edtMan, &H::cusMan},
            {"CUSPHONE", edtPhone, &H::cusPhone},
            {"BILLMAN", edtEmp, &H::billMan},
            {"SHTYPE", cbbShType, &H::shType},
            {"MONEYTYPE", cbbMoneyType, &H::moneyType},
            {"DBILLCODE", edtDBillCode, &H::dBillCode},
            {"CARNO", cbbCarNo, &H::carNo},
            {"CKNAME", cbbCK, &H::ckName},
            {"FPCODE", edtFpCode, &H::fpCode},
            {"BILLNOTE", edtNote, &H::billNote}};
}

std::vector<TfrmTradeBillForm::AmountBinding> TfrmTradeBillForm::amountBindings() const
{
    using H = TradeBillStore::Header;
    using F = BillLines::Formats;
    return {{"WLMONEY", edtWlMoney, &H::wlMoney, &F::money},
            {"BILLMONEY", edtBillMoney, &H::billMoney, &F::money},
            {"BILLQTY", edtBillQty, &H::billQty, &F::qty},
            {"YHMONEY", edtYhMoney, &H::yhMoney, &F::money},
            {"YSMONEY", edtYsMoney, &H::ysMoney, &F::money}};
}

bool TfrmTradeBillForm::showStoredBill(const QString& billCode)
{
    return loadBill(billCode, false);
}

bool TfrmTradeBillForm::loadBill(const QString& billCode, bool asCopy)
{
    // A database error goes to the list that opened the screen.
    const auto bill = TradeBillStore::load(dm_.db(), billCode.trimmed());
    // A missing bill leaves the screen as it was and returns false.
    if (!bill)
        return false;
    const TradeBillStore::Header& h = bill->header;
    const Formats f = formats();
    // A copy keeps the cleared code and today's date, so it saves as a new bill.
    if (!asCopy) {
        edtBillCode->setText(h.billCode);
        dtpDate->setDate(h.date);
        // The confirmed stamp shows only when the screen is opened for viewing.
        setStamp(bill->confirmed && FOpt == TOpType::otView);
    }
    // Rebuilt in the "code)name" form that partnerCode() and headerFromScreen split apart again;
    // with neither stored the field stays empty.
    edtCustom->setText(h.cusCode.isEmpty() && h.cusName.isEmpty() ? QString()
                                                                  : h.cusCode + QStringLiteral(")") + h.cusName);
    for (const TextBinding& b : textBindings()) {
        // A copy does not carry over the source's own bill code.
        if (asCopy && b.widget == edtMyBillCode)
            continue;
        // Bindings hold either edits or combos; the widget type picks how the value is set.
        if (auto* edit = qobject_cast<QLineEdit*>(b.widget))
            edit->setText(h.*b.value);
        else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
            setComboText(combo, h.*b.value);
    }
    for (const AmountBinding& b : amountBindings())
        b.widget->setText(showKeeping(h.*b.value, f.*b.format));
    // Old lines are cleared before the stored ones are loaded, then the grid is shown.
    resetLines();
    loadLines(lines(), bill->lines, kind().layout);
    showLines();
    return true;
}

// ---------------------------------------------------------------- the seven operations

bool TfrmTradeBillForm::ClearBill()
{
    // The base form is cleared first, then this screen's fields.
    TfrmBaseBillForm::ClearBill();
    try {
        const Formats f = formats();
        dtpDate->setDate(dm_.today());
        edtBillCode->clear();
        edtCustom->clear();
        edtDiscount->clear();
        edtSN->clear();
        for (const TextBinding& b : textBindings()) {
            if (auto* edit = qobject_cast<QLineEdit*>(b.widget))
                edit->clear();
            else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
                combo->setCurrentIndex(-1);
        }
        // After clearing, the employee and warehouse take the defaults from the settings.
        const SysSettings& s = appContext().settings;
        edtEmp->setText(s.defaultEmp.trimmed());
        setComboText(cbbCK, s.defaultCK);
        for (const AmountBinding& b : amountBindings())
            b.widget->setText(Decimal().format(f.*b.format));
        resetLines();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmTradeBillForm::CheckBill()
{
    // Checks run in order: employee, partner, warehouse, typed amounts, totals, then lines; each
    // failure points the user at the field concerned.
    if (edtEmp->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择经手人。"));
        empClicked();
        return false;
    }
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowWarning(kind().partnerMissing);
        customClicked();
        return false;
    }
    if (warehouse().isEmpty()) {
        ShowWarning(QStringLiteral("请选择仓库"));
        cbbCK->showPopup();
        return false;
    }
    for (const auto& [edit, caption] :
         {std::pair{edtWlMoney, QStringLiteral("运输费用")}, std::pair{edtYhMoney, QStringLiteral("优惠金额")}}) {
        if (edit->text().trimmed().isEmpty()) {
            // A blank amount is stored as zero rather than refused.
            edit->setText(QStringLiteral("0"));
        } else if (!parseNumber(edit->text())) {
            ShowWarning(caption + notANumberText(edit->text()));
            edit->setFocus();
            return false;
        }
    }
    // Totals that cannot be added up are never stored as 0.
    try {
        // Recomputed here so the save does not rely on figures shown earlier.
        showTotalsOf(totals(lines(), kind().layout));
    } catch (const DecimalError&) {
        ShowWarning(tooLargeText());
        return false;
    }
    // showDue clears this field when the due amount overflows, so an empty field means it could
    // not be worked out.
    if (edtYsMoney->text().trimmed().isEmpty()) {
        ShowWarning(tooLargeText());
        return false;
    }
    return linesReadyToSave();
}

TradeBillStore::Header TfrmTradeBillForm::headerFromScreen(const QString& billCode) const
{
    TradeBillStore::Header h;
    h.billCode = billCode;
    h.billType = kind().code;
    h.date = dtpDate->date();
    h.cusCode = partnerCode();
    // The text after ")" is the partner name.
    h.cusName = TextAfter(edtCustom->text(), QStringLiteral(")")).trimmed();
    for (const TextBinding& b : textBindings())
        h.*b.value = fieldText(b.widget);
    // Overwrites the CKNAME value taken from the bindings with warehouseOf(cbbCK).
    h.ckName = warehouse();
    // The figures come from the lines, not from the fields showing them.
    const Totals t = totals(lines(), kind().layout);
    h.billQty = t.qty;
    h.billMoney = t.money;
    h.wlMoney = amountOf(edtWlMoney);
    // Kinds without a rebate store zero whatever the hidden field holds.
    h.yhMoney = kind().rebate ? amountOf(edtYhMoney) : Decimal();
    // The amount due is derived again from the totals and rebate, not read from its field.
    h.ysMoney = amountDue(h.billMoney, h.yhMoney);
    return h;
}

void TfrmTradeBillForm::ApplyListCaptions()
{
    const auto apply = [&](const char* field, QWidget* widget) {
        // A caption found for the table, column and caption flag replaces the label; a blank or
        // missing one leaves it as built.
        const QString caption =
            dm_.captions()
                .first(captionFilter(kind().headTable, QString::fromLatin1(field), kind().captionFlag))
                .value_or(QString())
                .trimmed();
        if (QLabel* label = labelOf(widget); label && !caption.isEmpty())
            label->setText(caption);
    };
    apply("BILLCODE", edtBillCode);
    apply("DDATE", dtpDate);
    // The partner's caption comes from CUSNAME, since the field shows code and name together.
    apply("CUSNAME", edtCustom);
    for (const TextBinding& b : textBindings())
        apply(b.column, b.widget);
    for (const AmountBinding& b : amountBindings())
        apply(b.column, b.widget);

    applyLineCaptions();
}

// ---------------------------------------------------------------- lines and totals

void TfrmTradeBillForm::showTotalsOf(const Totals& totals)
{
    const Formats f = formats();
    edtBillQty->setText(showKeeping(totals.qty, f.qty));
    edtBillMoney->setText(showKeeping(totals.money, f.money));
    // The due amount depends on the money total, so it is refreshed after it.
    showDue();
}

void TfrmTradeBillForm::showDue()
{
    try {
        // Without a rebate the due amount is worked out from a zero rebate.
        const Decimal rebate = kind().rebate ? numberOr0(edtYhMoney->text()) : Decimal();
        edtYsMoney->setText(showKeeping(amountDue(totals(lines(), kind().layout).money, rebate), formats().money));
    } catch (const DecimalError&) {
        // An overflow leaves the field empty, which CheckBill then treats as too large.
        edtYsMoney->clear();
    }
}

void TfrmTradeBillForm::rebateEdited()
{
    showDue();
}

void TfrmTradeBillForm::discountAllEdited()
{
    const QString t = edtDiscount->text().trimmed();
    // Half-typed text ("0.", "-") waits for the next key.
    const auto discount = parseNumber(t);
    if (!discount)
        return;
    // Only lines that hold goods take the discount; recomputeLines then reprices them all.
    for (Line& l : lines())
        if (l.exists())
            l.discount = *discount;
    recomputeLines(std::nullopt);
}

// ---------------------------------------------------------------- goods, customers, prices

QString TfrmTradeBillForm::goodsWarehouse() const
{
    return warehouse();
}

QComboBox* TfrmTradeBillForm::goodsWarehouseCombo() const
{
    return cbbCK;
}

bool TfrmTradeBillForm::readyForGoods()
{
    // Goods can be picked only once a warehouse and, where the kind needs one, a partner are set.
    return requireWarehouse() && requirePartner();
}

void TfrmTradeBillForm::showTotals()
{
    try {
        showTotalsOf(totals(lines(), kind().layout));
    } catch (const DecimalError&) {
        // too large to add up: no totals, and the save stops at them
        for (QLineEdit* e : {edtBillQty, edtBillMoney, edtYsMoney})
            e->clear();
    }
}

StockPosting::Outcome TfrmTradeBillForm::postSaved(const QString& code)
{
    // saved_ is the fingerprint of what this screen last stored; the Changed outcome is meant for
    // a stored bill that no longer matches it.
    return TradeBillPosting::confirm(dm_.db(), code, appContext().op.name, TradeBillPosting::Source::EntryScreen,
                                     saved_);
}

bool TfrmTradeBillForm::requirePartner()
{
    // Passes when the kind does not need a partner before goods, or one is already chosen.
    if (!kind().partnerForGoods || !edtCustom->text().trimmed().isEmpty())
        return true;
    ShowInfo(kind().partnerMissing);
    edtCustom->setFocus();
    return false;
}

void TfrmTradeBillForm::customClicked()
{
    // The picker fills the partner field with its address, phone and contact.
    pickPartner(edtCustom, edtAddr, edtPhone, edtMan);
}

BillStore::Outcome TfrmTradeBillForm::insertBill(const QString& code)
{
    const TradeBillStore::Header header = headerFromScreen(code);
    const auto stored = linesToSave(lines(), kind().layout);
    const auto outcome = TradeBillStore::insertNew(dm_.db(), header, stored, appContext().op.name, NowText());
    // The fingerprint is taken from the same header and lines that were stored; a failed save
    // empties it, so postSaved never passes the fingerprint of a save that did not happen.
    saved_ = outcome == BillStore::Outcome::Saved ? TradeBillStore::fingerprint(header, stored) : QByteArray();
    return outcome;
}

BillStore::Outcome TfrmTradeBillForm::replaceBill(const QString& code)
{
    const TradeBillStore::Header header = headerFromScreen(code);
    const auto stored = linesToSave(lines(), kind().layout);
    const auto outcome = TradeBillStore::replace(dm_.db(), header, stored, appContext().op.name, NowText());
    // The same as insertBill, for a bill that is already stored.
    saved_ = outcome == BillStore::Outcome::Saved ? TradeBillStore::fingerprint(header, stored) : QByteArray();
    return outcome;
}

void TfrmTradeBillForm::priceButtonClicked()
{
    // Recent prices are looked up for the partner, so one must be chosen first.
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowInfo(kind().pricePartnerMissing);
        return;
    }
    const int row = grid->currentRow();
    // The current row must be inside the lines and hold goods.
    const QString goods = row >= 0 && row < static_cast<int>(lines().size())
                              ? lines()[static_cast<size_t>(row)].code.trimmed()
                              : QString();
    if (goods.isEmpty()) {
        ShowInfo(QStringLiteral("请选择该行的商品信息。"));
        return;
    }
    try {
        TfrmQueryPrice picker(dm_, this);
        picker.setFilter(kind().code, goods, partnerCode());
        const auto price = parseNumber(picker.ShowMe());
        // Text that is not a number leaves the price unchanged.
        if (!price)
            return;
        // The chosen price goes on the current line and every line is recomputed.
        lines()[static_cast<size_t>(row)].price = *price;
        recomputeLines(std::nullopt);
    } catch (const fb::Error& e) {
        ShowInfo(QStringLiteral("查询近期价格失败：") + e.message());
    }
}
