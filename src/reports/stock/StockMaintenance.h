#pragma once

#include "common/BillQueries.h"
#include "data/Decimal.h"

#include <QString>

namespace fb {
class Database;
}

// The stock view's direct changes to stock rows, outside any bill: cost
// prices, quantities recomputed from the confirmed bills, removal of rows no
// bill refers to.
//
// Each command is one transaction in a snapshot: it waits for a posting that
// holds a row it changes, and when a posting changed one of its rows after
// it began, it starts again from the committed state. So a posting from
// another workstation is never overwritten, and a recomputation never counts
// a bill without its stock movement or the other way round.
namespace StockMaintenance {

// A selection of stock rows: the stock view's condition on b (STOCKINFO)
// and a (ZLSPINFO), from StockView::condition.
using Selection = BillQueries::BoundQuery;

// The number of stock rows a selection holds.
qint64 count(fb::Database& db, const Selection& selection);

// One row's cost: a given price, the goods'
// preset purchase price, or the discounted price of the latest confirmed
// purchase of the goods into that warehouse. The last gives false when there
// is none, and then changes nothing.
void setCost(fb::Database& db, const QString& warehouse, const QString& code, const Decimal& price);
void setCostToPreset(fb::Database& db, const QString& warehouse, const QString& code);
bool setCostToLastPurchase(fb::Database& db, const QString& warehouse, const QString& code);

// The same for every row of a selection; the number of rows changed (for the
// last purchase, the rows that have one).
qint64 setCostsToPreset(fb::Database& db, const Selection& selection);
qint64 setCostsToLastPurchase(fb::Database& db, const Selection& selection);

// Sets the quantity of every selected row that has confirmed movements to
// their sum (bill dates play no part; there is no opening term); rows
// without any keep theirs and prices are not touched. The number of rows
// set. One statement, whatever the size of the selection.
qint64 recompute(fb::Database& db, const Selection& selection);

// Whether a bill, confirmed or not, has a line of the goods in that
// warehouse (either side of a transfer counts): such a row is kept.
bool referenced(fb::Database& db, const QString& warehouse, const QString& code);

enum class Removal { Removed, Referenced, Missing };
// Removes a stock row unless a bill, confirmed or not, has a line of its
// goods in its warehouse (either side of a transfer counts).
Removal remove(fb::Database& db, const QString& warehouse, const QString& code);

} // namespace StockMaintenance
