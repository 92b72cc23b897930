/*
 * Confirms and reverses BUSBILL trade bills, each inside one retried transaction. Every run
 * re-reads the bill through TradeBillStore::read with a lock. It refuses the bill when the bill is
 * already in the wanted state, has no lines, or (on confirm) no longer matches the fingerprint the
 * screen saved. Otherwise it posts the movement derived from the bill's kind through StockPosting
 * and updates ISSH and SHMAN in the same transaction. Reversal also refuses a bill that SKFKBILL_2
 * refers to.
 */
#include "bills/TradeBillPosting.h"

#include "bills/TradeBillStore.h"

#include "data/fb/Error.h"
#include "data/fb/NarrowRead.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Transaction.h"

namespace TradeBillPosting {

namespace {

using StockPosting::CostRule;
using StockPosting::Direction;

// The stored bill under its header's lock, with its kind.
struct Locked {
    const BillKinds::Kind* kind;
    TradeBillStore::Bill bill;
};

// Gives nullopt when there is no header row. A row whose BILLTYPE is not a BUSBILL kind throws
// instead, so nothing is posted for it.
std::optional<Locked> lockBill(fb::Transaction& tr, const QString& billCode)
{
    auto bill = TradeBillStore::read(tr, billCode, true);
    if (!bill)
        return std::nullopt;
    const auto kind = kindOf(bill->header.billType);
    if (!kind)
        throw fb::Error(QStringLiteral("单据类型不能过帐：") + bill->header.billType);
    return Locked{kind, std::move(*bill)};
}

// Each posted line is built from the stored line together with its quantity, JKPRICE and amount.
std::vector<StockPosting::Line> postedLines(const std::vector<BillLines::TradeLine>& stored)
{
    std::vector<StockPosting::Line> lines;
    lines.reserve(stored.size());
    for (const BillLines::TradeLine& l : stored)
        lines.push_back({l, l.qty, l.jkPrice, l.money});
    return lines;
}

template <typename Work>
Outcome withRetries(fb::Database& db, Work work)
{
    // Done is the outcome the retry runner is told marks success here; TradeBillStore uses Saved
    // and passes false as the last flag.
    return fb::runRetried(
        db, work, [](Outcome o) { return o == Outcome::Done; }, true);
}

} // namespace

const BillKinds::Kind* kindOf(const QString& billType)
{
    const BillKinds::Kind* k = BillKinds::find(billType);
    // Accepts only kinds whose head table is BUSBILL, so an unknown code and a kind kept in
    // another table both give nullptr.
    return k && k->headTable == u"BUSBILL" ? k : nullptr;
}

StockPosting::Movement confirmation(const BillKinds::Kind& kind, const QString& warehouse,
                                    std::vector<StockPosting::Line> lines)
{
    StockPosting::Movement m;
    m.warehouse = warehouse;
    m.lines = std::move(lines);
    // Any movement other than Out is posted as stock coming in.
    m.direction = kind.movement == BillKinds::Movement::Out ? Direction::Out : Direction::In;
    m.cost = kind.cost;
    return m;
}

std::vector<StockPosting::Line> storedLines(fb::Transaction& tr, const QString& billCode)
{
    std::vector<StockPosting::Line> lines;
    // Null numeric columns read as a default Decimal.
    const auto dec = [](const fb::Value& v) { return v.isNull() ? Decimal() : v.toDecimal(); };
    // The second list names the text columns the narrow read cuts, as in TradeBillStore::read.
    // There is no ORDER BY, so lines come back in whatever order the database returns them.
    static const fb::NarrowSelect select{
        {QStringLiteral("SPCODE"), QStringLiteral("SPNAME"), QStringLiteral("SPKG"), QStringLiteral("SPDW"),
         QStringLiteral("SPSN"), QStringLiteral("SPPINPAI"), QStringLiteral("SPCOLOR"), QStringLiteral("SPQTY"),
         QStringLiteral("JKPRICE"), QStringLiteral("SPMONEY")},
        {QStringLiteral("SPCODE"), QStringLiteral("SPNAME"), QStringLiteral("SPKG"), QStringLiteral("SPDW"),
         QStringLiteral("SPSN"), QStringLiteral("SPPINPAI"), QStringLiteral("SPCOLOR")},
        QStringLiteral("FROM BUSBILL_2 WHERE BILLCODE=:c")};
    for (const fb::Row& r : fb::queryNarrow(tr, select, {{QStringLiteral("c"), billCode}}))
        lines.push_back({{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(),
                          r[5].toString(), r[6].toString()},
                         dec(r[7]),
                         dec(r[8]),
                         dec(r[9])});
    return lines;
}

Outcome confirm(fb::Database& db, const QString& billCode, const QString& operatorName, Source source,
                const QByteArray& saved)
{
    return withRetries(db, [&](fb::Transaction& tr) {
        const auto locked = lockBill(tr, billCode);
        if (!locked) {
            // With a fingerprint, the caller expects the bill to still exist, so its deletion
            // elsewhere is reported as Changed rather than thrown as an error.
            if (!saved.isEmpty())
                return Outcome::Changed;
            throw fb::Error(QStringLiteral("单据不存在：") + billCode);
        }
        const TradeBillStore::Bill& bill = locked->bill;
        // This is checked under the lock, so a second workstation confirming the same bill gets
        // AlreadyInState instead of posting it twice.
        if (bill.confirmed)
            return Outcome::AlreadyInState;
        // A bill edited elsewhere after the entry screen saved it is refused. From the list, saved
        // is empty and this test is skipped.
        if (!saved.isEmpty() && TradeBillStore::fingerprint(bill.header, bill.lines) != saved)
            return Outcome::Changed;
        if (bill.lines.empty())
            return Outcome::NoLines;
        // The warehouse comes from the stored header's CKNAME, not from the screen.
        StockPosting::post(tr, confirmation(*locked->kind, bill.header.ckName, postedLines(bill.lines)));
        // Only the list sets ISOVER: true when YSMONEY equals GETEDMONEY, with nulls as 0. For
        // example, 100 due and 100 received settles the bill; 100 due and 40 received does not.
        const QString settle = source == Source::List
                                   ? QStringLiteral(", ISOVER=(COALESCE(YSMONEY,0)=COALESCE(GETEDMONEY,0))")
                                   : QString();
        fb::executeKept(tr,
                        QStringLiteral("UPDATE BUSBILL SET ISSH=TRUE, SHMAN=:m") + settle
                            + QStringLiteral(" WHERE BILLCODE=:c"),
                        {{QStringLiteral("m"), operatorName}, {QStringLiteral("c"), billCode}});
        return Outcome::Done;
    });
}

Outcome reverse(fb::Database& db, const QString& billCode, const QString& operatorName)
{
    return withRetries(db, [&](fb::Transaction& tr) {
        const auto locked = lockBill(tr, billCode);
        if (!locked)
            throw fb::Error(QStringLiteral("单据不存在：") + billCode);
        const TradeBillStore::Bill& bill = locked->bill;
        if (!bill.confirmed)
            return Outcome::AlreadyInState;
        if (bill.lines.empty())
            return Outcome::NoLines;
        // Any payment or receipt line in SKFKBILL_2 that points at the bill blocks the reversal
        // with Settled.
        if (fb::queryOneKept(tr, QStringLiteral("SELECT FIRST 1 BUSBILLCODE FROM SKFKBILL_2 WHERE BUSBILLCODE=:c"),
                             {{QStringLiteral("c"), billCode}}))
            return Outcome::Settled;
        // Posts the reverse of the movement confirm builds. Replace and remove both refuse
        // confirmed bills, so these lines are the ones that were posted.
        StockPosting::post(tr, StockPosting::reversed(
                                   confirmation(*locked->kind, bill.header.ckName, postedLines(bill.lines))));
        // Unlike confirm, reversal always recomputes ISOVER, whichever screen started it.
        fb::executeKept(tr,
                        QStringLiteral("UPDATE BUSBILL SET ISSH=FALSE, SHMAN=:m, "
                                       "ISOVER=(COALESCE(YSMONEY,0)=COALESCE(GETEDMONEY,0)) WHERE BILLCODE=:c"),
                        {{QStringLiteral("m"), operatorName}, {QStringLiteral("c"), billCode}});
        return Outcome::Done;
    });
}

} // namespace TradeBillPosting
