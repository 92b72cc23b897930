#pragma once

#include <QString>

namespace fb {
class Database;
}

// Confirming and cancelling the simple money records: advance receipts and
// payments (YSYFMONEY: the partner's advance balance and the account move)
// and daily income and expenses (SZBILL: the account moves, in for
// "日常收入", out for any other type). The record is re-read under a lock and
// every balance changes relative to its committed value, in one transaction.
namespace MoneyRecordPosting {

enum class Table { Advances, IncomeExpenses };

enum class [[nodiscard]] Outcome{
    Done,           AlreadyInState,
    Missing,        // no such record
    AccountMissing, // the record's account is gone
    PartnerMissing, // an advance's partner is gone
    Changed,        // the entry screen's confirmation: the stored record is no longer what it saved
};

// `saved`: the MoneyRecordStore::fingerprint of what the entry screen saved;
// a stored record that is no longer that (changed or deleted elsewhere) moves
// nothing (Changed). Empty from the list. Database errors come as fb::Error,
// with nothing written.
Outcome confirm(fb::Database& db, Table table, const QString& billCode, const QString& operatorName,
                const QByteArray& saved = {});
Outcome cancel(fb::Database& db, Table table, const QString& billCode, const QString& operatorName);

// What to tell the user about an outcome of confirming (`confirming`) or
// cancelling; empty for Done.
QString outcomeText(Outcome outcome, bool confirming);

} // namespace MoneyRecordPosting
