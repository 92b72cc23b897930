/*
 * Builds the three stock movement statements from StockMovements' parts, one SELECT per part over
 * a header table a joined to its line table b, combined by StockMovements::unionOf. conditions
 * turns a Filter into bound parameters and flags once; fromWhere then writes the same WHERE for
 * every part, so each part applies the date range, goods, warehouse and, where asked, employee and
 * partner filters. detail and detailByUnit wrap the union in an ordered outer select. summary
 * pivots it into one column pair per part, groups by warehouse and goods code, and joins the stock
 * rows.
 */
#include "reports/stock/InOutReports.h"

#include "reports/stock/StockMovements.h"

#include <QStringList>

namespace InOutReports {

namespace {

using StockMovements::Part;

// The conditions every part carries (a: header, b: line), so that each part
// reads only its period through the index on the bill date.
struct Conditions {
    // Ready-made b.<COLUMN>=:<param> terms, one per non-empty goods filter.
    QStringList goods;  // on the line
    // Whether the parameter ck, man or cus was bound, so fromWhere adds its term.
    bool warehouse = false;
    bool employee = false;
    bool partner = false;
    // d1 and d2 first, then one entry per used filter; each name is bound once here though every
    // part of the union refers to it.
    fb::Params params;
};

Conditions conditions(const QDate& from, const QDate& to, const Filter& f, bool withEmployee, bool withPartner)
{
    Conditions c;
    c.params = {{QStringLiteral("d1"), from}, {QStringLiteral("d2"), to}};
    // bind trims the value and binds it only if something is left, so a blank or whitespace-only
    // filter adds neither a parameter nor a condition. Example: code " A01 " binds spcode = "A01"
    // and adds b.SPCODE=:spcode, while barcode "  " adds nothing.
    const auto bind = [&](const QString& value, const QString& name) {
        const QString v = value.trimmed();
        if (v.isEmpty())
            return false;
        c.params.push_back({name, v});
        return true;
    };
    // Each goods filter field is paired with its line column; the parameter name is that column in
    // lower case.
    const std::pair<const QString*, const char*> goods[] = {
        {&f.code, "SPCODE"},     {&f.name, "SPNAME"},     {&f.spec, "SPKG"},
        {&f.colour, "SPCOLOR"}, {&f.brand, "SPPINPAI"}, {&f.barcode, "SPSN"},
    };
    for (const auto& [value, column] : goods)
        if (bind(*value, QString::fromLatin1(column).toLower()))
            c.goods << QStringLiteral("b.%1=:%2").arg(QLatin1String(column), QString::fromLatin1(column).toLower());
    c.warehouse = bind(f.warehouse, QStringLiteral("ck"));
    // The && short-circuits: when withEmployee or withPartner is false, the value is never bound
    // even if filled in, and the flag stays false.
    c.employee = withEmployee && bind(f.employee, QStringLiteral("man"));
    c.partner = withPartner && bind(f.partner, QStringLiteral("cus"));
    return c;
}

// FROM and WHERE of one part.
QString fromWhere(const Part& p, const Conditions& c, State state)
{
    // The date range always applies to the header's DDATE; typeCondition, when non-empty, adds the
    // part's own restriction on alias a.
    QString sql = QStringLiteral(" FROM %1 a JOIN %2 b ON a.BILLCODE=b.BILLCODE WHERE a.DDATE BETWEEN :d1 AND :d2")
                      .arg(p.kind->headTable, p.kind->lineTable);
    const QString type = p.typeCondition(QStringLiteral("a"));
    if (!type.isEmpty())
        sql += QStringLiteral(" AND ") + type;
    for (const QString& g : c.goods)
        sql += QStringLiteral(" AND ") + g;
    // The warehouse is compared with the part's own warehouseColumn, which differs between parts.
    if (c.warehouse)
        sql += QStringLiteral(" AND a.%1=:ck").arg(p.warehouseColumn);
    if (c.employee)
        sql += QStringLiteral(" AND a.BILLMAN=:man");
    if (c.partner)
        sql += QStringLiteral(" AND a.CUSNAME=:cus");
    // This is appended with no joining AND, so the text confirmCondition returns supplies its own.
    sql += BillQueries::confirmCondition(state, QStringLiteral("a"));
    return sql;
}

QString typeName(const Part& p)
{
    // The type name is spliced in as a literal rather than bound, and cast so every part of the
    // union yields a column of the same type.
    return QStringLiteral("CAST('%1' AS VARCHAR(20))").arg(p.typeName);
}

QString signedAmount(const Part& p)
{
    // Parts whose sign is not positive negate the amount; a null amount counts as 0.
    return p.sign > 0 ? QStringLiteral("COALESCE(b.SPMONEY,0)") : QStringLiteral("0 - COALESCE(b.SPMONEY,0)");
}

std::vector<Part> tradeAndOtherParts()
{
    // Only parts whose bill kind moves stock In or Out are kept; parts of any other movement are
    // dropped from the by-counterparty report.
    std::vector<Part> which;
    for (const Part& p : StockMovements::parts())
        if (p.kind->movement == BillKinds::Movement::In || p.kind->movement == BillKinds::Movement::Out)
            which.push_back(p);
    return which;
}

} // namespace

BillQueries::BoundQuery detail(const QDate& from, const QDate& to, const Filter& filter, State state)
{
    // The employee filter applies here, the partner filter does not.
    const Conditions c = conditions(from, to, filter, true, false);
    const QString parts = StockMovements::unionOf(StockMovements::parts(), [&](const Part& p) {
        return QStringLiteral("SELECT a.%1 AS CKNAME, a.BILLCODE, a.DDATE, a.BILLMAN, %2 AS STYPE, a.ISSH, "
                              "CAST(%3 AS NUMERIC(18,4)) AS SPQTY, b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPCOLOR, "
                              "b.SPPINPAI, b.SPSN")
                   .arg(p.warehouseColumn, typeName(p), p.signedQty(QStringLiteral("b")))
               + fromWhere(p, c, state);
    });
    // The union becomes the derived table SPINOUT so that one ORDER BY sorts the rows of all parts
    // together.
    return {QStringLiteral("SELECT * FROM (") + parts + QStringLiteral(") SPINOUT ORDER BY DDATE, BILLCODE"),
            c.params};
}

BillQueries::BoundQuery detailByUnit(const QDate& from, const QDate& to, const Filter& filter, State state)
{
    const Conditions c = conditions(from, to, filter, true, true);
    const QString parts = StockMovements::unionOf(tradeAndOtherParts(), [&](const Part& p) {
        // Trade parts read BUSBILL headers, which carry DBILLCODE, JK and JKPRICE; the other parts
        // get an empty order number, a discount of 1 and SPPRICE as JKPRICE, so every part yields
        // the same column list.
        const bool trade = p.kind->headTable == u"BUSBILL";
        return QStringLiteral("SELECT a.%1 AS CKNAME, a.BILLCODE, a.CUSCODE, a.CUSNAME, %2 AS DBILLCODE, "
                              "a.MYBILLCODE, a.DDATE, a.BILLMAN, %3 AS STYPE, a.ISSH, a.SHMAN, "
                              "CAST(%4 AS NUMERIC(18,4)) AS SPQTY, b.SPCODE, b.SPNAME, b.SPPRICE, %5 AS JK, "
                              "%6 AS JKPRICE, CAST(%7 AS NUMERIC(18,4)) AS SPMONEY, b.SPNOTE, b.SPKG, b.SPDW, "
                              "b.SPCOLOR, b.SPPINPAI, b.SPSN")
                   .arg(p.warehouseColumn,
                        trade ? QStringLiteral("a.DBILLCODE") : QStringLiteral("CAST('' AS VARCHAR(1000))"),
                        typeName(p), p.signedQty(QStringLiteral("b")),
                        trade ? QStringLiteral("b.JK") : QStringLiteral("CAST(1 AS NUMERIC(18,4))"),
                        trade ? QStringLiteral("b.JKPRICE") : QStringLiteral("b.SPPRICE"), signedAmount(p))
               + fromWhere(p, c, state);
    });
    return {QStringLiteral("SELECT * FROM (") + parts + QStringLiteral(") SPINOUT ORDER BY DDATE, BILLCODE"),
            c.params};
}

BillQueries::BoundQuery summary(const QDate& from, const QDate& to, const Filter& filter)
{
    // Employee and partner are cleared and both flags passed false, so the summary filters by
    // goods and warehouse only.
    Filter goodsOnly = filter;
    goodsOnly.employee.clear();
    goodsOnly.partner.clear();
    const Conditions c = conditions(from, to, goodsOnly, false, false);
    const auto& all = StockMovements::parts();
    // Each part fills its own pair of columns and zeros elsewhere. Only the
    // warehouse and the code are carried: grouping by the lines' long text
    // columns would sort them at their declared width.
    const QString parts = StockMovements::unionOf(all, [&](const Part& p) {
        QStringList columns = {QStringLiteral("a.%1 AS CKNAME").arg(p.warehouseColumn), QStringLiteral("b.SPCODE")};
        for (const Part& q : all) {
            // Parts are matched by sumColumn. For a part X, its row carries COALESCE(b.SPQTY,0) AS
            // XQTY (and XMONEY where it has amounts), and 0 in every other part's columns, so the
            // GROUP BY sums them side by side.
            const bool mine = q.sumColumn == p.sumColumn;
            columns << QStringLiteral("CAST(%1 AS NUMERIC(18,4)) AS %2QTY")
                           .arg(mine ? QStringLiteral("COALESCE(b.SPQTY,0)") : QStringLiteral("0"), q.sumColumn);
            if (q.withAmount)
                columns << QStringLiteral("CAST(%1 AS NUMERIC(18,4)) AS %2MONEY")
                               .arg(mine ? QStringLiteral("COALESCE(b.SPMONEY,0)") : QStringLiteral("0"),
                                    q.sumColumn);
        }
        // The summary always counts confirmed bills, whatever the other reports are given.
        return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + fromWhere(p, c, State::Confirmed);
    });
    QStringList sums, totals;
    QStringList inQty, inMoney, outQty, outMoney;
    for (const Part& p : all) {
        sums << QStringLiteral("SUM(T.%1QTY) AS %1QTY").arg(p.sumColumn);
        totals << QStringLiteral("M.%1QTY").arg(p.sumColumn);
        (p.sign > 0 ? inQty : outQty) << QStringLiteral("T.%1QTY").arg(p.sumColumn);
        if (p.withAmount) {
            sums << QStringLiteral("SUM(T.%1MONEY) AS %1MONEY").arg(p.sumColumn);
            totals << QStringLiteral("M.%1MONEY").arg(p.sumColumn);
            (p.sign > 0 ? inMoney : outMoney) << QStringLiteral("T.%1MONEY").arg(p.sumColumn);
        }
    }
    // Adds the terms inside one SUM, e.g. SUM(T.AQTY+T.BQTY).
    const auto total = [](const QStringList& terms) { return QStringLiteral("SUM(") + terms.join(u'+') + u')'; };
    sums << total(inQty) + QStringLiteral(" AS RKQTY") << total(inMoney) + QStringLiteral(" AS RKMONEY")
         << total(outQty) + QStringLiteral(" AS CKQTY") << total(outMoney) + QStringLiteral(" AS CKMONEY")
         << total(inQty) + QStringLiteral(" - ") + total(outQty) + QStringLiteral(" AS THISQTY");
    totals << QStringLiteral("M.RKQTY") << QStringLiteral("M.RKMONEY") << QStringLiteral("M.CKQTY")
           << QStringLiteral("M.CKMONEY") << QStringLiteral("M.THISQTY");
    // The goods' descriptions come from the stock row, as it is now.
    const QString sql =
        QStringLiteral("SELECT S.SPCODE, S.SPNAME, S.SPKG, S.SPDW, S.SPCOLOR, S.CKNAME, S.SPPINPAI, S.SPSN, ")
        + totals.join(QStringLiteral(", "))
        + QStringLiteral(", S.SPQTY AS NOWQTY FROM (SELECT T.CKNAME, T.SPCODE, ") + sums.join(QStringLiteral(", "))
        + QStringLiteral(" FROM (") + parts
        + QStringLiteral(") T GROUP BY T.CKNAME, T.SPCODE) M JOIN STOCKINFO S ON S.CKNAME=M.CKNAME AND "
                         "S.SPCODE=M.SPCODE ORDER BY S.CKNAME, S.SPCODE");
    return {sql, c.params};
}

const std::vector<SummaryColumn>& summaryColumns()
{
    // The fixed display order and captions; each field must match an alias summary produces, from
    // the parts' sumColumn values or the fixed totals RKQTY to NOWQTY.
    static const std::vector<SummaryColumn> columns = {
        {QStringLiteral("CKNAME"), QStringLiteral("仓库名称")},
        {QStringLiteral("SPCODE"), QStringLiteral("商品编码")},
        {QStringLiteral("SPNAME"), QStringLiteral("商品名称")},
        {QStringLiteral("SPKG"), QStringLiteral("规格型号")},
        {QStringLiteral("SPDW"), QStringLiteral("单位")},
        {QStringLiteral("SPCOLOR"), QStringLiteral("颜色")},
        {QStringLiteral("SPPINPAI"), QStringLiteral("品牌")},
        {QStringLiteral("SPSN"), QStringLiteral("条形码")},
        {QStringLiteral("CKJHQTY"), QStringLiteral("采购进货总数量")},
        {QStringLiteral("CKJHMONEY"), QStringLiteral("采购进货总金额")},
        {QStringLiteral("CKTHQTY"), QStringLiteral("采购退货总数量")},
        {QStringLiteral("CKTHMONEY"), QStringLiteral("采购退货总金额")},
        {QStringLiteral("SXCHQTY"), QStringLiteral("销售出货总数量")},
        {QStringLiteral("SXCHMONEY"), QStringLiteral("销售出货总金额")},
        {QStringLiteral("SXTHQTY"), QStringLiteral("销售退货总数量")},
        {QStringLiteral("SXTHMONEY"), QStringLiteral("销售退货总金额")},
        {QStringLiteral("SPRKQTY"), QStringLiteral("其它入库总数量")},
        {QStringLiteral("SPRKMONEY"), QStringLiteral("其它入库总金额")},
        {QStringLiteral("SPCKQTY"), QStringLiteral("其它出库总数量")},
        {QStringLiteral("SPCKMONEY"), QStringLiteral("其它出库总金额")},
        {QStringLiteral("KCPDQTY"), QStringLiteral("盘点损溢总数量")},
        {QStringLiteral("CKDBINQTY"), QStringLiteral("调货入库总数量")},
        {QStringLiteral("CKDBINMONEY"), QStringLiteral("调货入库总金额")},
        {QStringLiteral("CKDBOUTQTY"), QStringLiteral("调货出库总数量")},
        {QStringLiteral("CKDBOUTMONEY"), QStringLiteral("调货出库总金额")},
        {QStringLiteral("RKQTY"), QStringLiteral("本期入库总数量")},
        {QStringLiteral("RKMONEY"), QStringLiteral("本期入库总金额")},
        {QStringLiteral("CKQTY"), QStringLiteral("本期出库总数量")},
        {QStringLiteral("CKMONEY"), QStringLiteral("本期出库总金额")},
        {QStringLiteral("THISQTY"), QStringLiteral("本期结余总数量")},
        {QStringLiteral("NOWQTY"), QStringLiteral("现有库存数量")},
    };
    return columns;
}

} // namespace InOutReports
