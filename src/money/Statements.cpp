/*
 * Builds the two statement descriptors, receivables and payables, from one factory that picks each
 * text and code by a single flag. Each descriptor lives in a function-local static, so callers
 * share one instance and find() can hand out its address. query turns a descriptor into one bound
 * statement that unions three per-partner sums: confirmed sales or purchases, open opening
 * amounts, and returns with every column negated. The outer select sums them again per partner, so
 * a partner found in several branches still gets one row.
 */
#include "money/Statements.h"

namespace Statements {

namespace {

// Every field depends only on `receivable`. The two instances differ in all texts and in
// openingType (1 for receivables, 2 for payables), which is bound against INITMONEY.BILLTYPE.
Kind make(bool receivable)
{
    Kind k;
    k.receivables = receivable;
    k.menuItem = receivable ? QStringLiteral("mmYs") : QStringLiteral("mmYf");
    k.listName = receivable ? QStringLiteral("frmYsGetCount") : QStringLiteral("frmYfGetCount");
    k.caption = receivable ? QStringLiteral("客户应收款统计") : QStringLiteral("供应商应付款统计");
    k.note = receivable ? QStringLiteral("应收款=销售单减去销退单") : QStringLiteral("应付款=采购单减去退货单");
    k.partner = receivable ? QStringLiteral("客户") : QStringLiteral("供应商");
    k.filter = receivable ? QStringLiteral("客户名称") : QStringLiteral("供应商");
    k.owed = receivable ? QStringLiteral("应收总金额") : QStringLiteral("应付总金额");
    k.settled = receivable ? QStringLiteral("已收总金额") : QStringLiteral("已付总金额");
    k.outstanding = receivable ? QStringLiteral("未收总金额") : QStringLiteral("未付总金额");
    k.captionFlag = receivable ? QStringLiteral("SXCH") : QStringLiteral("CKJH");
    k.sale = receivable ? QStringLiteral("XS") : QStringLiteral("JH");
    k.saleReturn = receivable ? QStringLiteral("XT") : QStringLiteral("TH");
    k.openingType = receivable ? 1 : 2;
    k.failed = receivable ? QStringLiteral("统计应收款时发生错误：") : QStringLiteral("统计应付款时发生错误：");
    return k;
}

} // namespace

const Kind& receivables()
{
    // Built once on first call; later calls return the same object, so the address find() returns
    // is stable.
    static const Kind k = make(true);
    return k;
}

const Kind& payables()
{
    static const Kind k = make(false);
    return k;
}

// Matches on the menu item only; any other text, the empty one included, gives nullptr.
const Kind* find(const QString& menuItem)
{
    if (menuItem == receivables().menuItem)
        return &receivables();
    if (menuItem == payables().menuItem)
        return &payables();
    return nullptr;
}

BillQueries::BoundQuery query(const Kind& kind, const QDate& from, const QDate& to, const QString& partnerName)
{
    // Each branch sums per partner; a return counts against every column.
    const QString trade = QStringLiteral(
        "SELECT CUSCODE, CUSNAME, %1SUM(COALESCE(BILLMONEY, 0)) AS BILLMONEY, %1SUM(COALESCE(YHMONEY, 0)) AS YHMONEY, "
        "%1SUM(COALESCE(YSMONEY, 0)) AS YSMONEY, %1SUM(COALESCE(GETEDMONEY, 0)) AS GETEDMONEY, "
        "%1SUM(COALESCE(YSMONEY, 0) - COALESCE(GETEDMONEY, 0)) AS NOGETMONEY FROM BUSBILL "
        "WHERE ISSH=TRUE AND BILLTYPE=%2 AND DDATE BETWEEN :d1 AND :d2 GROUP BY CUSCODE, CUSNAME");
    // The opening amounts have no discount, so a typed zero fills YHMONEY to keep the UNION ALL
    // columns aligned. Owed equals billed here, and rows already fully settled (BILLMONEY equal to
    // GETEDMONEY) are skipped. The columns take their names from the first branch.
    const QString opening = QStringLiteral(
        "SELECT CUSCODE, CUSNAME, SUM(COALESCE(BILLMONEY, 0)), CAST(0 AS NUMERIC(18,4)), SUM(COALESCE(BILLMONEY, 0)), "
        "SUM(COALESCE(GETEDMONEY, 0)), SUM(COALESCE(BILLMONEY, 0) - COALESCE(GETEDMONEY, 0)) FROM INITMONEY "
        "WHERE BILLTYPE=:opening AND BILLMONEY<>GETEDMONEY AND DDATE BETWEEN :d1 AND :d2 GROUP BY CUSCODE, CUSNAME");
    // %1 is empty for sales and "0 - " for returns, so a return's sums enter the outer SUM
    // negated. For example, a partner with a sale of 100 and a return of 30 gets BILLMONEY 70. %2
    // becomes the parameter name, so both trade branches share one text but bind different bill
    // types. WHERE 1=1 lets the name condition be appended with AND.
    QString sql = QStringLiteral("SELECT CUSCODE, CUSNAME, SUM(BILLMONEY) AS BILLMONEY, SUM(YHMONEY) AS YHMONEY, "
                                 "SUM(YSMONEY) AS YSMONEY, SUM(GETEDMONEY) AS GETEDMONEY, SUM(NOGETMONEY) AS "
                                 "NOGETMONEY FROM (")
                  + trade.arg(QString(), QStringLiteral(":sale")) + QStringLiteral(" UNION ALL ") + opening
                  + QStringLiteral(" UNION ALL ") + trade.arg(QStringLiteral("0 - "), QStringLiteral(":ret"))
                  + QStringLiteral(") T WHERE 1=1 ");
    // The same two dates limit every branch, opening amounts included.
    fb::Params params = {{QStringLiteral("d1"), from},
                         {QStringLiteral("d2"), to},
                         {QStringLiteral("sale"), kind.sale},
                         {QStringLiteral("ret"), kind.saleReturn},
                         {QStringLiteral("opening"), kind.openingType}};
    // A blank or whitespace-only name adds no condition. Otherwise the trimmed name must match
    // exactly, and two partners with the same name but different codes still come out as two rows.
    if (!partnerName.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND CUSNAME = :name");
        params.push_back({QStringLiteral("name"), partnerName.trimmed()});
    }
    // Merges the rows that the three branches give for one partner into one.
    sql += QStringLiteral(" GROUP BY CUSCODE, CUSNAME");
    return {sql, params};
}

} // namespace Statements
