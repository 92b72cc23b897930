/*
 * Lists how each kind of bill line moves stock and turns that list into SQL fragments. parts()
 * builds the nine Part records once from BillKinds. typeCondition and signedQty give one part's
 * type filter and its signed quantity for a chosen alias. unionOf joins one SELECT per part with
 * UNION ALL, and confirmedMovementsSql uses it for the confirmed lines, with an optional extra
 * condition in every branch.
 */
#include "reports/stock/StockMovements.h"

#include <QStringList>

namespace StockMovements {

QString Part::typeCondition(const QString& headAlias) const
{
    // Callers test for the empty result before adding " AND ".
    if (!kind->typedHead)
        return QString();
    return headAlias + QStringLiteral(".BILLTYPE='") + kind->code + QLatin1Char('\'');
}

QString Part::signedQty(const QString& lineAlias) const
{
    const QString qty = lineAlias + QStringLiteral(".SPQTY");
    // Any sign above 0 counts as positive; 0 or a negative value gives the subtracted form.
    // Example: sign -1 with alias "l" gives "0 - COALESCE(l.SPQTY,0)". A NULL quantity counts as 0
    // and does not null a sum.
    return sign > 0 ? QStringLiteral("COALESCE(%1,0)").arg(qty) : QStringLiteral("0 - COALESCE(%1,0)").arg(qty);
}

const std::vector<Part>& parts()
{
    static const std::vector<Part> all = [] {
        const auto part = [](const char* code, QString warehouse, int sign, const char16_t* name,
                             const char* sumColumn) {
            const BillKinds::Kind& kind = BillKinds::of(QString::fromLatin1(code));
            // Only the two transfer parts pass a warehouse column; the others take their kind's
            // own. withAmount is false only for kinds whose movement is Count.
            return Part{&kind,
                        warehouse.isEmpty() ? kind.warehouseColumn : warehouse,
                        sign,
                        QString::fromUtf16(name),
                        QString::fromLatin1(sumColumn),
                        kind.movement != BillKinds::Movement::Count};
        };
        return std::vector<Part>{
            part("JH", {}, +1, u"采购入库单", "CKJH"),
            part("TH", {}, -1, u"采购退货单", "CKTH"),
            part("XS", {}, -1, u"销售送货单", "SXCH"),
            part("XT", {}, +1, u"销售退货单", "SXTH"),
            part("DB", QStringLiteral("INCK"), +1, u"仓库调货单", "CKDBIN"),
            part("DB", QStringLiteral("OUTCK"), -1, u"仓库调货单", "CKDBOUT"),
            part("RK", {}, +1, u"其它入库单", "SPRK"),
            part("CK", {}, -1, u"其它出库单", "SPCK"),
            part("PD", {}, +1, u"仓库盘点单", "KCPD"),
        };
    }();
    return all;
}

QString unionOf(const std::vector<Part>& which, const std::function<QString(const Part&)>& select)
{
    QStringList selects;
    for (const Part& p : which)
        selects << select(p);
    // UNION ALL keeps identical rows, so two equal lines both count toward a sum.
    return selects.join(QStringLiteral(" UNION ALL "));
}

QString confirmedMovementsSql(const QString& extra)
{
    return unionOf(parts(), [&](const Part& p) {
        // Every branch aliases its columns to CKNAME, SPCODE and SPQTY, so the union's columns
        // line up across the different head and line tables.
        QString sql = QStringLiteral("SELECT a.%1 AS CKNAME, b.SPCODE, %2 AS SPQTY FROM %3 a JOIN %4 b ON "
                                     "a.BILLCODE=b.BILLCODE WHERE a.ISSH=TRUE")
                          .arg(p.warehouseColumn, p.signedQty(QStringLiteral("b")), p.kind->headTable,
                               p.kind->lineTable);
        const QString type = p.typeCondition(QStringLiteral("a"));
        if (!type.isEmpty())
            sql += QStringLiteral(" AND ") + type;
        if (!extra.isEmpty())
            sql += QStringLiteral(" AND ") + extra;
        return sql;
    });
}

} // namespace StockMovements
