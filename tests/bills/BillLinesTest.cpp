// The line rules of the bill-entry grids without a screen: how goods fill a
// line by bill kind, the discount and amount arithmetic, totals, and what is
// stored and posted.

#include "bills/BillLines.h"

#include <gtest/gtest.h>

using namespace BillLines;

namespace {

const Formats kFormats{"0.00", "0.", "0.00"};

// A bill's lines read and written as the grid shows them.
class TextCells {
public:
    // Five rows of the 15-column trade layout unless a test asks for another size or layout.
    explicit TextCells(int rows = 5, Layout layout = Layout::Trade15) : lines(emptyLines(rows)), layout(layout) {}
    QString text(int row, int column) const { return cellText(lines[row], column, layout, kFormats); }
    // Columns that hold a figure are parsed straight into the line's Decimal; all other columns
    // keep the typed text.
    void setText(int row, int column, const QString& text)
    {
        Line& l = lines[row];
        if (auto* value = figure(l, column, layout))
            *value = Decimal::tryParse(text);
        else
            BillLines::setText(l, column, layout, text);
    }
    // Code, quantity, price and discount of a line.
    void line(int row, const QString& code, const QString& qty, const QString& price, const QString& discount = "1")
    {
        setText(row, ColCode, code);
        setText(row, ColName, code + "名");
        setText(row, ColQty, qty);
        setText(row, ColPrice, price);
        setText(row, ColDiscount, discount);
    }

    Lines lines;
    Layout layout;
};

const BillKinds::Kind& xs()
{
    return BillKinds::of(QStringLiteral("XS"));
}

// The fields are all distinct so each column can be traced. The in price 8, out price 12.5 and
// cost 7.3456 let the tests tell which price a bill kind picks, and the stock of 7.5 becomes the
// book quantity of a count.
Goods pen()
{
    Goods g;
    g.code = "G1";
    g.name = "钢笔";
    g.spec = "黑";
    g.unit = "支";
    g.barcode = "6901";
    g.brand = "英雄";
    g.colour = "黑色";
    g.note = "易碎";
    g.inPrice = Decimal::parse(u"8");
    g.outPrice = Decimal::parse(u"12.5");
    g.stockQty = Decimal::parse(u"7.5");
    g.cost = Decimal::parse(u"7.3456");
    return g;
}

} // namespace

// The format only pads: "-4.1" with "0.00" becomes "-4.10", but "12.345" keeps three decimals, and
// "1.5" with "0." keeps one.
TEST(BillLines, DisplayKeepsEveryDecimalTheValueHas)
{
    const struct {
        const char* value;
        const char* format;
        const char* shown;
    } cases[] = {
        {"1.5", "0.", "1.5"},         {"2", "0.", "2"},          {"3", "0.00", "3.00"}, {"0.8", "0.", "0.8"},
        {"12.345", "0.00", "12.345"}, {"-4.1", "0.00", "-4.10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(showKeeping(Decimal::parse(QString::fromUtf8(c.value)), QString::fromUtf8(c.format)), c.shown)
            << c.value << " " << c.format;
}

TEST(BillLines, PriceAfterDiscountAndAmount)
{
    // Products are exact, then rounded half away from zero to the shown
    // decimals; the amount is worked from the price as shown.
    const struct {
        const char* qty;
        const char* price;
        const char* discount;
        const char* priceFormat;
        const char* jk;
        const char* money;
    } cases[] = {
        {"3", "9.99", "0.7", "0.00", "6.99", "20.97"}, // 6.993 shown 6.99
        {"2", "10", "1", "0.00", "10.00", "20.00"},
        {"1", "0.125", "1", "0.00", "0.13", "0.13"},     // tie, away from zero
        {"1", "0.135", "1", "0.00", "0.14", "0.14"},     // tie, away from zero
        {"3", "9.99", "0.7", "0.000", "6.993", "20.98"}, // 20.979
        {"1.5", "0.25", "1", "0.00", "0.25", "0.38"},    // 0.375
        {"1.5", "0.35", "1.5", "0.00", "0.53", "0.80"},  // 0.525, then 1.5 × 0.53 = 0.795
        {"-2", "5", "1", "0.00", "5.00", "-10.00"},
        {"0.3333", "3", "1", "0.00", "3.00", "1.00"}, // 0.9999
    };
    // Only the price format varies per case; amounts always use two decimals, which is why the
    // 0.000 case still shows 20.98.
    for (const auto& c : cases) {
        TextCells cells;
        cells.line(0, "G1", c.qty, c.price, c.discount);
        recompute(cells.lines, Layout::Trade15, {QString::fromUtf8(c.priceFormat), "0.", "0.00"});
        EXPECT_EQ(cells.text(0, ColJkPrice), c.jk) << c.qty << " x " << c.price << " x " << c.discount;
        EXPECT_EQ(cells.text(0, ColMoney), c.money) << c.qty << " x " << c.price << " x " << c.discount;
    }
}

// An amount typed on row 0 is divided back into a price, for example 50 / 4 = 12.50. An empty
// quantity or discount first becomes 1. With discount 0.5, the net price is 10 / 3 = 3.33 and the
// list price is 3.33 / 0.5 = 6.66. Passing row 0 limits the pass to that row, so row 1 gets no
// amount.
TEST(BillLines, TypedAmountIsWorkedBackToThePrices)
{
    const struct {
        const char* qty;
        const char* discount;
        const char* money;
        const char* qtyAfter;
        const char* discountAfter;
        const char* jk;
        const char* price;
    } cases[] = {
        {"4", "1", "50", "4", "1", "12.50", "12.50"},
        {"0", "1", "30", "1", "1", "30.00", "30.00"}, // no quantity: 1
        {"3", "0", "10", "3", "1", "3.33", "3.33"},   // no discount: 1
        {"3", "0.5", "10", "3", "0.5", "3.33", "6.66"},
    };
    for (const auto& c : cases) {
        TextCells cells;
        cells.line(0, "G1", c.qty, "99", c.discount);
        cells.line(1, "G2", "2", "5");
        cells.setText(0, ColMoney, c.money);
        recompute(cells.lines, Layout::Trade15, kFormats, 0);
        EXPECT_EQ(cells.text(0, ColQty), c.qtyAfter);
        EXPECT_EQ(cells.text(0, ColDiscount), c.discountAfter);
        EXPECT_EQ(cells.text(0, ColJkPrice), c.jk);
        EXPECT_EQ(cells.text(0, ColPrice), c.price);
        EXPECT_EQ(cells.text(0, ColMoney), showKeeping(Decimal::parse(QString::fromUtf8(c.money)), "0.00")); // as typed
        EXPECT_EQ(cells.text(1, ColMoney), ""); // nothing else in this pass
    }
}

// Row 0 gives 1.5 × 10 = 15.00 and row 2 gives 2 × 0.05 = 0.10. Row 3, with no quantity, gets no
// amount and is left out, so the totals are a quantity of 1.5 + 2 = 3.5 and money of 15.1.
TEST(BillLines, TotalsCountCompleteLinesAndUnreadableCellsAsZero)
{
    TextCells cells;
    cells.line(0, "G1", "1.5", "10");
    cells.line(2, "G2", "2", "0.1", "0.5");
    cells.line(3, "G3", "", "4"); // no quantity: no amount, not counted
    recompute(cells.lines, Layout::Trade15, kFormats);
    EXPECT_EQ(cells.text(0, ColMoney), "15.00");
    EXPECT_EQ(cells.text(2, ColMoney), "0.10"); // 0.05 shown as 0.05 -> 2 x 0.05
    EXPECT_EQ(cells.text(3, ColMoney), "");
    const Totals t = totals(cells.lines, Layout::Trade15);
    EXPECT_EQ(t.qty, Decimal::parse(u"3.5"));
    EXPECT_EQ(t.money, Decimal::parse(u"15.1"));
}

// The product of the two figures, 8.1 × 10^29, is expected to be unrepresentable, so no amount is
// shown and the bill cannot count as complete.
TEST(BillLines, OverflowLeavesTheLineIncompleteInsteadOfWrong)
{
    TextCells cells;
    cells.line(0, "G1", "900000000000000", "900000000000000");
    recompute(cells.lines, Layout::Trade15, kFormats);
    EXPECT_EQ(cells.text(0, ColMoney), "");
    EXPECT_FALSE(linesComplete(cells.lines, Layout::Trade15));
}

// The columns field is the layout's column count, and trailing holds columns 8 onwards. XS fills
// the out price 12.50 and keeps the cost 7.3456; JH fills the in price 8.00 as its cost. At cost,
// the price becomes 7.35. PD shows the stock 7.5 as the book quantity, and SK fills nothing past
// column 7.
TEST(BillLines, GoodsFillTheLineByBillKind)
{
    struct Case {
        const char* kind;
        bool atCost;
        int columns;
        QStringList trailing; // columns 8 onwards
    };
    const Case cases[] = {
        {"XS", false, 15, {"1", "12.50", "1", "12.50", "", "易碎", "7.3456"}},
        {"XS", true, 15, {"1", "7.35", "1", "12.50", "", "易碎", "7.3456"}},
        {"JH", false, 15, {"1", "8.00", "1", "8.00", "", "易碎", "8.00"}},
        {"JH", true, 15, {"1", "7.35", "1", "8.00", "", "易碎", "8.00"}},
        {"XT", true, 12, {"1", "12.50", "1.00", "易碎"}},
        {"TH", true, 12, {"1", "8.00", "1.00", "易碎"}},
        {"CK", false, 12, {"1", "12.50", "", "易碎"}},
        {"CK", true, 12, {"1", "7.35", "", "易碎"}},
        {"RK", false, 12, {"1", "8.00", "", "易碎"}},
        {"DB", true, 12, {"1", "7.35", "", "易碎"}},
        {"PD", true, 12, {"7.5", "", "", "易碎"}},
        {"SK", true, 12, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        const BillKinds::Kind& kind = BillKinds::of(QString::fromLatin1(c.kind));
        TextCells cells(2, kind.layout);
        // A 4 typed into column 9 beforehand is expected to be overwritten, because column 9 holds
        // the price after writeGoods.
        cells.setText(0, 9, "4");
        const PriceRules rules{c.atCost, c.atCost};
        writeGoods(cells.lines[0], pen(), kind, kFormats, rules);
        QStringList goods, trailing;
        for (int col = 1; col <= 7; ++col)
            goods << cells.text(0, col);
        for (int col = 8; col < c.columns; ++col)
            trailing << cells.text(0, col);
        EXPECT_EQ(goods, (QStringList{"G1", "钢笔", "黑", "支", "6901", "英雄", "黑色"})) << c.kind;
        EXPECT_EQ(trailing, c.trailing) << c.kind << (c.atCost ? " at cost" : "");
    }
}

TEST(BillLines, OnePickedItemTakesTheCurrentLineSeveralTakeEmptyLines)
{
    TextCells cells(4);
    cells.line(0, "A", "1", "1");
    cells.line(2, "B", "1", "1");
    Goods g2 = pen();
    g2.code = "G2";
    // A single picked goods goes to the given row 2 even though that row is occupied.
    auto placed = placeGoods(cells.lines, {pen()}, 2, xs(), kFormats, {});
    EXPECT_EQ(placed.rows, (std::vector<int>{2}));
    EXPECT_EQ(cells.text(2, ColCode), "G1");

    // Three picks from row 0 skip the occupied rows 0 and 2 and fill rows 1 and 3. The third goods
    // finds no empty row, so it is dropped and truncated is set.
    placed = placeGoods(cells.lines, {pen(), g2, pen()}, 0, xs(), kFormats, {});
    EXPECT_EQ(placed.rows, (std::vector<int>{1, 3}));
    EXPECT_TRUE(placed.truncated);
    EXPECT_EQ(cells.text(0, ColCode), "A");
    EXPECT_EQ(cells.text(3, ColCode), "G2");
}

// With two rows, a repeated scan raises the quantity, and a typed 2.5 becomes 3.5 with its
// decimals kept. G2 takes the second row, and G3 then finds no room, giving Full.
TEST(BillLines, ScanningTheSameGoodsAgainAddsOne)
{
    TextCells cells(2);
    int row = -1;
    EXPECT_EQ(addScanned(cells.lines, pen(), xs(), kFormats, {}, &row), ScanResult::Added);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(addScanned(cells.lines, pen(), xs(), kFormats, {}, &row), ScanResult::Increased);
    EXPECT_EQ(cells.text(0, ColQty), "2");
    cells.setText(0, ColQty, "2.5");
    EXPECT_EQ(addScanned(cells.lines, pen(), xs(), kFormats, {}), ScanResult::Increased);
    EXPECT_EQ(cells.text(0, ColQty), "3.5"); // the quantity format "0." would have said 4
    Goods other = pen();
    other.code = "G2";
    EXPECT_EQ(addScanned(cells.lines, other, xs(), kFormats, {}), ScanResult::Added);
    other.code = "G3";
    EXPECT_EQ(addScanned(cells.lines, other, xs(), kFormats, {}), ScanResult::Full);
}

// Only rows 0 and 2 are stored, and their numbers stay 1 and 3 instead of closing up. The cost
// amount is 3 × 7.3456 = 22.0368, while row 2 has no cost and stores an empty Decimal. Clearing a
// price makes the lines incomplete, and a grid with no lines is incomplete too.
TEST(BillLines, StoredLinesSkipEmptyRowsAndKeepTheirNumbers)
{
    TextCells cells(4);
    cells.line(0, "G1", "3", "9.99", "0.7");
    cells.setText(0, ColCost, "7.3456");
    cells.line(2, "G2", "2", "5");
    recompute(cells.lines, Layout::Trade15, kFormats);
    EXPECT_TRUE(linesComplete(cells.lines, Layout::Trade15));
    const auto lines = linesToSave(cells.lines, Layout::Trade15);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].sh, 1);
    EXPECT_EQ(lines[1].sh, 3);
    EXPECT_EQ(lines[0].jkPrice, Decimal::parse(u"6.99"));
    EXPECT_EQ(lines[0].money, Decimal::parse(u"20.97"));
    EXPECT_EQ(lines[0].costMoney, Decimal::parse(u"22.0368"));
    EXPECT_EQ(lines[1].cost, Decimal());

    const auto posted = linesToPost(cells.lines, Layout::Trade15);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].price, Decimal::parse(u"6.99"));
    EXPECT_EQ(posted[0].amount, Decimal::parse(u"20.97"));

    cells.setText(2, ColPrice, "");
    EXPECT_FALSE(linesComplete(cells.lines, Layout::Trade15));
    EXPECT_FALSE(linesComplete(TextCells(3).lines, Layout::Trade15));
}

// Stored numbers 1 and 3 land in rows 0 and 1, and the empty rows after them continue from the
// last one as 4 and 5.
TEST(BillLines, LoadedLinesNumberOnFromTheLastStoredNumber)
{
    TextCells cells(4);
    TradeLine a;
    a.sh = 1;
    a.code = "G1";
    a.discount = Decimal::parse(u"0.85");
    a.qty = Decimal::parse(u"1.5");
    TradeLine b = a;
    b.sh = 3;
    loadLines(cells.lines, {a, b}, Layout::Trade15);
    EXPECT_EQ(cells.text(0, ColNo), "1");
    EXPECT_EQ(cells.text(1, ColNo), "3");
    EXPECT_EQ(cells.text(2, ColNo), "4");
    EXPECT_EQ(cells.text(3, ColNo), "5");
    EXPECT_EQ(cells.text(0, ColDiscount), "0.85"); // not rounded by the quantity format
    EXPECT_EQ(cells.text(0, ColQty), "1.5");
    // With the last argument false, the stored number 3 is not kept: row 0 shows 1, and row 1's
    // earlier line is cleared.
    loadLines(cells.lines, {b}, Layout::Trade15, false);
    EXPECT_EQ(cells.text(0, ColNo), "1");
    EXPECT_EQ(cells.text(1, ColCode), "");
}

// Only row 1 holds goods, so only it is copied, with its code trimmed. Column 0 is left out.
// Titles beyond the four given are empty, so the title row is two names and then 9 tabs, making
// one tab for each of columns 1 to 11.
TEST(BillLines, CopiedTextHasTheTitlesAndOneLinePerGoodsLine)
{
    TextCells cells(3, Layout::Simple12);
    cells.setText(1, ColCode, " G1 ");
    cells.setText(1, ColName, "钢笔");
    cells.setText(1, ColQty, "2");
    const auto tabs = [](int n) { return QString("\t").repeated(n); };
    // Columns 1 to 11, each followed by a tab; the quantity is column 8.
    EXPECT_EQ(copyText(cells.lines, Layout::Simple12, kFormats, {"序号", "编码", "名称", ""}),
              "编码\t名称\t" + tabs(9) + "\r\nG1\t钢笔\t" + tabs(5) + "2\t" + tabs(3));
}

// G1's book quantity is 7.5. A count of 5 plus one scan gives 6, a difference of 6 − 7.5 = -1.5,
// and the difference is what gets posted. G2 has no stock, so its difference equals its count of
// 2.25. Reloading puts G2 in row 1 with its number 3 kept, and the next row is numbered 4.
TEST(BillLines, ACountLineIsTheDifferenceOfCountedAndBook)
{
    const BillKinds::Kind& pd = BillKinds::of(QStringLiteral("PD"));
    TextCells cells(4, Layout::Count);
    writeGoods(cells.lines[0], pen(), pd, kFormats, {});
    cells.setText(0, ColCounted, "5");
    // a scan of goods already counted counts one more; the book stays
    EXPECT_EQ(addScanned(cells.lines, pen(), pd, kFormats, {}), ScanResult::Increased);
    Goods other = pen();
    other.code = "G2";
    other.stockQty = Decimal();
    writeGoods(cells.lines[2], other, pd, kFormats, {});
    EXPECT_FALSE(linesComplete(cells.lines, Layout::Count)); // G2 is not counted yet
    cells.setText(2, ColCounted, "2.25");
    recompute(cells.lines, Layout::Count, kFormats);
    EXPECT_EQ(cells.text(0, ColDifference), "-1.5"); // 6 − 7.5
    EXPECT_EQ(cells.text(2, ColDifference), "2.25");
    EXPECT_TRUE(linesComplete(cells.lines, Layout::Count));

    const std::vector<StockLine> stored = stockLinesToSave(cells.lines, Layout::Count);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].sh, 3);
    EXPECT_EQ(stored[0].book, Decimal::parse(u"7.5"));
    EXPECT_EQ(stored[0].counted, Decimal::parse(u"6"));
    EXPECT_EQ(stored[0].qty, Decimal::parse(u"-1.5"));
    const auto posted = linesToPost(cells.lines, Layout::Count);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].qty, Decimal::parse(u"-1.5"));

    Lines back = emptyLines(4);
    loadLines(back, stored, Layout::Count);
    EXPECT_EQ(cellText(back[1], ColBook, Layout::Count, kFormats), "0");
    EXPECT_EQ(cellText(back[1], ColCounted, Layout::Count, kFormats), "2.25");
    EXPECT_EQ(back[1].no, 3);
    EXPECT_EQ(back[2].no, 4);
}
