#pragma once

#include "data/Decimal.h"
#include "money/MoneyRecordKinds.h"

#include <QDate>
#include <QString>
#include <optional>

namespace fb {
class Database;
class Row;
} // namespace fb

// Writing and reading the simple money records of a kind (opening amounts,
// advances, income and expenses). Saving never moves a balance: advances and
// income/expenses move them when confirmed, opening amounts are settled by
// receipts and payments.
namespace MoneyRecordStore {

struct Record {
    QString billCode;
    QDate date;
    QString billMan;
    QString cusCode, cusName;   // opening amounts and advances
    QString bankCode, bankName; // advances, income and expenses
    QString szType, feeType;    // income and expenses
    Decimal amount;
    QString note;
};

enum class [[nodiscard]] Outcome{
    Saved,
    Confirmed,  // edit or delete: the record was confirmed meanwhile
    Referenced, // edit or delete of an opening amount a receipt or payment line names
    Missing,
    Duplicate, // a second opening amount of one partner and kind
};

// A new record numbered `record.billCode`.
Outcome insertNew(fb::Database& db, const MoneyRecordKinds::Kind& kind, const Record& record,
                  const QString& operatorName, const QString& now);
// A saved record changed (entry time, confirming operator and flag kept).
Outcome replace(fb::Database& db, const MoneyRecordKinds::Kind& kind, const Record& record, const QString& operatorName,
                const QString& now);
Outcome remove(fb::Database& db, const MoneyRecordKinds::Kind& kind, const QString& billCode);
std::optional<Record> load(fb::Database& db, const MoneyRecordKinds::Kind& kind, const QString& billCode);
// The record as `kind` stores it: texts trimmed, the fields its table has no
// column for empty.
Record asStored(const MoneyRecordKinds::Kind& kind, Record record);
// A record from a row of its table (SELECT *); columns the table lacks stay
// empty.
Record fromRow(const fb::Row& row);
// What a stored record comes to (see BillStore::Fingerprint): a screen keeps
// it of asStored(what it saved), confirming compares it with fromRow(the row).
QByteArray fingerprint(const Record& record);

// Whether a receipt or payment line names the document (confirmed or not).
bool referenced(fb::Database& db, const QString& billCode);

} // namespace MoneyRecordStore
