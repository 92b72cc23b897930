#pragma once

#include "bills/StockPosting.h"
#include "common/BillKinds.h"

#include <QString>
#include <vector>

namespace fb {
class Database;
class Transaction;
} // namespace fb

// Confirming ("审核") and cancelling ("去审核") the stock bills: other
// stock-in RK (quantity and moving-average cost), other stock-out CK
// (quantity), the stock count PD (its differences) and the transfer DB (into
// the destination at the line's value, out of the source at its cost). Stock
// and the header change in one transaction or not at all, with the header and
// the stock rows read under locks inside it, as the trade bills do.
namespace StockBillPosting {

// The movements of confirming a bill of `kind`: one warehouse, or for a
// transfer the destination then the source. Cancelling posts their reverses
// in the same order.
std::vector<StockPosting::Movement> confirmation(const BillKinds::Kind& kind, const QString& warehouse,
                                                 const QString& source, const std::vector<StockPosting::Line>& lines);

// Posts the stored lines, read under the header's lock. `saved`: the
// StockBillStore::fingerprint of what the entry screen saved; a stored bill
// that is no longer that (changed or deleted elsewhere) is not posted
// (Changed). Empty from the list. Throws StockPosting::CountMismatch,
// DecimalError and fb::Error (nothing written then).
StockPosting::Outcome confirm(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode,
                              const QString& operatorName, const QByteArray& saved = {});
StockPosting::Outcome cancel(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode,
                             const QString& operatorName);

// The stored lines of a bill that move stock, in the order they are read.
std::vector<StockPosting::Line> storedLines(fb::Transaction& tr, const BillKinds::Kind& kind, const QString& billCode);

} // namespace StockBillPosting
