/*
 * Holds the arithmetic and bookkeeping of a bill's grid lines, apart from any widget. Goods reach
 * the lines through writeGoods, either from placeGoods or from addScanned. Edits are checked by
 * refuseTyped and then folded in by recompute. The finished lines are turned into stored or posted
 * records by linesToSave, stockLinesToSave and linesToPost, and stored records come back through
 * loadLines. Every function finds a figure's column through LineColumns::of, so the layout alone
 * decides which field a column index means.
 */
#include "bills/BillLines.h"

#include "data/AppContext.h"
#include "data/fb/Row.h"

#include <algorithm>
#include <functional>
#include <type_traits>

namespace BillLines {

namespace {

// Shorthand used by the readiness tests below: a figure counts only once its cell holds a value,
// even a zero.
bool has(const std::optional<Decimal>& v)
{
    return v.has_value();
}

} // namespace

int columnCount(Layout layout)
{
    // Both the count and the None layout report 12 columns here.
    return layout == Layout::Trade15 ? 15 : 12;
}

QStringList trailingTitles(Layout layout)
{
    switch (layout) {
    case Layout::Trade15:
        // Seven titles for columns 8 to 14; the last is blank because column 14 holds the hidden
        // cost.
        return {QStringLiteral("数量"),
                QStringLiteral("单价"),
                QStringLiteral("折扣"),
                QStringLiteral("折后价"),
                QStringLiteral("金额"),
                QStringLiteral("备注"),
                QString()};
    case Layout::Simple12:
    case Layout::None:
        // The None layout gets the same four titles as the 12-column layout, for columns 8 to 11.
        return {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注")};
    case Layout::Count:
        // A count's titles follow its own order: book at 8, counted at 9, difference at 10 and
        // note at 11.
        return {QStringLiteral("系统库存"), QStringLiteral("实际库存"), QStringLiteral("损溢数量"),
                QStringLiteral("备注")};
    }
    return {};
}

LineColumns LineColumns::of(Layout layout)
{
    // The member defaults already describe the 12-column layout, which the None layout shares, so
    // only Trade15 and Count override them.
    LineColumns c;
    if (layout == Layout::Trade15) {
        c.discount = ColDiscount;
        c.jkPrice = ColJkPrice;
        c.money = ColMoney;
        c.note = ColNote;
        c.cost = ColCost;
    } else if (layout == Layout::Count) {
        // In a count, qty is read from the difference column, and price and amount are set to -1
        // so that no grid column can reach them.
        c.qty = ColDifference;
        c.price = -1;
        c.money = -1;
        c.book = ColBook;
        c.counted = ColCounted;
    }
    return c;
}

Formats Formats::fromSettings(const SysSettings& s)
{
    // Brace order follows Formats' members: price, then the quantity format taken from countSet,
    // then money.
    return {s.priceSet, s.countSet, s.moneySet};
}

PriceRules PriceRules::fromSettings(const SysSettings& s)
{
    // Only a setting of exactly 1 turns a rule on; any other value leaves it off.
    return {s.iOutPriceInCos == 1, s.iInPriceInCos == 1};
}

QString showKeeping(const Decimal& value, const QString& format)
{
    const int decimals = Decimal::decimalsOf(format);
    // If rounding to the format's decimals changes nothing, the value is padded to the format: 2.5
    // under "0.00" reads "2.50". Otherwise every decimal is kept: 1.234 under "0.00" reads
    // "1.234".
    return value.roundedTo(decimals) == value ? value.toFixed(decimals) : value.toString();
}

Decimal numberOr0(const QString& text)
{
    // The default Decimal is what an empty or unreadable cell yields.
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

Lines emptyLines(int count)
{
    // A negative count is clamped, so it yields no lines at all.
    Lines lines(static_cast<size_t>(std::max(count, 0)));
    clearLines(lines);
    return lines;
}

int firstEmptyRow(const Lines& lines)
{
    // Returns -1 when every line holds a code, which callers read as a full bill.
    for (size_t row = 0; row < lines.size(); ++row)
        if (!lines[row].exists())
            return static_cast<int>(row);
    return -1;
}

int lineCount(const Lines& lines)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const Line& l) { return l.exists(); }));
}

int rowOfCode(const Lines& lines, const QString& code)
{
    // Both the code looked for and each line's code are trimmed, so surrounding spaces never stop
    // a match. A blank code never matches, because only existing lines are compared.
    const QString wanted = code.trimmed();
    for (size_t row = 0; row < lines.size(); ++row)
        if (lines[row].exists() && lines[row].code.trimmed() == wanted)
            return static_cast<int>(row);
    return -1;
}

Decimal atFormat(const Decimal& value, const QString& format)
{
    // Rounds half away from zero, so 2.345 at two decimals becomes 2.35 and -2.345 becomes -2.35.
    return value.roundedHalfAway(Decimal::decimalsOf(format));
}

namespace {

// The field behind a column, for a line or a line read only.
template <typename L>
auto* figureOf(L& line, int column, Layout layout)
{
    using Figure = std::conditional_t<std::is_const_v<L>, const std::optional<Decimal>, std::optional<Decimal>>;
    // A column the layout lacks is -1 in c, and the early return on negative columns keeps those
    // -1 members from ever matching.
    const LineColumns c = LineColumns::of(layout);
    Figure* none = nullptr;
    if (column < 0)
        return none;
    // Columns are tried one by one against the layout's map. For 12 columns, 10 maps to money; for
    // a count, 10 maps to qty, which is the difference.
    if (column == c.qty)
        return &line.qty;
    if (column == c.book)
        return &line.book;
    if (column == c.counted)
        return &line.counted;
    if (column == c.price)
        return &line.price;
    if (column == c.discount)
        return &line.discount;
    if (column == c.jkPrice)
        return &line.jkPrice;
    if (column == c.money)
        return &line.money;
    if (column == c.cost)
        return &line.cost;
    return none;
}

template <typename L>
auto* textOf(L& line, int column, Layout layout)
{
    using Text = std::conditional_t<std::is_const_v<L>, const QString, QString>;
    // The goods columns 1 to 7 sit at the same place in every layout. Only the note's column
    // depends on the layout.
    switch (column) {
    case ColCode: return &line.code;
    case ColName: return &line.name;
    case ColSpec: return &line.spec;
    case ColUnit: return &line.unit;
    case ColBarcode: return &line.barcode;
    case ColBrand: return &line.brand;
    case ColColour: return &line.colour;
    default: break;
    }
    return column == LineColumns::of(layout).note ? &line.note : static_cast<Text*>(nullptr);
}

// The display format of a numeric column.
QString formatOf(int column, Layout layout, const Formats& f)
{
    const LineColumns c = LineColumns::of(layout);
    // Price formats go to the unit-price columns of the trade layouts. A count uses the quantity
    // format for every figure, book and counted included.
    if (layout != Layout::Count && (column == c.price || column == c.jkPrice || column == c.cost))
        return f.price;
    if (layout != Layout::Count && column == c.money)
        return f.money;
    return f.qty; // quantity and discount factor
}

} // namespace

std::optional<Decimal>* figure(Line& line, int column, Layout layout)
{
    return figureOf(line, column, layout);
}

bool setText(Line& line, int column, Layout layout, const QString& text)
{
    QString* field = textOf(line, column, layout);
    if (!field)
        return false;
    *field = text;
    return true;
}

QString cellText(const Line& line, int column, Layout layout, const Formats& f)
{
    // The line number is checked first because it is neither a text field nor a figure.
    if (column == ColNo)
        return QString::number(line.no);
    if (const QString* text = textOf(line, column, layout))
        return *text;
    if (const std::optional<Decimal>* value = figureOf(line, column, layout))
        return *value ? showKeeping(**value, formatOf(column, layout, f)) : QString();
    return {};
}

void writeGoods(Line& line, const Goods& g, const BillKinds::Kind& kind, const Formats& f, const PriceRules& rules)
{
    using BillKinds::FillPrice;
    // The line is rebuilt from a default Line so that figures from earlier goods cannot survive.
    // Only the line number is carried over.
    Line filled;
    filled.no = line.no;
    static_cast<GoodsItem&>(filled) = g;
    filled.code = g.code.trimmed();
    line = filled;
    // FillPrice::None writes only the goods columns and leaves every figure and the note empty.
    if (kind.fill == FillPrice::None)
        return;
    line.note = g.note;
    // A count starts from the stock on hand as its book quantity. Its counted value and difference
    // stay empty until they are typed.
    if (kind.fill == FillPrice::StockQty) {
        line.book = g.stockQty;
        return;
    }
    const bool sale = kind.fill == FillPrice::Sale || kind.fill == FillPrice::SaleOrCost;
    const Decimal& listPrice = sale ? g.outPrice : g.inPrice;
    // Cost replaces the list price only for the two "or cost" fill kinds, and only when the
    // matching setting is on.
    const bool atCost = (kind.fill == FillPrice::SaleOrCost && rules.outAtCost)
                        || (kind.fill == FillPrice::PurchaseOrCost && rules.inAtCost);
    const Decimal one = Decimal::fromInt(1);
    line.qty = one;
    // The price column is rounded to the price format.
    line.price = atFormat(atCost ? g.cost : listPrice, f.price);
    if (kind.layout == Layout::Trade15) {
        if (kind.fillsOneInColumn10)
            line.discount = one;
        // The price after discount takes the list price even when the price column took the cost.
        line.jkPrice = atFormat(listPrice, f.price);
        // The cost keeps every decimal it has.
        if (kind.hiddenCost == BillKinds::HiddenCost::AverageCost)
            line.cost = g.cost;
        else if (kind.hiddenCost == BillKinds::HiddenCost::PurchasePrice)
            line.cost = g.inPrice;
    } else if (kind.fillsOneInColumn10) {
        // Any value here would do: the recompute pass multiplies quantity by price and overwrites
        // it.
        line.money = one; // a placeholder amount the recomputation replaces
    }
}

PlaceResult placeGoods(Lines& lines, const std::vector<Goods>& goods, int currentRow, const BillKinds::Kind& kind,
                       const Formats& formats, const PriceRules& rules)
{
    PlaceResult result;
    const int rows = static_cast<int>(lines.size());
    for (const Goods& g : goods) {
        int row = -1;
        // Only a lone item may overwrite the current row. Several items, or an out-of-range
        // current row, go to empty lines.
        if (goods.size() == 1 && currentRow >= 0 && currentRow < rows)
            row = currentRow;
        else
            row = firstEmptyRow(lines);
        if (row < 0) {
            // Stops at the first item that finds no room. Earlier items stay written and are
            // listed in rows.
            result.truncated = true;
            break;
        }
        writeGoods(lines[static_cast<size_t>(row)], g, kind, formats, rules);
        result.rows.push_back(row);
    }
    return result;
}

ScanResult addScanned(Lines& lines, const Goods& goods, const BillKinds::Kind& kind, const Formats& formats,
                      const PriceRules& rules, int* rowOut)
{
    // Matching goes by trimmed code, so a second scan of the same goods finds the line written by
    // the first.
    int row = rowOfCode(lines, goods.code);
    if (row >= 0) {
        Line& l = lines[static_cast<size_t>(row)];
        // A count's scan counts one more found; the book quantity stays.
        std::optional<Decimal>& more = kind.layout == Layout::Count ? l.counted : l.qty;
        // An empty figure counts from zero, so the first extra scan of a line without a quantity
        // yields 1. Nothing is recomputed here; the caller must call recompute.
        more = more.value_or(Decimal()) + Decimal::fromInt(1);
        if (rowOut)
            *rowOut = row;
        return ScanResult::Increased;
    }
    row = firstEmptyRow(lines);
    // On Full, rowOut is left untouched.
    if (row < 0)
        return ScanResult::Full;
    writeGoods(lines[static_cast<size_t>(row)], goods, kind, formats, rules);
    if (rowOut)
        *rowOut = row;
    return ScanResult::Added;
}

void clearLines(Lines& lines)
{
    for (size_t row = 0; row < lines.size(); ++row) {
        lines[row] = Line();
        // Row index 0 gets number 1, index 1 gets number 2, and so on.
        lines[row].no = static_cast<int>(row) + 1;
    }
}

namespace {

// This writes the 1 back into the line, so a zero quantity or discount stays 1 after the backward
// pass.
Decimal oneIfZero(std::optional<Decimal>& v)
{
    if (!v || v->isZero())
        v = Decimal::fromInt(1);
    return *v;
}

void recompute15(Lines& lines, const Formats& f, std::optional<int> typedAmountRow)
{
    const auto ready = [](const Line& l) { return l.exists() && has(l.qty) && has(l.price) && has(l.discount); };
    // The backward pass runs only when the typed row is in range and its line has a quantity,
    // price, discount and amount. In any other case the forward pass runs over all lines.
    if (typedAmountRow && *typedAmountRow >= 0 && *typedAmountRow < static_cast<int>(lines.size())) {
        Line& l = lines[static_cast<size_t>(*typedAmountRow)];
        if (ready(l) && has(l.money)) {
            try {
                const Decimal qty = oneIfZero(l.qty);
                // Example: amount 85.00 and quantity 0. The quantity becomes 1, the price after
                // discount becomes 85.00, and with a discount of 0.85 the price becomes 100.00.
                l.jkPrice = atFormat(*l.money / qty, f.price);
                const Decimal discount = oneIfZero(l.discount);
                l.price = atFormat(*l.jkPrice / discount, f.price);
            } catch (const DecimalError&) {
                l.jkPrice.reset();
            }
            return;
        }
    }
    // Example of the forward pass: price 10.00, discount 0.85 and quantity 3 give a price after
    // discount of 8.50 and an amount of 25.50.
    for (Line& l : lines) {
        if (!ready(l))
            continue;
        try {
            l.jkPrice = atFormat(*l.price * *l.discount, f.price);
            // The amount is worked from the price as shown, so it agrees with
            // what the user reads on the line.
            l.money = atFormat(*l.qty * *l.jkPrice, f.money);
        } catch (const DecimalError&) {
            // Both worked figures are emptied together, so a line never keeps an amount that
            // disagrees with its price.
            l.jkPrice.reset();
            l.money.reset();
        }
    }
}

void recompute12(Lines& lines, const Formats& f, std::optional<int> typedAmountRow)
{
    const auto ready = [](const Line& l) { return l.exists() && has(l.qty) && has(l.price); };
    if (typedAmountRow && *typedAmountRow >= 0 && *typedAmountRow < static_cast<int>(lines.size())) {
        Line& l = lines[static_cast<size_t>(*typedAmountRow)];
        if (ready(l) && has(l.money)) {
            try {
                // Example: an amount of 30.00 typed over a quantity of 4 gives a price of 7.50. A
                // zero quantity becomes 1 first, so the price then equals the amount.
                l.price = atFormat(*l.money / oneIfZero(l.qty), f.price);
            } catch (const DecimalError&) {
                l.price.reset();
            }
            return;
        }
    }
    for (Line& l : lines) {
        if (!ready(l))
            continue;
        try {
            // Example: quantity 3 and price 2.50 give an amount of 7.50, rounded to the money
            // format.
            l.money = atFormat(*l.qty * *l.price, f.money);
        } catch (const DecimalError&) {
            l.money.reset();
        }
    }
}

void recomputeCount(Lines& lines)
{
    for (Line& l : lines) {
        if (!l.exists() || !has(l.book) || !has(l.counted))
            continue;
        try {
            // Example: a book quantity of 10 and a counted quantity of 7 give a difference of -3.
            // A line missing either figure keeps whatever difference it had.
            l.qty = *l.counted - *l.book;
        } catch (const DecimalError&) {
            l.qty.reset();
        }
    }
}

} // namespace

void recompute(Lines& lines, Layout layout, const Formats& formats, std::optional<int> typedAmountRow)
{
    // The None layout falls through and recomputes nothing.
    if (layout == Layout::Trade15)
        recompute15(lines, formats, typedAmountRow);
    else if (layout == Layout::Simple12)
        recompute12(lines, formats, typedAmountRow);
    else if (layout == Layout::Count)
        recomputeCount(lines);
}

Decimal lineLimit()
{
    // 99,999,999,999,999.99: what NUMERIC(18,4) holds, at the cent
    return Decimal::fromRaw(999'999'999'999'999'900LL);
}

std::optional<QString> refuseTyped(const Lines& lines, int row, int column, const Decimal& value, Layout layout,
                                   const Formats& formats)
{
    // A row outside the lines draws no refusal.
    if (row < 0 || row >= static_cast<int>(lines.size()))
        return std::nullopt;
    const LineColumns c = LineColumns::of(layout);
    const int lineNo = row + 1;
    // Only Trade15 has a discount column. In the other layouts c.discount is -1, so this check
    // never fires there.
    if (column == c.discount && (value.sign() < 0 || value > Decimal::fromInt(1)))
        return QStringLiteral("第%1行的折扣“%2”不正确：折扣是0到1之间的系数，如九折请输入0.9。")
            .arg(lineNo)
            .arg(value.toString());
    const QString tooLarge = QStringLiteral("第%1行的数字太大：数量、单价、金额和单据合计都不能超过%2。")
                                 .arg(lineNo)
                                 .arg(lineLimit().toFixed(2));
    // The check works on a copy, so the caller's lines are never changed, whatever the outcome.
    Lines after = lines;
    Line& line = after[static_cast<size_t>(row)];
    std::optional<Decimal>* typed = figureOf(line, column, layout);
    // A text column has no figure, so any text typed there is allowed to stay.
    if (!typed)
        return std::nullopt;
    *typed = value;
    // A figure worked from the others is dropped when it overflows: one that
    // could be worked before and no longer can is too large as well.
    Lines single{line};
    // A typed amount makes the one-line copy recompute backwards from its row 0. Any other figure
    // is recomputed forwards.
    recompute(single, layout, formats, column == c.money ? std::optional<int>(0) : std::nullopt);
    const Line& worked = single.front();
    const auto fits = [](const std::optional<Decimal>& v) { return !v || v->abs() <= lineLimit(); };
    for (const std::optional<Decimal>* v : {&worked.qty, &worked.price, &worked.discount, &worked.jkPrice,
                                            &worked.money, &worked.book, &worked.counted})
        if (!fits(*v))
            return tooLarge;
    // An overflow empties the amount instead of making it too large. So an amount that should have
    // been worked out but is empty counts as too large as well.
    const bool worksAmount = worked.exists() && worked.qty && worked.price
                             && (layout == Layout::Simple12 || (layout == Layout::Trade15 && worked.discount));
    if (worksAmount && !worked.money)
        return tooLarge;
    after[static_cast<size_t>(row)] = worked;
    // The totals run over the whole bill with the worked line in place. An overflow while adding
    // them up is refused the same way.
    try {
        const Totals t = totals(after, layout);
        if (t.qty.abs() > lineLimit() || t.money.abs() > lineLimit())
            return tooLarge;
    } catch (const DecimalError&) {
        return tooLarge;
    }
    return std::nullopt;
}

Totals totals(const Lines& lines, Layout)
{
    // The layout is not consulted. A line adds to the totals only when it has a code, quantity,
    // price and amount; any other line is skipped whole.
    Totals t;
    for (const Line& l : lines) {
        if (!(l.exists() && has(l.qty) && has(l.price) && has(l.money)))
            continue;
        t.qty += *l.qty;
        t.money += *l.money;
    }
    return t;
}

Decimal amountDue(const Decimal& total, const Decimal& rebate)
{
    // No rounding is applied, and the result may be negative.
    return total - rebate;
}

bool linesComplete(const Lines& lines, Layout layout)
{
    int count = 0;
    for (const Line& l : lines) {
        if (!l.exists())
            continue;
        if (layout == Layout::Count) {
            // A count line needs its name, book quantity, counted quantity and difference. Price
            // and amount are not required.
            if (l.name.trimmed().isEmpty() || !has(l.book) || !has(l.counted) || !has(l.qty))
                return false;
            ++count;
            continue;
        }
        if (l.name.trimmed().isEmpty() || !has(l.qty) || !has(l.price) || !has(l.money))
            return false;
        if (layout == Layout::Trade15 && (!has(l.discount) || !has(l.jkPrice)))
            return false;
        ++count;
    }
    // A bill with no existing line is never complete.
    return count > 0;
}

std::vector<TradeLine> linesToSave(const Lines& lines, Layout layout)
{
    const bool trade = layout == Layout::Trade15;
    std::vector<TradeLine> out;
    for (const Line& l : lines) {
        // Lines without an amount are skipped. Any other missing figure is stored as zero.
        if (!l.exists() || !has(l.money))
            continue;
        TradeLine t;
        static_cast<GoodsItem&>(t) = trimmed(l);
        t.sh = l.no;
        t.qty = l.qty.value_or(Decimal());
        t.price = l.price.value_or(Decimal());
        t.discount = trade ? l.discount.value_or(Decimal()) : Decimal::fromInt(1);
        t.jkPrice = trade ? l.jkPrice.value_or(Decimal()) : t.price;
        t.money = *l.money;
        t.note = l.note.trimmed();
        t.cost = trade ? l.cost.value_or(Decimal()) : Decimal();
        // This product can throw DecimalError, which leaves the caller with no lines at all.
        t.costMoney = t.qty * t.cost;
        out.push_back(t);
    }
    return out;
}

std::vector<StockPosting::Line> linesToPost(const Lines& lines, Layout layout)
{
    const bool trade = layout == Layout::Trade15;
    std::vector<StockPosting::Line> out;
    for (const Line& l : lines) {
        if (!l.exists() || !has(l.qty))
            continue;
        // A trade line posts its price after discount as the price, and any other line posts its
        // plain price. An empty price or amount is posted as zero.
        out.push_back({l.code.trimmed(), l.name.trimmed(), l.spec.trimmed(), l.unit.trimmed(), l.barcode.trimmed(),
                       l.brand.trimmed(), l.colour.trimmed(), *l.qty, (trade ? l.jkPrice : l.price).value_or(Decimal()),
                       l.money.value_or(Decimal())});
    }
    return out;
}

std::vector<StockLine> stockLinesToSave(const Lines& lines, Layout layout)
{
    const bool count = layout == Layout::Count;
    std::vector<StockLine> out;
    for (const Line& l : lines) {
        // A count is kept by its difference, and every other stock bill by its amount.
        if (!l.exists() || !has(count ? l.qty : l.money))
            continue;
        StockLine t;
        static_cast<GoodsItem&>(t) = trimmed(l);
        t.sh = l.no;
        t.qty = l.qty.value_or(Decimal());
        t.price = l.price.value_or(Decimal());
        t.money = l.money.value_or(Decimal());
        t.book = l.book.value_or(Decimal());
        t.counted = l.counted.value_or(Decimal());
        t.note = l.note.trimmed();
        out.push_back(t);
    }
    return out;
}

void loadLines(Lines& lines, const std::vector<StockLine>& stored, Layout layout)
{
    clearLines(lines);
    // Stored lines beyond the grid's size are dropped.
    const size_t n = std::min(stored.size(), lines.size());
    int last = 0;
    for (size_t row = 0; row < n; ++row) {
        const StockLine& t = stored[row];
        Line& l = lines[row];
        // The stored number replaces the numbering done by clearLines.
        l.no = t.sh;
        last = l.no;
        static_cast<GoodsItem&>(l) = t;
        l.qty = t.qty;
        l.note = t.note;
        // A count keeps no price or amount on its lines, and the other stock bills keep no book or
        // counted values.
        if (layout == Layout::Count) {
            l.book = t.book;
            l.counted = t.counted;
        } else {
            l.price = t.price;
            l.money = t.money;
        }
    }
    // Empty rows go on from the last stored number: stored numbers 1, 2 and 5 leave the next rows
    // numbered 6, 7 and so on. With nothing stored, they run 1, 2, 3.
    for (size_t row = n; row < lines.size(); ++row)
        lines[row].no = ++last;
}

void loadLines(Lines& lines, const std::vector<TradeLine>& stored, Layout layout, bool keepNumbers)
{
    const bool trade = layout == Layout::Trade15;
    clearLines(lines);
    const size_t n = std::min(stored.size(), lines.size());
    int last = 0;
    for (size_t row = 0; row < n; ++row) {
        const TradeLine& t = stored[row];
        Line& l = lines[row];
        // Without keepNumbers, each row keeps the number clearLines gave it, so last follows the
        // row position.
        if (keepNumbers)
            l.no = t.sh;
        last = l.no;
        static_cast<GoodsItem&>(l) = t;
        l.qty = t.qty;
        l.price = t.price;
        l.money = t.money;
        l.note = t.note;
        if (trade) {
            l.discount = t.discount;
            l.jkPrice = t.jkPrice;
            l.cost = t.cost;
        }
    }
    for (size_t row = n; row < lines.size(); ++row)
        lines[row].no = ++last;
}

QString copyText(const Lines& lines, Layout layout, const Formats& formats, const QStringList& titles)
{
    const int columns = columnCount(layout);
    QStringList out;
    // Each cell is trimmed and followed by a tab, so every text line ends in a tab. Column 0, the
    // line number, is left out.
    const auto line = [&](const std::function<QString(int)>& cell) {
        QString text;
        for (int column = ColCode; column < columns; ++column)
            text += cell(column).trimmed() + QLatin1Char('\t');
        out << text;
    };
    // The header row is written only when the code column's title is not blank. QStringList::value
    // yields an empty string for any missing title.
    if (!titles.value(ColCode).trimmed().isEmpty())
        line([&](int column) { return titles.value(column); });
    for (const Line& l : lines)
        if (l.exists())
            line([&](int column) { return cellText(l, column, layout, formats); });
    // Rows are joined by CRLF, with no line break after the last one.
    return out.join(QStringLiteral("\r\n"));
}

} // namespace BillLines
