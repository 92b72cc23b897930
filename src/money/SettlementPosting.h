#pragma once

#include "money/Settlements.h"

#include <QString>

namespace fb {
class Database;
}

// Confirming ("审核") and cancelling ("去审") receipts and payments: the
// balance rule. Per line the settled document's received or paid amount moves
// (and a trade bill's settled flag follows it), then the account's movement
// total or the partner's advance balance moves by the receipt's total. All of
// it happens in one transaction or not at all.
//
// Several workstations: the receipt's header is re-read under a lock, so a
// receipt confirmed from two places applies once; every balance is changed
// relative to its committed value inside the transaction (the row locked by
// the change), never written from a value read earlier, so a line larger than
// what its document still owes is taken as it is. A confirmation that would
// draw more than the advance balance holds at that moment is refused with
// nothing written.
namespace SettlementPosting {

enum class [[nodiscard]] Outcome{
    Done,
    AlreadyInState, // someone else got there first
    NoLines,
    AdvanceShort,    // the partner's advance balance does not cover the total
    DocumentMissing, // `subject`: a settled document that is gone
    AccountMissing,  // `subject`: the settlement account
    PartnerMissing,  // `subject`: the partner
    Changed,         // the entry screen's confirmation: the stored receipt is no longer what it saved
};

struct Result {
    Outcome outcome = Outcome::Done;
    QString subject;
};

// Applies the stored lines, read under the header's lock. `saved`: the
// SettlementStore::fingerprint of what the entry screen saved; a stored
// receipt that is no longer that is not applied (Changed). Empty from the
// list. Database errors come as fb::Error, with nothing written.
Result confirm(fb::Database& db, const QString& billCode, const QString& operatorName, const QByteArray& saved = {});
Result cancel(fb::Database& db, const QString& billCode, const QString& operatorName);

// What to tell the user about a refusal; empty for Done.
QString refusalText(const Settlements::Kind& kind, const Result& result);

} // namespace SettlementPosting
