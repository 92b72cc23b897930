// Two workstations confirming at the same moment, through a real server.

#include "bills/TradeBillPosting.h"
#include "data/fb/Transaction.h"
#include "support/FirebirdServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using TradeBillPosting::Outcome;
using TradeBillPosting::Source;

class TwoWorkstations : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new FirebirdServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static FirebirdServer* server;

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

FirebirdServer* TwoWorkstations::server = nullptr;

// Runs both actions as close together as two threads allow.
template <typename A, typename B>
void atOnce(A a, B b)
{
    std::atomic<int> ready{0};
    auto start = [&ready] {
        ++ready;
        while (ready.load() < 2) {}
    };
    std::thread first([&] {
        start();
        a();
    });
    std::thread second([&] {
        start();
        b();
    });
    first.join();
    second.join();
}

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

} // namespace
