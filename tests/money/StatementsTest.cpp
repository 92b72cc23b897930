// The receivables and payables statements over a small account set whose
// figures are worked out by hand.

#include "money/Statements.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

namespace {

// Parses a figure given as decimal text, so hand-worked amounts compare exactly.
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text));
}

// Each test gets a fresh account set with hand-worked figures for four partners. The comments in
// the constructor give each document's role in the totals.
class StatementFigures : public ::testing::Test {
protected:
    StatementFigures() : db(folder.openAccountSet(QStringLiteral("shop")))
    {
        // 甲: a sale of 1000 (discount 50, owed 950, 300 settled) and a return owing 100, in March
        bill("XS1", "XS", "甲", "2024-03-05", "1000", "50", "950", "300", true);
        bill("XT1", "XT", "甲", "2024-03-06", "100", "0", "100", "0", true);
        // an unconfirmed sale and one outside the period: not counted
        bill("XS2", "XS", "甲", "2024-03-07", "70", "0", "70", "0", false);
        bill("XS3", "XS", "甲", "2024-04-01", "70", "0", "70", "0", true);
        // 乙: an opening receivable of 500 with 200 settled, and a settled one
        opening("YS1", "乙", "2024-03-01", "500", "200");
        opening("YS2", "乙", "2024-03-01", "40", "40");
        opening("YS3", "乙", "2024-02-01", "90", "0"); // before the period
        // 丙: only a return
        bill("XT2", "XT", "丙", "2024-03-09", "30", "0", "30", "10", true);
        // a purchase, for the payables
        bill("JH1", "JH", "丁", "2024-03-09", "400", "0", "400", "150", true);
    }
    // Runs one statement in its own committed transaction, so the statement queries see the row.
    void exec(const QString& sql, const fb::Params& params)
    {
        fb::Transaction tr(db);
        fb::execute(tr, sql, params);
        tr.commit();
    }
    // Inserts one BUSBILL row with both code and name set to who. money, rebate, owed and settled
    // go to BILLMONEY, YHMONEY, YSMONEY and GETEDMONEY, and confirmed goes to ISSH.
    void bill(const char* code, const char* type, const char* who, const char* date, const char* money,
              const char* rebate, const char* owed, const char* settled, bool confirmed)
    {
        exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, CUSNAME, DDATE, BILLMONEY, YHMONEY, "
                            "YSMONEY, GETEDMONEY, ISSH) VALUES (:c, :t, :w, :w, :d, :m, :r, :o, :s, :k)"),
             {{"c", code},
              {"t", type},
              {"w", QString::fromUtf8(who)},
              {"d", QDate::fromString(QString::fromLatin1(date), Qt::ISODate)},
              {"m", d(money)},
              {"r", d(rebate)},
              {"o", d(owed)},
              {"s", d(settled)},
              {"k", confirmed}});
    }
    // Inserts an opening amount of type 1, the type the receivables statement counts.
    void opening(const char* code, const char* who, const char* date, const char* money, const char* settled)
    {
        exec(
            QStringLiteral("INSERT INTO INITMONEY (BILLCODE, BILLTYPE, CUSCODE, CUSNAME, DDATE, BILLMONEY, GETEDMONEY) "
                           "VALUES (:c, 1, :w, :w, :d, :m, :s)"),
            {{"c", code},
             {"w", QString::fromUtf8(who)},
             {"d", QDate::fromString(QString::fromLatin1(date), Qt::ISODate)},
             {"m", d(money)},
             {"s", d(settled)}});
    }
    // "billed/discount/owed/settled/outstanding" per partner name.
    std::map<std::string, std::string> rows(const Statements::Kind& kind, const QString& partner = {})
    {
        // The period is all of March 2024. An empty partner asks for every partner.
        const auto q = Statements::query(kind, QDate(2024, 3, 1), QDate(2024, 3, 31), partner);
        fb::Transaction tr(db);
        std::map<std::string, std::string> out;
        for (const fb::Row& r : fb::query(tr, q.sql, q.params)) {
            QStringList figures;
            // Columns 2 to 6 hold the five figures, joined with slashes, and column 1 keys the
            // map.
            for (int i = 2; i < 7; ++i)
                figures << r[i].toDecimal().toString();
            out[r[1].toString().toStdString()] = figures.join(QLatin1Char('/')).toStdString();
        }
        return out;
    }

    TestProgramFolder folder;
    fb::Database db;
};

// 甲 is billed 1000 − 100 = 900, with discount 50, owed 950 − 100 = 850, settled 300 and
// outstanding 550; XS2 (unconfirmed) and XS3 (April) are left out. 乙 counts only YS1, since YS2 is
// fully settled and drops out and YS3 falls before the period. 丙's lone return makes every figure
// negative: −30 owed less −10 settled leaves −20.
TEST_F(StatementFigures, EachPartnerShowsWhatItWasBilledOwesAndPaid)
{
    const std::map<std::string, std::string> expected = {
        {"甲", "900/50/850/300/550"}, {"乙", "500/0/500/200/300"}, {"丙", "-30/0/-30/-10/-20"}};
    EXPECT_EQ(rows(Statements::receivables()), expected);
    // Naming a partner narrows the result to that partner's row.
    EXPECT_EQ(rows(Statements::receivables(), QStringLiteral("乙")),
              (std::map<std::string, std::string>{{"乙", "500/0/500/200/300"}}));
    // Payables see only the purchase JH1: 400 owed, 150 paid, 250 outstanding.
    EXPECT_EQ(rows(Statements::payables()), (std::map<std::string, std::string>{{"丁", "400/0/400/150/250"}}));
}

} // namespace

#include "money/AccountDetail.h"

namespace {

// Account detail for B1 over March: one opening row keyed by the account code, then the confirmed
// movements of the period, with money going out shown negative.
TEST_F(StatementFigures, TheAccountDetailIsTheOpeningAmountAndTheConfirmedMovementsOfThePeriod)
{
    // B2 is a second account whose opening amount must not appear in B1's detail.
    exec(QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY, INPUTDATE) VALUES "
                        "('B1', '现金', TRUE, 1000, 0, '2024-01-01')"),
         {});
    exec(
        QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) VALUES ('B2', '银行', "
                       "TRUE, 5, 0)"),
        {});
    const auto add = [&](const char* sql) { exec(QString::fromUtf8(sql), {}); };
    // Income and expense records of the account; the expense SZ.2 reads as −30.
    add("INSERT INTO SZBILL (BILLCODE, SZTYPE, BANKCODE, BANKNAME, BILLMONEY, ISSH, DDATE) VALUES ('SZ.1', '日常收入', "
        "'B1', '现金', 80, TRUE, '2024-03-02')");
    add("INSERT INTO SZBILL (BILLCODE, SZTYPE, BANKCODE, BANKNAME, BILLMONEY, ISSH, DDATE) VALUES ('SZ.2', '日常支出', "
        "'B1', '现金', 30, TRUE, '2024-03-03')");
    add("INSERT INTO SZBILL (BILLCODE, SZTYPE, BANKCODE, BANKNAME, BILLMONEY, ISSH, DDATE) VALUES ('SZ.3', '日常支出', "
        "'B1', '现金', 7, FALSE, '2024-03-03')"); // a draft
    // A confirmed receipt paid into the account counts in full.
    add("INSERT INTO SKFKBILL (BILLCODE, BILLTYPE, YSYF, BANKCODE, BANKNAME, BILLMONEY, ISSH, DDATE) VALUES ('SK.1', "
        "1, "
        "FALSE, 'B1', '现金', 250, TRUE, '2024-03-04')");
    add("INSERT INTO SKFKBILL (BILLCODE, BILLTYPE, YSYF, BANKCODE, BANKNAME, BILLMONEY, ISSH, DDATE) VALUES ('SK.2', "
        "1, "
        "TRUE, 'B1', '现金', 99, TRUE, '2024-03-04')"); // from an advance: no account movement
    // A confirmed payment from the account shows as −120.
    add("INSERT INTO SKFKBILL (BILLCODE, BILLTYPE, YSYF, BANKCODE, BANKNAME, BILLMONEY, ISSH, DDATE) VALUES ('FK.1', "
        "2, "
        "FALSE, 'B1', '现金', 120, TRUE, '2024-03-05')");
    // An advance received into the account counts as 60.
    add("INSERT INTO YSYFMONEY (BILLCODE, BILLTYPE, BANKCODE, BANKNAME, BILLMONEY, ISSH, DDATE) VALUES ('RS.1', 1, "
        "'B1', "
        "'现金', 60, TRUE, '2024-03-06')");
    add("INSERT INTO YSYFMONEY (BILLCODE, BILLTYPE, BANKCODE, BANKNAME, BILLMONEY, ISSH, DDATE) VALUES ('RF.1', 2, "
        "'B1', "
        "'现金', 40, TRUE, '2024-04-06')"); // after the period
    const auto q = AccountDetail::query(QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("B1"));
    fb::Transaction tr(db);
    std::map<std::string, std::string> rows;
    Decimal sum;
    // Rows are keyed by bill number, so the order the query returns them in does not matter.
    for (const fb::Row& r : fb::query(tr, q.sql, q.params)) {
        rows[r[u"单据编号"].toString().toStdString()] =
            (r[u"收支类型"].toString() + QLatin1Char(' ') + r[u"收支金额"].toDecimal().toString()).toStdString();
        sum += r[u"收支金额"].toDecimal();
    }
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"B1", "期初金额 1000"},
                                                        {"SZ.1", "日常收入 80"},
                                                        {"SZ.2", "日常支出 -30"},
                                                        {"SK.1", "销售收入 250"},
                                                        {"FK.1", "采购支出 -120"},
                                                        {"RS.1", "预收款项 60"}}));
    // 1000 + 80 − 30 + 250 − 120 + 60 = 1240. The draft SZ.3, SK.2, RF.1 and account B2 add
    // nothing.
    EXPECT_EQ(sum, Decimal::fromInt(1240));
}

} // namespace

#include "bills/TradeBillPosting.h"
#include "money/MoneyRecordKinds.h"
#include "money/MoneyRecordPosting.h"
#include "money/MoneyRecordStore.h"
#include "money/SettlementPosting.h"
#include "money/SettlementStore.h"

namespace {

// A shop's first money day, end to end through the rules: an opening
// receivable, a confirmed sale, a receipt partly in cash and partly from an
// advance, the statement with nothing outstanding, and everything cancelled
// back.
TEST(MoneyDay, SettledInCashAndFromAnAdvanceThenCancelledBack)
{
    // A fresh account set of its own, so nothing from the other fixtures is present.
    TestProgramFolder folder;
    fb::Database db = folder.openAccountSet(QStringLiteral("day"));
    const auto exec = [&](const char* sql) {
        fb::Transaction tr(db);
        fb::execute(tr, QString::fromUtf8(sql));
        tr.commit();
    };
    const auto scalar = [&](const char* sql) {
        fb::Transaction tr(db);
        return (*fb::queryOne(tr, QString::fromUtf8(sql)))[0];
    };
    exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, YSMONEY, YFMONEY) VALUES ('C1', '客户甲', 0, 0)");
    exec("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) VALUES ('B1', '现金', TRUE, 0, 0)");
    // Ten of G1 in stock, so the sale's three can be checked against the stock at the end.
    exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('主仓库', 'G1', 10, 5)");
    const QDate day(2024, 3, 5);

    // the opening receivable and an advance received, confirmed
    MoneyRecordStore::Record opening;
    opening.billCode = QStringLiteral("YS.1");
    opening.date = day;
    opening.cusCode = QStringLiteral("C1");
    opening.cusName = QStringLiteral("客户甲");
    opening.amount = Decimal::fromInt(200);
    // The opening receivable of 200 is only saved, never confirmed, and the receipt below still
    // settles it.
    ASSERT_EQ(MoneyRecordStore::insertNew(db, *MoneyRecordKinds::find(QStringLiteral("mmInitGetMoney")), opening,
                                          QStringLiteral("admin"), QStringLiteral("now")),
              MoneyRecordStore::Outcome::Saved);
    // The advance copies the customer and date of the opening amount, adds the account and takes
    // 150. Confirming it gives the later receipt from the advance something to draw on.
    MoneyRecordStore::Record advance = opening;
    advance.billCode = QStringLiteral("RS.1");
    advance.bankCode = QStringLiteral("B1");
    advance.amount = Decimal::fromInt(150);
    ASSERT_EQ(MoneyRecordStore::insertNew(db, *MoneyRecordKinds::find(QStringLiteral("mmYsMoney")), advance,
                                          QStringLiteral("admin"), QStringLiteral("now")),
              MoneyRecordStore::Outcome::Saved);
    ASSERT_EQ(MoneyRecordPosting::confirm(db, MoneyRecordPosting::Table::Advances, QStringLiteral("RS.1"),
                                          QStringLiteral("admin")),
              MoneyRecordPosting::Outcome::Done);

    // a sale of 300, confirmed
    exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, CUSCODE, CUSNAME, DDATE, ISSH, BILLMONEY, YHMONEY, YSMONEY, "
         "GETEDMONEY, ISOVER) VALUES ('XS.1', 'XS', '主仓库', 'C1', '客户甲', '2024-03-05', FALSE, 300, 0, 300, 0, "
         "FALSE)");
    // One line of 3 of G1 makes up the whole 300 of the sale.
    exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPQTY, JKPRICE, SPMONEY, SH) VALUES ('XS.1', 'G1', 3, 100, 300, 1)");
    ASSERT_EQ(
        TradeBillPosting::confirm(db, QStringLiteral("XS.1"), QStringLiteral("admin"), TradeBillPosting::Source::List),
        TradeBillPosting::Outcome::Done);

    // 350 in cash (the opening 200 and 150 of the sale), 150 from the advance
    const auto receipt = [&](const char* code, bool fromAdvance, std::vector<SettlementStore::Line> lines) {
        SettlementStore::Header h;
        h.billCode = QString::fromLatin1(code);
        h.date = day;
        h.cusCode = QStringLiteral("C1");
        h.bankCode = QStringLiteral("B1");
        h.fromAdvance = fromAdvance;
        for (const auto& l : lines)
            h.billMoney += l.amount;
        EXPECT_EQ(SettlementStore::insertNew(db, Settlements::receipts(), h, lines, QStringLiteral("admin"),
                                             QStringLiteral("now")),
                  SettlementStore::Outcome::Saved);
        EXPECT_EQ(SettlementPosting::confirm(db, h.billCode, QStringLiteral("admin")).outcome,
                  SettlementPosting::Outcome::Done);
    };
    // 200 + 150 = 350 paid into the account; with the 150 from the advance below, all 300 of XS.1
    // is received.
    receipt("SK.1", false,
            {{1, QStringLiteral("YS.1"), QStringLiteral("期初应收款"), Decimal::fromInt(200), {}},
             {2, QStringLiteral("XS.1"), QStringLiteral("销售送货单"), Decimal::fromInt(150), {}}});
    receipt("SK.2", true, {{1, QStringLiteral("XS.1"), QStringLiteral("销售送货单"), Decimal::fromInt(150), {}}});

    EXPECT_TRUE(scalar("SELECT ISOVER FROM BUSBILL WHERE BILLCODE='XS.1'").toBool());
    EXPECT_EQ(scalar("SELECT BANKMONEY FROM ZLBANK").toDecimal(), Decimal::fromInt(500)); // 150 + 350
    // The advance of 150 is used up by SK.2.
    EXPECT_EQ(scalar("SELECT YSMONEY FROM ZLCUSTOM").toDecimal(), Decimal());
    {
        const auto q = Statements::query(Statements::receivables(), QDate(2024, 3, 1), QDate(2024, 3, 31), {});
        fb::Transaction tr(db);
        const auto rows = fb::query(tr, q.sql, q.params);
        ASSERT_EQ(rows.size(), 1u); // the settled opening amount drops out; the sale stays
        EXPECT_EQ(rows[0][u"NOGETMONEY"].toDecimal(), Decimal());
    }

    // everything back
    for (const char* code : {"SK.2", "SK.1"})
        EXPECT_EQ(SettlementPosting::cancel(db, QString::fromLatin1(code), QStringLiteral("admin")).outcome,
                  SettlementPosting::Outcome::Done);
    // Reversing the sale is refused because receipt lines still name it, so its stock stays taken.
    EXPECT_EQ(TradeBillPosting::reverse(db, QStringLiteral("XS.1"), QStringLiteral("admin")),
              TradeBillPosting::Outcome::Settled); // receipt lines still name it
    // Cancelling the advance takes the 150 back out of the account, leaving every balance at zero.
    EXPECT_EQ(MoneyRecordPosting::cancel(db, MoneyRecordPosting::Table::Advances, QStringLiteral("RS.1"),
                                         QStringLiteral("admin")),
              MoneyRecordPosting::Outcome::Done);
    EXPECT_FALSE(scalar("SELECT ISOVER FROM BUSBILL WHERE BILLCODE='XS.1'").toBool());
    EXPECT_EQ(scalar("SELECT GETEDMONEY FROM BUSBILL WHERE BILLCODE='XS.1'").toDecimal(), Decimal());
    EXPECT_EQ(scalar("SELECT GETEDMONEY FROM INITMONEY").toDecimal(), Decimal());
    EXPECT_EQ(scalar("SELECT BANKMONEY FROM ZLBANK").toDecimal(), Decimal());
    EXPECT_EQ(scalar("SELECT YSMONEY FROM ZLCUSTOM").toDecimal(), Decimal());
    // The sale was never reversed, so 10 − 3 = 7 of G1 remain in stock.
    EXPECT_EQ(scalar("SELECT SPQTY FROM STOCKINFO").toDecimal(), Decimal::fromInt(7));
}

} // namespace
