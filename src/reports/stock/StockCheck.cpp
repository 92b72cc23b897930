#include "reports/stock/StockCheck.h"

#include "data/fb/Statement.h"
#include "reports/stock/StockMovements.h"

namespace StockCheck {

std::vector<Difference> differences(fb::Database& db)
{
    // Both sides are read in one snapshot, so a posting in between cannot
    // show up as a difference.
    static const QString sql =
        QStringLiteral(
            "SELECT COALESCE(s.CKNAME, m.CKNAME), COALESCE(s.SPCODE, m.SPCODE), "
            "COALESCE(s.SPNAME, (SELECT g.SPNAME FROM ZLSPINFO g WHERE g.SPCODE=m.SPCODE)), "
            "COALESCE(s.SPQTY, 0), COALESCE(m.QTY, 0), IIF(s.SPCODE IS NULL, 1, 0) "
            "FROM STOCKINFO s FULL JOIN (SELECT k.CKNAME, k.SPCODE, SUM(k.SPQTY) AS QTY FROM (")
        + StockMovements::confirmedMovementsSql()
        + QStringLiteral(") k GROUP BY k.CKNAME, k.SPCODE) m ON s.CKNAME=m.CKNAME AND s.SPCODE=m.SPCODE "
                         "WHERE COALESCE(s.SPQTY, 0) <> COALESCE(m.QTY, 0) ORDER BY 1, 2");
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
