#include "bills/BillLines.h"

#include "data/AppContext.h"
#include "data/fb/Row.h"

#include <functional>

namespace BillLines {

namespace {

bool filled(const Cells& cells, int row, int column)
{
    return column < cells.columnCount() && !cells.text(row, column).trimmed().isEmpty();
}

// Empty text is 0; anything else must be a number.
Decimal numberOrThrow(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? Decimal() : Decimal::parse(t);
}

} // namespace

int columnCount(Layout layout)
{
    return layout == Layout::Trade15 ? 15 : 12;
}

QStringList trailingTitles(Layout layout)
{
    switch (layout) {
    case Layout::Trade15:
        return {QStringLiteral("数量"),
                QStringLiteral("单价"),
                QStringLiteral("折扣"),
                QStringLiteral("折后价"),
                QStringLiteral("金额"),
                QStringLiteral("备注"),
                QString()};
    case Layout::Simple12:
    case Layout::None:
        return {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注")};
    case Layout::Count:
        return {QStringLiteral("系统库存"), QStringLiteral("实际库存"), QStringLiteral("损溢数量"),
                QStringLiteral("备注")};
    }
    return {};
}

LineColumns LineColumns::of(Layout layout)
{
    LineColumns c;
    if (layout == Layout::Trade15) {
        c.discount = ColDiscount;
        c.jkPrice = ColJkPrice;
        c.money = ColMoney;
        c.note = ColNote;
        c.cost = ColCost;
    }
    return c;
}

Formats Formats::fromSettings(const SysSettings& s)
{
    return {s.priceSet, s.countSet, s.moneySet};
}

PriceRules PriceRules::fromSettings(const SysSettings& s)
{
    return {s.iOutPriceInCos == 1, s.iInPriceInCos == 1};
}

QString showKeeping(const Decimal& value, const QString& format)
{
    const int decimals = Decimal::decimalsOf(format);
    return value.roundedTo(decimals) == value ? value.toFixed(decimals) : value.toString();
}

Decimal numberOr0(const QString& text)
{
    return Decimal::tryParse(text).value_or(Decimal());
}

std::optional<Decimal> parseNumber(const QString& text)
{
    return Decimal::tryParse(text);
}

QString notANumberText(const QString& text)
{
    return QStringLiteral("“%1”不是有效的数字，请重新输入。").arg(text.trimmed());
}

Goods Goods::fromRow(const fb::Row& row)
{
    const auto text = [&](QStringView name) { return row.has(name) ? row[name].toString() : QString(); };
    const auto number = [&](QStringView name) {
        return row.has(name) && !row[name].isNull() ? row[name].toDecimal() : Decimal();
    };
    Goods g;
    g.code = text(u"SPCODE");
    g.name = text(u"SPNAME");
    g.spec = text(u"SPKG");
    g.unit = text(u"SPDW");
    g.barcode = text(u"SPSN");
    g.brand = text(u"SPPINPAI");
    g.colour = text(u"SPCOLOR");
    g.note = text(u"SPNOTE");
    g.inPrice = number(u"SPINPRICE");
    g.outPrice = number(u"SPOUTPRICE");
    g.stockQty = number(u"SPQTY");
    g.cost = number(u"SPPRICE");
    return g;
}

bool lineExists(const Cells& cells, int row)
{
    return filled(cells, row, ColCode);
}

int firstEmptyRow(const Cells& cells)
{
    for (int row = 0; row < cells.rowCount(); ++row)
        if (!lineExists(cells, row))
            return row;
    return -1;
}

int lineCount(const Cells& cells)
{
    int n = 0;
    for (int row = 0; row < cells.rowCount(); ++row)
        n += lineExists(cells, row) ? 1 : 0;
    return n;
}

int rowOfCode(const Cells& cells, const QString& code)
{
    const QString wanted = code.trimmed();
    for (int row = 0; row < cells.rowCount(); ++row)
        if (lineExists(cells, row) && cells.text(row, ColCode).trimmed() == wanted)
            return row;
    return -1;
}

void writeGoods(Cells& cells, int row, const Goods& g, const BillKinds::Kind& kind, const Formats& f,
                const PriceRules& rules)
{
    using BillKinds::FillPrice;
    const int n = cells.columnCount();
    const auto put = [&](int column, const QString& text) {
        if (column >= 0 && column < n)
            cells.setText(row, column, text);
    };
    for (int column = ColCode; column < n; ++column)
        put(column, QString());
    put(ColCode, g.code.trimmed());
    put(ColName, g.name);
    put(ColSpec, g.spec);
    put(ColUnit, g.unit);
    put(ColBarcode, g.barcode);
    put(ColBrand, g.brand);
    put(ColColour, g.colour);
    if (kind.fill == FillPrice::None)
        return;
    if (kind.fill == FillPrice::StockQty) {
        put(ColQty, showKeeping(g.stockQty, f.qty));
        put(ColNote12, g.note);
        return;
    }

    const bool sale = kind.fill == FillPrice::Sale || kind.fill == FillPrice::SaleOrCost;
    const Decimal& listPrice = sale ? g.outPrice : g.inPrice;
    const bool atCost = (kind.fill == FillPrice::SaleOrCost && rules.outAtCost)
                        || (kind.fill == FillPrice::PurchaseOrCost && rules.inAtCost);
    put(ColQty, QStringLiteral("1"));
    put(ColPrice, (atCost ? g.cost : listPrice).format(f.price));
    if (kind.fillsOneInColumn10)
        put(10, QStringLiteral("1")); // the recomputation replaces a placeholder amount
    if (kind.layout == Layout::Trade15) {
        put(ColJkPrice, listPrice.format(f.price));
        put(ColNote, g.note);
        // The cost is never shown; it keeps every decimal it has.
        if (kind.hiddenCost == BillKinds::HiddenCost::AverageCost)
            put(ColCost, showKeeping(g.cost, f.price));
        else if (kind.hiddenCost == BillKinds::HiddenCost::PurchasePrice)
            put(ColCost, g.inPrice.toString());
    } else {
        put(ColNote12, g.note);
    }
}

PlaceResult placeGoods(Cells& cells, const std::vector<Goods>& goods, int currentRow, const BillKinds::Kind& kind,
                       const Formats& formats, const PriceRules& rules)
{
    PlaceResult result;
    for (const Goods& g : goods) {
        int row = -1;
        if (goods.size() == 1 && currentRow >= 0 && currentRow < cells.rowCount())
            row = currentRow;
        else
            row = firstEmptyRow(cells);
        if (row < 0) {
            result.truncated = true;
            break;
        }
        writeGoods(cells, row, g, kind, formats, rules);
        result.rows.push_back(row);
    }
    return result;
}

ScanResult addScanned(Cells& cells, const Goods& goods, const BillKinds::Kind& kind, const Formats& formats,
                      const PriceRules& rules, int* rowOut)
{
    int row = rowOfCode(cells, goods.code);
    if (row >= 0) {
        const Decimal qty = numberOr0(cells.text(row, ColQty)) + Decimal::fromInt(1);
        cells.setText(row, ColQty, showKeeping(qty, formats.qty));
        if (rowOut)
            *rowOut = row;
        return ScanResult::Increased;
    }
    row = firstEmptyRow(cells);
    if (row < 0)
        return ScanResult::Full;
    writeGoods(cells, row, goods, kind, formats, rules);
    if (rowOut)
        *rowOut = row;
    return ScanResult::Added;
}

void clearLines(Cells& cells)
{
    for (int row = 0; row < cells.rowCount(); ++row) {
        cells.setText(row, ColNo, QString::number(row + 1));
        for (int column = ColCode; column < cells.columnCount(); ++column)
            cells.setText(row, column, QString());
    }
}

namespace {

void recompute15(Cells& cells, const Formats& f, std::optional<int> typedAmountRow)
{
    const auto ready = [&](int row) {
        return filled(cells, row, ColCode) && filled(cells, row, ColQty) && filled(cells, row, ColPrice)
               && filled(cells, row, ColDiscount);
    };
    if (typedAmountRow && *typedAmountRow >= 0 && *typedAmountRow < cells.rowCount() && ready(*typedAmountRow)
        && filled(cells, *typedAmountRow, ColMoney)) {
        const int row = *typedAmountRow;
        try {
            Decimal qty = numberOr0(cells.text(row, ColQty));
            if (qty.isZero()) {
                qty = Decimal::fromInt(1);
                cells.setText(row, ColQty, showKeeping(qty, f.qty));
            }
            const QString jk = (numberOr0(cells.text(row, ColMoney)) / qty).format(f.price);
            cells.setText(row, ColJkPrice, jk);
            Decimal discount = numberOr0(cells.text(row, ColDiscount));
            if (discount.isZero()) {
                discount = Decimal::fromInt(1);
                cells.setText(row, ColDiscount, QStringLiteral("1"));
            }
            cells.setText(row, ColPrice, (numberOr0(jk) / discount).format(f.price));
        } catch (const DecimalError&) {
            cells.setText(row, ColJkPrice, QString());
        }
        return;
    }
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!ready(row))
            continue;
        try {
            const QString jk =
                (numberOr0(cells.text(row, ColPrice)) * numberOr0(cells.text(row, ColDiscount))).format(f.price);
            cells.setText(row, ColJkPrice, jk);
            // The amount is worked from the price as shown, so it agrees with
            // what the user reads on the line.
            cells.setText(row, ColMoney, (numberOr0(cells.text(row, ColQty)) * numberOr0(jk)).format(f.money));
        } catch (const DecimalError&) {
            cells.setText(row, ColJkPrice, QString());
            cells.setText(row, ColMoney, QString());
        }
    }
}

void recompute12(Cells& cells, const Formats& f, std::optional<int> typedAmountRow)
{
    const auto ready = [&](int row) {
        return filled(cells, row, ColCode) && filled(cells, row, ColQty) && filled(cells, row, ColPrice);
    };
    if (typedAmountRow && *typedAmountRow >= 0 && *typedAmountRow < cells.rowCount() && ready(*typedAmountRow)
        && filled(cells, *typedAmountRow, ColMoney12)) {
        const int row = *typedAmountRow;
        try {
            Decimal qty = numberOr0(cells.text(row, ColQty));
            if (qty.isZero()) {
                qty = Decimal::fromInt(1);
                cells.setText(row, ColQty, showKeeping(qty, f.qty));
            }
            cells.setText(row, ColPrice, (numberOr0(cells.text(row, ColMoney12)) / qty).format(f.price));
        } catch (const DecimalError&) {
            cells.setText(row, ColPrice, QString());
        }
        return;
    }
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!ready(row))
            continue;
        try {
            cells.setText(row, ColMoney12,
                          (numberOr0(cells.text(row, ColQty)) * numberOr0(cells.text(row, ColPrice))).format(f.money));
        } catch (const DecimalError&) {
            cells.setText(row, ColMoney12, QString());
        }
    }
}

} // namespace

void recompute(Cells& cells, Layout layout, const Formats& formats, std::optional<int> typedAmountRow)
{
    if (layout == Layout::Trade15)
        recompute15(cells, formats, typedAmountRow);
    else if (layout == Layout::Simple12)
        recompute12(cells, formats, typedAmountRow);
}

Totals totals(const Cells& cells, Layout layout)
{
    const LineColumns c = LineColumns::of(layout);
    Totals t;
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!(filled(cells, row, ColCode) && filled(cells, row, c.qty) && filled(cells, row, c.price)
              && filled(cells, row, c.money)))
            continue;
        t.qty += numberOr0(cells.text(row, c.qty));
        t.money += numberOr0(cells.text(row, c.money));
    }
    return t;
}

bool linesComplete(const Cells& cells, Layout layout)
{
    const LineColumns c = LineColumns::of(layout);
    int lines = 0;
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!lineExists(cells, row))
            continue;
        for (int column : {int(ColName), c.qty, c.price, c.discount, c.jkPrice, c.money})
            if (column >= 0 && !filled(cells, row, column))
                return false;
        ++lines;
    }
    return lines > 0;
}

std::vector<TradeLine> linesToSave(const Cells& cells, Layout layout)
{
    const LineColumns c = LineColumns::of(layout);
    std::vector<TradeLine> out;
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!lineExists(cells, row) || !filled(cells, row, c.money))
            continue;
        const auto text = [&](int column) { return column >= 0 ? cells.text(row, column).trimmed() : QString(); };
        TradeLine l;
        l.sh = text(ColNo).toInt();
        l.code = text(ColCode);
        l.name = text(ColName);
        l.spec = text(ColSpec);
        l.unit = text(ColUnit);
        l.barcode = text(ColBarcode);
        l.brand = text(ColBrand);
        l.colour = text(ColColour);
        l.qty = numberOrThrow(text(c.qty));
        l.price = numberOrThrow(text(c.price));
        l.discount = c.discount >= 0 ? numberOrThrow(text(c.discount)) : Decimal::fromInt(1);
        l.jkPrice = c.jkPrice >= 0 ? numberOrThrow(text(c.jkPrice)) : l.price;
        l.money = numberOrThrow(text(c.money));
        l.note = text(c.note);
        l.cost = numberOrThrow(text(c.cost));
        l.costMoney = l.qty * l.cost;
        out.push_back(l);
    }
    return out;
}

std::vector<StockPosting::Line> linesToPost(const Cells& cells, Layout layout)
{
    const LineColumns c = LineColumns::of(layout);
    std::vector<StockPosting::Line> out;
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!lineExists(cells, row) || !filled(cells, row, c.qty))
            continue;
        const auto text = [&](int column) { return cells.text(row, column).trimmed(); };
        out.push_back({text(ColCode), text(ColName), text(ColSpec), text(ColUnit), text(ColBarcode), text(ColBrand),
                       text(ColColour), numberOrThrow(text(c.qty)),
                       numberOrThrow(text(c.jkPrice >= 0 ? c.jkPrice : c.price)), numberOrThrow(text(c.money))});
    }
    return out;
}

void loadLines(Cells& cells, const std::vector<TradeLine>& lines, Layout layout, const Formats& f, bool keepNumbers)
{
    const LineColumns c = LineColumns::of(layout);
    clearLines(cells);
    const int n = std::min<int>(static_cast<int>(lines.size()), cells.rowCount());
    const auto put = [&](int row, int column, const QString& text) {
        if (column >= 0 && column < cells.columnCount())
            cells.setText(row, column, text);
    };
    int last = 0;
    for (int row = 0; row < n; ++row) {
        const TradeLine& l = lines[static_cast<size_t>(row)];
        if (keepNumbers)
            put(row, ColNo, QString::number(l.sh));
        last = keepNumbers ? l.sh : row + 1;
        put(row, ColCode, l.code);
        put(row, ColName, l.name);
        put(row, ColSpec, l.spec);
        put(row, ColUnit, l.unit);
        put(row, ColBarcode, l.barcode);
        put(row, ColBrand, l.brand);
        put(row, ColColour, l.colour);
        put(row, c.qty, showKeeping(l.qty, f.qty));
        put(row, c.price, showKeeping(l.price, f.price));
        put(row, c.discount, showKeeping(l.discount, f.qty));
        put(row, c.jkPrice, showKeeping(l.jkPrice, f.price));
        put(row, c.money, showKeeping(l.money, f.money));
        put(row, c.note, l.note);
        put(row, c.cost, showKeeping(l.cost, f.price));
    }
    for (int row = n; row < cells.rowCount(); ++row)
        cells.setText(row, ColNo, QString::number(++last));
}

QString copyText(const Cells& cells, const QStringList& titles)
{
    QStringList out;
    const auto line = [&](const std::function<QString(int)>& cell) {
        QString text;
        for (int column = ColCode; column < cells.columnCount(); ++column)
            text += cell(column).trimmed() + QLatin1Char('\t');
        out << text;
    };
    if (!titles.value(ColCode).trimmed().isEmpty())
        line([&](int column) { return titles.value(column); });
    for (int row = 0; row < cells.rowCount(); ++row)
        if (lineExists(cells, row))
            line([&](int column) { return cells.text(row, column); });
    return out.join(QStringLiteral("\r\n"));
}

} // namespace BillLines
