#pragma once

#include "common/BillKinds.h"
#include "common/GoodsItem.h"
#include "data/Decimal.h"
#include "data/fb/Statement.h"

#include <QString>
#include <stdexcept>
#include <vector>

namespace fb {
class Transaction;
}

// How confirming a bill moves the stock of one warehouse: the quantity on
// hand of each goods item and, for purchases and purchase returns, its
// moving-average cost. Every bill kind that changes stock posts through here.
//
// The rows are read with a lock inside the caller's transaction, so a second
// workstation posting the same goods waits and then starts again from what
// the first one wrote; no update is lost. Every posting locks its rows in the
// same order, so two of them never wait for each other.
namespace StockPosting {

enum class Direction { In, Out };

// The cost rule of a movement: XS and XT keep the cost; a purchase adds its
// amount to the value on hand, a purchase return takes it away.
using CostRule = BillKinds::CostRule;

struct Line : GoodsItem {
    Decimal qty;
    Decimal price;  // after discount: the cost of goods coming into an empty stock
    Decimal amount; // the line amount
};

struct Movement {
    QString warehouse;
    Direction direction = Direction::Out;
    CostRule cost = CostRule::Keep;
    std::vector<Line> lines;
};

// A stock row as found before the posting.
struct StockRow {
    QString code;
    Decimal qty;
    Decimal price;
};

// One stock row as the posting leaves it.
struct RowWrite {
    QString code;               // as stored, for the WHERE of an update
    const Line* line = nullptr; // the descriptions written with it
    Decimal qty;
    Decimal cost;
};

// The statements a movement needs: all inserts, then all updates.
struct Plan {
    bool withCost = false;
    std::vector<RowWrite> inserts;
    std::vector<RowWrite> updates;
};

// What confirming or cancelling a bill came to.
enum class [[nodiscard]] Outcome{
    Done,
    AlreadyInState, // someone else got there first
    NoLines,
    Settled, // a trade bill's reversal: a receipt or payment line refers to it
    Changed, // the entry screen's confirmation: the stored bill is no longer what it saved
};

// Where a posting was asked for: its texts differ a little.
enum class Place { EntryScreen, List };

// What to tell the user about an outcome of confirming (`confirming`) or
// reversing a bill of `kind`; empty for Done.
QString outcomeText(Outcome outcome, bool confirming, Place place, const BillKinds::Kind& kind);

// The row counts did not come out as planned; nothing was kept.
class CountMismatch : public std::runtime_error {
public:
    enum class Step { Insert, Update };
    explicit CountMismatch(Step step) : std::runtime_error("stock row count mismatch"), step(step) {}
    Step step;
};

// The new average cost after `qtyBefore` at `costBefore` moved to `qtyAfter`
// with a line of `amount`, the exact result rounded half to even.
Decimal movedCost(Decimal costBefore, Decimal qtyBefore, Decimal qtyAfter, Decimal amount, CostRule rule,
                  Decimal linePrice);

// The statements for `movement` over the rows found (pure; no database).
Plan plan(const Movement& movement, const std::vector<StockRow>& found);

// The posting inside `tr`: reads and locks the rows, writes the plan and
// checks the counts (CountMismatch). Database errors come as fb::Error.
void post(fb::Transaction& tr, const Movement& movement);
// Several movements of one bill (a transfer's two warehouses) as one posting:
// every row of all of them locked first, in the one order every posting
// uses (warehouse, then code), then each movement planned from the rows as
// the ones before it left them, and each row written once.
void post(fb::Transaction& tr, const std::vector<Movement>& movements);

// The reverse of a movement: the other direction and the opposite cost rule.
Movement reversed(Movement movement);

} // namespace StockPosting
