/*
 * Builds the entry screen of a stock bill kind and lays out its header fields from the kind: two
 * warehouse combos for a transfer, partner and movement-type fields when the kind has a type
 * label, and for a stock count a device-import command in place of the totals footer. bindings()
 * pairs header columns with widgets and Header members, and loading, clearing, reading back and
 * captioning all walk that same list. Saving stores a Header and stock lines built from the screen
 * and keeps the fingerprint of what was stored in saved_, so the confirmation in postSaved refuses
 * a bill changed since.
 */
#include "bills/StockBillForm.h"

#include "bills/StockBillPosting.h"
#include "common/BillQueries.h"
#include "common/Common.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/FormWidgets.h"
#include "framework/PickerRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace BillLines;

QLineEdit* lineEdit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

TfrmStockBillForm::TfrmStockBillForm(Tdm& dm, const BillKinds::Kind& kind, QWidget* parent)
    : TfrmGoodsBillForm(dm, kind, parent)
{
    lblTitle->setText(kind.title);
    setWindowTitle(kind.title);
    // labelOf may find no label, so the caption is set only when one exists.
    if (QLabel* emp = labelOf(edtEmp))
        emp->setText(QStringLiteral("经  手  人"));

    // A transfer leaves cbbCK null, and transfers() is decided by cbbOutCK being set, so these
    // pointers are what the rest of the form tests to know the kind.
    if (kind.movement == BillKinds::Movement::Transfer) {
        cbbOutCK = makeWarehouseCombo("cbbOutCK");
        cbbInCK = makeWarehouseCombo("cbbInCK");
        addHeaderField(QStringLiteral("调出仓库"), cbbOutCK, 1, 0);
        addHeaderField(QStringLiteral("调入仓库"), cbbInCK, 1, 2);
    } else {
        cbbCK = makeWarehouseCombo("cbbCK");
    }
    // Only kinds with a type label get the partner and type fields; otherwise edtCustom and
    // edtType stay null, and bindings, CheckBill and headerFromScreen test for that.
    if (!kind.typeLabel.isEmpty()) {
        edtCustom = lineEdit(this, "edtCustom", true);
        btnCustom = makeButton(QStringLiteral("..."), "btnCustom", this);
        btnCustom->setAccessibleName(QStringLiteral("选择单位"));
        btnCustom->setMaximumWidth(30);
        edtAddr = lineEdit(this, "edtAddr");
        edtPhone = lineEdit(this, "edtPhone");
        edtMan = lineEdit(this, "edtMan");
        edtType = lineEdit(this, "edtInOutType", true);
        btnType = makeButton(QStringLiteral("..."), "btnInOutType", this);
        btnType->setAccessibleName(QStringLiteral("选择") + kind.typeLabel);
        btnType->setMaximumWidth(30);
        addHeaderField(QStringLiteral("单位名称"), withPicker(edtCustom, btnCustom), 1, 0, 2)->setBuddy(edtCustom);
        addHeaderField(QStringLiteral("联  系  人"), edtMan, 1, 2);
        addHeaderField(QStringLiteral("联系电话"), edtPhone, 1, 3);
        addHeaderField(QStringLiteral("联系地址"), edtAddr, 2, 0, 2);
        addHeaderField(kind.warehouseLabel, cbbCK, 2, 2);
        addHeaderField(kind.typeLabel, withPicker(edtType, btnType), 2, 3)->setBuddy(edtType);
        connect(btnCustom, &QPushButton::clicked, this, [this] { customClicked(); });
        connect(edtCustom, &QLineEdit::returnPressed, this, [this] { customClicked(); });
        connect(btnType, &QPushButton::clicked, this, [this] { typeClicked(); });
    } else if (cbbCK) {
        addHeaderField(kind.warehouseLabel, cbbCK, 1, 0);
    }
    // A stock count gets no totals footer, so edtBillQty and edtBillMoney stay null for it and
    // showTotals has to return before touching them.
    if (counts()) {
        QAction* device = addMoreCommand(QStringLiteral("从盘点机中导入"), "miImportPD");
        connect(device, &QAction::triggered, this, [this] { importFromDevice(); });
    } else {
        edtBillQty = lineEdit(this, "edtBillQty", true);
        edtBillMoney = lineEdit(this, "edtBillMoney", true);
        addFooterField(QStringLiteral("合计数量"), edtBillQty, 1, 0);
        addFooterField(QStringLiteral("合计金额"), edtBillMoney, 1, 1);
    }
    InitGrid();
}

std::vector<TfrmStockBillForm::Binding> TfrmStockBillForm::bindings() const
{
    using H = StockBillStore::Header;
    // The first three entries exist for every kind. The partner entries follow only when edtCustom
    // was built, then either the transfer pair or the single warehouse, so the list matches
    // exactly the widgets the constructor made.
    std::vector<Binding> b = {{"MYBILLCODE", edtMyBillCode, &H::myBillCode},
                              {"BILLMAN", edtEmp, &H::billMan},
                              {"BILLNOTE", edtNote, &H::billNote}};
    if (edtCustom)
        b.insert(b.end(), {{"CUSADDR", edtAddr, &H::cusAddr},
                           {"CUSMAN", edtMan, &H::cusMan},
                           {"CUSPHONE", edtPhone, &H::cusPhone},
                           {"INOUTTYPE", edtType, &H::inOutType}});
    if (transfers())
        b.insert(b.end(), {{"OUTCK", cbbOutCK, &H::outCk}, {"INCK", cbbInCK, &H::inCk}});
    else
        b.push_back({"CKNAME", cbbCK, &H::ckName});
    return b;
}

// ---------------------------------------------------------------- modes

bool TfrmStockBillForm::showStoredBill(const QString& billCode)
{
    // A database error goes to the list that opened the screen.
    const auto bill = StockBillStore::load(dm_.db(), kind(), billCode.trimmed());
    if (!bill)
        return false;
    const StockBillStore::Header& h = bill->header;
    edtBillCode->setText(h.billCode);
    dtpDate->setDate(h.date);
    // The stamp shows only for a confirmed bill opened in view mode; no other mode shows it.
    setStamp(bill->confirmed && FOpt == TOpType::otView);
    // The partner is shown as code, ")" and name, for example "C01)Acme", and headerFromScreen
    // splits it back at the ")". With both parts empty the field stays blank rather than showing a
    // lone ")".
    if (edtCustom)
        edtCustom->setText(h.cusCode.isEmpty() && h.cusName.isEmpty() ? QString()
                                                                      : h.cusCode + QStringLiteral(")") + h.cusName);
    for (const Binding& b : bindings()) {
        // Each binding writes its Header member into its widget through the member pointer, by the
        // widget's type.
        if (auto* edit = qobject_cast<QLineEdit*>(b.widget))
            edit->setText(h.*b.value);
        else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
            setComboText(combo, h.*b.value);
    }
    resetLines();
    loadLines(lines(), bill->lines, kind().layout);
    showLines();
    showTotals();
    return true;
}

// ---------------------------------------------------------------- the operations

bool TfrmStockBillForm::ClearBill()
{
    // The base clear runs first, and this method then restores the kind-specific fields and
    // defaults on top of it.
    TfrmBaseBillForm::ClearBill();
    dtpDate->setDate(dm_.today());
    edtBillCode->clear();
    edtSN->clear();
    if (edtCustom)
        edtCustom->clear();
    for (const Binding& b : bindings()) {
        if (auto* edit = qobject_cast<QLineEdit*>(b.widget))
            edit->clear();
        else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
            combo->setCurrentIndex(-1);
    }
    const SysSettings& s = appContext().settings;
    // The handler comes from the system settings, and so does the warehouse for kinds with a
    // single warehouse.
    edtEmp->setText(s.defaultEmp.trimmed());
    // A transfer starts with no warehouse on either side.
    if (cbbCK)
        setComboText(cbbCK, s.defaultCK);
    resetLines();
    showTotals();
    return true;
}

bool TfrmStockBillForm::CheckBill()
{
    // The checks stop at the first failure, and each one opens the picker or popup of the missing
    // field so the user can fill it at once.
    if (edtEmp->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择经手人。"));
        empClicked();
        return false;
    }
    if (edtType && edtType->text().trimmed().isEmpty()) {
        ShowWarning(kind().typeMissing);
        typeClicked();
        return false;
    }
    if (transfers()) {
        // For a transfer the destination is checked first, then the source, then that the two
        // differ.
        if (warehouseOf(cbbInCK).isEmpty()) {
            ShowWarning(QStringLiteral("请选择调入仓库"));
            cbbInCK->showPopup();
            return false;
        }
        if (warehouseOf(cbbOutCK).isEmpty()) {
            ShowWarning(QStringLiteral("请选择调出仓库"));
            cbbOutCK->showPopup();
            return false;
        }
        if (warehouseOf(cbbOutCK) == warehouseOf(cbbInCK)) {
            ShowWarning(QStringLiteral("调出与调入仓库不能相同"));
            cbbOutCK->showPopup();
            return false;
        }
    } else if (warehouseOf(cbbCK).isEmpty()) {
        ShowWarning(QStringLiteral("请选择仓库"));
        cbbCK->showPopup();
        return false;
    }
    if (!counts()) {
        // Totals that cannot be added up are never stored as 0.
        try {
            (void)totals(lines(), kind().layout);
        } catch (const DecimalError&) {
            ShowWarning(tooLargeText());
            return false;
        }
    }
    // The line checks come last, once every header field has passed.
    return linesReadyToSave();
}

StockBillStore::Header TfrmStockBillForm::headerFromScreen(const QString& billCode) const
{
    StockBillStore::Header h;
    h.billCode = billCode;
    h.date = dtpDate->date();
    if (edtCustom) {
        // Splits the picker's "code)name" text: "C01)Acme" gives code C01 and name Acme.
        h.cusCode = TextBefore(edtCustom->text(), QStringLiteral(")")).trimmed();
        h.cusName = TextAfter(edtCustom->text(), QStringLiteral(")")).trimmed();
    }
    // fieldText reads each bound widget, and for the warehouse combos the following lines
    // overwrite that value with warehouseOf.
    for (const Binding& b : bindings())
        h.*b.value = fieldText(b.widget);
    if (cbbCK)
        h.ckName = warehouseOf(cbbCK);
    if (transfers()) {
        h.outCk = warehouseOf(cbbOutCK);
        h.inCk = warehouseOf(cbbInCK);
    }
    // The figures come from the lines, not from the fields showing them.
    if (!counts()) {
        // totals can throw DecimalError here; CheckBill tries the same sum first and warns and
        // returns false on it.
        const Totals t = totals(lines(), kind().layout);
        h.billQty = t.qty;
        h.billMoney = t.money;
    }
    return h;
}

BillStore::Outcome TfrmStockBillForm::insertBill(const QString& code)
{
    const StockBillStore::Header header = headerFromScreen(code);
    const auto stored = stockLinesToSave(lines(), kind().layout);
    const auto outcome = StockBillStore::insertNew(dm_.db(), kind(), header, stored, appContext().op.name, NowText());
    // saved_ keeps the fingerprint only of a bill that was actually stored. Any other outcome
    // empties it, and post then skips the fingerprint comparison, as it does for a confirmation
    // from the list.
    saved_ = outcome == BillStore::Outcome::Saved ? StockBillStore::fingerprint(kind(), header, stored) : QByteArray();
    return outcome;
}

BillStore::Outcome TfrmStockBillForm::replaceBill(const QString& code)
{
    const StockBillStore::Header header = headerFromScreen(code);
    const auto stored = stockLinesToSave(lines(), kind().layout);
    const auto outcome = StockBillStore::replace(dm_.db(), kind(), header, stored, appContext().op.name, NowText());
    saved_ = outcome == BillStore::Outcome::Saved ? StockBillStore::fingerprint(kind(), header, stored) : QByteArray();
    return outcome;
}

StockPosting::Outcome TfrmStockBillForm::postSaved(const QString& code)
{
    // Passes saved_ so the confirmation posts only the bill this screen stored; a bill changed or
    // deleted since comes back as Changed.
    return StockBillPosting::confirm(dm_.db(), kind(), code, appContext().op.name, saved_);
}

void TfrmStockBillForm::ApplyListCaptions()
{
    // Looks up a custom caption for a header column among the captions of the kind's head table
    // and flag and takes the first match, trimmed. A missing widget, a missing label or an empty
    // caption leaves the default text, so kinds without partner or totals fields skip those
    // entries.
    const auto apply = [&](const char* field, QWidget* widget) {
        if (!widget)
            return;
        const QString caption =
            dm_.captions()
                .first(captionFilter(kind().headTable, QString::fromLatin1(field), kind().captionFlag))
                .value_or(QString())
                .trimmed();
        if (QLabel* label = labelOf(widget); label && !caption.isEmpty())
            label->setText(caption);
    };
    // the fields every bill has, then those bound to the header's columns
    apply("BILLCODE", edtBillCode);
    apply("DDATE", dtpDate);
    apply("CUSNAME", edtCustom);
    apply("BILLQTY", edtBillQty);
    apply("BILLMONEY", edtBillMoney);
    for (const Binding& b : bindings())
        apply(b.column, b.widget);
    applyLineCaptions();
}

// ---------------------------------------------------------------- warehouses, totals, pickers

QString TfrmStockBillForm::goodsWarehouse() const
{
    return warehouseOf(goodsWarehouseCombo());
}

QComboBox* TfrmStockBillForm::goodsWarehouseCombo() const
{
    // A transfer picks goods against its source warehouse, and every other kind against its single
    // warehouse.
    return transfers() ? static_cast<QComboBox*>(cbbOutCK) : cbbCK;
}

bool TfrmStockBillForm::requireDestination()
{
    // Only a transfer needs a destination; every other kind passes.
    if (!transfers() || !warehouseOf(cbbInCK).isEmpty())
        return true;
    ShowInfo(QStringLiteral("请选择调入仓库。"));
    cbbInCK->showPopup();
    return false;
}

bool TfrmStockBillForm::readyForGoods()
{
    // The && short-circuits, so the user is prompted for at most one missing warehouse per
    // attempt.
    return requireWarehouse() && requireDestination();
}

bool TfrmStockBillForm::readyForTypedCode()
{
    return readyForGoods();
}

void TfrmStockBillForm::showTotals()
{
    if (counts())
        return;
    try {
        const Totals t = totals(lines(), kind().layout);
        const Formats f = formats();
        edtBillQty->setText(showKeeping(t.qty, f.qty));
        edtBillMoney->setText(showKeeping(t.money, f.money));
    } catch (const DecimalError&) {
        // too large to add up: no totals, and the save stops at them
        edtBillQty->clear();
        edtBillMoney->clear();
    }
}

void TfrmStockBillForm::customClicked()
{
    pickPartner(edtCustom, edtAddr, edtPhone, edtMan);
}

void TfrmStockBillForm::typeClicked()
{
    const auto& choose = PickerRegistry::chooseNamedEntry();
    // When no chooser is registered, the button does nothing.
    if (!choose)
        return;
    const QString chosen = choose(kind().typeListKind, this).trimmed();
    if (!chosen.isEmpty())
        edtType->setText(chosen);
}

// ---------------------------------------------------------------- the counting device

void TfrmStockBillForm::importFromDevice()
{
    // The goods are looked up in this warehouse, so the import cannot start without one.
    if (warehouseOf(cbbCK).isEmpty()) {
        ShowInfo(QStringLiteral("请选择盘点仓库。"));
        cbbCK->showPopup();
        return;
    }
    ShowInfo(QStringLiteral("提示：导入盘点机数据将会覆盖当前表格数据。"));
    TfrmExportInPD dialog(this);
    uiHost().runModal(dialog);
    // The lines change only when the dialog reports its rows as taken.
    if (dialog.taken())
        fillFromDevice(dialog.counted());
}

void TfrmStockBillForm::fillFromDevice(const std::vector<TfrmExportInPD::Counted>& counted)
{
    // Only rows that fit in the grid are looked up: device row 120 on a 100-line bill is counted
    // later as beyond.
    QStringList barcodes;
    for (const TfrmExportInPD::Counted& c : counted)
        if (c.row <= static_cast<int>(lines().size()))
            barcodes << c.barcode;
    QHash<QString, PickedGoods> goods;
    // The lookup runs before clearLines, so a database error leaves the current lines as they
    // were.
    try {
        goods = BillQueries::countedGoods(dm_.db(), warehouseOf(cbbCK), barcodes);
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return;
    }
    clearLines(lines());
    QStringList missing;
    int beyond = 0;
    const Formats f = formats();
    for (const TfrmExportInPD::Counted& c : counted) {
        if (c.row > static_cast<int>(lines().size())) {
            ++beyond;
            continue;
        }
        const auto found = goods.constFind(c.barcode.trimmed());
        if (found == goods.constEnd()) {
            missing << QStringLiteral("第%1行 %2").arg(c.row).arg(c.barcode.trimmed());
            continue;
        }
        // Device rows are 1-based, so row 3 fills lines()[2]. Rows with the same number write the
        // same line, and the last one wins.
        Line& l = lines()[static_cast<size_t>(c.row - 1)];
        writeGoods(l, *found, kind(), f, PriceRules::fromSettings(appContext().settings));
        // The counted side takes the device's quantity text, parsed.
        l.counted = Decimal::tryParse(c.qtyText.trimmed());
    }
    // Derived figures are recomputed once, after every row has been written.
    recomputeLines(std::nullopt);
    // What did not reach the bill is said, never dropped in silence.
    QString told;
    if (!missing.isEmpty())
        told += QStringLiteral("以下条形码找不到商品，或该商品在盘点仓库没有库存记录，没有导入：\n")
                + missing.mid(0, 20).join(QLatin1Char('\n'))
                + (missing.size() > 20 ? QStringLiteral("\n……共%1条").arg(missing.size()) : QString());
    if (beyond > 0)
        told += (told.isEmpty() ? QString() : QStringLiteral("\n\n"))
                + QStringLiteral("单据最多%1行，第%1行以后的%2条盘点数据没有导入。").arg(lines().size()).arg(beyond);
    if (!told.isEmpty())
        ShowWarning(told);
}
