/*
 * Describes seven trade statistics reports in one table and builds their bound SELECT statements.
 * makeReports fills the table once, through all(), from small helpers for filters, caption lookups
 * and columns; of() finds an entry by menu item. query() dispatches on the report's shape:
 * movement reports get a UNION ALL of a forward and an opposite branch summed per grouping, the
 * profit and sum reports a single statement over the XS bills. Every date and filter value is
 * bound as a parameter named after its key plus a branch tag, so one statement can carry the same
 * filter twice.
 */
#include "reports/stats/TradeStats.h"

#include "masterdata/NamedListKinds.h"

#include <stdexcept>

namespace TradeStats {

namespace {

// The captions here are UTF-8 literals and go through fromUtf8; keys and field names use
// fromLatin1 instead.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Leaves captionFilter and captionDefault empty, so the screen keeps the designed caption unless
// custom() sets a lookup.
FilterField filter(const char* key, const char* caption, Input input, int listKind = 0)
{
    return {QString::fromLatin1(key), u(caption), input, listKind, {}, {}};
}

// Takes the filter by value and returns the changed copy, so it can wrap a filter() call inline in
// an initializer list.
FilterField custom(FilterField f, const QString& lookup, const char* fallback)
{
    f.captionFilter = lookup;
    f.captionDefault = u(fallback);
    return f;
}

// Builds the field info condition for one goods table field; the name is pasted into the text
// rather than bound, and only literal field names are passed here.
QString goodsCaption(const char* field)
{
    return QStringLiteral("FTABLENAME='ZLSPINFO' AND FFIELDNAME='%1'").arg(QLatin1String(field));
}

// Same as goodsCaption, for the sales bill header's fields, limited by FLAG='SXCH'.
QString headCaption(const char* field)
{
    return QStringLiteral("FTABLENAME='BUSBILL' AND FLAG='SXCH' AND FFIELDNAME='%1'").arg(QLatin1String(field));
}

// The movement statistics pick specification, brand and colour from the
// named lists, not from the goods.
std::vector<FilterField> movementFilters(const char* partnerCaption, bool inOutTypes)
{
    // Partner, employee and goods filters are common to all three movement reports; only the
    // partner caption differs, e.g. customer for sales, supplier for purchases.
    std::vector<FilterField> out = {
        filter("CUSNAME", partnerCaption, Input::Partner),
        filter("BILLMAN", "经手人", Input::Employee),
        filter("SPCODE", "货品编码", Input::GoodsCode),
        filter("SPNAME", "货品名称", Input::GoodsName),
        filter("SPKG", "货品规格", Input::NamedList, NamedListKinds::kSpec),
        filter("SPPINPAI", "品牌名称", Input::NamedList, NamedListKinds::kBrand),
        filter("SPCOLOR", "颜色名称", Input::NamedList, NamedListKinds::kColor),
        filter("SPSN", "条形码", Input::GoodsBarcode),
        filter("CLASSID", "商品类别", Input::GoodsClass),
        filter("CKNAME", "仓库名称", Input::Warehouse),
    };
    // Only the in/out report asks for the stock-out and stock-in type filters; both compare
    // a.INOUTTYPE, and movementQuery binds each in one branch only.
    if (inOutTypes) {
        out.push_back(filter("OUTTYPE", "出库类型", Input::NamedList, NamedListKinds::kOutType));
        out.push_back(filter("INTYPE", "入库类型", Input::NamedList, NamedListKinds::kInType));
    }
    return out;
}

std::vector<FilterField> lineProfitFilters()
{
    // Here specification, brand and colour are picked from the goods, and every goods field filter
    // but the class takes its caption from the goods table's field info, with the given text as
    // fallback.
    return {
        filter("CUSNAME", "客户名称", Input::Partner),
        filter("BILLMAN", "经手人", Input::Employee),
        custom(filter("SPCODE", "货品编码", Input::GoodsCode), goodsCaption("SPCODE"), "商品编码"),
        custom(filter("SPNAME", "货品名称", Input::GoodsName), goodsCaption("SPNAME"), "商品名称"),
        custom(filter("SPKG", "货品规格", Input::GoodsModel), goodsCaption("SPKG"), "规格型号"),
        custom(filter("SPPINPAI", "品牌名称", Input::GoodsBrand), goodsCaption("SPPINPAI"), "品牌名称"),
        custom(filter("SPCOLOR", "颜色名称", Input::GoodsColour), goodsCaption("SPCOLOR"), "商品颜色"),
        custom(filter("SPSN", "条形码", Input::GoodsBarcode), goodsCaption("SPSN"), "条形码"),
        filter("CLASSID", "商品类别", Input::GoodsClass),
    };
}

// Columns default to the automatic format and no footer total.
Column col(const char* field, const char* title, Format format = Format::Auto, bool sum = false)
{
    return {QString::fromLatin1(field), u(title), format, sum};
}

std::vector<Column> lineProfitColumns()
{
    // Field names match the aliases the LineProfit query selects: MYPRICE is the line's SPINPRICE
    // and MYMONEY the line's money minus its cost.
    return {col("DDATE", "业务日期"),
            col("BILLCODE", "单据编号"),
            col("SPCODE", "商品编码"),
            col("SPNAME", "商品名称"),
            col("SPKG", "规格型号"),
            col("SPDW", "计量单位"),
            col("SPPINPAI", "品牌名称"),
            col("SPCOLOR", "颜色名称"),
            col("SPSN", "条形码"),
            col("SPQTY", "送货数量", Format::Money, true),
            col("SPPRICE", "商品单价"),
            col("JK", "折扣"),
            col("JKPRICE", "折后单价"),
            col("SPMONEY", "送货金额", Format::Money, true),
            col("MYPRICE", "成本单价"),
            col("SPINMONEY", "成本金额", Format::Money, true),
            col("MYMONEY", "商品利润", Format::Money, true),
            col("CUSCODE", "客户编码"),
            col("CUSNAME", "客户名称"),
            col("BILLMAN", "经手人")};
}

std::vector<Column> billProfitColumns()
{
    // MYMONEY here is the receivable amount minus the summed line cost, as the BillProfit query
    // computes it.
    return {col("BILLCODE", "单据编号"),
            col("DDATE", "业务日期"),
            col("CUSCODE", "客户编码"),
            col("CUSNAME", "客户名称"),
            col("BILLMAN", "经手人"),
            col("BILLMONEY", "单据金额", Format::Money, true),
            col("YHMONEY", "优惠金额", Format::Money, true),
            col("YSMONEY", "应收金额", Format::Money, true),
            col("SPINMONEY", "成本金额", Format::Money, true),
            col("MYMONEY", "整单利润", Format::Money, true)};
}

std::vector<Column> sumColumns(bool perCustomer)
{
    // Shared by both sum reports so the totals keep one title and format; only the quantity uses
    // the count format.
    const Column bill = col("BILLMONEY", "单据总金额", Format::Money, true),
                 qty = col("BILLQTY", "送货总数量", Format::Count, true),
                 discount = col("YHMONEY", "优惠总金额", Format::Money, true),
                 due = col("YSMONEY", "应收总金额", Format::Money, true),
                 paid = col("GETEDMONEY", "已收总金额", Format::Money, true);
    // Per customer the order is code, name, bill total, quantity, discount, due, paid; per
    // employee the quantity moves to the end.
    if (perCustomer)
        return {col("CUSCODE", "客户编码"), col("CUSNAME", "客户名称"), bill, qty, discount, due, paid};
    return {col("BILLMAN", "经手人"), bill, discount, due, paid, qty};
}

Movement movement(const char* head, const char* forward, const char* opposite, const char* sums, const char* code,
                  const char* name, const char* option)
{
    // The line table is the head table's name plus _2, e.g. BUSBILL gives BUSBILL_2, which
    // movementQuery joins on BILLCODE.
    const QString h = QString::fromLatin1(head);
    // The sum titles arrive as one comma-separated string and split into the titles columns()
    // reads by index 0 to 3.
    return {h,          h + QStringLiteral("_2"), QString::fromLatin1(forward), QString::fromLatin1(opposite),
            u(sums).split(u','), u(code),         u(name),                      u(option)};
}

std::vector<Report> makeReports()
{
    // Sets the fields every entry has; the remaining ones are set per entry below or keep the
    // struct's defaults.
    const auto report = [](const char* item, const char* object, const char* caption, Shape shape,
                           const char* module) {
        Report r;
        r.menuItem = QString::fromLatin1(item);
        r.objectName = QString::fromLatin1(object);
        r.caption = u(caption);
        r.shape = shape;
        r.module = QString::fromLatin1(module);
        return r;
    };
    std::vector<Report> out;

    // Sales movement: XS bills feed the forward branch, XT bills the opposite one.
    Report xs = report("mmXSCount", "frmXSCount", "销售送货退货统计表", Shape::Movement, "mmXSCount");
    xs.failedIsError = false;
    xs.failed = u("生成销售送货退货统计报表出错,请重试：");
    xs.states = true;
    xs.movement = movement("BUSBILL", "XS", "XT", "销售送货数量,销售送货金额,销售退货数量,销售退货金额", "客户编码",
                           "客户名称", "按客户统计");
    xs.filters = movementFilters("客户名称", false);
    out.push_back(xs);

    // Purchase movement: JH bills forward, TH opposite, both from BUSBILL.
    Report ck = report("mmCKCount", "frmCKCount", "采购进货退货统计表", Shape::Movement, "mmCKCount");
    ck.failedIsError = false;
    ck.failed = u("生成采购收货退货统计报表出错,请重试：");
    ck.states = true;
    ck.movement = movement("BUSBILL", "JH", "TH", "采购收货数量,采购收货金额,采购退货数量,采购退货金额",
                           "供应商编码", "供应商名称", "按供应商统计");
    ck.filters = movementFilters("供 应 商", false);
    out.push_back(ck);

    // The only report over RKBILL, which movementQuery treats as the in/out case: CK is the
    // forward branch, RK the opposite.
    Report other = report("mmOtherCount", "frmOtherCount", "其它入库出库统计表", Shape::Movement, "mmOtherCount");
    other.failedIsError = false; // the engine's message alone
    other.states = true;
    other.movement = movement("RKBILL", "CK", "RK", "出库数量,出库金额,入库数量,入库金额", "单位编码", "单位名称",
                              "按往来单位统计");
    other.filters = movementFilters("对方单位", true);
    out.push_back(other);

    // The line and bill profit reports set no states flag, and their statements count confirmed
    // bills only.
    Report line = report("mmSpLR", "frmSpLR", "商品利润明细", Shape::LineProfit, "mmSpLR");
    line.failed = u("生成商品利润明细出错：");
    line.note = u("未审核单据不在统计范围内");
    line.columnCaptions = QStringLiteral("FTABLENAME='ZLSPINFO'");
    line.columns = lineProfitColumns();
    line.filters = lineProfitFilters();
    out.push_back(line);

    Report bill = report("mmBillLR", "frmBillLRSum", "整张销售送货单利润统计", Shape::BillProfit, "mmBillLR");
    bill.failed = u("生成送货单利润报表错误：");
    bill.note = u("提醒：未审核单据不在统计范围内\n\n            利润=应收金额-成本金额");
    bill.columnCaptions = QStringLiteral("FTABLENAME='BUSBILL' AND FLAG='SXCH'");
    bill.columns = billProfitColumns();
    bill.filters = {custom(filter("CUSNAME", "客户名称", Input::Partner), headCaption("CUSNAME"), "客户名称"),
                    custom(filter("BILLMAN", "经手人", Input::Employee), headCaption("BILLMAN"), "经手人")};
    out.push_back(bill);

    Report kh = report("mmkhsum", "frmKhSum", "按客户统计送货", Shape::CustomerSums, "mmkhSum");
    // Only the customer and employee sums set a print kind.
    kh.print = TBillType::btKhSum;
    kh.failed = u("按客户统计报表出错：");
    kh.states = true;
    kh.columns = sumColumns(true);
    kh.filters = {filter("CUSNAME", "客户名称", Input::Partner)};
    out.push_back(kh);

    Report emp = report("mmEmpSum", "frmEmpSum", "按经手人统计报表", Shape::EmployeeSums, "mmEmpSum");
    emp.print = TBillType::btEmpSum;
    emp.failed = u("按经手人统计报表出错：");
    emp.states = true;
    emp.columns = sumColumns(false);
    emp.filters = {filter("BILLMAN", "经手人", Input::Employee)};
    out.push_back(emp);
    return out;
}

// The column each filter compares, by key; the in/out types go to one
// branch of a movement only.
const char* conditionColumn(const QString& key)
{
    // OUTTYPE and INTYPE both compare a.INOUTTYPE; the aliases a, b and c are those of the
    // statements built below.
    static const std::pair<const char*, const char*> columns[] = {
        {"CUSNAME", "a.CUSNAME"}, {"BILLMAN", "a.BILLMAN"},   {"SPCODE", "b.SPCODE"},   {"SPNAME", "b.SPNAME"},
        {"SPKG", "b.SPKG"},       {"SPPINPAI", "b.SPPINPAI"}, {"SPCOLOR", "b.SPCOLOR"}, {"SPSN", "b.SPSN"},
        {"CLASSID", "c.CLASSID"}, {"CKNAME", "a.CKNAME"},     {"OUTTYPE", "a.INOUTTYPE"}, {"INTYPE", "a.INOUTTYPE"},
    };
    for (const auto& [k, column] : columns)
        if (key == QLatin1String(k))
            return column;
    // A key missing from the table returns null, and appendConditions then drops that filter.
    return nullptr;
}

// Appends the date range and the filters (names suffixed with `tag` so a
// statement may hold them twice). `skip`: a filter key left out here.
void appendConditions(BillQueries::BoundQuery& q, const Report& report, const QString& tag, const QDate& from,
                      const QDate& to, const QHash<QString, QString>& values, const QString& skip = {})
{
    // The date names carry the tag, e.g. tag F gives :dt1F and :dt2F, so the two movement branches
    // bind their ranges separately; the range is inclusive at both ends.
    q.sql += QStringLiteral(" AND a.DDATE BETWEEN :dt1%1 AND :dt2%1").arg(tag);
    q.params.emplace_back(QStringLiteral("dt1") + tag, from);
    q.params.emplace_back(QStringLiteral("dt2") + tag, to);
    for (const FilterField& f : report.filters) {
        // A value blank after trimming, a key with no column, or the skipped key adds no
        // condition.
        const QString value = values.value(f.key).trimmed();
        const char* column = conditionColumn(f.key);
        if (value.isEmpty() || !column || f.key == skip)
            continue;
        // E.g. key CUSNAME in branch O binds :fCUSNAMEO; with an empty tag it is :fCUSNAME.
        const QString param = QStringLiteral("f") + f.key + tag;
        // Class ids bind as integers; text that does not parse as one drops the filter rather than
        // failing the statement.
        if (f.input == Input::GoodsClass) {
            bool ok = false;
            const int id = value.toInt(&ok);
            if (!ok)
                continue;
            q.params.emplace_back(param, id);
        } else {
            q.params.emplace_back(param, value);
        }
        // Only the value is bound; the column comes from the fixed table in conditionColumn.
        q.sql += QStringLiteral(" AND %1 = :%2").arg(QLatin1String(column), param);
    }
}

// The returned prefix goes before the goods columns in the outer SELECT and GROUP BY, trailing
// comma included; goods grouping adds nothing.
QString keyColumns(Grouping g)
{
    switch (g) {
    case Grouping::Partner: return QStringLiteral("CUSCODE, CUSNAME, ");
    case Grouping::Employee: return QStringLiteral("BILLMAN, ");
    case Grouping::Goods: break;
    }
    return {};
}

BillQueries::BoundQuery movementQuery(const Report& report, const QDate& from, const QDate& to,
                                      const QHash<QString, QString>& values, BillQueries::ConfirmState state,
                                      Grouping g)
{
    const Movement& m = report.movement;
    const QString goods = QStringLiteral("SPCODE, SPNAME, SPKG, SPDW, SPCOLOR, SPPINPAI, SPSN");
    const QString key = keyColumns(g);
    // The inner branches need the head alias, e.g. "CUSCODE, CUSNAME, " becomes "a.CUSCODE,
    // a.CUSNAME, " and "BILLMAN, " becomes "a.BILLMAN, ".
    const QString innerKey = QString(key).replace(QStringLiteral("CUS"), QStringLiteral("a.CUS"))
                                 .replace(QStringLiteral("BILLMAN"), QStringLiteral("a.BILLMAN"));
    // Gives the zero columns an explicit numeric type in both branches of the UNION ALL.
    const QString zero = QStringLiteral("CAST(0 AS NUMERIC(18,4))");
    BillQueries::BoundQuery q;
    q.sql = QStringLiteral("SELECT %1%2, SUM(k.SPQTY) AS SPQTY, SUM(k.SPMONEY) AS SPMONEY, SUM(k.TSPQTY) AS TSPQTY, "
                           "SUM(k.TSPMONEY) AS TSPMONEY FROM (")
                .arg(key, goods);
    // Only the RKBILL report splits the in/out type filters between its branches.
    const bool other = m.headTable == u"RKBILL";
    // Each branch selects key and goods columns and puts the line's quantity and money into
    // SPQTY/SPMONEY when forward or TSPQTY/TSPMONEY when opposite, zeros in the other pair; the
    // outer sums then give both totals per group.
    const auto branch = [&](const QString& tag, const QString& kind, bool forward) {
        q.sql += QStringLiteral("SELECT %1b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, b.SPSN, ")
                     .arg(innerKey);
        q.sql += forward ? QStringLiteral("b.SPQTY AS SPQTY, b.SPMONEY AS SPMONEY, %1 AS TSPQTY, %1 AS TSPMONEY").arg(zero)
                         : QStringLiteral("%1 AS SPQTY, %1 AS SPMONEY, b.SPQTY AS TSPQTY, b.SPMONEY AS TSPMONEY").arg(zero);
        q.sql += QStringLiteral(" FROM %1 a, %2 b, ZLSPINFO c WHERE a.BILLTYPE=:kind%3 AND a.BILLCODE=b.BILLCODE "
                                "AND b.SPCODE=c.SPCODE")
                     .arg(m.headTable, m.lineTable, tag);
        // E.g. the sales report binds :kindF to XS and :kindO to XT.
        q.params.emplace_back(QStringLiteral("kind") + tag, kind);
        // The stock-out type binds the stock-out branch only, and the other way round.
        QString skip;
        if (other)
            skip = kind == u"CK" ? QStringLiteral("INTYPE") : QStringLiteral("OUTTYPE");
        else
            skip = QStringLiteral("-");
        appendConditions(q, report, tag, from, to, values, skip);
        // The confirm state condition is added to each branch on alias a.
        q.sql += BillQueries::confirmCondition(state, QStringLiteral("a"));
    };
    branch(QStringLiteral("F"), m.forwardKind, true);
    q.sql += QStringLiteral(" UNION ALL ");
    branch(QStringLiteral("O"), m.oppositeKind, false);
    // Orders by position over the key and the seven goods columns: partner grouping gives 1 to 9,
    // employee 1 to 8, goods 1 to 7.
    const int keys = g == Grouping::Partner ? 2 : g == Grouping::Employee ? 1 : 0;
    QStringList order;
    for (int i = 1; i <= keys + 7; ++i)
        order << QString::number(i);
    // The outer GROUP BY uses the unqualified names, which are the aliases the derived table k
    // exposes.
    q.sql += QStringLiteral(") k GROUP BY %1%2 ORDER BY %3").arg(key, goods, order.join(QStringLiteral(", ")));
    return q;
}

} // namespace

const std::vector<Report>& all()
{
    // Built once on first use; the references of() returns stay valid for the rest of the program.
    static const std::vector<Report> reports = makeReports();
    return reports;
}

const Report& of(const QString& menuItem)
{
    for (const Report& r : all())
        if (r.menuItem == menuItem)
            return r;
    // An unknown menu item throws std::out_of_range naming the item.
    throw std::out_of_range("no trade statistic for menu item: " + menuItem.toStdString());
}

// Only movement reports offer a grouping choice: the report's partner option first, then employee
// and goods.
QStringList groupingChoices(const Report& report)
{
    if (report.shape != Shape::Movement)
        return {};
    return {report.movement.partnerOption, u("按经手人统计"), u("按商品统计")};
}

// Any other text, including empty, yields goods grouping; the partner option counts only on
// movement reports.
Grouping grouping(const Report& report, const QString& choice)
{
    const QString c = choice.trimmed();
    if (report.shape == Shape::Movement && c == report.movement.partnerOption)
        return Grouping::Partner;
    if (c == u("按经手人统计"))
        return Grouping::Employee;
    return Grouping::Goods;
}

std::vector<Column> columns(const Report& report, Grouping g)
{
    // The other shapes keep their fixed columns and ignore the grouping.
    if (report.shape != Shape::Movement)
        return report.columns;
    const Movement& m = report.movement;
    std::vector<Column> out;
    if (g == Grouping::Partner) {
        // The partner titles come from the movement entry, e.g. customer or supplier code and
        // name.
        out.push_back({QStringLiteral("CUSCODE"), m.partnerCodeTitle});
        out.push_back({QStringLiteral("CUSNAME"), m.partnerNameTitle});
    } else if (g == Grouping::Employee) {
        out.push_back(col("BILLMAN", "经手人"));
    }
    out.push_back(col("SPCODE", "商品编码"));
    out.push_back(col("SPNAME", g == Grouping::Partner ? "货品名称" : "商品名称"));
    out.push_back(col("SPKG", "规格型号"));
    out.push_back(col("SPDW", "单位"));
    out.push_back(col("SPCOLOR", "颜色"));
    out.push_back(col("SPPINPAI", "品牌"));
    out.push_back(col("SPSN", "条形码"));
    const char* fields[] = {"SPQTY", "SPMONEY", "TSPQTY", "TSPMONEY"};
    // Even indices (quantities) use the count format, odd ones (money) the money format; a title
    // missing from sumTitles comes back empty from value(i).
    for (int i = 0; i < 4; ++i)
        out.push_back({QString::fromLatin1(fields[i]), m.sumTitles.value(i), i % 2 ? Format::Money : Format::Count,
                       true});
    return out;
}

BillQueries::BoundQuery query(const Report& report, const QDate& from, const QDate& to,
                              const QHash<QString, QString>& values, BillQueries::ConfirmState state, Grouping g)
{
    // Only movement reports use the grouping; the others build one statement below.
    if (report.shape == Shape::Movement)
        return movementQuery(report, from, to, values, state, g);

    BillQueries::BoundQuery q;
    // An empty tag, so the single statement binds :dt1, :dt2 and f plus the key.
    const QString tag;
    switch (report.shape) {
    case Shape::Movement: break;
    // Counts confirmed bills only (ISSH=TRUE); the state argument is not used for this shape.
    case Shape::LineProfit:
        // The lines are chosen and sorted by their keys alone; their text is
        // fetched after the sort, for the rows shown. Sorted with their long
        // text columns, which the engine carries at declared width, a year
        // of lines took three to five times as long.
        q.sql = QStringLiteral("SELECT a.DDATE, b.BILLCODE, b.SH, a.RDB$DB_KEY AS HEADKEY, b.RDB$DB_KEY AS LINEKEY "
                               "FROM BUSBILL a JOIN BUSBILL_2 b ON a.BILLCODE=b.BILLCODE "
                               "JOIN ZLSPINFO c ON b.SPCODE=c.SPCODE WHERE a.BILLTYPE=:billType AND a.ISSH=TRUE");
        break;
    // Also confirmed bills only, whatever the state argument.
    case Shape::BillProfit:
        // The cost of each bill's lines is looked up by bill number: grouping
        // the lines by the header's long text columns had the engine sort
        // every line at their declared width (2.5 times the time).
        q.sql = QStringLiteral(
            "SELECT a.BILLCODE, a.DDATE, a.CUSCODE, a.CUSNAME, a.BILLMAN, a.BILLMONEY, a.YHMONEY, a.YSMONEY, "
            "(SELECT SUM(COALESCE(b.SPINMONEY, 0)) FROM BUSBILL_2 b WHERE b.BILLCODE=a.BILLCODE) AS SPINMONEY "
            "FROM BUSBILL a WHERE a.BILLTYPE=:billType AND a.ISSH=TRUE");
        break;
    case Shape::CustomerSums:
    case Shape::EmployeeSums:
        // The grouping key is chosen by shape; the confirm condition and GROUP BY follow the
        // filters in the second switch.
        q.sql = QStringLiteral("SELECT %1, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.BILLQTY) AS BILLQTY, "
                               "SUM(a.YHMONEY) AS YHMONEY, SUM(a.YSMONEY) AS YSMONEY, "
                               "SUM(a.GETEDMONEY) AS GETEDMONEY FROM BUSBILL a WHERE a.BILLTYPE=:billType")
                    .arg(report.shape == Shape::CustomerSums ? QStringLiteral("a.CUSCODE, a.CUSNAME")
                                                             : QStringLiteral("a.BILLMAN"));
        break;
    }
    // Every non-movement shape reads XS bills only.
    q.params.emplace_back(QStringLiteral("billType"), QStringLiteral("XS"));
    // The filters go in before the wrapping below, since the two profit shapes then enclose this
    // statement as a derived table.
    appendConditions(q, report, tag, from, to, values);
    switch (report.shape) {
    case Shape::Movement: break;
    case Shape::LineProfit: {
        // Header text is fetched per row by the head's DB key, e.g. CUSNAME as a subquery on
        // BUSBILL h.
        const auto head = [](const char* value) {
            return QStringLiteral("(SELECT h.%1 FROM BUSBILL h WHERE h.RDB$DB_KEY=k.HEADKEY)").arg(QLatin1String(value));
        };
        // Line text and amounts are fetched the same way by the line's DB key.
        const auto line = [](const QString& value) {
            return QStringLiteral("(SELECT %1 FROM BUSBILL_2 l WHERE l.RDB$DB_KEY=k.LINEKEY)").arg(value);
        };
        QStringList columns = {QStringLiteral("k.DDATE"), QStringLiteral("k.BILLCODE")};
        for (const char* c : {"CUSCODE", "CUSNAME", "BILLMAN"})
            columns << head(c) + QStringLiteral(" AS ") + QLatin1String(c);
        for (const char* c : {"SPCODE", "SPNAME", "SPKG", "SPDW", "SPPINPAI", "SPCOLOR", "SPSN", "SPQTY", "SPPRICE",
                              "JK", "JKPRICE", "SPMONEY"})
            columns << line(QStringLiteral("l.") + QLatin1String(c)) + QStringLiteral(" AS ") + QLatin1String(c);
        // In the profit a null money or cost counts as 0.
        columns << line(QStringLiteral("l.SPINPRICE")) + QStringLiteral(" AS MYPRICE")
                << line(QStringLiteral("l.SPINMONEY")) + QStringLiteral(" AS SPINMONEY")
                << line(QStringLiteral("COALESCE(l.SPMONEY, 0) - COALESCE(l.SPINMONEY, 0)")) + QStringLiteral(" AS MYMONEY");
        // Rows are sorted by date, bill number and the line's SH within the bill.
        q.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + q.sql
                + QStringLiteral(") k ORDER BY k.DDATE, k.BILLCODE, k.SH");
        break;
    }
    // Profit is the receivable minus the summed cost, a null receivable counting as 0; wrapping
    // lets the outer WHERE test the subquery's sum.
    case Shape::BillProfit:
        // a bill without lines has no cost and no profit to show
        q.sql = QStringLiteral("SELECT x.BILLCODE, x.DDATE, x.CUSCODE, x.CUSNAME, x.BILLMAN, x.BILLMONEY, x.YHMONEY, "
                               "x.YSMONEY, x.SPINMONEY, COALESCE(x.YSMONEY, 0) - x.SPINMONEY AS MYMONEY FROM (")
                + q.sql + QStringLiteral(") x WHERE x.SPINMONEY IS NOT NULL ORDER BY x.DDATE, x.BILLCODE");
        break;
    case Shape::CustomerSums:
        // Only the two sum shapes apply the confirm state argument.
        q.sql += BillQueries::confirmCondition(state, QStringLiteral("a"));
        q.sql += QStringLiteral(" GROUP BY a.CUSCODE, a.CUSNAME ORDER BY 1, 2");
        break;
    case Shape::EmployeeSums:
        q.sql += BillQueries::confirmCondition(state, QStringLiteral("a"));
        // Sorted by the first column, the employee.
        q.sql += QStringLiteral(" GROUP BY a.BILLMAN ORDER BY 1");
        break;
    }
    return q;
}

} // namespace TradeStats
