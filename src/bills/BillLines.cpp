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

Family familyOf(const QString& billType)
{
    const QString t = billType.trimmed().toUpper();
    if (t == u"XS" || t == u"JH")
        return Family::Trade15;
    if (t == u"PD")
        return Family::Count;
    return Family::Simple12;
}

int columnCount(Family family)
{
    return family == Family::Trade15 ? 15 : 12;
}

QStringList trailingTitles(Family family)
{
    switch (family) {
    case Family::Trade15:
        return {QStringLiteral("数量"),
                QStringLiteral("单价"),
                QStringLiteral("折扣"),
                QStringLiteral("折后价"),
                QStringLiteral("金额"),
                QStringLiteral("备注"),
                QString()};
    case Family::Simple12:
        return {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注")};
    case Family::Count:
        return {QStringLiteral("系统库存"), QStringLiteral("实际库存"), QStringLiteral("损溢数量"),
                QStringLiteral("备注")};
    }
    return {};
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

void writeGoods(Cells& cells, int row, const Goods& g, const QString& billType, const Formats& f,
                const PriceRules& rules)
{
    const int n = cells.columnCount();
    const auto put = [&](int column, const QString& text) {
        if (column < n)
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

    const QString kind = billType.trimmed().toUpper();
    const QString one = QStringLiteral("1");
    const auto price = [&](const Decimal& v) { return v.format(f.price); };
    // The cost is never shown; it keeps every decimal it has.
    const auto cost = [&](const Decimal& v) { return showKeeping(v, f.price); };
    if (kind == u"XS") {
        put(ColQty, one);
        put(ColPrice, price(rules.outAtCost ? g.cost : g.outPrice));
        put(ColDiscount, one);
        put(ColJkPrice, price(g.outPrice));
        put(ColNote, g.note);
        put(ColCost, cost(g.cost));
    } else if (kind == u"XT") {
        put(ColQty, one);
        put(ColPrice, price(g.outPrice));
        put(ColMoney12, one); // the recomputation replaces it
        put(ColNote12, g.note);
    } else if (kind == u"JH") {
        put(ColQty, one);
        put(ColPrice, price(rules.inAtCost ? g.cost : g.inPrice));
        put(ColDiscount, one);
        put(ColJkPrice, price(g.inPrice));
        put(ColNote, g.note);
        put(ColCost, g.inPrice.toString());
    } else if (kind == u"TH") {
        put(ColQty, one);
        put(ColPrice, price(g.inPrice));
        put(ColMoney12, one);
        put(ColNote12, g.note);
    } else if (kind == u"CK" || kind == u"LR" || kind == u"LT") {
        put(ColQty, one);
        put(ColPrice, price(rules.outAtCost ? g.cost : g.outPrice));
        put(ColNote12, g.note);
    } else if (kind == u"RK" || kind == u"SC" || kind == u"DB") {
        put(ColQty, one);
        put(ColPrice, price(rules.inAtCost ? g.cost : g.inPrice));
        put(ColNote12, g.note);
    } else if (kind == u"PD") {
        put(ColQty, showKeeping(g.stockQty, f.qty));
        put(ColNote12, g.note);
    }
}

PlaceResult placeGoods(Cells& cells, const std::vector<Goods>& goods, int currentRow, const QString& billType,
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
        writeGoods(cells, row, g, billType, formats, rules);
        result.rows.push_back(row);
    }
    return result;
}

ScanResult addScanned(Cells& cells, const Goods& goods, const QString& billType, const Formats& formats,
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
    writeGoods(cells, row, goods, billType, formats, rules);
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

void recomputeTrade(Cells& cells, const Formats& f, std::optional<int> typedAmountRow)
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

Totals totalsTrade(const Cells& cells)
{
    Totals t;
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!(filled(cells, row, ColCode) && filled(cells, row, ColQty) && filled(cells, row, ColPrice)
              && filled(cells, row, ColMoney)))
            continue;
        t.qty += numberOr0(cells.text(row, ColQty));
        t.money += numberOr0(cells.text(row, ColMoney));
    }
    return t;
}

bool tradeLinesComplete(const Cells& cells)
{
    int lines = 0;
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!lineExists(cells, row))
            continue;
        for (int column : {ColName, ColQty, ColPrice, ColDiscount, ColJkPrice, ColMoney})
            if (!filled(cells, row, column))
                return false;
        ++lines;
    }
    return lines > 0;
}

std::vector<TradeLine> tradeLinesToSave(const Cells& cells)
{
    std::vector<TradeLine> out;
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!lineExists(cells, row) || !filled(cells, row, ColMoney))
            continue;
        const auto text = [&](int column) { return cells.text(row, column).trimmed(); };
        TradeLine l;
        l.sh = text(ColNo).toInt();
        l.code = text(ColCode);
        l.name = text(ColName);
        l.spec = text(ColSpec);
        l.unit = text(ColUnit);
        l.barcode = text(ColBarcode);
        l.brand = text(ColBrand);
        l.colour = text(ColColour);
        l.qty = numberOrThrow(text(ColQty));
        l.price = numberOrThrow(text(ColPrice));
        l.discount = numberOrThrow(text(ColDiscount));
        l.jkPrice = numberOrThrow(text(ColJkPrice));
        l.money = numberOrThrow(text(ColMoney));
        l.note = text(ColNote);
        l.cost = numberOrThrow(text(ColCost));
        l.costMoney = l.qty * l.cost;
        out.push_back(l);
    }
    return out;
}

std::vector<StockPosting::Line> tradeLinesToPost(const Cells& cells)
{
    std::vector<StockPosting::Line> out;
    for (int row = 0; row < cells.rowCount(); ++row) {
        if (!lineExists(cells, row) || !filled(cells, row, ColQty))
            continue;
        const auto text = [&](int column) { return cells.text(row, column).trimmed(); };
        out.push_back({text(ColCode), text(ColName), text(ColSpec), text(ColUnit), text(ColBarcode), text(ColBrand),
                       text(ColColour), numberOrThrow(text(ColQty)), numberOrThrow(text(ColJkPrice)),
                       numberOrThrow(text(ColMoney))});
    }
    return out;
}

void loadTradeLines(Cells& cells, const std::vector<TradeLine>& lines, const Formats& f, bool keepNumbers)
{
    clearLines(cells);
    const int n = std::min<int>(static_cast<int>(lines.size()), cells.rowCount());
    int last = 0;
    for (int row = 0; row < n; ++row) {
        const TradeLine& l = lines[static_cast<size_t>(row)];
        if (keepNumbers)
            cells.setText(row, ColNo, QString::number(l.sh));
        last = keepNumbers ? l.sh : row + 1;
        cells.setText(row, ColCode, l.code);
        cells.setText(row, ColName, l.name);
        cells.setText(row, ColSpec, l.spec);
        cells.setText(row, ColUnit, l.unit);
        cells.setText(row, ColBarcode, l.barcode);
        cells.setText(row, ColBrand, l.brand);
        cells.setText(row, ColColour, l.colour);
        cells.setText(row, ColQty, showKeeping(l.qty, f.qty));
        cells.setText(row, ColPrice, showKeeping(l.price, f.price));
        cells.setText(row, ColDiscount, showKeeping(l.discount, f.qty));
        cells.setText(row, ColJkPrice, showKeeping(l.jkPrice, f.price));
        cells.setText(row, ColMoney, showKeeping(l.money, f.money));
        cells.setText(row, ColNote, l.note);
        cells.setText(row, ColCost, showKeeping(l.cost, f.price));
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
