/*
 * Applies the stock view's direct changes to STOCKINFO rows by building SQL from fixed fragments
 * and the view's bound selection. The reads (count, referenced) each open a read-only transaction
 * and commit it right after one query. Every write goes through run, which hands one statement, or
 * the lock-check-delete sequence of remove, to fb::runRetried in a snapshot transaction. A
 * selection's condition names both b and a. It goes into a join's ON clause for counting, and into
 * a correlated EXISTS over ZLSPINFO for updates. Quantity terms come from StockMovements::parts(),
 * the same list the reports count with.
 */
#include "reports/stock/StockMaintenance.h"

#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "reports/stock/StockMovements.h"

#include <QStringList>

namespace StockMaintenance {

namespace {

const fb::TransactionOptions& snapshot()
{
    // Built once, on the first call; every write below shares this snapshot-isolation options
    // object.
    static const fb::TransactionOptions options = fb::TransactionOptions().setIsolation(fb::Isolation::Snapshot);
    return options;
}

// Runs `work` (returning a count or an outcome) as one retried snapshot
// transaction, kept whatever it returns.
template <typename Work>
auto run(fb::Database& db, Work work)
{
    // auto hands each caller its own lambda's result type: a row count for the updates, a Removal
    // for remove.
    return fb::runRetried(db, work, [](const auto&) { return true; }, false, snapshot());
}

fb::Params rowParams(const QString& warehouse, const QString& code)
{
    // Both keys are trimmed, so padded warehouse or goods values still match. Every single-row
    // statement binds them as :ck and :code.
    return {{QStringLiteral("ck"), warehouse.trimmed()}, {QStringLiteral("code"), code.trimmed()}};
}

QString selected(const Selection& selection)
{
    // An UPDATE of STOCKINFO b has no join, so the goods alias a is brought in by this subquery.
    // The condition's leading a.SPCODE=b.SPCODE ties it to the row being updated.
    return QStringLiteral("EXISTS (SELECT 1 FROM ZLSPINFO a WHERE ") + selection.sql + QLatin1Char(')');
}

// The discounted price of the latest confirmed purchase of the row's goods
// into its warehouse (alias b); the bill number breaks a tie of entry times.
const QString kLastPurchase = QStringLiteral(
    "(SELECT FIRST 1 l.JKPRICE FROM BUSBILL h JOIN BUSBILL_2 l ON h.BILLCODE=l.BILLCODE "
    "WHERE h.BILLTYPE='JH' AND h.ISSH=TRUE AND h.CKNAME=b.CKNAME AND l.SPCODE=b.SPCODE "
    "ORDER BY h.INPUTDATE DESC, h.BILLCODE DESC)");
// Used as a guard beside kLastPurchase. Without it, a row with no confirmed purchase would get
// NULL from the scalar subquery as its cost. With it, such rows are left alone and not counted.
const QString kHasPurchase = QStringLiteral(
    "EXISTS (SELECT 1 FROM BUSBILL h JOIN BUSBILL_2 l ON h.BILLCODE=l.BILLCODE "
    "WHERE h.BILLTYPE='JH' AND h.ISSH=TRUE AND h.CKNAME=b.CKNAME AND l.SPCODE=b.SPCODE)");
const QString kPreset = QStringLiteral("(SELECT a.SPINPRICE FROM ZLSPINFO a WHERE a.SPCODE=b.SPCODE)");

// The confirmed movements of the row's goods in its warehouse (alias b),
// one term per part so that each is an index lookup by goods code: their sum
// ("SUM") or whether there are any ("EXISTS").
QString movementTerms(bool sum)
{
    // Each part is a kind and a side of a transfer, so the two transfer parts compare h.INCK and
    // h.OUTCK with the row's warehouse, with opposite signs.
    QStringList terms;
    for (const StockMovements::Part& p : StockMovements::parts()) {
        // Empty where the head table holds a single kind, and then no " AND " is appended.
        const QString type = p.typeCondition(QStringLiteral("h"));
        const QString from = QStringLiteral("FROM %1 h JOIN %2 l ON h.BILLCODE=l.BILLCODE WHERE h.ISSH=TRUE AND "
                                            "h.%3=b.CKNAME AND l.SPCODE=b.SPCODE%4")
                                 .arg(p.kind->headTable, p.kind->lineTable, p.warehouseColumn,
                                      type.isEmpty() ? QString() : QStringLiteral(" AND ") + type);
        // Each SUM is wrapped in COALESCE because a SUM over no lines is NULL, and one NULL term
        // would make the whole total NULL. Example: confirmed purchases of 10 and sales of 3 give
        // 10 + (0 - 3) + 0 + … = 7.
        terms << (sum ? QStringLiteral("COALESCE((SELECT SUM(%1) %2),0)").arg(p.signedQty(QStringLiteral("l")), from)
                      : QStringLiteral("EXISTS (SELECT 1 %1)").arg(from));
    }
    return QLatin1Char('(') + terms.join(sum ? QStringLiteral(" + ") : QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace

// The condition is the join's ON clause, so its a.SPCODE=b.SPCODE is the join itself. No result
// row yields 0.
qint64 count(fb::Database& db, const Selection& selection)
{
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const auto row = fb::queryOne(
        tr, QStringLiteral("SELECT COUNT(*) FROM STOCKINFO b JOIN ZLSPINFO a ON ") + selection.sql, selection.params);
    tr.commit();
    return row ? (*row)[0].toInt() : 0;
}

// The count from execute is dropped, so a row that no longer exists changes nothing and reports
// nothing.
void setCost(fb::Database& db, const QString& warehouse, const QString& code, const Decimal& price)
{
    const fb::Params params = {{QStringLiteral("ck"), warehouse.trimmed()},
                               {QStringLiteral("code"), code.trimmed()},
                               {QStringLiteral("price"), fb::Value(price)}};
    run(db, [&](fb::Transaction& tr) {
        return fb::execute(tr, QStringLiteral("UPDATE STOCKINFO SET SPPRICE=:price WHERE CKNAME=:ck AND SPCODE=:code"),
                           params);
    });
}

// Takes the goods' SPINPRICE for this one row. As with setCost, a missing row goes unnoticed.
void setCostToPreset(fb::Database& db, const QString& warehouse, const QString& code)
{
    run(db, [&](fb::Transaction& tr) {
        return fb::execute(tr,
                           QStringLiteral("UPDATE STOCKINFO b SET b.SPPRICE=") + kPreset
                               + QStringLiteral(" WHERE b.CKNAME=:ck AND b.SPCODE=:code"),
                           rowParams(warehouse, code));
    });
}

// True only when the update touched the row. That needs both a matching key and at least one
// confirmed purchase, so a missing row also gives false.
bool setCostToLastPurchase(fb::Database& db, const QString& warehouse, const QString& code)
{
    return run(db, [&](fb::Transaction& tr) {
               return fb::execute(tr,
                                  QStringLiteral("UPDATE STOCKINFO b SET b.SPPRICE=") + kLastPurchase
                                      + QStringLiteral(" WHERE b.CKNAME=:ck AND b.SPCODE=:code AND ")
                                      + kHasPurchase,
                                  rowParams(warehouse, code));
           })
           > 0;
}

qint64 setCostsToPreset(fb::Database& db, const Selection& selection)
{
    return run(db, [&](fb::Transaction& tr) {
        return fb::execute(tr,
                           QStringLiteral("UPDATE STOCKINFO b SET b.SPPRICE=") + kPreset + QStringLiteral(" WHERE ")
                               + selected(selection),
                           selection.params);
    });
}

// kHasPurchase leaves selected rows without a confirmed purchase untouched and out of the returned
// count.
qint64 setCostsToLastPurchase(fb::Database& db, const Selection& selection)
{
    return run(db, [&](fb::Transaction& tr) {
        return fb::execute(tr,
                           QStringLiteral("UPDATE STOCKINFO b SET b.SPPRICE=") + kLastPurchase
                               + QStringLiteral(" WHERE ") + selected(selection) + QStringLiteral(" AND ")
                               + kHasPurchase,
                           selection.params);
    });
}

// The EXISTS form of the terms limits the update to rows with at least one confirmed movement. A
// row with none keeps its quantity rather than being set to 0. The selection condition comes
// first, then the movement test.
qint64 recompute(fb::Database& db, const Selection& selection)
{
    return run(db, [&](fb::Transaction& tr) {
        return fb::execute(tr,
                           QStringLiteral("UPDATE STOCKINFO b SET b.SPQTY=") + movementTerms(true)
                               + QStringLiteral(" WHERE ") + selected(selection) + QStringLiteral(" AND ")
                               + movementTerms(false),
                           selection.params);
    });
}

namespace {

// Any line of the goods in that warehouse, confirmed or not.
const QString& referencedSql()
{
    // Built once, on the first call. No ISSH test appears, so unconfirmed bills count too.
    static const QString sql = [] {
        QStringList parts;
        for (const StockMovements::Part& p : StockMovements::parts())
            parts << QStringLiteral("EXISTS (SELECT 1 FROM %1 h JOIN %2 l ON h.BILLCODE=l.BILLCODE WHERE h.%3=:ck "
                                    "AND l.SPCODE=:code)")
                         .arg(p.kind->headTable, p.kind->lineTable, p.warehouseColumn);
        // The two transfer parts differ in their warehouse column (INCK and OUTCK), so both
        // survive the dedup and either side of a transfer keeps a row.
        parts.removeDuplicates(); // the trade kinds share one table, and so do stock-in and -out
        // RDB$DATABASE has exactly one row, so this query returns one row when any EXISTS holds
        // and none otherwise. Callers test only whether a row came back.
        return QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE ") + parts.join(QStringLiteral(" OR "));
    }();
    return sql;
}

} // namespace

bool referenced(fb::Database& db, const QString& warehouse, const QString& code)
{
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const bool found = fb::queryOne(tr, referencedSql(), rowParams(warehouse, code)).has_value();
    tr.commit();
    return found;
}

Removal remove(fb::Database& db, const QString& warehouse, const QString& code)
{
    const fb::Params params = rowParams(warehouse, code);
    return run(db, [&](fb::Transaction& tr) {
        // Locked first, so no posting writes the row while it is judged.
        if (!fb::queryOne(tr, QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:ck AND SPCODE=:code WITH LOCK"),
                          params))
            return Removal::Missing;
        // Checked inside the same transaction as the lock, after it. The row is still held when
        // the delete runs.
        if (fb::queryOne(tr, referencedSql(), params))
            return Removal::Referenced;
        // The delete's count is not checked; the row was already seen under the lock above.
        fb::execute(tr, QStringLiteral("DELETE FROM STOCKINFO WHERE CKNAME=:ck AND SPCODE=:code"), params);
        return Removal::Removed;
    });
}

} // namespace StockMaintenance
