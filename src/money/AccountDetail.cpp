/*
 * Builds the account detail report as one UNION ALL statement with bound dates and an optional
 * account filter. A shared column template gives every branch the same seven aliased columns. Each
 * account's opening amount from ZLBANK comes first, then six movement branches over SZBILL,
 * SKFKBILL and YSYFMONEY, each limited to confirmed rows in the date range. Money going out is
 * negated, so the amounts of one account can be added up.
 */
#include "money/AccountDetail.h"

namespace AccountDetail {

BillQueries::BoundQuery query(const QDate& from, const QDate& to, const QString& bankCode)
{
    // The placeholders %1 to %6 are the date column, the type text, the note column, the amount
    // expression, the table and the condition. The caller prepends SELECT and the first column,
    // which is BILLCODE for movements and BANKCODE for openings.
    const QString columns = QStringLiteral(
        " AS \"单据编号\", %1 AS \"业务日期\", %2 AS \"收支类型\", BANKNAME AS \"帐户名称\", BANKCODE AS "
        "\"帐户编码\", %3 AS \"摘要说明\", %4 AS \"收支金额\" FROM %5 WHERE %6");
    const QString inPeriod = QStringLiteral(" AND ISSH=TRUE AND DDATE BETWEEN :d1 AND :d2");
    // Every movement's condition gets inPeriod appended, so SZTYPE='日常支出' becomes SZTYPE='日常支出'
    // AND ISSH=TRUE AND DDATE BETWEEN :d1 AND :d2.
    const auto branch = [&](const QString& type, const QString& amount, const QString& table, const QString& where) {
        return QStringLiteral("SELECT BILLCODE")
               + columns.arg(QStringLiteral("DDATE"), type, QStringLiteral("BILLNOTE"), amount, table,
                             where + inPeriod);
    };
    // money keeps the stored sign and less negates it. COALESCE turns a null BILLMONEY into 0, and
    // the cast gives every branch one NUMERIC(18,4) type so UNION ALL can combine them.
    const QString money = QStringLiteral("CAST(COALESCE(BILLMONEY, 0) AS NUMERIC(18,4))");
    const QString less = QStringLiteral("CAST(0 - COALESCE(BILLMONEY, 0) AS NUMERIC(18,4))");
    QStringList branches;
    // Every account's opening amount, whatever the dates.
    branches << QStringLiteral("SELECT BANKCODE")
                    + columns.arg(QStringLiteral("INPUTDATE"), QStringLiteral("'期初金额'"), QStringLiteral("BANKNOTE"),
                                  QStringLiteral("CAST(COALESCE(INITMONEY, 0) AS NUMERIC(18,4))"),
                                  QStringLiteral("ZLBANK"), QStringLiteral("1=1"));
    branches << branch(QStringLiteral("SZTYPE"), money, QStringLiteral("SZBILL"), QStringLiteral("SZTYPE='日常收入'"));
    branches << branch(QStringLiteral("SZTYPE"), less, QStringLiteral("SZBILL"), QStringLiteral("SZTYPE='日常支出'"));
    branches << branch(QStringLiteral("'销售收入'"), money, QStringLiteral("SKFKBILL"),
                       QStringLiteral("BILLTYPE=1 AND YSYF=FALSE"));
    branches << branch(QStringLiteral("'预收款项'"), money, QStringLiteral("YSYFMONEY"), QStringLiteral("BILLTYPE=1"));
    branches << branch(QStringLiteral("'预付款项'"), less, QStringLiteral("YSYFMONEY"), QStringLiteral("BILLTYPE=2"));
    branches << branch(QStringLiteral("'采购支出'"), less, QStringLiteral("SKFKBILL"),
                       QStringLiteral("BILLTYPE=2 AND YSYF=FALSE"));
    QString sql =
        QStringLiteral("SELECT * FROM (") + branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") D");
    fb::Params params = {{QStringLiteral("d1"), from}, {QStringLiteral("d2"), to}};
    // The filter tests the aliased column of the derived table D, so it covers openings and
    // movements alike. A blank or whitespace-only code adds neither the condition nor the :bank
    // parameter.
    if (!bankCode.trimmed().isEmpty()) {
        sql += QStringLiteral(" WHERE \"帐户编码\"=:bank");
        params.push_back({QStringLiteral("bank"), bankCode.trimmed()});
    }
    return {sql, params};
}

} // namespace AccountDetail
