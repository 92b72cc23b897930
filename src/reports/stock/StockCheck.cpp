#include "reports/stock/StockCheck.h"

#include "data/fb/Statement.h"
#include "reports/stock/StockMovements.h"

namespace StockCheck {

std::vector<Difference> differences(fb::Database& db)
{
    // One pass over both sides, grouped once: the stock rows with their
    // quantity as stored, the confirmed movements with theirs. (A join of
    // the stock rows with the grouped movements had the engine group the
    // movements again for every stock row.) Both sides are read in one
    // snapshot, so a posting in between cannot show up as a difference.
    static const QString sql =
        QStringLiteral(
            "SELECT d.CKNAME, d.SPCODE, "
            "COALESCE(d.SPNAME, (SELECT FIRST 1 g.SPNAME FROM ZLSPINFO g WHERE g.SPCODE=d.SPCODE)), "
            "d.STORED, d.MOVED, IIF(d.ROWS_ = 0, 1, 0) FROM ("
            "SELECT u.CKNAME, u.SPCODE, MAX(u.SPNAME) AS SPNAME, SUM(u.STORED) AS STORED, SUM(u.MOVED) AS MOVED, "
            "SUM(u.ROWS_) AS ROWS_ FROM ("
            "SELECT s.CKNAME, s.SPCODE, s.SPNAME, COALESCE(s.SPQTY, 0) AS STORED, 0 AS MOVED, 1 AS ROWS_ "
            "FROM STOCKINFO s UNION ALL "
            "SELECT k.CKNAME, k.SPCODE, NULL, 0, k.SPQTY, 0 FROM (")
        + StockMovements::confirmedMovementsSql()
        + QStringLiteral(") k) u GROUP BY u.CKNAME, u.SPCODE HAVING SUM(u.STORED) <> SUM(u.MOVED)) d ORDER BY 1, 2");
    fb::Transaction tr(db, fb::TransactionOptions()
                               .setIsolation(fb::Isolation::Snapshot)
                               .setAccess(fb::Access::ReadOnly));
    std::vector<Difference> found;
    for (const fb::Row& r : fb::query(tr, sql))
        found.push_back({r[0].toString().trimmed(), r[1].toString().trimmed(), r[2].toString().trimmed(),
                         r[3].toDecimal(), r[4].toDecimal(), r[5].toInt() == 1});
    tr.commit();
    return found;
}

QString describe(const Difference& d)
{
    return QStringLiteral("%1 %2 %3: 库存 %4, 单据合计 %5%6")
        .arg(d.warehouse, d.code, d.name, d.stored.toString(), d.expected.toString(),
             d.missing ? QStringLiteral("（没有库存记录）") : QString());
}

} // namespace StockCheck
