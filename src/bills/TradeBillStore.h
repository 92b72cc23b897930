#pragma once

#include "bills/BillLines.h"
#include "bills/BillStoreOutcome.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace fb {
class Database;
class Transaction;
} // namespace fb

// Writing and reading the trade bills of BUSBILL / BUSBILL_2 as their entry
// screens keep them: the header and all its lines in one transaction, or
// nothing.
namespace TradeBillStore {

struct Header {
    QString billCode;
    QString billType; // "XS", "XT", "JH", "TH"
    QDate date;
    QString myBillCode;
    QString cusCode, cusName, cusAddr, cusPhone, cusMan;
    QString billMan;
    QString ckName;
    QString moneyType, shType, carNo;
    QString dBillCode, fpCode;
    QString billNote;
    Decimal wlMoney, billQty, billMoney, yhMoney, ysMoney;
};

struct Bill {
    Header header;
    bool confirmed = false;
    std::vector<BillLines::TradeLine> lines; // in SH order
};

using Outcome = BillStore::Outcome;

// A new bill: header (unconfirmed, nothing received, stamped with the
// operator and `now`) and lines. Database errors come as fb::Error with
// nothing written.
Outcome insertNew(fb::Database& db, const Header& header, const std::vector<BillLines::TradeLine>& lines,
                  const QString& operatorName, const QString& now);

// A saved bill changed: the header is rewritten (its entry time, received
// amount, print flag and confirming operator kept) and every line replaced.
// The stored state is read again under a lock first, so a bill another
// workstation confirmed meanwhile is left as it is.
Outcome replace(fb::Database& db, const Header& header, const std::vector<BillLines::TradeLine>& lines,
                const QString& operatorName, const QString& now);

// The stored bill; nullopt when there is none.
std::optional<Bill> load(fb::Database& db, const QString& billCode);
// The same inside `tr`; with `lock` the header is read WITH LOCK first, so
// no other workstation changes the bill until `tr` ends.
std::optional<Bill> read(fb::Transaction& tr, const QString& billCode, bool lock);

// What a bill stored as `header` and `lines` comes to (see
// BillStore::Fingerprint): a screen keeps it of what it saved, confirming
// compares it with the stored bill's.
QByteArray fingerprint(const Header& header, const std::vector<BillLines::TradeLine>& lines);

using Removal = BillStore::Removal;

// Deletes an unconfirmed bill: its lines and header in one transaction. The
// state is read under a lock first, so a confirmed bill is never deleted.
Removal remove(fb::Database& db, const QString& billCode);

} // namespace TradeBillStore
