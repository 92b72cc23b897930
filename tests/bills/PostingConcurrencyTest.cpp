// Two workstations confirming at the same moment, through a real server.

#include "bills/StockBillPosting.h"
#include "bills/TradeBillPosting.h"
#include "data/fb/Transaction.h"
#include "support/AtOnce.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>


namespace {

using TradeBillPosting::Outcome;
using TradeBillPosting::Source;

class TwoWorkstations : public ServerSuite {
protected:

    static void exec(fb::Database& db, const QString& sql, const fb::Params& params = {})
    {
        fb::Transaction tr(db);
        fb::execute(tr, sql, params);
        tr.commit();
    }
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
    for (int i = 0; i < rounds; ++i) {
        const QString a = QStringLiteral("JH-A%1").arg(i), b = QStringLiteral("JH-B%1").arg(i);
        addBill(one, a, "JH", "2", "10");
        addBill(one, b, "JH", "3", "20");
        Outcome ra{}, rb{};
        atOnce([&] { ra = TradeBillPosting::confirm(one, a, QStringLiteral("甲"), Source::List); },
               [&] { rb = TradeBillPosting::confirm(two, b, QStringLiteral("乙"), Source::List); });
        ASSERT_EQ(ra, Outcome::Done);
        ASSERT_EQ(rb, Outcome::Done);
    }
    EXPECT_EQ(column(one, "SPQTY"), Decimal::fromInt(5 * rounds));
    // rounds of 2 at 10 and 3 at 20: the average comes back to 16 after each
    // round whichever bill went first; a lost update would leave another value
    EXPECT_EQ(column(one, "SPPRICE"), Decimal::fromInt(16));

    // the same bill from both workstations posts once
    for (int i = 0; i < rounds; ++i) {
        const QString code = QStringLiteral("XS-%1").arg(i);
        addBill(one, code, "XS", "1", "0");
        Outcome ra{}, rb{};
        atOnce([&] { ra = TradeBillPosting::confirm(one, code, QStringLiteral("甲"), Source::List); },
               [&] { rb = TradeBillPosting::confirm(two, code, QStringLiteral("乙"), Source::List); });
        EXPECT_TRUE((ra == Outcome::Done) != (rb == Outcome::Done)) << i;
        EXPECT_TRUE(ra == Outcome::AlreadyInState || rb == Outcome::AlreadyInState) << i;
    }
    EXPECT_EQ(column(one, "SPQTY"), Decimal::fromInt(5 * rounds - rounds));
}

TEST_F(TwoWorkstations, ATransferAndASaleOfTheSameGoodsLoseNoUpdate)
{
    server->addAccountSet(QStringLiteral("moves"));
    fb::Database one = fb::Database::attach(server->params(QStringLiteral("moves.FDB")));
    fb::Database two = fb::Database::attach(server->params(QStringLiteral("moves.FDB")));
    exec(one, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('主仓库', 'G', 100, 4)"));
    const BillKinds::Kind& transfer = BillKinds::of(QStringLiteral("DB"));
    const int rounds = 10;
    for (int i = 0; i < rounds; ++i) {
        // 3 moved from 主仓库 to 分仓 while 2 are sold from 主仓库
        const QString move = QStringLiteral("DB-%1").arg(i), sale = QStringLiteral("XS-%1").arg(i);
        exec(one,
             QStringLiteral("INSERT INTO DBBILL (BILLCODE, OUTCK, INCK, ISSH) VALUES (:b, '主仓库', '分仓', FALSE)"),
             {{"b", move}});
        exec(one,
             QStringLiteral("INSERT INTO DBBILL_2 (BILLCODE, SPCODE, SPQTY, SPPRICE, SPMONEY, SH) "
                            "VALUES (:b, 'G', 3, 4, 12, 1)"),
             {{"b", move}});
        addBill(one, sale, "XS", "2", "9");
        Outcome ra{}, rb{};
        atOnce([&] { ra = StockBillPosting::confirm(one, transfer, move, QStringLiteral("甲")); },
               [&] { rb = TradeBillPosting::confirm(two, sale, QStringLiteral("乙"), Source::List); });
        ASSERT_EQ(ra, Outcome::Done);
        ASSERT_EQ(rb, Outcome::Done);
    }
    fb::Transaction tr(one);
    const auto qty = [&](const char* warehouse) {
        return (*fb::queryOne(tr, QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE SPCODE='G' AND CKNAME=:w"),
                              {{"w", QString::fromUtf8(warehouse)}}))[0]
            .toDecimal();
    };
    EXPECT_EQ(qty("主仓库"), Decimal::fromInt(100 - 5 * rounds));
    EXPECT_EQ(qty("分仓"), Decimal::fromInt(3 * rounds));
}

} // namespace
