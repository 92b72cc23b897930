// Two workstations confirming at the same moment, through a real server.

#include "bills/StockBillPosting.h"
#include "bills/TradeBillPosting.h"
#include "data/fb/Error.h"
#include "data/fb/Transaction.h"
#include "support/AtOnce.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>


namespace {

using TradeBillPosting::Outcome;
using TradeBillPosting::Source;

// Helpers for the tests below. Each write runs in its own transaction that commits at once, so the
// other connection sees it.
class TwoWorkstations : public ServerSuite {
protected:

    static void exec(fb::Database& db, const QString& sql, const fb::Params& params = {})
    {
        fb::Transaction tr(db);
        fb::execute(tr, sql, params);
        tr.commit();
    }
    // Inserts an unconfirmed header with zero money fields and one line of goods 'G' whose money
    // is qty times price. For example, qty "3" at price "20" stores 60.
    static void addBill(fb::Database& db, const QString& code, const char* type, const char* qty, const char* price)
    {
        exec(db,
             QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH, YSMONEY, GETEDMONEY) "
                            "VALUES (:b, :t, '主仓库', FALSE, 0, 0)"),
             {{"b", code}, {"t", QString::fromLatin1(type)}});
        const Decimal q = Decimal::parse(QString::fromLatin1(qty)), p = Decimal::parse(QString::fromLatin1(price));
        exec(db,
             QStringLiteral(
                 "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPQTY, JKPRICE, SPMONEY) VALUES (:b, 'G', :q, :p, :a)"),
             {{"b", code}, {"q", q}, {"p", p}, {"a", q * p}});
    }
    // Reads one column of the STOCKINFO row for 'G' across all warehouses and returns a default
    // Decimal while no such row exists. The column name is formatted into the SQL, not bound.
    static Decimal column(fb::Database& db, const char* column)
    {
        fb::Transaction tr(db);
        const auto r = fb::queryOne(
            tr, QStringLiteral("SELECT %1 FROM STOCKINFO WHERE SPCODE='G'").arg(QString::fromLatin1(column)));
        return r ? (*r)[0].toDecimal() : Decimal();
    }
};

TEST_F(TwoWorkstations, NoStockUpdateIsLostAndNoBillIsPostedTwice)
{
    server->addAccountSet(QStringLiteral("race"));
    fb::Database one = fb::Database::attach(server->params(QStringLiteral("race.FDB")));
    fb::Database two = fb::Database::attach(server->params(QStringLiteral("race.FDB")));

    // different bills of the same goods, starting without a stock row
    const int rounds = 15;
    // Each round posts 2 at 10 and 3 at 20 on separate connections. From empty stock that averages
    // (20 + 60) / 5 = 16, and from 5k units at 16 it averages (80k + 80) / (5k + 5) = 16 again.
    for (int i = 0; i < rounds; ++i) {
        const QString a = QStringLiteral("JH-A%1").arg(i), b = QStringLiteral("JH-B%1").arg(i);
        addBill(one, a, "JH", "2", "10");
        addBill(one, b, "JH", "3", "20");
        Outcome ra{}, rb{};
        atOnce([&] { ra = TradeBillPosting::confirm(one, a, QStringLiteral("甲"), Source::List); },
               [&] { rb = TradeBillPosting::confirm(two, b, QStringLiteral("乙"), Source::List); });
        // Both confirmations of different bills must succeed; neither may be refused.
        ASSERT_EQ(ra, Outcome::Done);
        ASSERT_EQ(rb, Outcome::Done);
    }
    // Each round adds 2 + 3 = 5, so 15 rounds give 75.
    EXPECT_EQ(column(one, "SPQTY"), Decimal::fromInt(5 * rounds));
    // rounds of 2 at 10 and 3 at 20: the average comes back to 16 after each
    // round whichever bill went first; a lost update would leave another value
    EXPECT_EQ(column(one, "SPPRICE"), Decimal::fromInt(16));

    // the same bill from both workstations posts once
    for (int i = 0; i < rounds; ++i) {
        // One bill taking out 1 of 'G' per round, confirmed from both connections.
        const QString code = QStringLiteral("XS-%1").arg(i);
        addBill(one, code, "XS", "1", "0");
        Outcome ra{}, rb{};
        atOnce([&] { ra = TradeBillPosting::confirm(one, code, QStringLiteral("甲"), Source::List); },
               [&] { rb = TradeBillPosting::confirm(two, code, QStringLiteral("乙"), Source::List); });
        // Exactly one side gets Done and one gets AlreadyInState, so the second confirmation saw
        // the bill already posted.
        EXPECT_TRUE((ra == Outcome::Done) != (rb == Outcome::Done)) << i;
        EXPECT_TRUE(ra == Outcome::AlreadyInState || rb == Outcome::AlreadyInState) << i;
    }
    // Each sale takes out 1: 75 − 15 = 60. Posting a bill twice would leave less.
    EXPECT_EQ(column(one, "SPQTY"), Decimal::fromInt(5 * rounds - rounds));
}

TEST_F(TwoWorkstations, ATransferAndASaleOfTheSameGoodsLoseNoUpdate)
{
    server->addAccountSet(QStringLiteral("moves"));
    fb::Database one = fb::Database::attach(server->params(QStringLiteral("moves.FDB")));
    fb::Database two = fb::Database::attach(server->params(QStringLiteral("moves.FDB")));
    // The goods start at 100, priced 4, in the main warehouse, and both bills draw on this same
    // row.
    exec(one, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('主仓库', 'G', 100, 4)"));
    const BillKinds::Kind& transfer = BillKinds::of(QStringLiteral("DB"));
    const int rounds = 10;
    for (int i = 0; i < rounds; ++i) {
        // 3 moved from 主仓库 to 分仓 while 2 are sold from 主仓库
        const QString move = QStringLiteral("DB-%1").arg(i), sale = QStringLiteral("XS-%1").arg(i);
        // A transfer of 3 at 4 (money 12) out of the main warehouse, with SH set to 1.
        exec(one,
             QStringLiteral("INSERT INTO DBBILL (BILLCODE, OUTCK, INCK, ISSH) VALUES (:b, '主仓库', '分仓', FALSE)"),
             {{"b", move}});
        exec(one,
             QStringLiteral("INSERT INTO DBBILL_2 (BILLCODE, SPCODE, SPQTY, SPPRICE, SPMONEY, SH) "
                            "VALUES (:b, 'G', 3, 4, 12, 1)"),
             {{"b", move}});
        addBill(one, sale, "XS", "2", "9");
        Outcome ra{}, rb{};
        // The transfer posts through StockBillPosting on one connection while the sale posts
        // through TradeBillPosting on the other.
        atOnce([&] { ra = StockBillPosting::confirm(one, transfer, move, QStringLiteral("甲")); },
               [&] { rb = TradeBillPosting::confirm(two, sale, QStringLiteral("乙"), Source::List); });
        ASSERT_EQ(ra, Outcome::Done);
        ASSERT_EQ(rb, Outcome::Done);
    }
    // The lambda dereferences the queryOne result directly, so both warehouse rows must exist by
    // now; 分仓 has no row until the transfers post.
    fb::Transaction tr(one);
    const auto qty = [&](const char* warehouse) {
        return (*fb::queryOne(tr, QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE SPCODE='G' AND CKNAME=:w"),
                              {{"w", QString::fromUtf8(warehouse)}}))[0]
            .toDecimal();
    };
    // Each round removes 3 + 2 from the main warehouse: 100 − 50 = 50. 分仓 gains 3 a round: 30.
    EXPECT_EQ(qty("主仓库"), Decimal::fromInt(100 - 5 * rounds));
    EXPECT_EQ(qty("分仓"), Decimal::fromInt(3 * rounds));
}

TEST_F(TwoWorkstations, OppositeTransfersOfTheSameGoodsBothPostWithoutADeadlock)
{
    server->addAccountSet(QStringLiteral("opposite"));
    fb::Database one = fb::Database::attach(server->params(QStringLiteral("opposite.FDB")));
    fb::Database two = fb::Database::attach(server->params(QStringLiteral("opposite.FDB")));
    const QStringList goods = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
    // Each of the three goods starts at 1000 in both warehouses.
    for (const QString& g : goods)
        for (const char* warehouse : {"一号仓", "二号仓"})
            exec(one, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:w, :g, 1000, 4)"),
                 {{"w", QString::fromUtf8(warehouse)}, {"g", g}});
    const BillKinds::Kind& transfer = BillKinds::of(QStringLiteral("DB"));
    // the same goods one way and back, the lines in opposite orders
    const auto addTransfer = [&](const QString& code, const char* from, const char* to, int moved) {
        exec(one, QStringLiteral("INSERT INTO DBBILL (BILLCODE, OUTCK, INCK, ISSH) VALUES (:b, :o, :i, FALSE)"),
             {{"b", code}, {"o", QString::fromUtf8(from)}, {"i", QString::fromUtf8(to)}});
        for (int l = 0; l < goods.size(); ++l)
            exec(one,
                 QStringLiteral("INSERT INTO DBBILL_2 (BILLCODE, SPCODE, SPQTY, SPPRICE, SPMONEY, SH) "
                                "VALUES (:b, :g, :q, 4, :m, :sh)"),
                 {{"b", code},
                  {"g", goods.at(moved == 1 ? l : goods.size() - 1 - l)},
                  {"q", Decimal::fromInt(moved)},
                  {"m", Decimal::fromInt(4 * moved)},
                  {"sh", l + 1}});
    };
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        const QString forth = QStringLiteral("DB-F%1").arg(i), back = QStringLiteral("DB-B%1").arg(i);
        addTransfer(forth, "一号仓", "二号仓", 1);
        addTransfer(back, "二号仓", "一号仓", 2);
        Outcome ra{}, rb{};
        QString error;
        // Either thread stores any fb::Error message in the shared error, so an engine error on
        // either side fails that round.
        atOnce(
            [&] {
                try {
                    ra = StockBillPosting::confirm(one, transfer, forth, QStringLiteral("甲"));
                } catch (const fb::Error& e) {
                    error = e.message();
                }
            },
            [&] {
                try {
                    rb = StockBillPosting::confirm(two, transfer, back, QStringLiteral("乙"));
                } catch (const fb::Error& e) {
                    error = e.message();
                }
            });
        ASSERT_TRUE(error.isEmpty()) << i << ": " << error.toStdString();
        ASSERT_EQ(ra, Outcome::Done) << i;
        ASSERT_EQ(rb, Outcome::Done) << i;
    }
    fb::Transaction tr(one);
    for (const QString& g : goods) {
        const auto qty = [&](const char* warehouse) {
            return (*fb::queryOne(tr, QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE SPCODE=:g AND CKNAME=:w"),
                                  {{"g", g}, {"w", QString::fromUtf8(warehouse)}}))[0]
                .toDecimal();
        };
        // Per round warehouse one sends 1 and receives 2, a net gain of 1: 1000 + 20 = 1020.
        // Warehouse two loses 1 a round: 980.
        EXPECT_EQ(qty("一号仓"), Decimal::fromInt(1000 + rounds)) << g.toStdString();
        EXPECT_EQ(qty("二号仓"), Decimal::fromInt(1000 - rounds)) << g.toStdString();
    }
}

// Each code list, including one holding two codes, must map to the same user sentence whatever
// engine text comes with it, while a code outside the list keeps the engine's own text.
TEST(LostRace, TheUserReadsOneChineseSentenceNotTheEnginesText)
{
    // deadlock, update conflict, lock time-out, lock conflict: as the engine reports them
    const std::vector<std::vector<long>> races = {
        {335544336L, 335544451L}, {335544451L}, {335544510L}, {335544345L}};
    for (const auto& codes : races)
        EXPECT_EQ(fb::userMessage(codes, QStringLiteral("deadlock\nupdate conflicts with concurrent update")),
                  QStringLiteral("另一工作站正在修改同一数据，请稍后重试。"));
    EXPECT_EQ(fb::userMessage({335544665L}, QStringLiteral("violation of PRIMARY or UNIQUE KEY")),
              QStringLiteral("violation of PRIMARY or UNIQUE KEY"));
}

} // namespace
