/*
 * Builds a benchmark Firebird database from a copy of the template and fills it with generated
 * bills. The secondary indexes of the filled tables are switched off, rows are inserted either by
 * server-side EXECUTE BLOCK loops or by a client batch, and then the indexes are reactivated.
 * Every value is computed from the bill's or the goods' number, and executeBlockSql mirrors
 * billRow so both paths write the same BUSBILL. With stock, warehouses, classes and goods go into
 * the same transaction as the bills. After the rebuild, the class id generator is restarted,
 * STOCKINFO is summed from confirmed movements and index statistics are refreshed.
 */
#include "BillGenerator.h"

#include "data/SysSettings.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reports/stock/StockMovements.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace bench {

namespace {

// The tables written when withStock is set: trade and other stock bill headers with their lines,
// goods and stock rows. This list drives both which indexes are switched off and which get fresh
// statistics.
const QStringList kStockTables = {
    QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral("RKBILL"),   QStringLiteral("RKBILL_2"),
    QStringLiteral("DBBILL"),  QStringLiteral("DBBILL_2"),  QStringLiteral("PDBILL"),   QStringLiteral("PDBILL_2"),
    QStringLiteral("ZLSPINFO"), QStringLiteral("STOCKINFO")};

QStringList filledTables(const BillGeneratorOptions& o)
{
    // Without stock only BUSBILL receives rows, so only its indexes are toggled.
    return o.withStock ? kStockTables : QStringList{QStringLiteral("BUSBILL")};
}

QString tableList(const QStringList& tables)
{
    // Builds the body of an SQL IN list; {"A","B"} gives 'A','B'. Names are joined as they stand,
    // so each must be free of quotes.
    return QStringLiteral("'") + tables.join(QStringLiteral("','")) + QLatin1Char('\'');
}

// The indexes of `tables` that can be switched off: not those of a
// constraint (a primary key cannot be).
QStringList secondaryIndexes(fb::Database& db, const QStringList& tables)
{
    // Only system tables are read here, hence the read-only transaction.
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // TRIM strips the padding of the fixed-length system name columns. The NOT EXISTS drops any
    // index backing a constraint, and ORDER BY keeps the list the same from run to run.
    QStringList names;
    for (const fb::Row& r :
         fb::query(tr, QStringLiteral("SELECT TRIM(i.RDB$INDEX_NAME) FROM RDB$INDICES i WHERE i.RDB$RELATION_NAME IN "
                                      "(%1) AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS c WHERE "
                                      "c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) ORDER BY 1")
                           .arg(tableList(tables))))
        names << r[0].toString();
    tr.commit();
    return names;
}

void setIndexesActive(fb::Database& db, const QStringList& indexes, bool active)
{
    // All ALTER INDEX statements share one transaction and take effect together at commit; an
    // empty list executes nothing. Index names are spliced into the DDL text because identifiers
    // cannot be bound as parameters.
    fb::Transaction tr(db);
    for (const QString& name : indexes)
        fb::execute(tr, QStringLiteral("ALTER INDEX %1 %2")
                            .arg(name, active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    tr.commit();
}

// Selectivity is otherwise left as it was when the index was built on the
// empty template, as for the primary keys, which the load cannot switch off.
void refreshStatistics(fb::Database& db, const QStringList& tables)
{
    // Unlike secondaryIndexes, this query keeps constraint indexes, so primary keys get fresh
    // selectivity as well.
    fb::Transaction tr(db);
    for (const fb::Row& r : fb::query(
             tr, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN (%1)")
                     .arg(tableList(tables))))
        fb::execute(tr, QStringLiteral("SET STATISTICS INDEX %1").arg(r[0].toString()));
    tr.commit();
}

// Warehouse number `n` (a PSQL expression, 0-based) by name: MAIN, WH2, WH3, ...
QString warehouseName(const QString& n)
{
    // The expression gives 'MAIN' for n = 0, and 'WH' || 3 = WH3 for n = 2, the same names
    // fillMasterData gives warehouse w.
    return QStringLiteral("IIF(%1 = 0, 'MAIN', 'WH' || (%1 + 1))").arg(n);
}

// Every attribute of goods number v_g (0-based) follows from the number, so
// a line needs no lookup in ZLSPINFO.
const QString kGoodsDeclarations = QStringLiteral(
    "  DECLARE v_g INTEGER;\n"
    "  DECLARE v_sp VARCHAR(10);\n"
    "  DECLARE v_spname VARCHAR(20);\n"
    "  DECLARE v_kg VARCHAR(10);\n"
    "  DECLARE v_dw VARCHAR(4);\n"
    "  DECLARE v_pp VARCHAR(10);\n"
    "  DECLARE v_color VARCHAR(6);\n"
    "  DECLARE v_sn VARCHAR(13);\n"
    "  DECLARE v_inprice NUMERIC(18,4);\n"
    "  DECLARE v_outprice NUMERIC(18,4);\n");

// Worked values: v_g = 0 gives SP00001, GOODS 1, MODEL 0, PCS, BRAND 0, RED and in-price 10. v_g =
// 5 gives SP00006, MODEL 5, KG (5 mod 3 = 2), BLUE (5 mod 4 = 1) and in-price 10 + 185 + 0.25 =
// 195.25. Its out-price is 195.25 * 13 / 10 cast to two decimal places.
const QString kGoodsAttributes = QStringLiteral(
    "      v_sp = 'SP' || LPAD(CAST(v_g + 1 AS VARCHAR(6)), 5, '0');\n"
    "      v_spname = 'GOODS ' || (v_g + 1);\n"
    "      v_kg = 'MODEL ' || MOD(v_g, 20);\n"
    "      v_dw = DECODE(MOD(v_g, 3), 0, 'PCS', 1, 'BOX', 'KG');\n"
    "      v_pp = 'BRAND ' || MOD(v_g, 40);\n"
    "      v_color = DECODE(MOD(v_g, 4), 0, 'RED', 1, 'BLUE', 2, 'BLACK', 'WHITE');\n"
    "      v_sn = '69' || LPAD(CAST(v_g + 1 AS VARCHAR(11)), 11, '0');\n"
    "      v_inprice = 10 + MOD(v_g * 37, 990) + MOD(v_g, 4) * 0.25;\n"
    "      v_outprice = CAST(v_inprice * 13 / 10 AS NUMERIC(18,2));\n");

// The goods of line v_j of bill `n`. The (n / 12) term walks every goods for
// each kind and warehouse (both cycle within 12 bills); 613 keeps a bill's
// lines on different goods.
QString lineGoods(const QString& n, int goods, int offset)
{
    return QStringLiteral("      v_g = MOD(%1 * 17 + (%1 / 12) * 7 + v_j * 613 + %2, %3);\n").arg(n).arg(offset).arg(goods);
}

// 1-5 lines for the bill just inserted; the header's totals stay those of the
// plain generator, which no stock report reads.
QString tradeLinesSql(const BillGeneratorOptions& o)
{
    // The line count is 1 + (v_i * 7 mod 5): bill 0 gets 1 line, bill 1 gets 3, bill 2 gets 5.
    // Quantities run 1..20. XS and XT lines are priced at the out-price, the other kinds at the
    // in-price. SH numbers the lines from 1, and every line reuses the header's v_code.
    return QStringLiteral("    v_n = 1 + MOD(v_i * 7, 5);\n"
                          "    v_j = 0;\n"
                          "    WHILE (v_j < v_n) DO\n"
                          "    BEGIN\n")
           + lineGoods(QStringLiteral("v_i"), o.goods, 0) + kGoodsAttributes
           + QStringLiteral(
               "      v_lq = 1 + MOD(v_i + v_j * 7, 20);\n"
               "      v_lp = IIF(v_type IN ('XS', 'XT'), v_outprice, v_inprice);\n"
               "      v_lm = v_lp * v_lq;\n"
               "      INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, SPPRICE,\n"
               "                             SPQTY, JK, JKPRICE, SPMONEY, SH, SPINPRICE, SPINMONEY)\n"
               "      VALUES (: v_code, : v_sp, : v_spname, : v_kg, : v_dw, : v_pp, : v_color, : v_sn, : v_lp,\n"
               "              : v_lq, 1, : v_lp, : v_lm, : v_j + 1, : v_inprice, : v_inprice * : v_lq);\n"
               "      v_j = v_j + 1;\n"
               "    END\n");
}

// The PSQL loop computes exactly what billRow() computes on the client, so
// both fill methods produce the same table. Inside DML the variables need
// their colon, written as ": name" because the client reads ":name" as one of
// its own named parameters.
QString executeBlockSql(const BillGeneratorOptions& o, qint64 from, qint64 to)
{
    // Placeholders: %1 first bill, %2 end bill, %3 bills, %4 days, %5 first day, %6 goods
    // declarations (empty without stock), %7 warehouse expression, %8 line loop (empty without
    // stock). With 1,000,000 bills over 1096 days, bill 912 is still on day 0 and bill 913 starts
    // day 1, since v_start = 1,001,095 / 1096 = 913. The four kinds alternate, so (v_i - v_start)
    // / 4 + 1 numbers each kind 1, 2, 3... within a day. v_prev starts at -1 in every block, so a
    // chunk that begins mid-day still recomputes its day and start. Without stock the warehouse is
    // MOD(v_i, 1) = 0, i.e. MAIN.
    return QStringLiteral(
               "EXECUTE BLOCK AS\n"
               "  DECLARE v_i BIGINT = %1;\n"
               "  DECLARE v_day INTEGER;\n"
               "  DECLARE v_prev INTEGER = -1;\n"
               "  DECLARE v_start BIGINT;\n"
               "  DECLARE v_date DATE;\n"
               "  DECLARE v_ds VARCHAR(8);\n"
               "  DECLARE v_type VARCHAR(2);\n"
               "  DECLARE v_cus INTEGER;\n"
               "  DECLARE v_money NUMERIC(18,4);\n"
               "  DECLARE v_got NUMERIC(18,4);\n"
               "  DECLARE v_code VARCHAR(20);\n"
               "  DECLARE v_man VARCHAR(10);\n"
               "  DECLARE v_cuscode VARCHAR(10);\n"
               "  DECLARE v_cusname VARCHAR(20);\n"
               "  DECLARE v_qty NUMERIC(18,4);\n"
               "  DECLARE v_note VARCHAR(30);\n"
               "  DECLARE v_sh BOOLEAN;\n"
               "  DECLARE v_ck VARCHAR(10);\n"
               "  DECLARE v_n INTEGER;\n"
               "  DECLARE v_j INTEGER;\n"
               "  DECLARE v_lq NUMERIC(18,4);\n"
               "  DECLARE v_lp NUMERIC(18,4);\n"
               "  DECLARE v_lm NUMERIC(18,4);\n"
               "%6"
               "BEGIN\n"
               "  WHILE (v_i < %2) DO\n"
               "  BEGIN\n"
               "    v_day = (v_i * %4) / %3;\n"
               "    IF (v_day <> v_prev) THEN\n"
               "    BEGIN\n"
               "      v_prev = v_day;\n"
               // first bill of the day: the smallest i with i * days / n = day
               "      v_start = (CAST(v_day AS BIGINT) * %3 + %4 - 1) / %4;\n"
               "      v_date = DATEADD(v_day DAY TO DATE '%5');\n"
               "      v_ds = EXTRACT(YEAR FROM v_date) || LPAD(CAST(EXTRACT(MONTH FROM v_date) AS VARCHAR(2)), 2, "
               "'0')\n"
               "             || LPAD(CAST(EXTRACT(DAY FROM v_date) AS VARCHAR(2)), 2, '0');\n"
               "    END\n"
               "    v_type = DECODE(MOD(v_i, 4), 0, 'XS', 1, 'XT', 2, 'JH', 'TH');\n"
               "    v_cus = MOD(v_i, 997);\n"
               "    v_money = CAST(MOD(v_i * 7919, 1000000) AS NUMERIC(18,4)) / 100;\n"
               "    v_got = CAST(MOD(v_i * 7919, 1000000) AS NUMERIC(18,4)) / 100 * MOD(v_i, 3) / 2;\n"
               "    v_man = 'BM' || MOD(v_i, 13);\n"
               "    v_cuscode = 'K' || LPAD(CAST(v_cus AS VARCHAR(5)), 5, '0');\n"
               "    v_cusname = 'CUSTOMER ' || v_cus;\n"
               "    v_qty = MOD(v_i, 50) + 1;\n"
               "    v_note = 'bench bill ' || v_i;\n"
               "    v_sh = MOD(v_i, 5) > 0;\n"
               "    v_ck = %7;\n"
               "    v_code = v_type || '.' || v_ds || '-' || LPAD(CAST((v_i - v_start) / 4 + 1 AS VARCHAR(10)), 5, "
               "'0');\n"
               "    INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, BILLMAN, CUSCODE, CUSNAME, CKNAME, OPERMAN,\n"
               "                         BILLMONEY, BILLQTY, YSMONEY, GETEDMONEY, BILLNOTE, ISSH)\n"
               "    VALUES (: v_code, : v_date, : v_type, : v_man, : v_cuscode, : v_cusname, : v_ck, 'admin',\n"
               "            : v_money, : v_qty, : v_money, : v_got, : v_note, : v_sh);\n"
               "%8"
               "    v_i = v_i + 1;\n"
               "  END\n"
               "END")
        .arg(from)
        .arg(to)
        .arg(o.bills)
        .arg(o.days)
        .arg(o.firstDay.toString(Qt::ISODate))
        .arg(o.withStock ? kGoodsDeclarations : QString())
        .arg(warehouseName(QStringLiteral("MOD(v_i, %1)").arg(o.withStock ? o.warehouses : 1)))
        .arg(o.withStock ? tradeLinesSql(o) : QString());
}

// Other stock bills n in [from, to): RK, CK, DB and PD in turn over the same
// days as the trade bills, 1-5 lines each, the header's totals summed from
// its lines (a count's quantity is its signed difference).
QString stockBillsSql(const BillGeneratorOptions& o, qint64 from, qint64 to)
{
    // Kind = v_i mod 4. Kinds 0 and 1 write RKBILL, told apart by BILLTYPE RK or CK. Kind 2 writes
    // DBBILL, moving goods from v_ck to the next warehouse v_ck2; with 3 warehouses, bill 2 goes
    // from WH3 to MAIN. Kind 3 writes PDBILL, with a difference of (v_i + v_j mod 11) - 5 in -5..5
    // against a system quantity of 100 and no money. Lines are inserted before their header
    // because the header's totals are summed in the line loop. %3 is stockBills, so these bills
    // spread over the same days at their own rate.
    return QStringLiteral(
               "EXECUTE BLOCK AS\n"
               "  DECLARE v_i BIGINT = %1;\n"
               "  DECLARE v_day INTEGER;\n"
               "  DECLARE v_prev INTEGER = -1;\n"
               "  DECLARE v_start BIGINT;\n"
               "  DECLARE v_date DATE;\n"
               "  DECLARE v_ds VARCHAR(8);\n"
               "  DECLARE v_kind INTEGER;\n"
               "  DECLARE v_code VARCHAR(20);\n"
               "  DECLARE v_ck VARCHAR(10);\n"
               "  DECLARE v_ck2 VARCHAR(10);\n"
               "  DECLARE v_sh BOOLEAN;\n"
               "  DECLARE v_n INTEGER;\n"
               "  DECLARE v_j INTEGER;\n"
               "  DECLARE v_lq NUMERIC(18,4);\n"
               "  DECLARE v_lm NUMERIC(18,4);\n"
               "  DECLARE v_tq NUMERIC(18,4);\n"
               "  DECLARE v_tm NUMERIC(18,4);\n"
               "  DECLARE v_man VARCHAR(10);\n"
               "  DECLARE v_note VARCHAR(30);\n"
               "%6"
               "BEGIN\n"
               "  WHILE (v_i < %2) DO\n"
               "  BEGIN\n"
               "    v_day = (v_i * %4) / %3;\n"
               "    IF (v_day <> v_prev) THEN\n"
               "    BEGIN\n"
               "      v_prev = v_day;\n"
               "      v_start = (CAST(v_day AS BIGINT) * %3 + %4 - 1) / %4;\n"
               "      v_date = DATEADD(v_day DAY TO DATE '%5');\n"
               "      v_ds = EXTRACT(YEAR FROM v_date) || LPAD(CAST(EXTRACT(MONTH FROM v_date) AS VARCHAR(2)), 2, "
               "'0')\n"
               "             || LPAD(CAST(EXTRACT(DAY FROM v_date) AS VARCHAR(2)), 2, '0');\n"
               "    END\n"
               "    v_kind = MOD(v_i, 4);\n"
               "    v_code = DECODE(v_kind, 0, 'RK', 1, 'CK', 2, 'DB', 'PD') || '.' || v_ds || '-'\n"
               "             || LPAD(CAST((v_i - v_start) / 4 + 1 AS VARCHAR(10)), 5, '0');\n"
               "    v_ck = %7;\n"
               "    v_ck2 = %8;\n"
               "    v_sh = MOD(v_i, 5) > 0;\n"
               "    v_man = 'BM' || MOD(v_i, 13);\n"
               "    v_note = 'bench stock bill ' || v_i;\n"
               "    v_n = 1 + MOD(v_i * 7, 5);\n"
               "    v_j = 0;\n"
               "    v_tq = 0;\n"
               "    v_tm = 0;\n"
               "    WHILE (v_j < v_n) DO\n"
               "    BEGIN\n"
               "%9"
               "      v_lq = 1 + MOD(v_i + v_j * 7, 20);\n"
               "      v_lm = v_inprice * v_lq;\n"
               "      IF (v_kind < 2) THEN\n"
               "        INSERT INTO RKBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, SPPRICE,\n"
               "                              SPQTY, SPMONEY, SH)\n"
               "        VALUES (: v_code, : v_sp, : v_spname, : v_kg, : v_dw, : v_pp, : v_color, : v_sn, : v_inprice,\n"
               "                : v_lq, : v_lm, : v_j + 1);\n"
               "      ELSE IF (v_kind = 2) THEN\n"
               "        INSERT INTO DBBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, SPPRICE,\n"
               "                              SPQTY, SPMONEY, SH)\n"
               "        VALUES (: v_code, : v_sp, : v_spname, : v_kg, : v_dw, : v_pp, : v_color, : v_sn, : v_inprice,\n"
               "                : v_lq, : v_lm, : v_j + 1);\n"
               "      ELSE\n"
               "      BEGIN\n"
               "        v_lq = MOD(v_i + v_j, 11) - 5;\n"
               "        v_lm = 0;\n"
               "        INSERT INTO PDBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, SPSYSQTY,\n"
               "                              SPPDQTY, SPQTY, SH)\n"
               "        VALUES (: v_code, : v_sp, : v_spname, : v_kg, : v_dw, : v_pp, : v_color, : v_sn, 100,\n"
               "                100 + : v_lq, : v_lq, : v_j + 1);\n"
               "      END\n"
               "      v_tq = v_tq + v_lq;\n"
               "      v_tm = v_tm + v_lm;\n"
               "      v_j = v_j + 1;\n"
               "    END\n"
               "    IF (v_kind < 2) THEN\n"
               "      INSERT INTO RKBILL (BILLCODE, DDATE, BILLMAN, BILLMONEY, BILLQTY, BILLNOTE, ISSH, OPERMAN,\n"
               "                          BILLTYPE, CKNAME)\n"
               "      VALUES (: v_code, : v_date, : v_man, : v_tm, : v_tq, : v_note, : v_sh, 'admin',\n"
               "              IIF(: v_kind = 0, 'RK', 'CK'), : v_ck);\n"
               "    ELSE IF (v_kind = 2) THEN\n"
               "      INSERT INTO DBBILL (BILLCODE, DDATE, BILLMAN, BILLNOTE, ISSH, OPERMAN, OUTCK, INCK, BILLMONEY,\n"
               "                          BILLQTY)\n"
               "      VALUES (: v_code, : v_date, : v_man, : v_note, : v_sh, 'admin', : v_ck, : v_ck2, : v_tm, : v_tq);\n"
               "    ELSE\n"
               "      INSERT INTO PDBILL (BILLCODE, DDATE, BILLMAN, BILLNOTE, ISSH, OPERMAN, CKNAME)\n"
               "      VALUES (: v_code, : v_date, : v_man, : v_note, : v_sh, 'admin', : v_ck);\n"
               "    v_i = v_i + 1;\n"
               "  END\n"
               "END")
        .arg(from)
        .arg(to)
        .arg(o.stockBills)
        .arg(o.days)
        .arg(o.firstDay.toString(Qt::ISODate))
        .arg(kGoodsDeclarations)
        .arg(warehouseName(QStringLiteral("MOD(v_i, %1)").arg(o.warehouses)))
        .arg(warehouseName(QStringLiteral("MOD(v_i + 1, %1)").arg(o.warehouses)))
        .arg(lineGoods(QStringLiteral("v_i"), o.goods, 1000) + kGoodsAttributes);
}

QString goodsSql(const BillGeneratorOptions& o)
{
    // Child class ids follow the top classes, so they begin at topClasses + 1. With 8 and 6, v_cls
    // = 9 + (v_g mod 48): v_g = 0 gives 9, 47 gives 56, and 48 wraps to 9. SPSTATE is false for
    // every 50th goods, SPLOW is 10 on multiples of 7 and SPHI is 500 on multiples of 11,
    // otherwise 0.
    const int leaves = o.topClasses * o.subClasses;
    return QStringLiteral("EXECUTE BLOCK AS\n"
                          "  DECLARE v_cls INTEGER;\n")
           + kGoodsDeclarations
           + QStringLiteral("BEGIN\n"
                            "  v_g = 0;\n"
                            "  WHILE (v_g < %1) DO\n"
                            "  BEGIN\n")
                 .arg(o.goods)
           + kGoodsAttributes
           + QStringLiteral(
                 "      v_cls = %1 + 1 + MOD(v_g, %2);\n"
                 "      INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, SPDW, SPINPRICE,\n"
                 "                            SPOUTPRICE, SPNOTE, SPSTATE, SPLOW, SPHI, IMCODE, OPERMAN)\n"
                 "      VALUES (: v_sp, : v_spname, : v_pp, : v_color, : v_kg, : v_sn, : v_cls, : v_dw, : v_inprice,\n"
                 "              : v_outprice, 'bench goods', MOD(: v_g, 50) <> 0, IIF(MOD(: v_g, 7) = 0, 10, 0),\n"
                 "              IIF(MOD(: v_g, 11) = 0, 500, 0), 'GD' || (: v_g + 1), 'admin');\n"
                 "      v_g = v_g + 1;\n"
                 "  END\n"
                 "END")
                 .arg(o.topClasses)
                 .arg(leaves);
}

// Warehouses, goods classes (top level 1..topClasses, their children after
// them) and goods.
void fillMasterData(fb::Transaction& tr, const BillGeneratorOptions& o)
{
    // Warehouse w gets the name warehouseName yields for w, so bills and stock rows refer to
    // existing warehouses.
    for (int w = 0; w < o.warehouses; ++w)
        fb::execute(tr, QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE, OPERMAN) VALUES (:n, TRUE, 'admin')"),
                    {{QStringLiteral("n"), w == 0 ? QStringLiteral("MAIN") : QStringLiteral("WH%1").arg(w + 1)}});
    // Ids run through the top classes first, then each top's children in order. With 8 and 6,
    // class 1's children are 9..14 and class 2's are 15..20, matching v_cls in goodsSql.
    int id = 0;
    for (int t = 1; t <= o.topClasses; ++t)
        fb::execute(tr, QStringLiteral("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:id, 0, :n)"),
                    {{QStringLiteral("id"), ++id}, {QStringLiteral("n"), QStringLiteral("CLASS %1").arg(t)}});
    for (int t = 1; t <= o.topClasses; ++t)
        for (int c = 1; c <= o.subClasses; ++c)
            fb::execute(tr, QStringLiteral("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:id, :p, :n)"),
                        {{QStringLiteral("id"), ++id},
                         {QStringLiteral("p"), t},
                         {QStringLiteral("n"), QStringLiteral("CLASS %1.%2").arg(t).arg(c)}});
    // Goods go in through the caller's transaction, so they commit together with the bills.
    fb::execute(tr, goodsSql(o));
}

// The class ids above were given by hand; a class added later in the
// program must not take one of them (Firebird 3 hands out RESTART + 1).
void restartClassIds(fb::Database& db, const BillGeneratorOptions& o)
{
    fb::Transaction tr(db);
    // topClasses * (1 + subClasses) is the highest id handed out; with 8 and 6 that is 56, so the
    // next generated id is 57.
    fb::execute(tr, QStringLiteral("ALTER TABLE ZLSPCLASS ALTER COLUMN ID RESTART WITH %1")
                        .arg(o.topClasses * (1 + o.subClasses)));
    tr.commit();
}

// A stock row for every goods and warehouse: first the pairs that moved,
// with the sum of their confirmed movements, then zero for the rest.
void fillStockRows(fb::Database& db)
{
    fb::Transaction tr(db);
    // The first statement groups the confirmed movements per warehouse and goods, takes the goods'
    // attributes from ZLSPINFO and prices the row at the in-price. The movement SQL must yield
    // CKNAME, SPCODE and SPQTY columns.
    fb::execute(tr, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                                   "SPQTY, SPPRICE) "
                                   "SELECT m.CKNAME, g.SPCODE, g.SPNAME, g.SPKG, g.SPDW, g.SPSN, g.SPPINPAI, "
                                   "g.SPCOLOR, m.QTY, g.SPINPRICE FROM (SELECT CKNAME, SPCODE, SUM(SPQTY) AS QTY FROM (")
                        + StockMovements::confirmedMovementsSql()
                        + QStringLiteral(") x GROUP BY CKNAME, SPCODE) m JOIN ZLSPINFO g ON g.SPCODE = m.SPCODE"));
    // Running in the same transaction, this statement sees the rows just inserted, so every
    // warehouse and goods pair ends with a single row.
    fb::execute(tr, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                                   "SPQTY, SPPRICE) "
                                   "SELECT w.CKNAME, g.SPCODE, g.SPNAME, g.SPKG, g.SPDW, g.SPSN, g.SPPINPAI, "
                                   "g.SPCOLOR, 0, g.SPINPRICE FROM ZLCKINFO w CROSS JOIN ZLSPINFO g WHERE NOT EXISTS "
                                   "(SELECT 1 FROM STOCKINFO s WHERE s.CKNAME = w.CKNAME AND s.SPCODE = g.SPCODE)"));
    tr.commit();
}

// Client-side twin of the header part of executeBlockSql. Decimal raw values carry four decimal
// places, so raw = cents * 100. For example, i = 1 gives cents 7919, money 79.19 and got 7919 *
// 100 * 1 / 2 raw = 39.595, the same as 79.19 * 1 / 2 in PSQL.
fb::Params billRow(const BillGeneratorOptions& o, qint64 i)
{
    static const QString kTypes[] = {QStringLiteral("XS"), QStringLiteral("XT"), QStringLiteral("JH"),
                                     QStringLiteral("TH")};
    const qint64 day = i * o.days / o.bills;
    const qint64 start = (day * o.bills + o.days - 1) / o.days;
    const QDate date = o.firstDay.addDays(day);
    // i is never negative, so i % 4 is a valid index.
    const QString& type = kTypes[i % 4];
    const qint64 cus = i % 997;
    const qint64 cents = (i * 7919) % 1000000;
    const Decimal money = Decimal::fromRaw(cents * 100);
    // got = money * (i mod 3) / 2, kept exact at four places like NUMERIC does
    const Decimal got = Decimal::fromRaw(cents * 100 * (i % 3) / 2);
    // Bill 0 is coded XS.20220101-00001 and bill 4 XS.20220101-00002; the number is zero-padded to
    // five digits.
    return {{QStringLiteral("code"), QStringLiteral("%1.%2-%3")
                                         .arg(type, date.toString(QStringLiteral("yyyyMMdd")))
                                         .arg((i - start) / 4 + 1, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("ddate"), date},
            {QStringLiteral("type"), type},
            {QStringLiteral("man"), QStringLiteral("BM%1").arg(i % 13)},
            {QStringLiteral("cus"), QStringLiteral("K%1").arg(cus, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("cusname"), QStringLiteral("CUSTOMER %1").arg(cus)},
            {QStringLiteral("qty"), Decimal::fromRaw((i % 50 + 1) * 10000)},
            {QStringLiteral("money"), money},
            {QStringLiteral("got"), got},
            {QStringLiteral("note"), QStringLiteral("bench bill %1").arg(i)},
            {QStringLiteral("sh"), i % 5 > 0}};
}

// The INSERT is prepared once and fed chunk by chunk, all in one transaction committed at the end.
// The warehouse is fixed at MAIN, as MOD(v_i, 1) gives in PSQL.
void fillByBatch(fb::Database& db, const BillGeneratorOptions& o)
{
    fb::Transaction tr(db);
    fb::Statement insert(
        db,
        QStringLiteral("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, BILLMAN, CUSCODE, CUSNAME, CKNAME, OPERMAN, "
                       "BILLMONEY, BILLQTY, YSMONEY, GETEDMONEY, BILLNOTE, ISSH) "
                       "VALUES (:code, :ddate, :type, :man, :cus, :cusname, 'MAIN', 'admin', :money, :qty, :money, "
                       ":got, :note, :sh)"));
    std::vector<fb::Params> rows;
    // With 250,000 bills and chunk 100,000, the ranges are [0,100k), [100k,200k) and [200k,250k).
    for (qint64 from = 0; from < o.bills; from += o.chunk) {
        const qint64 to = std::min(o.bills, from + o.chunk);
        // Clearing the vector keeps its capacity for the next chunk.
        rows.clear();
        rows.reserve(to - from);
        for (qint64 i = from; i < to; ++i)
            rows.push_back(billRow(o, i));
        // A batch that reports fewer stored rows than were queued throws, and the commit is never
        // reached.
        if (insert.executeBatch(tr, rows) != to - from)
            throw fb::Error(QStringLiteral("bill generator: batch stored fewer rows than queued"));
    }
    tr.commit();
}

void fillByExecuteBlock(fb::Database& db, const BillGeneratorOptions& o)
{
    fb::Transaction tr(db);
    // Master data, trade bills and stock bills share one transaction and one commit.
    if (o.withStock)
        fillMasterData(tr, o);
    for (qint64 from = 0; from < o.bills; from += o.chunk)
        fb::execute(tr, executeBlockSql(o, from, std::min(o.bills, from + o.chunk)));
    if (o.withStock)
        for (qint64 from = 0; from < o.stockBills; from += o.chunk)
            fb::execute(tr, stockBillsSql(o, from, std::min(o.stockBills, from + o.chunk)));
    tr.commit();
}

} // namespace

void fillBills(fb::Database& db, const BillGeneratorOptions& options, FillMethod method)
{
    // Stock is written only by PSQL, so a batch fill with stock is refused before any index is
    // touched.
    if (options.withStock && method != FillMethod::ExecuteBlock)
        throw fb::Error(QStringLiteral("bill generator: stock data is generated by EXECUTE BLOCK only"));
    const QStringList tables = filledTables(options);
    const QStringList indexes = secondaryIndexes(db, tables);
    setIndexesActive(db, indexes, false);
    if (method == FillMethod::Batch)
        fillByBatch(db, options);
    else
        fillByExecuteBlock(db, options);
    // re-activation rebuilds each index from a sorted scan and refreshes its selectivity
    setIndexesActive(db, indexes, true);
    if (options.withStock) {
        restartClassIds(db, options);
        // after the rebuild: summing the movements joins lines to headers by index
        fillStockRows(db);
        refreshStatistics(db, tables);
    }
}

fb::Database attachBills(const QString& file)
{
    // The user is the local user from the default settings.
    return fb::Database::attach(fb::ConnectionParams::embedded(file, SysSettings::readDefaults(QString()).localUser));
}

// An existing file is returned at once with generated false and seconds 0, whatever options built
// it.
GeneratedBills ensureBillDatabase(const QString& file, const BillGeneratorOptions& options, FillMethod method)
{
    GeneratedBills out;
    out.file = file;
    if (QFileInfo::exists(file))
        return out;
    // Creates any missing parent directories of the target.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString partial = file + QStringLiteral(".partial");
    QElapsedTimer timer;
    timer.start();
    // Removes a leftover from an interrupted run, since QFile::copy does not overwrite an existing
    // file.
    QFile::remove(partial);
    if (!QFile::copy(QStringLiteral(HOLM_TEMPLATE_DIR "/HolmSale.FDB"), partial))
        throw fb::Error(QStringLiteral("bill generator: cannot copy the template to %1").arg(partial));
    // Gives the owner read and write, so the engine can write to the copy whatever mode the
    // template had.
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The scope closes the database before the rename.
        fb::Database db = attachBills(partial);
        fillBills(db, options, method);
        db.detach();
    }
    // The final name appears only after a complete fill.
    if (!QFile::rename(partial, file))
        throw fb::Error(QStringLiteral("bill generator: cannot rename %1").arg(partial));
    out.generated = true;
    out.seconds = timer.nsecsElapsed() / 1e9;
    return out;
}

} // namespace bench
