/*
 * Builds the stock view's SQL. condition turns a Filter into a WHERE text with named parameters.
 * query prefixes the grid's SELECT and appends the key order. alerts reuses the same condition in
 * one counting query. The maintenance commands also take condition()'s result as their Selection,
 * so any narrowing added here narrows them too.
 */
#include "reports/stock/StockView.h"

#include "data/fb/Transaction.h"

namespace StockView {

const std::vector<SearchField>& searchFields()
{
    // The order matters because Filter::searchField is an index into this list. The pinyin code
    // entry has an empty captionField, so its caption cannot be replaced by a user caption.
    static const std::vector<SearchField> fields = {
        {QStringLiteral("b.SPCODE"), QStringLiteral("SPCODE"), QStringLiteral("商品编码")},
        {QStringLiteral("b.SPNAME"), QStringLiteral("SPNAME"), QStringLiteral("商品名称")},
        {QStringLiteral("b.SPKG"), QStringLiteral("SPKG"), QStringLiteral("规格型号")},
        {QStringLiteral("b.SPDW"), QStringLiteral("SPDW"), QStringLiteral("单位")},
        {QStringLiteral("b.SPPINPAI"), QStringLiteral("SPPINPAI"), QStringLiteral("品牌名称")},
        {QStringLiteral("b.SPCOLOR"), QStringLiteral("SPCOLOR"), QStringLiteral("颜色")},
        {QStringLiteral("b.SPSN"), QStringLiteral("SPSN"), QStringLiteral("条形码")},
        {QStringLiteral("a.SPNOTE"), QStringLiteral("SPNOTE"), QStringLiteral("备注说明")},
        {QStringLiteral("a.IMCODE"), QString(), QStringLiteral("拼音简码")},
    };
    return fields;
}

BillQueries::BoundQuery condition(const Filter& filter)
{
    // The join term comes first so the same text works after ON or inside a correlated EXISTS.
    QString where = QStringLiteral("a.SPCODE=b.SPCODE");
    fb::Params params;
    if (filter.hideZero)
        where += QStringLiteral(" AND COALESCE(b.SPQTY,0) <> 0");
    if (!filter.classIds.empty()) {
        QStringList marks;
        // Each id gets its own parameter. Example: three ids give "a.CLASSID IN
        // (:cls0,:cls1,:cls2)". An empty list adds no clause at all.
        for (std::size_t i = 0; i < filter.classIds.size(); ++i) {
            const QString name = QStringLiteral("cls%1").arg(i);
            marks << QLatin1Char(':') + name;
            params.push_back({name, filter.classIds[i]});
        }
        where += QStringLiteral(" AND a.CLASSID IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    const QString text = filter.searchText.trimmed();
    const auto& fields = searchFields();
    // An out-of-range index or blank trimmed text skips the search without any error.
    if (filter.searchField >= 0 && filter.searchField < int(fields.size()) && !text.isEmpty()) {
        // The column comes from the fixed list, so only the typed text is bound as a parameter.
        const QString& column = fields[std::size_t(filter.searchField)].column;
        if (filter.exact) {
            where += QStringLiteral(" AND %1 = :search").arg(column);
            params.push_back({QStringLiteral("search"), text});
        } else {
            // Typed % and _ stay wildcards, as in every other search.
            where += QStringLiteral(" AND %1 LIKE :search").arg(column);
            // Example: "abc" is bound as "%abc%", a contains match.
            params.push_back({QStringLiteral("search"), QLatin1Char('%') + text + QLatin1Char('%')});
        }
    }
    if (!filter.warehouse.trimmed().isEmpty()) {
        where += QStringLiteral(" AND b.CKNAME = :ck");
        // Trimmed here as well as in the test above, so a padded name still matches.
        params.push_back({QStringLiteral("ck"), filter.warehouse.trimmed()});
    }
    if (filter.hideInactive)
        where += QStringLiteral(" AND a.SPSTATE=TRUE");
    return {where, params};
}

BillQueries::BoundQuery query(const Filter& filter)
{
    BillQueries::BoundQuery c = condition(filter);
    // Only the text is replaced; the parameters from condition() are kept.
    c.sql = QStringLiteral(
                "SELECT a.SPNOTE, a.SPSTATE, a.IMCODE, b.CKNAME, b.SPCOLOR, b.SPPINPAI, a.SPLOW, a.SPHI, b.SPSN, "
                "b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPQTY, b.SPPRICE, "
                "CAST(COALESCE(b.SPPRICE,0) * COALESCE(b.SPQTY,0) AS DECIMAL(18,4)) AS SPMONEY "
                "FROM STOCKINFO b JOIN ZLSPINFO a ON ")
            + c.sql + QStringLiteral(" ORDER BY b.CKNAME, b.SPCODE");
    return c;
}

Alerts alerts(fb::Database& db, const BillQueries::BoundQuery& selection)
{
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // One pass over the selection counts all four figures. COALESCE(limit,0) <> 0 treats a 0 or
    // NULL limit as no limit. Example: SPHI 100 with quantity 120 adds 1 to aboveUpper; SPHI 0
    // adds nothing.
    const auto row = fb::queryOne(
        tr,
        QStringLiteral("SELECT COUNT(*), "
                       "COALESCE(SUM(IIF(COALESCE(b.SPQTY,0) < 0, 1, 0)), 0), "
                       "COALESCE(SUM(IIF(COALESCE(a.SPHI,0) <> 0 AND a.SPHI < COALESCE(b.SPQTY,0), 1, 0)), 0), "
                       "COALESCE(SUM(IIF(COALESCE(a.SPLOW,0) <> 0 AND a.SPLOW > COALESCE(b.SPQTY,0), 1, 0)), 0) "
                       "FROM STOCKINFO b JOIN ZLSPINFO a ON ")
            + selection.sql,
        selection.params);
    tr.commit();
    // No result row leaves every figure at 0.
    return row ? Alerts{(*row)[0].toInt(), (*row)[1].toInt(), (*row)[2].toInt(), (*row)[3].toInt()} : Alerts{};
}

} // namespace StockView
