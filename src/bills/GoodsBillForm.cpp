/*
 * Gives each goods bill screen the same goods handling, while subclasses supply the warehouse, the
 * totals and the posting. Goods come from the picker button, from a code typed into a line or from
 * the barcode field, and each path fills lines through FillSpToGrid and then calls recomputeLines,
 * which recomputes, redraws and shows the totals. Lines of an earlier bill come in through one
 * command per source kind. A save ends with linesReadyToSave; confirming checks the stored lines,
 * posts through postSaved, and only then lets the base screen stamp the bill.
 */
#include "bills/GoodsBillForm.h"

#include "common/BillQueries.h"
#include "common/Common.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/ScreenRegistry.h"
#include "framework/Unit_SelectCustom.h"
#include "framework/Unit_SelectDBill.h"
#include "framework/Unit_SelectSp.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace BillLines;

} // namespace

// The names are quoted straight into the filter, so ("ZLSPINFO", "SPCODE") gives
// FTABLENAME='ZLSPINFO' AND FFIELDNAME='SPCODE'; with an empty flag no FLAG condition is added,
// and captions of any bill kind match.
QString TfrmGoodsBillForm::captionFilter(const QString& table, const QString& field, const QString& flag)
{
    // the program's own table, field and kind names, never the user's text
    QString filter = QStringLiteral("FTABLENAME='%1' AND FFIELDNAME='%2'").arg(table, field);
    if (!flag.isEmpty())
        filter += QStringLiteral(" AND FLAG='%1'").arg(flag);
    return filter;
}

TfrmGoodsBillForm::TfrmGoodsBillForm(Tdm& dm, const BillKinds::Kind& kind, QWidget* parent)
    : TfrmBaseBillForm(dm, kind, parent)
{
    // One command per source kind, named "miFrom" plus the kind and kept in linesFrom_ under the
    // kind so that linesFromCommand can find it; the lambda holds its own copy of the kind.
    for (const BillKinds::Kind::LinesSource& source : kind.linesFrom) {
        QAction* command = addMoreCommand(source.menuText, "miLinesFrom");
        command->setObjectName(QStringLiteral("miFrom") + source.kind);
        linesFrom_.insert(source.kind, command);
        connect(command, &QAction::triggered, this, [this, k = source.kind] { takeLinesFrom(k); });
    }
    const auto c = LineColumns::of(kind.layout);
    QSet<int> typed;
    // A count bill types only what was counted, and Trade15 adds the discount and the discounted
    // price to quantity, price and money; exactly these columns are numeric, and with the code and
    // note columns they are the only editable ones.
    if (kind.layout == BillKinds::Layout::Count)
        typed = {c.counted};
    else if (kind.layout == BillKinds::Layout::Trade15)
        typed = {c.qty, c.price, c.money, c.discount, c.jkPrice};
    else
        typed = {c.qty, c.price, c.money};
    grid->setNumericColumns(typed);
    grid->setEditableColumns(typed + QSet<int>{ColCode, c.note});
}

QLabel* TfrmGoodsBillForm::labelOf(QWidget* field) const
{
    // The first label anywhere below this form whose buddy is the field; nullptr when no label
    // names it.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == field)
            return l;
    return nullptr;
}

void TfrmGoodsBillForm::InitGrid()
{
    static const std::pair<const char*, const char*> goods[] = {
        {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}, {"SPKG", "规格型号"}, {"SPDW", "单位"},
        {"SPSN", "条形码"},     {"SPPINPAI", "品牌"},   {"SPCOLOR", "颜色"}};
    QStringList titles = {QStringLiteral("序号")};
    // Each goods column title comes from GetFieldInfoOnlyOne with the built-in Chinese title and
    // the caption filter for that ZLSPINFO field, trimmed.
    for (const auto& [field, caption] : goods)
        titles << dm_.GetFieldInfoOnlyOne(QString::fromUtf8(caption),
                                          captionFilter(QStringLiteral("ZLSPINFO"), QString::fromLatin1(field)))
                      .trimmed();
    titles << trailingTitles(kind().layout);
    grid->lines()->setTitles(titles);
    grid->setColumnWidth(ColNo, 40);
    grid->setColumnWidth(ColName, 160);
    if (kind().layout == BillKinds::Layout::Trade15)
        grid->setColumnHidden(ColCost, true);
}

void TfrmGoodsBillForm::recomputeLines(std::optional<int> typedAmountRow)
{
    // A bill opened for viewing is never recomputed, so its stored figures stay as they are.
    if (FOpt == TOpType::otView)
        return;
    recompute(lines(), kind().layout, formats(), typedAmountRow);
    showLines();
    showTotals();
}

bool TfrmGoodsBillForm::requireWarehouse()
{
    if (!goodsWarehouse().isEmpty())
        return true;
    // The popup opens at once, so the user can choose the missing warehouse right away.
    ShowInfo(kind().warehouseMissingForGoods);
    goodsWarehouseCombo()->showPopup();
    return false;
}

void TfrmGoodsBillForm::goodsButtonClicked()
{
    if (!readyForGoods())
        return;
    pickGoods(grid->currentRow(), QString());
}

void TfrmGoodsBillForm::codeEntered(int row, const QString& text)
{
    if (!readyForTypedCode())
        return;
    (void)pickGoods(row, text);
}

void TfrmGoodsBillForm::openMatching(DataSet& found, const QString& key) const
{
    // The key is trimmed and wrapped in %, so " 690 " becomes %690% and matches anywhere in any of
    // the seven columns; :ck carries the goods warehouse.
    found.setSql(BillQueries::goodsWithStockSql()
                 + QStringLiteral(" WHERE (a.SPSTATE=TRUE) and (a.IMCode LIKE :k OR a.SpName LIKE :k OR a.SPSN "
                                  "LIKE :k OR a.SPPINPAI LIKE :k OR a.SPNOTE LIKE :k OR a.SpKg LIKE :k OR "
                                  "a.SpCode LIKE :k)"));
    found.setParams({{QStringLiteral("ck"), goodsWarehouse()},
                     {QStringLiteral("k"), QStringLiteral("%") + key.trimmed() + QStringLiteral("%")}});
    found.open(dm_.db());
}

int TfrmGoodsBillForm::pickGoods(int row, const QString& key)
{
    // With a key, the picker is given the matched list and marked as a scan; a database error or a
    // false ShowSpInfo returns 0 and leaves the lines alone.
    TfrmSelectSp picker(dm_, this);
    picker.FCKName = goodsWarehouse();
    if (!key.isEmpty()) {
        picker.bIsSnScan = true;
        try {
            openMatching(picker.dataSet(), key);
        } catch (const fb::Error& e) {
            ShowError(e.message());
            return 0;
        }
    }
    if (!picker.ShowSpInfo(kind().pickerKind))
        return 0;
    // A line that has no goods name yet holds nothing but the search text, so its code is cleared;
    // a line already holding goods keeps its code.
    const std::vector<Goods> goods = picker.chosenGoods();
    // A typed search key is no line of its own.
    if (row >= 0 && row < static_cast<int>(lines().size()) && !key.isEmpty()
        && lines()[static_cast<size_t>(row)].name.trimmed().isEmpty())
        lines()[static_cast<size_t>(row)].code.clear();
    FillSpToGrid(goods, kind().code, goodsWarehouse());
    // on to what is typed next: the quantity, or what a count found
    const int next = kind().layout == BillKinds::Layout::Count ? BillLines::ColCounted : ColQty;
    grid->setCurrentCell(std::max(grid->currentRow(), 0), next);
    grid->setFocus();
    recomputeLines(std::nullopt);
    return static_cast<int>(goods.size());
}

void TfrmGoodsBillForm::codeLeft(int row, const QString& text, const QString& previous)
{
    // Each failure puts the line's earlier code back and redraws, so no unmatched text stays in
    // the grid.
    const auto restore = [&] {
        lines()[static_cast<size_t>(row)].code = previous;
        showLines();
    };
    if (goodsWarehouse().isEmpty()) {
        restore();
        readyForTypedCode();
        return;
    }
    DataSet found;
    try {
        openMatching(found, text);
    } catch (const fb::Error& e) {
        restore();
        ShowError(e.message());
        return;
    }
    if (found.isEmpty()) {
        restore();
        ShowWarning(QStringLiteral("找不到与“%1”相符的商品，请重新输入或选择商品。").arg(text));
        return;
    }
    // Exactly one match fills this row directly, without the picker.
    if (found.rowCount() == 1) {
        grid->setCurrentCell(row, ColCode);
        FillSpToGrid({Goods::fromRow(found.row(0))}, kind().code, goodsWarehouse());
        recomputeLines(std::nullopt);
        return;
    }
    // pickGoods returns 0 on cancel or error and the number chosen otherwise; e.g. typing "690"
    // and choosing two goods gives 2, and the line gets its earlier code back.
    grid->setCurrentCell(row, ColCode);
    // Several goods chosen go to empty lines; this line then keeps its own.
    if (pickGoods(row, text) != 1)
        restore();
}

void TfrmGoodsBillForm::barcodeEntered()
{
    if (!readyForGoods())
        return;
    const QString code = edtSN->text().trimmed();
    // An empty scan does nothing; after a fill the focus returns to the field with its text
    // selected, so the next scan replaces it.
    if (code.isEmpty())
        return;
    FillSpToGrid_SN(code, kind().code, goodsWarehouse());
    recomputeLines(std::nullopt);
    edtSN->setFocus();
    edtSN->selectAll();
}

void TfrmGoodsBillForm::takeLinesFrom(const QString& sourceKind)
{
    const BillKinds::Kind& source = BillKinds::of(sourceKind);
    TfrmSelectDBill picker(dm_, this);
    picker.FstrBillType = source.code;
    if (!picker.ShowMe())
        return;
    // A source without discounts sold or bought at its plain price.
    const bool discounted = source.layout == BillKinds::Layout::Trade15;
    const bool ownDiscounts = kind().layout == BillKinds::Layout::Trade15;
    bool takesPriceAfterDiscount = false;
    for (const BillKinds::Kind::LinesSource& s : kind().linesFrom)
        if (s.kind == source.code)
            takesPriceAfterDiscount = s.atPriceAfterDiscount;
    std::vector<TradeLine> taken;
    for (const PickedLine& p : picker.chosenLines()) {
        TradeLine l;
        static_cast<GoodsItem&>(l) = p;
        l.qty = p.qty;
        // E.g. take a Trade15 source line with price 10, discount 0.9 and discounted price 9: a
        // bill without discounts that takes the price after discount gets price 9 and discount 1,
        // while a Trade15 bill gets price 10, discount 0.9 and discounted price 9; a source line
        // without a discounted price falls back to its price.
        const Decimal jkPrice = discounted ? p.jkPrice.value_or(p.price) : p.price;
        l.price = !ownDiscounts && takesPriceAfterDiscount ? jkPrice : p.price;
        l.discount = ownDiscounts && discounted ? p.jk.value_or(Decimal::fromInt(1)) : Decimal::fromInt(1);
        l.jkPrice = jkPrice;
        l.money = p.money;
        l.note = p.note;
        // The cost is the source's in price for a discounted source, else its plain price.
        l.cost = discounted ? p.inPrice : p.price;
        taken.push_back(l);
    }
    // The user is told when more lines were picked than the bill has lines.
    if (taken.size() > lines().size())
        ShowWarning(truncatedText());
    loadLines(lines(), taken, kind().layout, false);
    recomputeLines(std::nullopt);
}

bool TfrmGoodsBillForm::ConfirmBill()
{
    const QString code = edtBillCode->text().trimmed();
    // The stored lines are checked first: a bill whose lines were not saved cannot be confirmed
    // and has to be deleted from the list.
    const QString noLines = QStringLiteral("单据明细信息保存失败，不能审核，请在单据列表界面删除本单据后重新录入");
    try {
        if (!dm_.HaveValue(kind().lineTable, QStringLiteral("BILLCODE"), code)) {
            ShowWarning(noLines);
            return false;
        }
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("处理失败：") + e.message());
        return false;
    }
    StockPosting::Outcome outcome;
    try {
        // Each failure of posting becomes its own message and leaves the bill unconfirmed; a count
        // mismatch names whether inserting or updating failed.
        outcome = postSaved(code);
    } catch (const StockPosting::CountMismatch& e) {
        ShowError(e.step == StockPosting::CountMismatch::Step::Insert ? QStringLiteral("插入审核失败")
                                                                      : QStringLiteral("更新审核失败"));
        return false;
    } catch (const DecimalError& e) {
        ShowWarning(QStringLiteral("处理失败：") + e.message());
        return false;
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("单据审核失败。") + e.message());
        return false;
    }
    // Any outcome other than Done is shown as the entry screen's text for it and stops here,
    // before the stamp.
    if (outcome != StockPosting::Outcome::Done) {
        ShowWarning(StockPosting::outcomeText(outcome, true, StockPosting::Place::EntryScreen, kind()));
        return false;
    }
    // The stamp only once the bill really is confirmed.
    TfrmBaseBillForm::ConfirmBill();
    btnConfir->setEnabled(false);
    btnSave->setEnabled(false);
    ShowInfo(QStringLiteral("审核成功"));
    return true;
}

void TfrmGoodsBillForm::PrintBill()
{
    const ScreenRegistry::PrintBill& print = ScreenRegistry::printBill();
    if (!print)
        return;
    const QString code = edtBillCode->text().trimmed();
    try {
        // An empty code counts as not stored and is not looked up; only a bill present in the head
        // table is printed.
        if (code.isEmpty() || !dm_.HaveValue(kind().headTable, QStringLiteral("BILLCODE"), code)) {
            ShowError(QStringLiteral("单据不存在，原因：没保存或已被删除。"));
            return;
        }
        print(dm_, this, kind().code, code);
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("打印出错，错误信息：") + e.message());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打印出错，错误信息：") + QString::fromUtf8(e.what()));
    }
}

bool TfrmGoodsBillForm::linesReadyToSave()
{
    // Completeness comes first, so the stock test only ever runs over complete lines.
    if (!linesComplete(lines(), kind().layout)) {
        ShowWarning(kind().linesIncomplete);
        return false;
    }
    return stockTestPasses();
}

bool TfrmGoodsBillForm::stockTestPasses()
{
    // The test runs only for kinds that test stock at saving, and only while the setting iStockTip
    // is 1.
    if (!kind().stockTestAtSave || appContext().settings.iStockTip != 1)
        return true;
    std::vector<std::pair<QString, Decimal>> outgoing;
    for (const Line& l : lines())
        if (l.exists() && l.qty)
            outgoing.emplace_back(l.code.trimmed(), *l.qty);
    // The first shortage the user answers No to stops the save; a database error stops it too.
    try {
        // Each line on its own: two lines of one goods item are not added up.
        for (const BillQueries::Shortage& s : BillQueries::stockShortages(dm_.db(), goodsWarehouse(), outgoing))
            if (!AskYesNo(QStringLiteral("商品【") + s.code
                          + QStringLiteral("】的当前出库数量大于该商品的库存数量，是否继续保存该单据？")))
                return false;
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("提示：") + e.message());
        return false;
    }
    return true;
}

void TfrmGoodsBillForm::applyLineCaptions()
{
    const auto c = LineColumns::of(kind().layout);
    const bool count = kind().layout == BillKinds::Layout::Count;
    // A count bill has no quantity column; it is marked -1 and skipped, and a title changes only
    // where a non-empty caption exists.
    const std::pair<const char*, int> columns[] = {
        {"SPCODE", ColCode},  {"SPNAME", ColName},    {"SPKG", ColSpec},      {"SPDW", ColUnit},
        {"SPSN", ColBarcode}, {"SPPINPAI", ColBrand}, {"SPCOLOR", ColColour}, {"SPQTY", count ? -1 : c.qty},
        {"SPPRICE", c.price}, {"JK", c.discount},     {"JKPRICE", c.jkPrice}, {"SPMONEY", c.money},
        {"SPNOTE", c.note}};
    for (const auto& [field, column] : columns) {
        if (column < 0)
            continue;
        const QString caption = dm_.captions()
                                    .first(captionFilter(QStringLiteral("ZLSPINFO"), QString::fromLatin1(field)))
                                    .value_or(QString())
                                    .trimmed();
        if (!caption.isEmpty())
            grid->lines()->setTitle(column, caption);
    }
}

void TfrmGoodsBillForm::pickPartner(QLineEdit* partner, QLineEdit* address, QLineEdit* phone, QLineEdit* contact)
{
    TfrmSelectCustom picker(dm_, this);
    // Cancelling the picker, or confirming it with no partner chosen, leaves the four fields as
    // they were.
    if (!picker.ShowMe())
        return;
    if (const auto c = picker.chosen()) {
        partner->setText(c->codeAndName());
        address->setText(c->cusAddr);
        phone->setText(c->cusPhone);
        contact->setText(c->cusMan);
    }
}

QString TfrmGoodsBillForm::fieldText(const QWidget* field)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->text().trimmed();
    // A combo with no current item gives empty text, whatever its edit shows; a widget that is
    // neither gives empty text too.
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentIndex() < 0 ? QString() : combo->currentText().trimmed();
    return {};
}

QString TfrmGoodsBillForm::tooLargeText()
{
    return QStringLiteral("单据的合计数量或金额超出了可以保存的范围，请检查表格中的数量、单价和金额。");
}
