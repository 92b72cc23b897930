/*
 * Builds and runs the read-only statements the bill screens share, passing every value through
 * fb::Params. bindList turns a list of values into numbered IN marks. countedGoods and
 * stockShortages drop repeated codes, trim them, split them into chunks of kCodesPerStatement, and
 * run all chunks inside one read-only transaction that is committed at the end. The other
 * functions only return SQL text or a BoundQuery for the caller to run.
 */
#include "common/BillQueries.h"

#include "data/fb/Transaction.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace BillQueries {

namespace {

// Firebird takes at most 1500 values in one IN list. A bill has far fewer
// lines, so a bill's check is always one statement.
constexpr qsizetype kCodesPerStatement = 1000;

// Firebird compares VARCHAR without trailing blanks; the lookup by code must
// agree with it.
QString withoutTrailingBlanks(QString text)
{
    // Only blanks are stripped, and only from the end: "A01  " becomes "A01", while " A01" stays
    // as it is.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

} // namespace

// Names are the prefix plus the index: prefix "s" and three values give ":s0, :s1, :s2" and bind
// s0, s1 and s2. The prefix must not collide with another parameter name in the same statement.
QString bindList(fb::Params& params, const QString& prefix, const QStringList& values)
{
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString name = prefix + QString::number(i);
        marks << QLatin1Char(':') + name;
        params.emplace_back(name, values[i]);
    }
    return marks.join(QStringLiteral(", "));
}

QString goodsWithStockSql()
{
    // :ck sits in the join condition, not in a WHERE. That keeps goods without a stock row in that
    // warehouse in the result, with the COALESCE defaults.
    return QStringLiteral("SELECT a.*, COALESCE(b.spqty, 0) as spqty, COALESCE(b.spprice,0) as spprice, "
                          "COALESCE(b.ckname,'') as ckname from zlspinfo a left join stockinfo b on "
                          "a.spcode=b.spcode and b.ckname=:ck");
}

BoundQuery goodsByBarcode(const QString& warehouse, const QString& barcode)
{
    // SPSTATE=TRUE limits a scan to goods in use.
    return {goodsWithStockSql() + QStringLiteral(" WHERE a.SPSTATE=TRUE AND a.SPSN=:sn"),
            {{QStringLiteral("ck"), warehouse}, {QStringLiteral("sn"), barcode}}};
}

QHash<QString, PickedGoods> countedGoods(fb::Database& db, const QString& warehouse, const QStringList& barcodes)
{
    // Blank barcodes are dropped and repeats are kept once, in first-seen order. Each distinct
    // barcode therefore falls in exactly one chunk.
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& b : barcodes) {
        const QString code = b.trimmed();
        if (!code.isEmpty() && !seen.contains(code)) {
            seen.insert(code);
            wanted << code;
        }
    }
    QHash<QString, PickedGoods> found;
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // With 2500 distinct barcodes this runs three statements, of 1000, 1000 and 500 marks.
    for (qsizetype from = 0; from < wanted.size(); from += kCodesPerStatement) {
        const QStringList part = wanted.mid(from, kCodesPerStatement);
        // Each chunk starts with a fresh Params holding only :ck, so one chunk's marks never carry
        // into the next.
        fb::Params params{{QStringLiteral("ck"), warehouse.trimmed()}};
        const QString marks = bindList(params, QStringLiteral("s"), part);
        // The inner JOIN, unlike goodsWithStockSql, leaves out goods that have no stock row in the
        // warehouse.
        const QString sql =
            QStringLiteral("SELECT a.SPCODE, a.SPPINPAI, a.SPSN, a.SPNAME, a.SPCOLOR, a.SPKG, a.SPDW, a.SPNOTE, "
                           "b.SPQTY FROM ZLSPINFO a JOIN STOCKINFO b ON a.SPCODE=b.SPCODE AND b.CKNAME=:ck "
                           "WHERE a.SPSN IN (")
            + marks + QStringLiteral(") ORDER BY a.SPCODE");
        // ORDER BY SPCODE decides which goods wins for a shared barcode: the lowest code arrives
        // first, and the contains check keeps it.
        for (const fb::Row& row : fb::query(tr, sql, params)) {
            const QString barcode = row[u"SPSN"].toString().trimmed();
            if (!found.contains(barcode))
                found.insert(barcode, PickedGoods::fromRow(row));
        }
    }
    // An empty barcode list still opens and commits the transaction, and returns an empty hash.
    tr.commit();
    return found;
}

std::vector<Shortage> stockShortages(fb::Database& db, const QString& warehouse,
                                     const std::vector<std::pair<QString, Decimal>>& codeAndQty)
{
    std::vector<Shortage> shortages;
    // With no lines to check, no transaction is opened.
    if (codeAndQty.empty())
        return shortages;

    QStringList codes;
    QSet<QString> seen;
    // Unlike countedGoods, an empty code is not dropped here. It is looked up like any other.
    for (const auto& line : codeAndQty) {
        const QString code = line.first.trimmed();
        if (!seen.contains(code)) {
            seen.insert(code);
            codes << code;
        }
    }

    QHash<QString, Decimal> stock;
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    for (qsizetype from = 0; from < codes.size(); from += kCodesPerStatement) {
        const QStringList part = codes.mid(from, kCodesPerStatement);
        fb::Params params{{QStringLiteral("ck"), warehouse.trimmed()}};
        const QString sql = QStringLiteral("SELECT SPCODE, SPQTY FROM STOCKINFO WHERE CKNAME=:ck AND SPCODE IN (")
                            + bindList(params, QStringLiteral("c"), part) + QLatin1Char(')');
        // Stored codes are keyed without trailing blanks so they match the trimmed codes looked up
        // below.
        for (const fb::Row& row : fb::query(tr, sql, params))
            stock.insert(withoutTrailingBlanks(row[0].toString()), row[1].toDecimal()); // NULL counts as 0
    }
    tr.commit();

    // This walks the original lines, duplicates included. Two lines of A01 for 3 and 4 against
    // stock 5 are each within 5, so neither is reported.
    for (size_t i = 0; i < codeAndQty.size(); ++i) {
        const QString code = codeAndQty[i].first.trimmed();
        const Decimal qty = codeAndQty[i].second;
        // A code with no stock row gets QHash's default Decimal. A line for 2 of it is then
        // reported with stock 0.
        const Decimal have = stock.value(code);
        if (qty > have)
            shortages.push_back({static_cast<int>(i), code, qty, have});
    }
    return shortages;
}

BoundQuery recentPrices(const QString& billType, const QString& spCode, const QString& cusCode, const QDate& from,
                        const QDate& to)
{
    // BETWEEN includes both days. Sorting by BILLCODE after DDATE gives bills of the same day a
    // fixed order.
    return {QStringLiteral("SELECT a.BILLCODE, a.DDATE, a.BILLMAN, b.SPPRICE FROM BUSBILL a "
                           "JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE "
                           "WHERE a.BILLTYPE = :kind AND b.SPCODE = :code AND a.CUSCODE = :cus "
                           "AND a.DDATE BETWEEN :dt1 AND :dt2 "
                           "ORDER BY a.DDATE DESC, a.BILLCODE DESC"),
            {{QStringLiteral("kind"), billType},
             {QStringLiteral("code"), spCode},
             {QStringLiteral("cus"), cusCode},
             {QStringLiteral("dt1"), from},
             {QStringLiteral("dt2"), to}}};
}

// The alias is pasted into the text rather than bound, so it must be an alias from the caller's
// own SQL. The result begins with " AND" and has to follow an existing WHERE.
QString confirmCondition(ConfirmState state, const QString& alias)
{
    switch (state) {
    case ConfirmState::Confirmed: return QStringLiteral(" AND %1.ISSH=TRUE").arg(alias);
    case ConfirmState::Unconfirmed: return QStringLiteral(" AND %1.ISSH=FALSE").arg(alias);
    case ConfirmState::All: break;
    }
    // All adds no condition, so every bill is counted.
    return QString();
}

} // namespace BillQueries
