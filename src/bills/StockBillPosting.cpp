#include "bills/StockBillPosting.h"

#include "data/fb/Error.h"
#include "data/fb/NarrowRead.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Transaction.h"

namespace StockBillPosting {

namespace {

using StockPosting::Outcome;

struct Header {
    bool confirmed = false;
    QString warehouse;
    QString source;
};

Header lockHeader(fb::Transaction& tr, const BillKinds::Kind& kind, const QString& billCode)
{
    QString columns = QStringLiteral("ISSH, ") + kind.warehouseColumn;
    if (!kind.sourceColumn.isEmpty())
        columns += QStringLiteral(", ") + kind.sourceColumn;
    if (kind.typedHead)
        columns += QStringLiteral(", BILLTYPE");
    const auto row = fb::queryOneKept(
        tr, QStringLiteral("SELECT %1 FROM %2 WHERE BILLCODE=:c WITH LOCK").arg(columns, kind.headTable),
        {{QStringLiteral("c"), billCode}});
    if (!row || (kind.typedHead && (*row)[u"BILLTYPE"].toString().trimmed() != kind.code))
        throw fb::Error(QStringLiteral("单据不存在：") + billCode);
    Header h;
    h.confirmed = !(*row)[0].isNull() && (*row)[0].toBool();
    h.warehouse = (*row)[1].toString();
    if (!kind.sourceColumn.isEmpty())
        h.source = (*row)[2].toString();
    return h;
}

Outcome post(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode, const QString& operatorName,
             bool confirming, const std::vector<StockPosting::Line>* screenLines)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            const Header h = lockHeader(tr, kind, billCode);
            if (h.confirmed == confirming)
                return Outcome::AlreadyInState;
            const std::vector<StockPosting::Line> lines = screenLines ? *screenLines : storedLines(tr, kind, billCode);
            if (lines.empty())
                return Outcome::NoLines;
            for (StockPosting::Movement& m : confirmation(kind, h.warehouse, h.source, lines))
                StockPosting::post(tr, confirming ? m : StockPosting::reversed(std::move(m)));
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
            l.amount = number(r[9]);
        }
        lines.push_back(l);
    }
    return lines;
}

Outcome confirm(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode, const QString& operatorName,
                const std::vector<StockPosting::Line>* screenLines)
{
    return post(db, kind, billCode, operatorName, true, screenLines);
}

Outcome cancel(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode, const QString& operatorName)
{
    return post(db, kind, billCode, operatorName, false, nullptr);
}

} // namespace StockBillPosting
