#include "bills/StockPosting.h"

#include "common/BillQueries.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QHash>
#include <QSet>

namespace StockPosting {

namespace {

using i128 = __int128;

// a / b with both at the same scale (8 decimals over 4 gives 4), half to even.
std::int64_t divideHalfEven(i128 a, i128 b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    i128 q = a / b;
    i128 r = a % b;
    if (r != 0) {
        const i128 twice = (r < 0 ? -r : r) * 2;
        const bool odd = (q % 2) != 0;
        if (twice > b || (twice == b && odd))
            q += (a < 0) ? -1 : 1;
    }
    if (q > INT64_MAX || q < INT64_MIN)
        throw DecimalError(QStringLiteral("成本单价超出范围。"));
    return static_cast<std::int64_t>(q);
}

const QString kUpdate = QStringLiteral(
    "UPDATE STOCKINFO SET SPNAME=:P1, SPKG=:P2, SPDW=:P3, SPSN=:P4, SPPINPAI=:P5, SPCOLOR=:P6, SPQTY=:P7 "
    "WHERE CKNAME=:P9 AND SPCODE=:P10");
const QString kUpdateWithCost = QStringLiteral(
    "UPDATE STOCKINFO SET SPNAME=:P1, SPKG=:P2, SPDW=:P3, SPSN=:P4, SPPINPAI=:P5, SPCOLOR=:P6, SPQTY=:P7, "
    "SPPRICE=:P8 WHERE CKNAME=:P9 AND SPCODE=:P10");
const QString kInsert =
    QStringLiteral("INSERT INTO STOCKINFO(CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY)"
                   "VALUES(:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)");
const QString kInsertWithCost =
    QStringLiteral("INSERT INTO STOCKINFO(CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY, SPPRICE)"
                   "VALUES(:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10)");

} // namespace

Decimal movedCost(Decimal costBefore, Decimal qtyBefore, Decimal qtyAfter, Decimal amount, CostRule rule,
                  Decimal linePrice)
{
    if (rule == CostRule::Keep)
        return costBefore;
    if (qtyBefore.isZero())
        return linePrice;
    if (qtyAfter.isZero())
        return costBefore;
    // (P × Q ± A) ÷ N, exact until the one rounding at the end.
    const i128 value = i128(costBefore.raw()) * qtyBefore.raw();
    const i128 moved = i128(amount.raw()) * Decimal::kOne;
    const i128 total = rule == CostRule::AddAmount ? value + moved : value - moved;
    return Decimal::fromRaw(divideHalfEven(total, i128(qtyAfter.raw())));
}

Plan plan(const Movement& movement, const std::vector<StockRow>& found)
{
    struct Working {
        QString code; // as stored, for the WHERE of its update
        Decimal qty;
        Decimal price;
        bool stored;
    };
    QHash<QString, Working> rows;
    for (const StockRow& r : found)
        rows.insert(r.code.toUpper(), Working{r.code, r.qty, r.price, true});

    Plan result;
    result.withCost = movement.cost != CostRule::Keep;
    for (const Line& line : movement.lines) {
        const QString key = line.code.trimmed().toUpper();
        auto it = rows.find(key);
        const bool exists = it != rows.end();
        const Decimal q = exists ? it->qty : Decimal();
        const Decimal p = exists ? it->price : Decimal();
        const Decimal n = movement.direction == Direction::Out ? q - line.qty : q + line.qty;
        const Decimal cost = movedCost(p, q, n, line.amount, movement.cost, line.price);
        const QString code = exists ? it->code : line.code.trimmed();
        const RowWrite write{code, &line, n, cost};
        if (exists) {
            result.updates.push_back(write);
            it->qty = n;
            it->price = cost;
        } else {
            result.inserts.push_back(write);
            // A later line of the same goods updates the row this one inserts.
            rows.insert(key, Working{code, n, cost, true});
        }
    }
    return result;
}

namespace {

fb::Params writeParams(const RowWrite& w, const QString& warehouse, bool withCost, bool forInsert)
{
    const Line& l = *w.line;
    // The insert's placeholders are p1..p10, the update's P1..P10, as the
    // two statements were always written; the values are the same.
    const QString mark = forInsert ? QStringLiteral("p") : QStringLiteral("P");
    auto at = [&](int i) { return mark + QString::number(i); };
    fb::Params out;
    if (forInsert) {
        out = {{at(1), warehouse},
               {at(2), w.code},
               {at(3), l.name.trimmed()},
               {at(4), l.spec.trimmed()},
               {at(5), l.unit.trimmed()},
               {at(6), l.barcode.trimmed()},
               {at(7), l.brand.trimmed()},
               {at(8), l.colour.trimmed()},
               {at(9), w.qty}};
        if (withCost)
            out.push_back({at(10), w.cost});
    } else {
        out = {{at(1), l.name.trimmed()},
               {at(2), l.spec.trimmed()},
               {at(3), l.unit.trimmed()},
               {at(4), l.barcode.trimmed()},
               {at(5), l.brand.trimmed()},
               {at(6), l.colour.trimmed()},
               {at(7), w.qty},
               {at(9), warehouse},
               {at(10), w.code}};
        if (withCost)
            out.push_back({at(8), w.cost});
    }
    return out;
}

// The codes go in lists of a few fixed lengths (the last code repeated to
// fill one), so the statements are kept prepared whatever the bill's size.
constexpr qsizetype kCodeLists[] = {4, 16, 64, 256};

std::vector<StockRow> readLocked(fb::Transaction& tr, const Movement& movement)
{
    QStringList codes;
    QSet<QString> seen;
    for (const Line& line : movement.lines) {
        const QString code = line.code.trimmed();
        if (!seen.contains(code)) {
            seen.insert(code);
            codes << code;
        }
    }
    std::vector<StockRow> rows;
    for (qsizetype done = 0; done < codes.size();) {
        const qsizetype left = codes.size() - done;
        qsizetype size = kCodeLists[std::size(kCodeLists) - 1];
        for (const qsizetype s : kCodeLists)
            if (s >= left) {
                size = s;
                break;
            }
        QStringList list;
        for (qsizetype i = 0; i < size; ++i)
            list << codes.at(done + std::min(i, left - 1));
        fb::Params params = {{QStringLiteral("w"), movement.warehouse}};
        const QString sql =
            QStringLiteral("SELECT SPCODE, SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME=:w AND SPCODE IN (")
            + BillQueries::bindList(params, QStringLiteral("c"), list) + QStringLiteral(") WITH LOCK");
        for (const fb::Row& r : fb::queryKept(tr, sql, params))
            rows.push_back({r[0].toString(), r[1].isNull() ? Decimal() : r[1].toDecimal(),
                            r[2].isNull() ? Decimal() : r[2].toDecimal()});
        done += std::min(size, left);
    }
    return rows;
}

} // namespace

void post(fb::Transaction& tr, const Movement& movement)
{
    const Plan p = plan(movement, readLocked(tr, movement));
    if (!p.inserts.empty()) {
        std::vector<fb::Params> batch;
        for (const RowWrite& row : p.inserts)
            batch.push_back(writeParams(row, movement.warehouse, p.withCost, true));
        fb::Statement& insert = fb::kept(tr.database(), p.withCost ? kInsertWithCost : kInsert);
        if (insert.executeBatch(tr, batch) != qint64(batch.size()))
            throw CountMismatch(CountMismatch::Step::Insert);
    }
    if (!p.updates.empty()) {
        std::vector<fb::Params> batch;
        for (const RowWrite& row : p.updates)
            batch.push_back(writeParams(row, movement.warehouse, p.withCost, false));
        fb::Statement& update = fb::kept(tr.database(), p.withCost ? kUpdateWithCost : kUpdate);
        if (update.executeBatch(tr, batch) != qint64(batch.size()))
            throw CountMismatch(CountMismatch::Step::Update);
    }
}

Movement reversed(Movement movement)
{
    movement.direction = movement.direction == Direction::In ? Direction::Out : Direction::In;
    if (movement.cost == CostRule::AddAmount)
        movement.cost = CostRule::SubtractAmount;
    else if (movement.cost == CostRule::SubtractAmount)
        movement.cost = CostRule::AddAmount;
    return movement;
}

} // namespace StockPosting
