#pragma once

#include "common/BillKinds.h"
#include "bills/StockPosting.h"

#include <QString>
#include <optional>
#include <vector>

namespace fb {
class Database;
}

// Confirming ("审核") and reversing ("去审") the trade bills of BUSBILL: sales
// delivery XS, sales return XT, purchase JH and purchase return TH. Stock and
// the header change in one transaction or not at all.
//
// Several workstations may confirm at once: the header is re-read with a lock
// inside the transaction, so a bill already in the wanted state is refused
// instead of posted twice, and a transaction that lost a race for a stock row
// is started again from the committed values.
namespace TradeBillPosting {

// A kind stored in BUSBILL; nullptr for any other code.
const BillKinds::Kind* kindOf(const QString& billType);

// The movement of confirming a bill of `kind`; reversing is its reverse.
StockPosting::Movement confirmation(const BillKinds::Kind& kind, const QString& warehouse,
                                    std::vector<StockPosting::Line> lines);

using Outcome = StockPosting::Outcome;

// Where a confirmation comes from: the list settles a bill with nothing left
// to collect at once; the entry screen leaves ISOVER as saved.
enum class Source { List, EntryScreen };

// Posts the stored lines, read under the header's lock. `saved`: the
// TradeBillStore::fingerprint of what the entry screen saved; a stored bill
// that is no longer that (changed or deleted elsewhere) is not posted
// (Changed). Empty from the list, which shows no lines of its own. Throws
// StockPosting::CountMismatch and fb::Error (nothing written then).
Outcome confirm(fb::Database& db, const QString& billCode, const QString& operatorName, Source source,
                const QByteArray& saved = {});
Outcome reverse(fb::Database& db, const QString& billCode, const QString& operatorName);

// The stored lines of a bill in the order they are read.
std::vector<StockPosting::Line> storedLines(fb::Transaction& tr, const QString& billCode);

} // namespace TradeBillPosting
