/*
 * Defines six period sales reports: day, month and year reports per goods code, which have a print
 * kind, and day, month and year reports of bill totals, which have none. all() builds the table
 * once, and of() finds a report by its menu item. query turns a report, a date range and filter
 * values keyed by filter key into parameterised SQL over BUSBILL rows of bill type XS, grouped by
 * a period key. The remaining functions give the period selector's caption, its choices, and the
 * date range each choice covers.
 */
#include "reports/sales/PeriodSales.h"

#include "common/Common.h"
#include "masterdata/NamedListKinds.h"

#include <stdexcept>

namespace PeriodSales {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QString headCaption(const char* field)
{
    // The field is inserted into the filter text as it stands, so only the fixed literals below
    // are passed in.
    return QStringLiteral("FTABLENAME='BUSBILL' AND FLAG='SXCH' AND FFIELDNAME='%1'").arg(QLatin1String(field));
}

QString goodsCaption(const char* field)
{
    return QStringLiteral("FTABLENAME='ZLSPINFO' AND FFIELDNAME='%1'").arg(QLatin1String(field));
}

// Builds a filter without a custom caption; custom adds the lookup filter and the fallback
// caption.
FilterField filter(const char* key, const char* caption, Input input, int listKind = 0)
{
    return {QString::fromLatin1(key), u(caption), input, listKind, {}, {}};
}

FilterField custom(FilterField f, QString lookup, const char* fallback)
{
    f.captionFilter = std::move(lookup);
    f.captionDefault = u(fallback);
    return f;
}

std::vector<FilterField> goodsFilters()
{
    return {
        custom(filter("CUSNAME", "客户名称", Input::Partner), headCaption("CUSNAME"), "客户名称"),
        custom(filter("BILLMAN", "经手人", Input::Employee), headCaption("BILLMAN"), "经手人"),
        custom(filter("MONEYTYPE", "结算方式", Input::NamedList, NamedListKinds::kMoneyType), headCaption("MONEYTYPE"),
               "结算方式"),
        custom(filter("SHTYPE", "送货方式", Input::NamedList, NamedListKinds::kDeliveryType), headCaption("SHTYPE"),
               "送货方式"),
        custom(filter("SPCODE", "货品编码", Input::GoodsCode), goodsCaption("SPCODE"), "商品编码"),
        custom(filter("SPNAME", "货品名称", Input::GoodsName), goodsCaption("SPNAME"), "商品名称"),
        custom(filter("SPKG", "货品规格", Input::GoodsModel), goodsCaption("SPKG"), "规格型号"),
        custom(filter("SPPINPAI", "品牌名称", Input::GoodsBrand), goodsCaption("SPPINPAI"), "品牌名称"),
        custom(filter("SPCOLOR", "颜色名称", Input::GoodsColour), goodsCaption("SPCOLOR"), "商品颜色"),
        custom(filter("SPSN", "条形码", Input::GoodsBarcode), goodsCaption("SPSN"), "条形码"),
        filter("CLASSID", "商品类别", Input::GoodsClass),
        filter("ISSH", "审核状态", Input::State),
    };
}

std::vector<FilterField> periodFilters(bool customCaptions)
{
    std::vector<FilterField> out = {filter("CUSNAME", "客户名称", Input::Partner),
                                    filter("BILLMAN", "经手人", Input::Employee),
                                    filter("ISSH", "审核状态", Input::State)};
    // In makeReports only the day bill-total report passes true, so only it looks up custom
    // captions for partner and employee.
    if (customCaptions) {
        out[0] = custom(out[0], headCaption("CUSNAME"), "客户名称");
        out[1] = custom(out[1], headCaption("BILLMAN"), "经手人");
    }
    return out;
}

std::vector<Column> goodsColumns(const char* periodTitle, const char* qtyTitle)
{
    return {{QStringLiteral("DDATE"), u(periodTitle)},
            {QStringLiteral("SPCODE"), u("商品编码")},
            {QStringLiteral("SPNAME"), u("商品名称")},
            {QStringLiteral("SPKG"), u("规格型号")},
            {QStringLiteral("SPDW"), u("计量单位")},
            {QStringLiteral("SPPINPAI"), u("品牌名称")},
            {QStringLiteral("SPCOLOR"), u("颜色名称")},
            {QStringLiteral("SPSN"), u("条形码")},
            {QStringLiteral("SPQTY"), u(qtyTitle), true, true},
            {QStringLiteral("SPMONEY"), u("商品总金额"), true, true}};
}

std::vector<Column> periodColumns(const char* periodTitle)
{
    return {{QStringLiteral("DDATE"), u(periodTitle)},
            {QStringLiteral("BILLMONEY"), u("单据总金额"), true, true},
            {QStringLiteral("YHMONEY"), u("优惠总金额"), true, true},
            {QStringLiteral("YSMONEY"), u("应收总金额"), true, true},
            {QStringLiteral("GETEDMONEY"), u("已收总金额"), true, true}};
}

std::vector<Report> makeReports()
{
    // The goods reports and the bill-total reports of the same period share a title and an error
    // prefix. The bill-total reports have no print kind (std::nullopt).
    const QString day = u("每日商品送货统计"), month = u("每月商品送货统计"), year = u("年终销售报表");
    const QString dayFailed = u("生成每日送货统计报表错误："), monthFailed = u("生成每月送货统计报表错误："),
                  yearFailed = u("生成年终送货统计报表错误：");
    return {
        {QStringLiteral("mmDaySale"), QStringLiteral("frmDaySale"), day, Period::Day, true,
         QStringLiteral("mmDaySaleReport"), TBillType::btDaySale, dayFailed, goodsColumns("业务日期", "总送货数量"),
         goodsFilters(), true},
        {QStringLiteral("mmMonthSale"), QStringLiteral("frmMonthSale"), month, Period::Month, true,
         QStringLiteral("mmMonthSaleReport"), TBillType::btMonthSale, monthFailed, goodsColumns("月份", "送货总数量"),
         goodsFilters(), false},
        {QStringLiteral("mmYearSale"), QStringLiteral("frmYearSale"), year, Period::Year, true,
         QStringLiteral("mmYearSaleReport"), TBillType::btYearSale, yearFailed, goodsColumns("年份", "送货总数量"),
         goodsFilters(), false},
        {QStringLiteral("mmDaySaleBill"), QStringLiteral("frmDaySaleBill"), day, Period::Day, false, {}, std::nullopt,
         dayFailed, periodColumns("日期"), periodFilters(true), true},
        {QStringLiteral("mmMonthSaleBill"), QStringLiteral("frmMonthSaleBill"), month, Period::Month, false, {},
         std::nullopt, monthFailed, periodColumns("月份"), periodFilters(false), false},
        {QStringLiteral("mmYearSaleBill"), QStringLiteral("frmYearSaleBill"), year, Period::Year, false, {},
         std::nullopt, yearFailed, periodColumns("年份"), periodFilters(false), false},
    };
}

// Firebird's text form of a DATE is "yyyy-mm-dd"; its head is the month or year.
QString periodKey(Period period)
{
    // A DATE's text is "yyyy-mm-dd", so Month groups by "yyyy-mm" and Year by "yyyy". Day groups
    // by the date itself.
    switch (period) {
    case Period::Day: break;
    case Period::Month: return QStringLiteral("LEFT(a.DDATE, 7)");
    case Period::Year: return QStringLiteral("LEFT(a.DDATE, 4)");
    }
    return QStringLiteral("a.DDATE");
}

// The column each filter compares, by key.
const char* conditionColumn(const QString& key)
{
    // Aliases a, b and c match the bill head, the bill lines and the goods table in query. ISSH is
    // absent because state is handled separately, and an unknown key returns nullptr so its filter
    // is skipped.
    static const std::pair<const char*, const char*> columns[] = {
        {"CUSNAME", "a.CUSNAME"},   {"BILLMAN", "a.BILLMAN"}, {"MONEYTYPE", "a.MONEYTYPE"}, {"SHTYPE", "a.SHTYPE"},
        {"SPCODE", "b.SPCODE"},     {"SPNAME", "b.SPNAME"},   {"SPKG", "b.SPKG"},           {"SPPINPAI", "b.SPPINPAI"},
        {"SPCOLOR", "b.SPCOLOR"},   {"SPSN", "b.SPSN"},       {"CLASSID", "c.CLASSID"},
    };
    for (const auto& [k, column] : columns)
        if (key == QLatin1String(k))
            return column;
    return nullptr;
}

Range month(int year, int month)
{
    // Runs from the 1st of the month to the day LastDayOfMonth gives for it.
    const QDate first(year, month, 1);
    return {first, LastDayOfMonth(first)};
}

} // namespace

const std::vector<Report>& all()
{
    // Built on the first call only. The returned reference stays valid for the rest of the
    // program.
    static const std::vector<Report> reports = makeReports();
    return reports;
}

const Report& of(const QString& menuItem)
{
    for (const Report& r : all())
        if (r.menuItem == menuItem)
            return r;
    // An unknown menu item throws std::out_of_range that names the item.
    throw std::out_of_range("no period sales report for menu item: " + menuItem.toStdString());
}

BillQueries::BoundQuery query(const Report& report, const QDate& from, const QDate& to,
                              const QHash<QString, QString>& values)
{
    // Every filter value is bound as a parameter. Only column names from conditionColumn and
    // parameter names built from fixed keys enter the SQL text.
    const QString key = periodKey(report.period);
    BillQueries::BoundQuery q;
    q.params.emplace_back(QStringLiteral("billType"), QStringLiteral("XS"));
    QString conditions = QStringLiteral(" AND a.DDATE BETWEEN :dt1 AND :dt2");
    q.params.emplace_back(QStringLiteral("dt1"), from);
    q.params.emplace_back(QStringLiteral("dt2"), to);

    BillQueries::ConfirmState state = BillQueries::ConfirmState::All;
    bool byClass = false;
    for (const FilterField& f : report.filters) {
        const QString value = values.value(f.key).trimmed();
        if (value.isEmpty())
            continue;
        if (f.input == Input::State) {
            // Any state value other than the two known ones leaves the state at All.
            if (value == kUnconfirmed)
                state = BillQueries::ConfirmState::Unconfirmed;
            else if (value == kConfirmed)
                state = BillQueries::ConfirmState::Confirmed;
            continue;
        }
        const char* column = conditionColumn(f.key);
        if (!column)
            continue;
        // Parameter names such as "fCUSNAME" come from the filter key, so they stay distinct as
        // long as a report lists each key only once.
        const QString param = QStringLiteral("f") + f.key;
        if (f.input == Input::GoodsClass) {
            bool ok = false;
            const int id = value.toInt(&ok);
            // A class id that is not a number drops that filter instead of failing the query.
            if (!ok)
                continue;
            q.params.emplace_back(param, id);
            // Only this flag adds the join to ZLSPINFO c in the goods query. CLASSID is the only
            // key mapped to c, so no condition refers to c without that join.
            byClass = true;
        } else {
            q.params.emplace_back(param, value);
        }
        conditions += QStringLiteral(" AND %1 = :%2").arg(QLatin1String(column), param);
    }
    // The confirm condition is appended for every state, including All.
    conditions += BillQueries::confirmCondition(state, QStringLiteral("a"));

    if (!report.perGoods) {
        // Bill totals are grouped by the period key. ORDER BY 1 sorts the period text, which
        // follows date order because "yyyy-mm-dd" prefixes sort correctly as text.
        q.sql = QStringLiteral("SELECT %1 AS DDATE, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.YHMONEY) AS YHMONEY, "
                               "SUM(a.YSMONEY) AS YSMONEY, SUM(a.GETEDMONEY) AS GETEDMONEY "
                               "FROM BUSBILL a WHERE a.BILLTYPE=:billType")
                    .arg(key)
                + conditions + QStringLiteral(" GROUP BY %1 ORDER BY 1").arg(key);
        return q;
    }
    // Grouped by period and goods code only, the goods' text joined after:
    // grouping by the lines' long text columns made the engine sort rows at
    // their declared width (a year of sales took four times as long). The
    // goods table is read in the grouping only for the class filter.
    q.sql = QStringLiteral("SELECT x.DDATE, x.SPCODE, g.SPNAME, g.SPKG, g.SPDW, g.SPPINPAI, g.SPCOLOR, g.SPSN, "
                           "x.SPQTY, x.SPMONEY FROM (SELECT %1 AS DDATE, b.SPCODE, SUM(b.SPQTY) AS SPQTY, "
                           "SUM(b.SPMONEY) AS SPMONEY FROM BUSBILL a JOIN BUSBILL_2 b ON a.BILLCODE=b.BILLCODE")
                .arg(key)
            + (byClass ? QStringLiteral(" JOIN ZLSPINFO c ON c.SPCODE=b.SPCODE") : QString())
            + QStringLiteral(" WHERE a.BILLTYPE=:billType") + conditions
            + QStringLiteral(" GROUP BY %1, b.SPCODE) x JOIN ZLSPINFO g ON g.SPCODE=x.SPCODE ORDER BY 1, 2").arg(key);
    return q;
}

Range initialRange(Period period, const QDate& today)
{
    // Year reports start on the whole current year; Month and Day reports start on the current
    // month.
    if (period == Period::Year)
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    return month(today.year(), today.month());
}

QString selectorCaption(Period period)
{
    switch (period) {
    // Day has no selector, so its caption and its choices are empty.
    case Period::Day: break;
    case Period::Month: return u("月份选择");
    case Period::Year: return u("年份选择");
    }
    return {};
}

QStringList selectorChoices(Period period)
{
    switch (period) {
    case Period::Day: break;
    case Period::Month:
        return {u("本月"), u("上月"), u("下月"), u("近2月"), u("近6月"), u("今年"), u("上半年"), u("下半年")};
    case Period::Year: {
        QStringList out = {u("今年"), u("去年")};
        for (int n = 2; n <= 10; ++n)
            out << u("近%1年").arg(n);
        return out;
    }
    }
    return {};
}

// "本月" always uses today's month. "上月" and "下月" step from shownEnd, so repeated picks walk one
// month at a time; for example, a shown end in March gives February and then January. "近2月" runs
// from the start of last month, and "近6月" from five months back, to the end of this month. Any
// other text gives nullopt.
std::optional<Range> monthChoice(const QString& choice, const QDate& today, const QDate& shownEnd)
{
    const int y = today.year();
    const Range current = month(y, today.month());
    if (choice == u("本月"))
        return current;
    if (choice == u("上月")) {
        const QDate d = shownEnd.addMonths(-1);
        return month(d.year(), d.month());
    }
    if (choice == u("下月")) {
        const QDate d = QDate(shownEnd.year(), shownEnd.month(), 1).addMonths(1);
        return month(d.year(), d.month());
    }
    if (choice == u("近2月"))
        return Range{current.begin.addMonths(-1), current.end};
    if (choice == u("近6月"))
        return Range{current.begin.addMonths(-5), current.end};
    if (choice == u("今年"))
        return Range{QDate(y, 1, 1), QDate(y, 12, 31)};
    if (choice == u("上半年"))
        return Range{QDate(y, 1, 1), QDate(y, 6, 30)};
    if (choice == u("下半年"))
        return Range{QDate(y, 7, 1), QDate(y, 12, 31)};
    return std::nullopt;
}

std::optional<Range> yearChoice(const QString& choice, const QDate& today)
{
    const int y = today.year();
    if (choice == u("今年"))
        return Range{QDate(y, 1, 1), QDate(y, 12, 31)};
    if (choice == u("去年"))
        return Range{QDate(y - 1, 1, 1), QDate(y - 1, 12, 31)};
    // "近n年" covers n whole calendar years ending with this year; n=3 in year Y runs from 1 January
    // of Y-2 to 31 December of Y. Choices must match selectorChoices' text exactly.
    for (int n = 2; n <= 10; ++n)
        if (choice == u("近%1年").arg(n))
            return Range{QDate(y - (n - 1), 1, 1), QDate(y, 12, 31)};
    return std::nullopt;
}

} // namespace PeriodSales
