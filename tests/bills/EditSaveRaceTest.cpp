// One workstation saves its changes to a bill while another confirms it,
// through a real server: the confirmed, posted bill is never turned back
// into an unconfirmed one, and what was posted is what is stored.

#include "bills/TradeBillPosting.h"
#include "bills/TradeBillStore.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/FirebirdServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs the query in its own short transaction and commits at once, so each call sees what either
// connection has committed by then. It returns the first column of the first row, or an empty
// fb::Value when no row comes back.
fb::Value scalar(fb::Database& db, const QString& sql, const fb::Params& params = {})
{
    fb::Transaction tr(db);
    const auto row = fb::queryOne(tr, sql, params);
    tr.commit();
    return row ? (*row)[0] : fb::Value();
}

// Builds one line whose money is qty times the price of 10: goodsLine(2) gives 20 and goodsLine(5)
// gives 50. The quantity alone tells which version of the bill was kept.
BillLines::TradeLine goodsLine(int qty)
{
    BillLines::TradeLine l;
    l.sh = 1;
    l.code = QStringLiteral("G");
    l.qty = Decimal::fromInt(qty);
    l.price = l.jkPrice = Decimal::fromInt(10);
    l.discount = Decimal::fromInt(1);
    l.money = l.qty * l.price;
    return l;
}

TEST(EditSaveRace, AConfirmedBillIsNeverSavedBackToUnconfirmed)
{
    FirebirdServer server;
    server.addAccountSet(QStringLiteral("race"));
    // Two separate attachments to one database act as the two workstations, so the confirm and the
    // replace run in different connections and transactions.
    fb::Database one = fb::Database::attach(server.params(QStringLiteral("race.FDB")));
    fb::Database two = fb::Database::attach(server.params(QStringLiteral("race.FDB")));

    TradeBillStore::Header h;
    h.billType = QStringLiteral("XS");
    h.ckName = QStringLiteral("主仓库");
    h.date = QDate(2024, 3, 15);
    int refused = 0;
    // Each round inserts a new unconfirmed bill under a fresh code, zero-padded to five digits
    // (round 0 gives "XS.20240315-00001"), so every race starts clean.
    for (int i = 0; i < 12; ++i) {
        h.billCode = QStringLiteral("XS.20240315-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        ASSERT_EQ(TradeBillStore::insertNew(one, h, {goodsLine(2)}, QStringLiteral("甲"), QStringLiteral("t")),
                  TradeBillStore::Outcome::Saved);
        // COALESCE makes the total 0 while STOCKINFO still has no rows.
        const Decimal before = scalar(one, QStringLiteral("SELECT COALESCE(SUM(SPQTY), 0) FROM STOCKINFO")).toDecimal();

        std::atomic<int> ready{0};
        // A spin barrier: each thread counts itself in, then busy-waits until both have arrived,
        // so confirm and replace start as close together as possible.
        const auto start = [&ready] {
            ++ready;
            while (ready.load() < 2) {}
        };
        TradeBillPosting::Outcome confirmed{};
        TradeBillStore::Outcome saved{};
        std::thread a([&] {
            start();
            confirmed =
                TradeBillPosting::confirm(one, h.billCode, QStringLiteral("甲"), TradeBillPosting::Source::List);
        });
        std::thread b([&] {
            start();
            saved = TradeBillStore::replace(two, h, {goodsLine(5)}, QStringLiteral("乙"), QStringLiteral("t"));
        });
        // Both threads are joined before the outcomes are read, because the threads write them
        // through the captured references.
        a.join();
        b.join();

        EXPECT_EQ(confirmed, TradeBillPosting::Outcome::Done);
        // Either the replace won (Saved) or it found the bill already confirmed and refused
        // (Confirmed). Any other outcome fails the test.
        ASSERT_TRUE(saved == TradeBillStore::Outcome::Saved || saved == TradeBillStore::Outcome::Confirmed);
        refused += saved == TradeBillStore::Outcome::Confirmed ? 1 : 0;
        const fb::Params code = {{QStringLiteral("c"), h.billCode}};
        // Whichever order the two ran in, the bill ends confirmed.
        EXPECT_TRUE(scalar(one, QStringLiteral("SELECT ISSH FROM BUSBILL WHERE BILLCODE=:c"), code).toBool());
        const Decimal storedQty =
            scalar(one, QStringLiteral("SELECT SUM(SPQTY) FROM BUSBILL_2 WHERE BILLCODE=:c"), code).toDecimal();
        const Decimal after = scalar(one, QStringLiteral("SELECT COALESCE(SUM(SPQTY), 0) FROM STOCKINFO")).toDecimal();
        // The stock moved by exactly the lines the bill keeps.
        EXPECT_EQ(before - after, storedQty) << h.billCode.toStdString();
        // A saved replace means confirm posted the new lines of 5. A refusal keeps the original 2.
        // Together with the stock check above, the stock fell by exactly 5 or 2.
        EXPECT_EQ(storedQty, Decimal::fromInt(saved == TradeBillStore::Outcome::Saved ? 5 : 2));
    }
    // Both orders happen; neither may break the rule above.
    RecordProperty("refused", refused);

    // Saving a bill that is gone changes nothing.
    h.billCode = QStringLiteral("XS.20240315-99999");
    // The code was never inserted, so replace reports Missing, and the count below shows no lines
    // were written for it.
    EXPECT_EQ(TradeBillStore::replace(one, h, {goodsLine(1)}, QStringLiteral("甲"), QStringLiteral("t")),
              TradeBillStore::Outcome::Missing);
    EXPECT_EQ(scalar(one, QStringLiteral("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE=:c"),
                     {{QStringLiteral("c"), h.billCode}})
                  .toInt(),
              0);
}

} // namespace
