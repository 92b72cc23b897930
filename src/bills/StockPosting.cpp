#include "bills/StockPosting.h"

#include "common/BillQueries.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <set>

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
constexpr qsizetype kRowsPerRead = 256;

qsizetype listLength(qsizetype count)
{
    for (const qsizetype s : kCodeLists)
        if (s >= count)
            return s;
    return kCodeLists[std::size(kCodeLists) - 1];
}

// The engine compares text with trailing blanks ignored; so do the keys here.
QString keyOf(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

// The stock rows of every movement, read WITH LOCK before anything is
// written. Whichever bill, whichever direction, the rows are asked for in one
// order (by warehouse, then code) and each read locks its rows as one index
// retrieval, so two postings never hold a row the other waits for (two
// opposite transfers of the same goods used to deadlock).
QHash<QString, std::vector<StockRow>> readLocked(fb::Transaction& tr, const std::vector<Movement>& movements)
{
    std::map<QString, std::set<QString>> wanted; // warehouse -> codes, both sorted
    std::map<QString, QString> warehouseOf;      // key -> the warehouse as the bill has it
    for (const Movement& m : movements) {
        warehouseOf.emplace(keyOf(m.warehouse), m.warehouse);
        for (const Line& line : m.lines)
            wanted[keyOf(m.warehouse)].insert(line.code.trimmed());
    }
    QHash<QString, std::vector<StockRow>> rows;
    std::vector<std::pair<QString, QStringList>> chunk; // one statement's warehouses and codes
    qsizetype inChunk = 0;
    const auto read = [&] {
        if (chunk.empty())
            return;
        fb::Params params;
        QStringList terms, which;
        for (size_t w = 0; w < chunk.size(); ++w) {
            const QString mark = QStringLiteral("w%1").arg(w);
            params.push_back({mark, warehouseOf.at(chunk[w].first)});
            QStringList list = chunk[w].second;
            const qsizetype length = listLength(list.size());
            while (list.size() < length)
                list << list.last();
            terms << QStringLiteral("(CKNAME=:%1 AND SPCODE IN (%2))")
                         .arg(mark, BillQueries::bindList(params, QStringLiteral("c%1_").arg(w), list));
            which << QStringLiteral(" WHEN :%1 THEN %2").arg(mark).arg(w);
        }
        // The warehouse as its number in the chunk: the wide name would
        // double the answer's size (and its round trips over a slow link).
        const QString sql = QStringLiteral("SELECT CASE CKNAME") + which.join(QString())
                            + QStringLiteral(" END, SPCODE, SPQTY, SPPRICE FROM STOCKINFO WHERE ")
                            + terms.join(QStringLiteral(" OR ")) + QStringLiteral(" WITH LOCK");
        for (const fb::Row& r : fb::queryKept(tr, sql, params))
            rows[chunk.at(static_cast<size_t>(r[0].toInt())).first].push_back(
                {r[1].toString(), r[2].isNull() ? Decimal() : r[2].toDecimal(), r[3].isNull() ? Decimal() : r[3].toDecimal()});
        chunk.clear();
        inChunk = 0;
    };
    for (const auto& [warehouse, codes] : wanted) {
        for (const QString& code : codes) {
            if (inChunk == kRowsPerRead)
                read();
            if (chunk.empty() || chunk.back().first != warehouse)
                chunk.push_back({warehouse, {}});
            chunk.back().second << code;
            ++inChunk;
        }
    }
    read();
    return rows;
}

// One stock row as the whole posting leaves it.
struct Final {
    QString warehouse;
    RowWrite write;
    bool insert = false;   // no row before the posting
    bool withCost = false; // some movement of it sets the cost
};

} // namespace

void post(fb::Transaction& tr, const Movement& movement)
{
    post(tr, std::vector<Movement>{movement});
}

void post(fb::Transaction& tr, const std::vector<Movement>& movements)
{
    QHash<QString, std::vector<StockRow>> found = readLocked(tr, movements);
    // Keyed by warehouse and code, so the writes go in the order of the reads.
    std::map<std::pair<QString, QString>, Final> finals;
    for (const Movement& m : movements) {
        std::vector<StockRow>& rows = found[keyOf(m.warehouse)];
        const Plan p = plan(m, rows);
        const auto take = [&](const RowWrite& w, bool insert) {
            const QString code = w.code.toUpper();
            auto [it, added] = finals.try_emplace({keyOf(m.warehouse), code});
            if (added) {
                it->second.warehouse = m.warehouse;
                it->second.insert = insert;
            }
            it->second.write = w;
            it->second.withCost = it->second.withCost || p.withCost;
            // A later movement of the same row starts from this one's result.
            auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const StockRow& r) { return r.code.toUpper() == code; });
            if (row == rows.end())
                rows.push_back({w.code, w.qty, w.cost});
            else {
                row->qty = w.qty;
                row->price = w.cost;
            }
        };
        for (const RowWrite& w : p.inserts)
            take(w, true);
        for (const RowWrite& w : p.updates)
            take(w, false);
    }
    // Inserts first (all of them, in key order: two postings adding the same
    // new rows meet at the first one), then the updates.
    for (const bool insert : {true, false}) {
        for (const bool withCost : {false, true}) {
            std::vector<fb::Params> batch;
            for (const auto& [key, f] : finals)
                if (f.insert == insert && f.withCost == withCost)
                    batch.push_back(writeParams(f.write, f.warehouse, withCost, insert));
            if (batch.empty())
                continue;
            const QString& sql = insert ? (withCost ? kInsertWithCost : kInsert)
                                        : (withCost ? kUpdateWithCost : kUpdate);
            if (fb::kept(tr.database(), sql).executeBatch(tr, batch) != qint64(batch.size()))
                throw CountMismatch(insert ? CountMismatch::Step::Insert : CountMismatch::Step::Update);
        }
    }
}

QString outcomeText(Outcome outcome, bool confirming, Place place, const BillKinds::Kind& kind)
{
    switch (outcome) {
    case Outcome::Done: return {};
    case Outcome::AlreadyInState:
        return confirming ? QStringLiteral("单据已经处于审核状态，不需执行此操作。")
                          : QStringLiteral("单据已经处于去审核状态，不需执行此操作。");
    case Outcome::NoLines:
        if (place == Place::EntryScreen)
            return QStringLiteral("单据明细信息保存失败，不能审核，请在单据列表界面删除本单据后重新录入");
        return confirming ? QStringLiteral("没有单据明细信息，审核失败。")
                          : QStringLiteral("没有单据明细信息，去审核失败。");
    case Outcome::Settled: return kind.settledText;
    case Outcome::Changed: return QStringLiteral("该单据已在其他地方被修改，请关闭后重新打开再审核。");
    }
    return {};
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
