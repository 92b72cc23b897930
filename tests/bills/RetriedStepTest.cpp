// A posting that waited for a hot row (the shared account) and lost it to a
// workstation that committed goes again from that step, not from the start.

#include "data/Decimal.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/ServerSuite.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class RetriedStep : public ServerSuite, public ::testing::WithParamInterface<bool> {
protected:
    static void exec(fb::Database& db, const QString& sql)
    {
        fb::Transaction tr(db);
        fb::execute(tr, sql);
        tr.commit();
    }
    static Decimal value(fb::Database& db, const QString& sql)
    {
        fb::Transaction tr(db);
        return (*fb::queryOne(tr, sql))[0].toDecimal();
    }
};

TEST_P(RetriedStep, ARelativeChangeLostToACommitGoesAgainAloneAndCountsOnce)
{
    const bool undoAsOne = GetParam();
    static int sets = 0;
    const QString name = QStringLiteral("step%1").arg(++sets);
    server->addAccountSet(name);
    fb::Database one = fb::Database::attach(server->params(name + QStringLiteral(".FDB")));
    fb::Database two = fb::Database::attach(server->params(name + QStringLiteral(".FDB")));
    exec(one, QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
                             "VALUES ('B1', '现金', TRUE, 0, 0)"));
    exec(one, QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, YSMONEY, YFMONEY) VALUES ('C1', '客户', 0, 0)"));

    // The other workstation holds the account, uncommitted.
    fb::Transaction holder(one);
    fb::execute(holder, QStringLiteral("UPDATE ZLBANK SET BANKMONEY = BANKMONEY + 5 WHERE BANKCODE='B1'"));

    std::atomic<int> runs{0}, steps{0};
    std::thread poster([&] {
        fb::runRetried(
            two,
            [&](fb::Transaction& tr) {
                ++runs;
                // Before the step: kept as it is when the step goes again.
                fb::execute(tr, QStringLiteral("UPDATE ZLCUSTOM SET YFMONEY = YFMONEY + 1 WHERE CUSCODE='C1'"));
                return fb::retryStep(
                    tr,
                    [&] {
                        ++steps;
                        // In the step: with undoAsOne taken back before it goes again.
                        fb::execute(tr, QStringLiteral("UPDATE ZLCUSTOM SET YSMONEY = YSMONEY + 1 WHERE CUSCODE='C1'"));
                        return fb::execute(tr,
                                           QStringLiteral("UPDATE ZLBANK SET BANKMONEY = BANKMONEY + 7 WHERE BANKCODE='B1'"));
                    },
                    undoAsOne);
            },
            [](qint64) { return true; });
    });
    while (steps.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the step now waits for the account
    holder.commit();
    poster.join();

    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(steps.load(), 2);
    EXPECT_EQ(value(one, QStringLiteral("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'")), Decimal::fromInt(12));
    EXPECT_EQ(value(one, QStringLiteral("SELECT YFMONEY FROM ZLCUSTOM WHERE CUSCODE='C1'")), Decimal::fromInt(1));
    // Without the savepoint the step's first statement stays done twice.
    EXPECT_EQ(value(one, QStringLiteral("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C1'")),
              Decimal::fromInt(undoAsOne ? 1 : 2));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutSavepoint, RetriedStep, ::testing::Bool());

} // namespace
