#pragma once

#include "bills/BillStoreOutcome.h"
#include "data/Decimal.h"
#include "money/Settlements.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace fb {
class Database;
class Transaction;
} // namespace fb

// Writing and reading receipts and payments (SKFKBILL / SKFKBILL_2): the
// header with all its lines in one transaction, or nothing. Saving never
// touches a balance; only confirming does.
namespace SettlementStore {

struct Header {
    QString billCode;
    QDate date;
    QString myBillCode;
    QString billMan;
    QString cusCode, cusName;
    QString bankCode, bankName;
    QString billNote;
    Decimal billMoney;        // the total of the lines
    bool fromAdvance = false; // YSYF: settled from the partner's advance balance
};

struct Line {
    int sh = 0;
    QString document; // BUSBILLCODE
    QString typeText; // "销售送货单", ...
    Decimal amount;   // GETEDMONEY: negative for a return
    QString note;
};

struct Bill {
    Header header;
    int billType = 0; // SKFKBILL.BILLTYPE: 1 a receipt, 2 a payment
    bool confirmed = false;
    std::vector<Line> lines; // in SH order
};

using Outcome = BillStore::Outcome;
using Removal = BillStore::Removal;

Outcome insertNew(fb::Database& db, const Settlements::Kind& kind, const Header& header, const std::vector<Line>& lines,
                  const QString& operatorName, const QString& now);
Outcome replace(fb::Database& db, const Settlements::Kind& kind, const Header& header, const std::vector<Line>& lines,
                const QString& operatorName, const QString& now);
std::optional<Bill> load(fb::Database& db, const QString& billCode);
// The same inside `tr`; with `lock` the header is read WITH LOCK first.
std::optional<Bill> read(fb::Transaction& tr, const QString& billCode, bool lock);

// What a receipt or payment of `kind` stored as `header` and `lines` comes to
// (see BillStore::Fingerprint), for confirming what a screen saved.
QByteArray fingerprint(const Settlements::Kind& kind, const Header& header, const std::vector<Line>& lines);
Removal remove(fb::Database& db, const QString& billCode);

} // namespace SettlementStore
