/*
 * Confirms or cancels a stored stock bill inside one retried transaction. post reads the bill
 * under its lock and checks four things: that it exists, that it is not already in the wanted
 * state, that it still matches the screen's fingerprint when one is given, and that it has lines.
 * It then turns the bill into movements through confirmation, reverses them for a cancel, posts
 * them and writes the header's confirmation flag and operator. confirm and cancel differ only in
 * the direction, and in cancel never passing a fingerprint.
 */
#include "bills/StockBillPosting.h"

#include "bills/StockBillStore.h"

#include "data/fb/Error.h"
#include "data/fb/NarrowRead.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Transaction.h"

namespace StockBillPosting {

namespace {

using StockPosting::Outcome;

// A warehouse column of the header as the store reads it.
QString warehouseIn(const StockBillStore::Header& h, const QString& column)
{
    // Any other column falls back to the single-warehouse field ckName.
    if (column == u"INCK")
        return h.inCk;
    if (column == u"OUTCK")
        return h.outCk;
    return h.ckName;
}

std::vector<StockPosting::Line> postedLines(const BillKinds::Kind& kind, const std::vector<BillLines::StockLine>& stored)
{
    // Kinds without a line price column post zero price and money on every line.
    const bool priced = !kind.linePriceColumn.isEmpty();
    std::vector<StockPosting::Line> lines;
    lines.reserve(stored.size());
    for (const BillLines::StockLine& l : stored)
        lines.push_back({l, l.qty, priced ? l.price : Decimal(), priced ? l.money : Decimal()});
    return lines;
}

Outcome post(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode, const QString& operatorName,
             bool confirming, const QByteArray& saved)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            const auto bill = StockBillStore::read(tr, kind, billCode, true);
            // A missing bill is Changed when the screen gave a fingerprint, because the bill it
            // saved was deleted elsewhere; from the list it is an error.
            if (!bill) {
                if (!saved.isEmpty())
                    return Outcome::Changed;
                throw fb::Error(QStringLiteral("单据不存在：") + billCode);
            }
            // Confirming a confirmed bill, or cancelling an unconfirmed one, posts nothing.
            if (bill->confirmed == confirming)
                return Outcome::AlreadyInState;
            // An empty fingerprint, as from cancel or the list, skips this comparison.
            if (!saved.isEmpty() && StockBillStore::fingerprint(kind, bill->header, bill->lines) != saved)
                return Outcome::Changed;
            if (bill->lines.empty())
                return Outcome::NoLines;
            const QString source = kind.sourceColumn.isEmpty() ? QString() : warehouseIn(bill->header, kind.sourceColumn);
            std::vector<StockPosting::Movement> moves =
                confirmation(kind, warehouseIn(bill->header, kind.warehouseColumn), source, postedLines(kind, bill->lines));
            // Cancelling reverses each movement in place, which keeps the destination-then-source
            // order.
            if (!confirming)
                for (StockPosting::Movement& m : moves)
                    m = StockPosting::reversed(std::move(m));
            StockPosting::post(tr, moves);
            // ISSH takes the new state and SHMAN the operator, for a cancel too.
            fb::executeKept(tr, QStringLiteral("UPDATE %1 SET ISSH=:s, SHMAN=:m WHERE BILLCODE=:c").arg(kind.headTable),
                            {{QStringLiteral("s"), confirming},
                             {QStringLiteral("m"), operatorName},
                             {QStringLiteral("c"), billCode}});
            return Outcome::Done;
        },
        [](Outcome o) { return o == Outcome::Done; }, true);
}

} // namespace

std::vector<StockPosting::Movement> confirmation(const BillKinds::Kind& kind, const QString& warehouse,
                                                 const QString& source, const std::vector<StockPosting::Line>& lines)
{
    using BillKinds::Movement;
    using StockPosting::Direction;
    StockPosting::Movement first;
    first.warehouse = warehouse;
    first.lines = lines;
    // A count's lines carry their differences: found more is stock in.
    first.direction = kind.movement == Movement::Out ? Direction::Out : Direction::In;
    first.cost = kind.cost;
    if (kind.movement != Movement::Transfer)
        return {first};
    // The transfer's second movement takes the same lines out of the source at its kept cost,
    // while the first brings them into the destination under the kind's cost rule.
    StockPosting::Movement out;
    out.warehouse = source;
    out.lines = lines;
    out.direction = Direction::Out;
    out.cost = BillKinds::CostRule::Keep;
    return {first, out};
}

std::vector<StockPosting::Line> storedLines(fb::Transaction& tr, const BillKinds::Kind& kind, const QString& billCode)
{
    const bool priced = !kind.linePriceColumn.isEmpty();
    QStringList columns = {QStringLiteral("SPCODE"),  QStringLiteral("SPNAME"), QStringLiteral("SPKG"),
                           QStringLiteral("SPDW"),    QStringLiteral("SPSN"),   QStringLiteral("SPPINPAI"),
                           QStringLiteral("SPCOLOR"), QStringLiteral("SPQTY")};
    if (priced)
        columns << kind.linePriceColumn << QStringLiteral("SPMONEY");
    const fb::NarrowSelect select{columns, columns.mid(0, 7),
                                  QStringLiteral("FROM %1 WHERE BILLCODE=:c ORDER BY SH").arg(kind.lineTable)};
    // A null quantity, price or amount reads as zero.
    const auto number = [](const fb::Value& v) { return v.isNull() ? Decimal() : v.toDecimal(); };
    std::vector<StockPosting::Line> lines;
    for (const fb::Row& r : fb::queryNarrow(tr, select, {{QStringLiteral("c"), billCode}})) {
        StockPosting::Line l;
        l.code = r[0].toString();
        l.name = r[1].toString();
        l.spec = r[2].toString();
        l.unit = r[3].toString();
        l.barcode = r[4].toString();
        l.brand = r[5].toString();
        l.colour = r[6].toString();
        l.qty = number(r[7]);
        if (priced) {
            l.price = number(r[8]);
            // Unpriced kinds leave price and amount at their defaults.
            l.amount = number(r[9]);
        }
        lines.push_back(l);
    }
    return lines;
}

Outcome confirm(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode, const QString& operatorName,
                const QByteArray& saved)
{
    return post(db, kind, billCode, operatorName, true, saved);
}

Outcome cancel(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode, const QString& operatorName)
{
    // cancel passes no fingerprint, so a missing bill throws instead of reporting Changed.
    return post(db, kind, billCode, operatorName, false, {});
}

} // namespace StockBillPosting
