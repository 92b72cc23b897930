/*
 * Describes the eight bill detail reports as data (header columns, line columns, filters and texts
 * per bill kind) and builds the one query they all share. makeReports assembles each descriptor
 * from column-list helpers, joined with a local operator+, and from filtersOf. filtersOf picks
 * filters by the bill kind's head table, its source column and its type label. all() keeps the
 * list in a static, so descriptors and their kind pointers keep stable addresses. query walks
 * kConditions in enum order and adds an equality condition only for a filter the report offers and
 * whose value is not blank, binding every value as a parameter.
 */
#include "reports/detail/BillDetailKinds.h"

#include "masterdata/NamedListKinds.h"

#include <stdexcept>

namespace BillDetailKinds {

namespace {

using Cols = std::vector<Column>;

// Field names are ASCII and read as Latin-1, while titles are Chinese literals and need UTF-8
// decoding. `sum` marks a column for the footer total that hasFooter looks for.
Column col(const char* field, const char* title, Format format = Format::Auto, bool sum = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), format, sum};
}

// Takes the left list by value, so each + copies it and appends the right one in order. That order
// becomes the grid's column order, for example head + lines in makeReports.
Cols operator+(Cols a, const Cols& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------- header columns

Cols salesDeliveryHead()
{
    return {col("BILLCODE", "单据编号"),
            col("DDATE", "业务日期"),
            col("BILLMAN", "经手人"),
            col("CUSCODE", "客户编码"),
            col("CUSNAME", "客户名称"),
            col("CUSADDR", "联系地址"),
            col("CUSPHONE", "联系电话"),
            col("CUSMAN", "联系人"),
            col("DBILLCODE", "订单号码"),
            col("BILLMONEY", "单据金额", Format::Money),
            col("BILLQTY", "单据数量", Format::Count),
            col("YHMONEY", "优惠金额", Format::Money),
            col("YSMONEY", "应收金额", Format::Money),
            col("GETEDMONEY", "已收金额", Format::Money),
            col("BILLNOTE", "摘要说明"),
            col("ISSH", "审核状态"),
            col("ISPRINT", "打印状态"),
            col("OPERMAN", "操作员"),
            col("INPUTDATE", "录入时间"),
            col("LASTDATE", "最后修改时间"),
            col("FPCODE", "发票号码"),
            col("SHMAN", "审核人"),
            col("MONEYTYPE", "结算方式"),
            col("SHTYPE", "送货方式"),
            col("WLMONEY", "运输费用"),
            col("BILLTYPE", "单据类型"),
            col("ISOVER", "结算状态"),
            col("MYBILLCODE", "自定义单号"),
            col("CARNO", "送货车号")};
}

Cols salesReturnHead()
{
    // Unlike the delivery, a sales return lists no discount, amounts due, settlement state or bill
    // type, and it ends with the warehouse name.
    return {col("BILLCODE", "单据编号"),
            col("DDATE", "业务日期"),
            col("BILLMAN", "经手人"),
            col("CUSCODE", "客户编码"),
            col("CUSNAME", "客户名称"),
            col("CUSADDR", "联系地址"),
            col("CUSPHONE", "联系电话"),
            col("CUSMAN", "联系人"),
            col("DBILLCODE", "订单号"),
            col("BILLMONEY", "单据金额", Format::Money),
            col("BILLQTY", "单据数量", Format::Count),
            col("BILLNOTE", "摘要说明"),
            col("ISSH", "审核状态"),
            col("ISPRINT", "打印状态"),
            col("OPERMAN", "操作员"),
            col("INPUTDATE", "录入时间"),
            col("LASTDATE", "最后修改时间"),
            col("FPCODE", "发票号码"),
            col("SHMAN", "审核人"),
            col("MONEYTYPE", "结算方式"),
            col("SHTYPE", "送货方式"),
            col("WLMONEY", "物流费用"),
            col("MYBILLCODE", "自定义单号"),
            col("CARNO", "送货车号"),
            col("CKNAME", "仓库名称")};
}

// The purchase's header; a purchase return has neither amounts due nor
// settlement nor rebate.
Cols purchaseHead(bool isReturn)
{
    Cols c = {col("BILLCODE", "单据编码"),
              col("DDATE", "业务日期"),
              col("BILLMAN", "经手人"),
              col("CUSCODE", "供应商编码"),
              col("CUSNAME", "供应商名称"),
              col("CUSADDR", "联系地址"),
              col("CUSPHONE", "联系电话"),
              col("CUSMAN", "联系人"),
              col("DBILLCODE", "订单号码"),
              col("BILLMONEY", "单据金额", Format::Money),
              col("BILLQTY", "单据数量", Format::Count)};
    // Built in steps so that a purchase keeps its column order: amounts due after the quantity,
    // settlement state after the freight, discount last. A return skips all three insertions.
    if (!isReturn)
        c = c + Cols{col("YSMONEY", "应付金额", Format::Money), col("GETEDMONEY", "已付金额", Format::Money)};
    c = c + Cols{col("BILLNOTE", "摘要说明"), col("ISSH", "审核状态"),      col("ISPRINT", "打印状态"),
                 col("OPERMAN", "操作员"),    col("INPUTDATE", "录入时间"), col("LASTDATE", "最后修改时间"),
                 col("FPCODE", "发票号码"),   col("SHMAN", "审核人"),       col("MONEYTYPE", "结算方式"),
                 col("SHTYPE", "送货方式"),   col("WLMONEY", "物流费用")};
    if (!isReturn)
        c.push_back(col("ISOVER", "结算状态"));
    c = c + Cols{col("MYBILLCODE", "自定义单号"), col("CARNO", "送货车号"), col("CKNAME", "仓库名称")};
    if (!isReturn)
        c.push_back(col("YHMONEY", "优惠金额", Format::Money));
    return c;
}

Cols otherStockHead(const QString& typeLabel)
{
    Cols c = {col("BILLCODE", "单据编码"),    col("DDATE", "业务日期"),       col("BILLMAN", "经手人"),
              col("CUSCODE", "对方单位编码"), col("CUSNAME", "对方单位名称"), col("CUSPHONE", "联系电话"),
              col("CUSADDR", "联系地址"),     col("CUSMAN", "联系人")};
    // The in/out type column's title comes from the bill kind, so stock-in and stock-out each show
    // their own label. It keeps the default format and no sum.
    c.push_back({QStringLiteral("INOUTTYPE"), typeLabel});
    return c
           + Cols{col("BILLMONEY", "单据金额", Format::Money),
                  col("BILLQTY", "单据数量", Format::Count),
                  col("BILLNOTE", "摘要说明"),
                  col("ISSH", "审核状态"),
                  col("ISPRINT", "打印状态"),
                  col("OPERMAN", "操作员"),
                  col("INPUTDATE", "录入时间"),
                  col("LASTDATE", "最后修改时间"),
                  col("SHMAN", "审核人"),
                  col("MYBILLCODE", "自定义单号"),
                  col("CKNAME", "仓库名称")};
}

// The count's header has no partner and no amounts; its quantities come from countLines.
Cols countHead()
{
    return {col("BILLCODE", "单据编号"),     col("DDATE", "业务日期"),        col("BILLMAN", "经手人"),
            col("BILLNOTE", "摘要说明"),     col("ISSH", "审核状态"),         col("ISPRINT", "打印状态"),
            col("OPERMAN", "操作员"),        col("INPUTDATE", "录入时间"),    col("SHMAN", "审核人"),
            col("LASTDATE", "最后修改时间"), col("MYBILLCODE", "自定义单号"), col("CKNAME", "仓库名称")};
}

Cols transferHead()
{
    // A transfer names two warehouses instead of a partner, and its amount and quantity sit at the
    // end.
    return {col("BILLCODE", "单据编号"),
            col("DDATE", "业务日期"),
            col("BILLMAN", "经手人"),
            col("BILLNOTE", "摘要说明"),
            col("ISSH", "审核状态"),
            col("ISPRINT", "打印状态"),
            col("OPERMAN", "操作员"),
            col("INPUTDATE", "录入时间"),
            col("LASTDATE", "最后修改时间"),
            col("SHMAN", "审核人"),
            col("MYBILLCODE", "自定义单号"),
            col("OUTCK", "调出仓库"),
            col("INCK", "调入仓库"),
            col("BILLMONEY", "单据金额", Format::Money),
            col("BILLQTY", "单据数量", Format::Count)};
}

// ---------------------------------------------------------------- line columns

Cols goodsColumns()
{
    // The goods columns shared by every line list except the sales delivery, which spells its own
    // titles for unit, brand and colour.
    return {col("SPCODE", "商品编码"), col("SPNAME", "商品名称"), col("SPKG", "规格型号"), col("SPDW", "单位"),
            col("SPPINPAI", "品牌"),   col("SPCOLOR", "颜色"),    col("SPSN", "条形码")};
}

Cols salesDeliveryLines()
{
    // The delivery's lines add discount, price after discount and cost price. Only quantity and
    // amount are summed.
    return {col("SPCODE", "商品编码"),
            col("SPNAME", "商品名称"),
            col("SPKG", "规格型号"),
            col("SPDW", "计量单位"),
            col("SPPINPAI", "品牌名称"),
            col("SPCOLOR", "商品颜色"),
            col("SPSN", "条形码"),
            col("SPPRICE", "单价", Format::Price),
            col("SPQTY", "数量", Format::Count, true),
            col("JK", "折扣", Format::Price),
            col("JKPRICE", "折后价", Format::Price),
            col("SPMONEY", "金额", Format::Money, true),
            col("SH", "序号"),
            col("SPNOTE", "备注说明"),
            col("SPINPRICE", "成本价")};
}

// Price, quantity and amount; `discount` puts the purchase's discount and
// price after discount after the quantity.
Cols simpleLines(bool sums, bool discount = false)
{
    // With sums false, as for other stock-out and the transfer, no line column is summed and
    // hasFooter finds nothing. For example, simpleLines(true, true) for a purchase gives the goods
    // columns, price, quantity, discount, price after discount, amount, line number and note.
    Cols c = goodsColumns() + Cols{col("SPPRICE", "单价", Format::Price), col("SPQTY", "数量", Format::Count, sums)};
    if (discount)
        c = c + Cols{col("JK", "折扣", Format::Price), col("JKPRICE", "折后价", Format::Price)};
    return c + Cols{col("SPMONEY", "金额", Format::Money, sums), col("SH", "序号"), col("SPNOTE", "备注说明")};
}

Cols countLines()
{
    // Nothing here is summed: system stock, counted stock and the difference (SPQTY) are shown
    // without a footer total, so the count report has no footer.
    return goodsColumns()
           + Cols{col("SPSYSQTY", "系统库存", Format::Count), col("SPPDQTY", "实际盘点库存", Format::Count),
                  col("SPQTY", "库存损溢", Format::Count), col("SH", "序号"), col("SPNOTE", "备注说明")};
}

// ---------------------------------------------------------------- filters

std::vector<FilterField> filtersOf(const BillKinds::Kind& kind, const QString& partnerCaption)
{
    // Head filters take a runtime caption, because the partner and type captions come from the
    // caller or the bill kind. Goods filters always use fixed literal captions.
    const auto onHead = [](Filter f, const QString& caption, Input input, const char* field, int list = 0) {
        return FilterField{f, caption, input, list, false, QString::fromLatin1(field)};
    };
    const auto onGoods = [](Filter f, const char* caption, Input input, const char* field, int list = 0) {
        return FilterField{f, QString::fromUtf8(caption), input, list, true, QString::fromLatin1(field)};
    };
    // Only bills stored in BUSBILL get the settlement and delivery method filters. A kind with a
    // source column is treated as a transfer, and it gets the in and out warehouse filters instead
    // of the single warehouse one.
    const bool trade = kind.headTable == u"BUSBILL";
    const bool transfer = !kind.sourceColumn.isEmpty();
    std::vector<FilterField> out;
    // The count and the transfer pass an empty caption, so they get no partner filter.
    if (!partnerCaption.isEmpty())
        out.push_back(onHead(Filter::Partner, partnerCaption, Input::Partner, "CUSNAME"));
    out.push_back(onHead(Filter::Employee, QStringLiteral("经  手 人"), Input::Employee, "BILLMAN"));
    if (trade) {
        out.push_back(onHead(Filter::MoneyType, QStringLiteral("结算方式"), Input::NamedList, "MONEYTYPE",
                             NamedListKinds::kMoneyType));
        out.push_back(onHead(Filter::ShType, QStringLiteral("送货方式"), Input::NamedList, "SHTYPE",
                             NamedListKinds::kDeliveryType));
    }
    // Only kinds with a type label get the in/out type filter, whose list comes from the kind's
    // list kind.
    if (!kind.typeLabel.isEmpty())
        out.push_back(onHead(Filter::InOutType, kind.typeLabel, Input::NamedList, "INOUTTYPE", kind.typeListKind));
    out.push_back(onGoods(Filter::SpCode, "货品编码", Input::GoodsCode, "SPCODE"));
    out.push_back(onGoods(Filter::SpName, "货品名称", Input::GoodsName, "SPNAME"));
    out.push_back(onGoods(Filter::SpKg, "货品规格", Input::NamedList, "SPKG", NamedListKinds::kSpec));
    out.push_back(onGoods(Filter::SpPinPai, "品牌名称", Input::NamedList, "SPPINPAI", NamedListKinds::kBrand));
    out.push_back(onGoods(Filter::SpColor, "颜色名称", Input::NamedList, "SPCOLOR", NamedListKinds::kColor));
    out.push_back(onGoods(Filter::SpSn, "条形码", Input::GoodsBarcode, "SPSN"));
    out.push_back(onGoods(Filter::GoodsClass, "商品类别", Input::GoodsClass, "CLASSID"));
    if (transfer) {
        out.push_back(onHead(Filter::InCk, QStringLiteral("调入仓库"), Input::Warehouse, "INCK"));
        out.push_back(onHead(Filter::OutCk, QStringLiteral("调出仓库"), Input::Warehouse, "OUTCK"));
    } else {
        out.push_back(onHead(Filter::Warehouse, QStringLiteral("仓库名称"), Input::Warehouse, "CKNAME"));
    }
    return out;
}

Report report(const char* code, const char* caption, Cols columns, const QString& partnerCaption, const char* failed,
              const char* nothingToView)
{
    Report r;
    // The report keeps the address of the kind that BillKinds::of returns, and of() below finds a
    // report by comparing that address.
    r.kind = &BillKinds::of(QString::fromLatin1(code));
    r.objectName = r.kind->listName + QStringLiteral("Detail");
    r.className = QLatin1Char('T') + r.objectName;
    r.caption = QString::fromUtf8(caption);
    // The module drops the list name's first three characters. For example, listName "frmSXCH"
    // gives objectName "frmSXCHDetail" and module "mmSXCHDetail".
    r.module = QStringLiteral("mm") + r.kind->listName.mid(3) + QStringLiteral("Detail");
    // The count and the transfer keep their captions without a flag.
    r.flaggedCaptions = r.kind->typedHead;
    r.columns = std::move(columns);
    r.filters = filtersOf(*r.kind, partnerCaption);
    r.failed = QString::fromUtf8(failed);
    r.nothingToView = QString::fromUtf8(nothingToView);
    return r;
}

std::vector<Report> makeReports()
{
    const QString customer = QStringLiteral("客户名称");
    const QString supplier = QStringLiteral("供  应 商");
    const QString other = QStringLiteral("对方单位");
    // This order is the menu order that all() returns. Other stock-out and the transfer pass sums
    // false, so those two get no footer total.
    return {
        report("XS", "销售送货明细表", salesDeliveryHead() + salesDeliveryLines(), customer,
               "生成销售送货单明细报表出错：", "当前没有送货单明细报表。"),
        report("XT", "销售退货明细表", salesReturnHead() + simpleLines(true), customer, "生成销售退货单明细报表出错：",
               "当前没有销售退货单明细报表。"),
        report("JH", "采购进货明细表", purchaseHead(false) + simpleLines(true, true), supplier,
               "生成采购单明细报表出错：", "当前没有采购单明细报表。"),
        report("TH", "采购退货明细表", purchaseHead(true) + simpleLines(true), supplier, "生成采购退货单明细报表出错：",
               "当前没有采购退货单明细报表。"),
        report("RK", "其它入库明细表",
               otherStockHead(BillKinds::of(QStringLiteral("RK")).typeLabel) + simpleLines(true), other,
               "生成其它入库单明细报表出错：", "当前没有其它入库单明细报表。"),
        report("CK", "其它出库明细表",
               otherStockHead(BillKinds::of(QStringLiteral("CK")).typeLabel) + simpleLines(false), other,
               "生成其它出库单明细报表出错：", "当前没有其它出库单明细报表。"),
        report("PD", "仓库盘点明细表", countHead() + countLines(), QString(), "生成仓库盘点单明细报表出错：",
               "当前没有仓库盘点单明细报表。"),
        report("DB", "仓库调货明细表", transferHead() + simpleLines(false), QString(), "生成仓库调货单明细报表出错：",
               "当前没有调货单明细报表。"),
    };
}

// Where each filter's condition looks, and the name its value is bound as.
struct Condition {
    Filter filter;
    const char* column;
    const char* param;
};
// Entries follow the Filter enum, so conditions are appended in that order. The prefix names the
// join side: a is the head, b the line, c the goods record.
constexpr Condition kConditions[] = {
    {Filter::Partner, "a.CUSNAME", "cusName"},
    {Filter::Employee, "a.BILLMAN", "billMan"},
    {Filter::MoneyType, "a.MONEYTYPE", "moneyType"},
    {Filter::ShType, "a.SHTYPE", "shType"},
    {Filter::InOutType, "a.INOUTTYPE", "inOutType"},
    {Filter::SpCode, "b.SPCODE", "spCode"},
    {Filter::SpName, "b.SPNAME", "spName"},
    {Filter::SpKg, "b.SPKG", "spKg"},
    {Filter::SpPinPai, "b.SPPINPAI", "spPinPai"},
    {Filter::SpColor, "b.SPCOLOR", "spColor"},
    {Filter::SpSn, "b.SPSN", "spSn"},
    {Filter::GoodsClass, "c.CLASSID", "classId"},
    {Filter::Warehouse, "a.CKNAME", "ckName"},
    {Filter::InCk, "a.INCK", "inCk"},
    {Filter::OutCk, "a.OUTCK", "outCk"},
};

} // namespace

bool Report::hasFilter(Filter f) const
{
    for (const FilterField& field : filters)
        if (field.filter == f)
            return true;
    return false;
}

// True when any column is marked for a total. The count report, with no summed column, gets no
// footer.
bool Report::hasFooter() const
{
    for (const Column& c : columns)
        if (c.sum)
            return true;
    return false;
}

QString Report::headCaptions() const
{
    // For a kind with a flag this gives FTABLENAME='<head table>' AND FLAG='<flag>'. Otherwise
    // only the table is compared.
    QString filter = QStringLiteral("FTABLENAME='%1'").arg(kind->headTable);
    if (flaggedCaptions)
        filter += QStringLiteral(" AND FLAG='%1'").arg(kind->captionFlag);
    return filter;
}

QString Report::goodsCaptions()
{
    return QStringLiteral("FTABLENAME='ZLSPINFO'");
}

QString Report::captionOf(const FilterField& f) const
{
    // Appends the field to the goods or head filter. For example, the goods field SPKG gives
    // FTABLENAME='ZLSPINFO' AND FFIELDNAME='SPKG'.
    return (f.goodsField ? goodsCaptions() : headCaptions()) + QStringLiteral(" AND FFIELDNAME='%1'").arg(f.field);
}

const std::vector<Report>& all()
{
    // Built once on first use and returned by reference, so every Report, and the kind pointer it
    // holds, stays at one address for the rest of the run.
    static const std::vector<Report> reports = makeReports();
    return reports;
}

const Report& of(const QString& kindCode)
{
    // The code is resolved through BillKinds first and then matched by kind address. A bill kind
    // with no detail report reaches the throw.
    const BillKinds::Kind& kind = BillKinds::of(kindCode);
    for (const Report& r : all())
        if (r.kind == &kind)
            return r;
    throw std::out_of_range("no detail report for bill kind: " + kindCode.toStdString());
}

BillQueries::BoundQuery query(const Report& report, const QDate& from, const QDate& to, const Values& values,
                              State state)
{
    const BillKinds::Kind& kind = *report.kind;
    BillQueries::BoundQuery q;
    // Head, lines and goods are joined in WHERE, so lines whose goods record is gone drop out.
    q.sql = QStringLiteral("SELECT a.*, b.*, c.CLASSID FROM %1 a, %2 b, ZLSPINFO c WHERE ")
                .arg(kind.headTable, kind.lineTable);
    // Kinds whose head table holds several bill types bind the kind's code as BILLTYPE; other
    // kinds skip this condition.
    if (kind.typedHead) {
        q.sql += QStringLiteral("a.BILLTYPE=:billType AND ");
        q.params.emplace_back(QStringLiteral("billType"), kind.code);
    }
    q.sql += QStringLiteral("a.BILLCODE=b.BILLCODE AND b.SPCODE=c.SPCODE AND a.DDATE BETWEEN :dt1 AND :dt2");
    q.params.emplace_back(QStringLiteral("dt1"), from);
    q.params.emplace_back(QStringLiteral("dt2"), to);

    // A condition needs three things: the report offers the filter, the values hold it, and the
    // trimmed value is not empty. For example, an employee value adds " AND a.BILLMAN = :billMan"
    // and binds the value under billMan.
    for (const Condition& c : kConditions) {
        if (!report.hasFilter(c.filter))
            continue;
        const auto found = values.find(c.filter);
        if (found == values.end())
            continue;
        const QString value = found->second.trimmed();
        if (value.isEmpty())
            continue;
        const QString param = QString::fromLatin1(c.param);
        if (c.filter == Filter::GoodsClass) {
            // The class combo shows "id)name"; only its id is compared.
            bool ok = false;
            const int id = value.toInt(&ok);
            // An id that does not parse as an integer drops the class condition instead of failing
            // the query.
            if (!ok)
                continue;
            q.params.emplace_back(param, id);
        } else {
            q.params.emplace_back(param, value);
        }
        q.sql += QStringLiteral(" AND %1 = :%2").arg(QString::fromLatin1(c.column), param);
    }

    // Adds the all, confirmed or unconfirmed condition on the head alias a.
    q.sql += BillQueries::confirmCondition(state, QStringLiteral("a"));
    // A stable order, so that the pages follow each other.
    q.sql += QStringLiteral(" ORDER BY a.DDATE, a.BILLCODE, b.SH");
    return q;
}

} // namespace BillDetailKinds
