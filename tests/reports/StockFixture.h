/*
 * Builds a small account set of stock bills and confirms most of them through the real posting
 * code, so the tests can compare the stock rows those postings leave against figures worked out by
 * hand. The fixture inserts two warehouses, a two-level class tree and four goods items before it
 * adds any bill. addStockBill writes one bill's head and lines in a single committed transaction.
 * It then confirms the bill, or leaves it unconfirmed, using the columns and tables that the bill
 * kind names. The stock and cost helpers read the resulting STOCKINFO rows for one warehouse and
 * goods code.
 */
#pragma once

// An account set with bills of every kind that moves stock, confirmed through
// the real postings (and a few left unconfirmed), whose stock is written out
// by hand in the tests.

#include "bills/StockBillPosting.h"
#include "bills/TradeBillPosting.h"
#include "common/BillKinds.h"
#include "data/AppContext.h"
#include "data/fb/Transaction.h"
#include "support/TestDataModule.h"

#include <gtest/gtest.h>

// One line of a fixture bill, given as text and parsed to Decimal when it is written; a count line
// ignores the price.
struct FixtureLine {
    const char* code;
    const char* qty; // a count: the difference
    const char* price = "1";
};

// The head and lines are committed before any confirmation, so the posting works on stored rows.
// source is written only for transfers and partner only for BUSBILL or RKBILL heads. In gtest a
// failed ASSERT_EQ here returns only from this helper, and the caller goes on.
inline void addStockBill(fb::Database& db, const char* type, const QString& code, const QDate& date,
                         const QString& warehouse, const std::vector<FixtureLine>& lines, bool confirm,
                         const QString& source = QString(), const QString& partner = QStringLiteral("客户甲"))
{
    const BillKinds::Kind& kind = BillKinds::of(QString::fromLatin1(type));
    {
        fb::Transaction tr(db);
        const bool transfer = kind.movement == BillKinds::Movement::Transfer;
        const bool count = kind.movement == BillKinds::Movement::Count;
        // BUSBILL and RKBILL heads carry BILLTYPE, so the kind code is stored on the head; the
        // other head tables take no type or partner.
        const bool typed = kind.headTable == u"BUSBILL" || kind.headTable == u"RKBILL";
        // columns, values and params are built in step: every optional column added below needs a
        // matching placeholder and bound value.
        QString columns = QStringLiteral("BILLCODE, DDATE, BILLMAN, ISSH, ") + kind.warehouseColumn;
        QString values = QStringLiteral(":b, :d, '李四', FALSE, :ck");
        fb::Params params = {{"b", code}, {"d", date}, {"ck", warehouse}};
        // For a transfer, kind.warehouseColumn holds the destination and OUTCK the source; DB-1
        // below moves G1 from 主仓库 to 分仓.
        if (transfer) {
            columns += QStringLiteral(", OUTCK");
            values += QStringLiteral(", :src");
            params.push_back({"src", source});
        }
        if (typed) {
            columns += QStringLiteral(", BILLTYPE, CUSCODE, CUSNAME");
            values += QStringLiteral(", :t, 'C001', :cus");
            params.push_back({"t", kind.code});
            params.push_back({"cus", partner});
        }
        // Trade heads also get a receivable and a received amount, both written as 0.
        if (kind.headTable == u"BUSBILL") {
            columns += QStringLiteral(", YSMONEY, GETEDMONEY");
            values += QStringLiteral(", 0, 0");
        }
        // Only the table name and column list are spliced into the text; code, date, warehouse,
        // type and partner are bound.
        fb::execute(tr, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(kind.headTable, columns, values), params);
        // Lines are numbered 1, 2, … in the order given.
        int sh = 0;
        for (const FixtureLine& l : lines) {
            const Decimal q = Decimal::parse(QString::fromLatin1(l.qty));
            const Decimal p = Decimal::parse(QString::fromLatin1(l.price));
            // Count lines go to PDBILL_2 whatever kind.lineTable says; the system quantity is 0,
            // and the counted quantity and SPQTY both take the difference, e.g. PD-1 writes -2.
            if (count)
                fb::execute(tr,
                            QStringLiteral("INSERT INTO PDBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPCOLOR, SPSYSQTY, "
                                           "SPPDQTY, SPQTY) VALUES (:b, :sh, :c, :c, '黑', 0, :q, :q)"),
                            {{"b", code}, {"sh", ++sh}, {"c", QString::fromLatin1(l.code)}, {"q", q}});
            else
                fb::execute(tr,
                            QStringLiteral("INSERT INTO %1 (BILLCODE, SH, SPCODE, SPNAME, SPCOLOR, SPQTY, SPPRICE, "
                                           "%2 SPMONEY) VALUES (:b, :sh, :c, :c, '黑', :q, :p, %3 :a)")
                                .arg(kind.lineTable,
                                     kind.headTable == u"BUSBILL" ? QStringLiteral("JK, JKPRICE,") : QString(),
                                     kind.headTable == u"BUSBILL" ? QStringLiteral("1, :p,") : QString()),
                            {{"b", code},
                             {"sh", ++sh},
                             {"c", QString::fromLatin1(l.code)},
                             {"q", q},
                             {"p", p},
                             {"a", q * p}});
        }
        tr.commit();
    }
    // An unconfirmed bill stays with ISSH FALSE and touches no stock row.
    if (!confirm)
        return;
    // Trade bills confirm through TradeBillPosting as if from the bill list; every other kind goes
    // through StockBillPosting with its kind.
    if (kind.headTable == u"BUSBILL")
        ASSERT_EQ(TradeBillPosting::confirm(db, code, QStringLiteral("张三"), TradeBillPosting::Source::List),
                  StockPosting::Outcome::Done);
    else
        ASSERT_EQ(StockBillPosting::confirm(db, kind, code, QStringLiteral("张三")), StockPosting::Outcome::Done);
}

// Each test gets a fresh TestDataModule holding this data set, with today fixed at 15 March 2024.
class StockFixture : public ::testing::Test {
protected:
    StockFixture()
    {
        t.dm.today = [] { return QDate(2024, 3, 15); };
        for (const char* name : {"主仓库", "分仓"})
            t.exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)", {{"n", QString::fromUtf8(name)}});
        t.exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (101, 0, '笔')");
        t.exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (102, 101, '钢笔')");
        // Preset purchase prices are G1 8, G2 1.5, G3 3 and G5 2; G1 sits in subclass 102 and the
        // others in 101. G5 gets no bill in the constructor.
        for (const auto& [code, cls, preset] : {std::tuple{"G1", 102, "8"}, {"G2", 101, "1.5"}, {"G3", 101, "3"},
                                                {"G5", 101, "2"}})
            t.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPCOLOR, CLASSID, SPINPRICE, SPSTATE, IMCODE, SPNOTE) "
                   "VALUES (:c, :c, '黑', :k, :p, TRUE, '', '')",
                   {{"c", QString::fromLatin1(code)}, {"k", cls}, {"p", Decimal::parse(QString::fromLatin1(preset))}});
        const QString w1 = QStringLiteral("主仓库"), w2 = QStringLiteral("分仓");
        fb::Database& db = t.db();
        // The confirmed bills give 主仓库 G1 10−1−3+2−4 = 4, 主仓库 G2 4−1 = 3, 分仓 G1 4 and 分仓 G3 20−5−2
        // = 13.
        addStockBill(db, "JH", "JH-1", QDate(2024, 3, 1), w1, {{"G1", "10", "5"}, {"G2", "4", "2"}}, true);
        // Left unconfirmed at price 6, so it must not change stock or the last purchase cost.
        addStockBill(db, "JH", "JH-2", QDate(2024, 3, 2), w1, {{"G1", "100", "6"}}, false);
        addStockBill(db, "TH", "TH-1", QDate(2024, 3, 3), w1, {{"G1", "1", "5"}}, true);
        addStockBill(db, "XS", "XS-1", QDate(2024, 3, 4), w1, {{"G1", "3", "9"}, {"G2", "1", "3"}}, true);
        addStockBill(db, "XT", "XT-1", QDate(2024, 3, 5), w1, {{"G1", "2", "9"}}, true);
        // Dated in February, so it lies outside the March movement reports but inside a summary
        // that starts on 1 February.
        addStockBill(db, "RK", "RK-1", QDate(2024, 2, 20), w2, {{"G3", "20", "3"}}, true);
        addStockBill(db, "CK", "CK-1", QDate(2024, 3, 6), w2, {{"G3", "5", "3"}}, true);
        addStockBill(db, "DB", "DB-1", QDate(2024, 3, 7), w2, {{"G1", "4", "5"}}, true, w1);
        addStockBill(db, "PD", "PD-1", QDate(2024, 3, 8), w2, {{"G3", "-2"}}, true);
        // Unconfirmed stock-out; it still refers to 分仓 G3, which matters for removing rows.
        addStockBill(db, "CK", "CK-2", QDate(2024, 3, 9), w2, {{"G3", "7", "3"}}, false);
    }

    // Quantity of one stock row; warehouse names are UTF-8 and codes Latin-1.
    Decimal stock(const char* warehouse, const char* code)
    {
        return t
            .scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:w AND SPCODE=:c",
                    {{"w", QString::fromUtf8(warehouse)}, {"c", QString::fromLatin1(code)}})
            .toDecimal();
    }
    // Stored cost (SPPRICE) of one stock row.
    Decimal cost(const char* warehouse, const char* code)
    {
        return t
            .scalar("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME=:w AND SPCODE=:c",
                    {{"w", QString::fromUtf8(warehouse)}, {"c", QString::fromLatin1(code)}})
            .toDecimal();
    }
    static Decimal d(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }

    TestDataModule t;
};
