#include "bills/TradeBillPosting.h"

#include "data/fb/Error.h"
#include "data/fb/NarrowRead.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Transaction.h"

namespace TradeBillPosting {

namespace {

using StockPosting::CostRule;
using StockPosting::Direction;

struct Header {
    const BillKinds::Kind* kind;
    QString warehouse;
    bool confirmed;
};

std::optional<Header> lockHeader(fb::Transaction& tr, const QString& billCode)
{
    const auto row =
        fb::queryOneKept(tr, QStringLiteral("SELECT BILLTYPE, CKNAME, ISSH FROM BUSBILL WHERE BILLCODE=:c WITH LOCK"),
                         {{QStringLiteral("c"), billCode}});
    if (!row)
        throw fb::Error(QStringLiteral("单据不存在：") + billCode);
    const auto kind = kindOf((*row)[0].toString());
    if (!kind)
        throw fb::Error(QStringLiteral("单据类型不能过帐：") + (*row)[0].toString());
    return Header{kind, (*row)[1].toString(), !(*row)[2].isNull() && (*row)[2].toBool()};
}

template <typename Work>
Outcome withRetries(fb::Database& db, Work work)
{
    return fb::runRetried(
        db, work, [](Outcome o) { return o == Outcome::Done; }, true);
}

} // namespace

const BillKinds::Kind* kindOf(const QString& billType)
{
    const BillKinds::Kind* k = BillKinds::find(billType);
    return k && k->headTable == u"BUSBILL" ? k : nullptr;
}

StockPosting::Movement confirmation(const BillKinds::Kind& kind, const QString& warehouse,
                                    std::vector<StockPosting::Line> lines)
{
    StockPosting::Movement m;
    m.warehouse = warehouse;
    m.lines = std::move(lines);
    m.direction = kind.movement == BillKinds::Movement::Out ? Direction::Out : Direction::In;
    m.cost = kind.cost;
    return m;
}

std::vector<StockPosting::Line> storedLines(fb::Transaction& tr, const QString& billCode)
{
    std::vector<StockPosting::Line> lines;
    const auto dec = [](const fb::Value& v) { return v.isNull() ? Decimal() : v.toDecimal(); };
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
                const std::vector<StockPosting::Line>* screenLines)
{
    return withRetries(db, [&](fb::Transaction& tr) {
        const Header h = *lockHeader(tr, billCode);
        if (h.confirmed)
            return Outcome::AlreadyInState;
        std::vector<StockPosting::Line> lines = screenLines ? *screenLines : storedLines(tr, billCode);
        if (lines.empty())
            return Outcome::NoLines;
        StockPosting::post(tr, confirmation(*h.kind, h.warehouse, std::move(lines)));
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
        const Header h = *lockHeader(tr, billCode);
        if (!h.confirmed)
            return Outcome::AlreadyInState;
        std::vector<StockPosting::Line> lines = storedLines(tr, billCode);
        if (lines.empty())
            return Outcome::NoLines;
        if (fb::queryOneKept(tr, QStringLiteral("SELECT FIRST 1 BUSBILLCODE FROM SKFKBILL_2 WHERE BUSBILLCODE=:c"),
                             {{QStringLiteral("c"), billCode}}))
            return Outcome::Settled;
        StockPosting::post(tr, StockPosting::reversed(confirmation(*h.kind, h.warehouse, std::move(lines))));
        fb::executeKept(tr,
                        QStringLiteral("UPDATE BUSBILL SET ISSH=FALSE, SHMAN=:m, "
                                       "ISOVER=(COALESCE(YSMONEY,0)=COALESCE(GETEDMONEY,0)) WHERE BILLCODE=:c"),
                        {{QStringLiteral("m"), operatorName}, {QStringLiteral("c"), billCode}});
        return Outcome::Done;
    });
}

} // namespace TradeBillPosting
