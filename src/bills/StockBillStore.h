#pragma once

#include "bills/BillLines.h"
#include "bills/BillStoreOutcome.h"
#include "common/BillKinds.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace fb {
class Database;
class Transaction;
} // namespace fb

// Writing and reading the stock bills as their entry screens keep them:
// other stock-in and stock-out (RKBILL), transfers (DBBILL) and stock counts
// (PDBILL), each header with all its lines in one transaction, or nothing.
// Which header columns a kind has is read from its table.
namespace StockBillStore {

struct Header {
    QString billCode;
    QDate date;
    QString myBillCode;
    QString billMan;
    QString cusCode, cusName, cusAddr, cusPhone, cusMan; // RK, CK
    QString inOutType;                                   // RK, CK
    QString ckName;                                      // RK, CK, PD
    QString outCk, inCk;                                 // DB
    QString billNote;
    Decimal billQty, billMoney; // not PD
};

struct Bill {
    Header header;
    bool confirmed = false;
    std::vector<BillLines::StockLine> lines; // in SH order
};

using Outcome = BillStore::Outcome;

// A new bill of `kind`, unconfirmed, stamped with the operator and `now`.
// Database errors come as fb::Error with nothing written.
Outcome insertNew(fb::Database& db, const BillKinds::Kind& kind, const Header& header,
                  const std::vector<BillLines::StockLine>& lines, const QString& operatorName, const QString& now);
// A saved bill changed: the header rewritten (entry time, print flag and
// confirming operator kept) and every line replaced, after the stored state
// was read again under a lock.
Outcome replace(fb::Database& db, const BillKinds::Kind& kind, const Header& header,
                const std::vector<BillLines::StockLine>& lines, const QString& operatorName, const QString& now);
// The stored bill of `kind`; nullopt when there is none.
std::optional<Bill> load(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode);
// The same inside `tr`; with `lock` the header is read WITH LOCK first, and
// a header of another kind in a shared table is no bill of `kind`.
std::optional<Bill> read(fb::Transaction& tr, const BillKinds::Kind& kind, const QString& billCode, bool lock);

// What a bill of `kind` stored as `header` and `lines` comes to (see
// BillStore::Fingerprint): only the columns the kind stores count.
QByteArray fingerprint(const BillKinds::Kind& kind, const Header& header, const std::vector<BillLines::StockLine>& lines);

using Removal = BillStore::Removal;
// Deletes an unconfirmed bill, lines and header in one transaction.
Removal remove(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode);

} // namespace StockBillStore
