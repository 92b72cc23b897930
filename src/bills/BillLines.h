#pragma once

#include "bills/StockPosting.h"
#include "common/BillKinds.h"
#include "data/Decimal.h"
#include "data/SysSettings.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fb {
class Row;
}

// The lines of a bill and their arithmetic, without widgets. A bill keeps its
// lines as typed values (a figure is a Decimal, or nothing while its cell is
// empty); the grid shows them through a model and parses what is typed once,
// at the cell. Lines are counted from 0; columns are the grid's own, 0 being
// the line number.
namespace BillLines {

// Columns every goods bill shares.
enum Column : int {
    ColNo = 0,
    ColCode = 1,
    ColName = 2,
    ColSpec = 3,
    ColUnit = 4,
    ColBarcode = 5,
    ColBrand = 6,
    ColColour = 7,
    ColQty = 8,
    // the 15-column trade layout (XS, JH)
    ColPrice = 9,
    ColDiscount = 10,
    ColJkPrice = 11,
    ColMoney = 12,
    ColNote = 13,
    ColCost = 14,
    // the 12-column layouts (XT, TH, RK, CK, DB)
    ColMoney12 = 10,
    ColNote12 = 11,
    // the stock count (PD): book and counted quantity, their difference
    ColBook = 8,
    ColCounted = 9,
    ColDifference = 10,
};

using BillKinds::Layout;

int columnCount(Layout layout);
// Titles of the columns after the seven goods columns.
QStringList trailingTitles(Layout layout);

// Where the figures of a line sit in a layout; -1 for a column it lacks.
struct LineColumns {
    int qty = ColQty;
    int price = ColPrice;
    int discount = -1;
    int jkPrice = -1;
    int money = ColMoney12;
    int note = ColNote12;
    int cost = -1;
    int book = -1;
    int counted = -1;
    static LineColumns of(Layout layout);
};

inline constexpr int kLineCount = 200;

// One line of a bill as the grid shows it.
struct Line : GoodsItem {
    int no = 0; // "序号"
    std::optional<Decimal> qty, price, discount, jkPrice, money;
    QString note;
    std::optional<Decimal> cost; // never shown: the hidden last column
    // A stock count's book and counted quantities; `qty` is their
    // difference, the quantity the count moves.
    std::optional<Decimal> book, counted;
    // A line exists when it has a goods code.
    bool exists() const { return !code.trimmed().isEmpty(); }
};
using Lines = std::vector<Line>;

// kLineCount empty lines numbered 1, 2, 3 ...
Lines emptyLines(int count = kLineCount);

// The three display formats of the settings.
struct Formats {
    QString price;
    QString qty;
    QString money;
    static Formats fromSettings(const SysSettings& settings);
};

// A value in a display format, but never with fewer decimals than it has:
// a quantity of 1.5 under the format "0." reads "1.5", not "2", so what is
// shown can be saved again without changing it.
QString showKeeping(const Decimal& value, const QString& format);
// A cell's number; empty or unreadable text counts as 0.
Decimal numberOr0(const QString& text);
// The user's text as a number; nullopt for text that is no number.
std::optional<Decimal> parseNumber(const QString& text);
// "“abc”不是有效的数字，请重新输入。"
QString notANumberText(const QString& text);

// One goods item as the goods picker lists it.
using Goods = PickedGoods;

// "出库时使用平均成本价" and "入库时使用平均成本价".
struct PriceRules {
    bool outAtCost = false;
    bool inAtCost = false;
    static PriceRules fromSettings(const SysSettings& settings);
};

int firstEmptyRow(const Lines& lines);
int lineCount(const Lines& lines);
int rowOfCode(const Lines& lines, const QString& code);

// The text of a cell in a layout, numbers in the display formats (never with
// fewer decimals than they have).
QString cellText(const Line& line, int column, Layout layout, const Formats& formats);
// The figure behind a numeric column; nullptr for a text column.
std::optional<Decimal>* figure(Line& line, int column, Layout layout);
// Sets a text column (code, name ...); false for a numeric or unknown one.
bool setText(Line& line, int column, Layout layout, const QString& text);
// A value at a display format's decimals, rounded as shown.
Decimal atFormat(const Decimal& value, const QString& format);

// Writes one goods item into a line by the rules of the bill kind; the
// line's other cells are emptied first.
void writeGoods(Line& line, const Goods& goods, const BillKinds::Kind& kind, const Formats& formats,
                const PriceRules& rules);

struct [[nodiscard]] PlaceResult {
    std::vector<int> rows;  // lines written, in the order of the goods
    bool truncated = false; // some goods found no empty line
};
// Goods chosen in the picker: one item goes to `currentRow` whatever it
// holds, several fill empty lines in turn.
PlaceResult placeGoods(Lines& lines, const std::vector<Goods>& goods, int currentRow, const BillKinds::Kind& kind,
                       const Formats& formats, const PriceRules& rules);

enum class [[nodiscard]] ScanResult{Added, Increased, Full};
// A scanned item: one more on the line that already has it, else a new line.
ScanResult addScanned(Lines& lines, const Goods& goods, const BillKinds::Kind& kind, const Formats& formats,
                      const PriceRules& rules, int* rowOut = nullptr);

// Empties every line and numbers them 1, 2, 3 ...
void clearLines(Lines& lines);

struct Totals {
    Decimal qty;
    Decimal money;
};

// Recomputes the lines after a change. `typedAmountRow` is the line whose
// amount the user has just typed: only that line is worked backwards and no
// other line is touched in this pass.
//
// 15 columns: price after discount = price × discount (price format), amount
// = quantity × that shown price (money format); backwards, price after
// discount = amount ÷ quantity and price = that ÷ discount (a zero quantity
// becomes 1, a zero discount 1).
// 12 columns: amount = price × quantity; backwards, price = amount ÷ quantity.
// A line whose figures overflow gets no computed figures.
void recompute(Lines& lines, Layout layout, const Formats& formats, std::optional<int> typedAmountRow = std::nullopt);
// The largest figure a stored bill keeps (its columns are NUMERIC(18,4)),
// for a line's figures and for the bill's totals alike.
Decimal lineLimit();
// Whether `value`, typed into `column` of line `row`, may stay: a discount
// is a factor from 0 to 1, and neither the line's figures, nor those worked
// from them, nor the bill's totals may pass lineLimit(). The refusal names
// the line; nothing when the value may stay.
std::optional<QString> refuseTyped(const Lines& lines, int row, int column, const Decimal& value, Layout layout,
                                   const Formats& formats);

// Totals of the lines that have code, quantity, price and amount. Throws
// DecimalError when they are too large to add up.
Totals totals(const Lines& lines, Layout layout);

// What the partner owes or is owed: the total less the rebate.
Decimal amountDue(const Decimal& total, const Decimal& rebate);

// Every line has its name and figures (15 columns: quantity, price,
// discount, price after discount, amount; 12: quantity, price, amount), and
// at least one line exists.
bool linesComplete(const Lines& lines, Layout layout);

// One stored line of a stock bill (RKBILL_2, DBBILL_2, PDBILL_2). A count's
// `qty` is its difference.
struct StockLine : GoodsItem {
    int sh = 0;
    Decimal price, qty, money;
    Decimal book, counted;
    QString note;
};
// The stock-bill lines to store: rows with a code and an amount (a count:
// a difference), in grid order.
std::vector<StockLine> stockLinesToSave(const Lines& lines, Layout layout);
void loadLines(Lines& lines, const std::vector<StockLine>& stored, Layout layout);

// One stored line of BUSBILL_2.
struct TradeLine : GoodsItem {
    int sh = 0;
    Decimal price, qty, discount, jkPrice, money;
    QString note;
    Decimal cost, costMoney;
};
// The lines to store: rows with a code and an amount, in grid order. A
// 12-column line is stored with discount 1, its price as the price after
// discount and no cost. Throws DecimalError for a cost too large to store.
std::vector<TradeLine> linesToSave(const Lines& lines, Layout layout);
// The lines to post: rows with a code and a quantity, in grid order.
std::vector<StockPosting::Line> linesToPost(const Lines& lines, Layout layout);

// Writes stored lines into rows 0, 1 ... and numbers the rows after them
// on from the last line's number. With `keepNumbers` false every row keeps
// the number 1, 2, 3 ... it has (lines taken from another bill).
void loadLines(Lines& lines, const std::vector<TradeLine>& stored, Layout layout, bool keepNumbers = true);

// Text of "复制表格信息": one line per row with a code (header included),
// the trimmed cells from column 1 on, each followed by a tab.
QString copyText(const Lines& lines, Layout layout, const Formats& formats, const QStringList& titles);

} // namespace BillLines
