// The stock view's maintenance commands at the same moment as a posting from
// another workstation, through a real server: nothing is lost either way.

#include "StockFixture.h"
#include "reports/stock/StockCheck.h"
#include "reports/stock/StockMaintenance.h"
#include "reports/stock/StockView.h"
#include "support/AtOnce.h"
#include "support/ServerSuite.h"

#include <atomic>
#include <thread>

namespace {

// Each test creates its own account set on the server and attaches two connections to it, so the
// posting and the maintenance command run on separate connections.
class MaintenanceRace : public ServerSuite {
protected:

    // The database file is the account set's name with ".FDB" appended.
    fb::Database attach(const QString& name) { return fb::Database::attach(server->params(name + QStringLiteral(".FDB"))); }
    static void exec(fb::Database& db, const QString& sql)
    {
        fb::Transaction tr(db);
        fb::execute(tr, sql);
        tr.commit();
    }
    // Reads one column of G1's stock row; with no row it returns a default Decimal. The column
    // name is spliced into the SQL.
    static Decimal column(fb::Database& db, const char* column)
    {
        fb::Transaction tr(db);
        const auto r = fb::queryOne(tr, QStringLiteral("SELECT %1 FROM STOCKINFO WHERE SPCODE='G1'")
                                            .arg(QString::fromLatin1(column)));
        return r ? (*r)[0].toDecimal() : Decimal();
    }
    // Bill codes JH-0, JH-1, … shared by the setup loops and the confirmations.
    static QString bill(int i) { return QStringLiteral("JH-%1").arg(i); }
};

// Twelve unconfirmed purchases of 2 at 10; each round confirms one on the first connection while
// the second sets a new cost.
TEST_F(MaintenanceRace, APostingAndACostChangeBothStay)
{
    server->addAccountSet(QStringLiteral("cost"));
    fb::Database one = attach(QStringLiteral("cost")), two = attach(QStringLiteral("cost"));
    exec(one, QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('G1', 'G1', TRUE)"));
    const int rounds = 12;
    for (int i = 0; i < rounds; ++i)
        addStockBill(one, "JH", bill(i), QDate(2024, 3, 1), QStringLiteral("主仓库"), {{"G1", "2", "10"}}, false);
    for (int i = 0; i < rounds; ++i) {
        TradeBillPosting::Outcome posted{};
        // The cost differs each round (20, 21, …), so every round's update writes a new value.
        const Decimal price = Decimal::fromInt(20 + i);
        // The two lambdas are handed to atOnce together: the posting on one and the cost change on
        // two.
        atOnce([&] { posted = TradeBillPosting::confirm(one, bill(i), QStringLiteral("甲"), TradeBillPosting::Source::List); },
               [&] {
                   if (i > 0) // the first posting makes the row
                       StockMaintenance::setCost(two, QStringLiteral("主仓库"), QStringLiteral("G1"), price);
               });
        ASSERT_EQ(posted, StockPosting::Outcome::Done);
        // whichever went first, the quantity holds every posting
        ASSERT_EQ(column(one, "SPQTY"), Decimal::fromInt(2 * (i + 1)));
    }
}

// Fifteen purchases of 3; in each round the stored quantity is made wrong, then a recomputation
// races the next confirmation.
TEST_F(MaintenanceRace, ARecomputationNeverMissesOrDoublesAPosting)
{
    server->addAccountSet(QStringLiteral("recount"));
    fb::Database one = attach(QStringLiteral("recount")), two = attach(QStringLiteral("recount"));
    exec(one, QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('G1', 'G1', TRUE)"));
    const int rounds = 15;
    for (int i = 0; i < rounds; ++i)
        addStockBill(one, "JH", bill(i), QDate(2024, 3, 1), QStringLiteral("主仓库"), {{"G1", "3", "10"}}, false);
    // Confirming JH-0 first creates the stock row, so the UPDATE in the loop has a row to spoil.
    ASSERT_EQ(TradeBillPosting::confirm(one, bill(0), QStringLiteral("甲"), TradeBillPosting::Source::List),
              StockPosting::Outcome::Done);
    for (int i = 1; i < rounds; ++i) {
        exec(one, QStringLiteral("UPDATE STOCKINFO SET SPQTY=SPQTY+1000")); // wrong until recomputed
        TradeBillPosting::Outcome posted{};
        atOnce([&] { posted = TradeBillPosting::confirm(one, bill(i), QStringLiteral("甲"), TradeBillPosting::Source::List); },
               [&] { StockMaintenance::recompute(two, StockView::condition({})); });
        ASSERT_EQ(posted, StockPosting::Outcome::Done);
        // the recomputation either saw the bill or the posting came after it
        ASSERT_EQ(column(one, "SPQTY"), Decimal::fromInt(3 * (i + 1)));
        // Besides G1's quantity, the consistency check must find no difference at all.
        ASSERT_TRUE(StockCheck::differences(one).empty());
    }
}

TEST_F(MaintenanceRace, ARecomputationWaitsForAPostingInProgress)
{
    server->addAccountSet(QStringLiteral("held"));
    fb::Database one = attach(QStringLiteral("held")), two = attach(QStringLiteral("held"));
    exec(one, QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('G1', 'G1', TRUE)"));
    // JH-0 (3) is confirmed and JH-1 (4) is not; SPQTY is then set to 99 so that only a
    // recomputation can bring it back.
    addStockBill(one, "JH", bill(0), QDate(2024, 3, 1), QStringLiteral("主仓库"), {{"G1", "3", "10"}}, true);
    addStockBill(one, "JH", bill(1), QDate(2024, 3, 1), QStringLiteral("主仓库"), {{"G1", "4", "10"}}, false);
    exec(one, QStringLiteral("UPDATE STOCKINFO SET SPQTY=99"));

    // the second bill's posting, held open with the stock row written
    fb::Transaction posting(one);
    // The second bill is flagged confirmed and its lines are posted inside this transaction, which
    // is not committed yet.
    fb::execute(posting, QStringLiteral("UPDATE BUSBILL SET ISSH=TRUE WHERE BILLCODE='JH-1'"));
    StockPosting::post(posting, TradeBillPosting::confirmation(BillKinds::of(QStringLiteral("JH")),
                                                               QStringLiteral("主仓库"),
                                                               TradeBillPosting::storedLines(posting, bill(1))));
    // Starts at -1 so the check below can tell a recomputation that returned from one that did
    // not.
    qint64 set = -1;
    std::thread other([&] { set = StockMaintenance::recompute(two, StockView::condition({})); });
    // The pause lets the other thread start its recomputation while the posting transaction is
    // still open.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    posting.commit();
    other.join();
    // One stock row recomputed, holding 3 + 4 = 7 once JH-1's posting is committed.
    EXPECT_EQ(set, 1);
    EXPECT_EQ(column(one, "SPQTY"), Decimal::fromInt(7)) << "recomputed once the posting was in";
}

TEST_F(MaintenanceRace, CommandsRacingPostingsOfSeveralWorkstationsNeitherFailNorLoseAnything)
{
    server->addAccountSet(QStringLiteral("busy"));
    fb::Database setup = attach(QStringLiteral("busy"));
    // G1 has a preset price of 10 for setCostsToPreset to write.
    exec(setup, QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPINPRICE) VALUES ('G1', 'G1', TRUE, 10)"));
    constexpr int kPosting = 3, kRounds = 10;
    for (int w = 0; w < kPosting; ++w)
        addStockBill(setup, "JH", bill(w), QDate(2024, 3, 1), QStringLiteral("主仓库"), {{"G1", "2", "10"}}, false);
    // Confirming and reversing JH-0 leaves a stock row for G1 that the racing commands can work
    // on, with the quantity back to nothing.
    ASSERT_EQ(TradeBillPosting::confirm(setup, bill(0), QStringLiteral("甲"), TradeBillPosting::Source::List),
              StockPosting::Outcome::Done);
    ASSERT_EQ(TradeBillPosting::reverse(setup, bill(0), QStringLiteral("甲")), StockPosting::Outcome::Done);

    // each workstation confirms and reverses its purchase; one more keeps
    // recomputing and resetting costs all the while
    std::atomic<bool> postingsDone{false};
    // Atomic because every thread increments it; it counts non-Done outcomes and exceptions alike.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kPosting; ++w)
        threads.emplace_back([&, w] {
            fb::Database db = attach(QStringLiteral("busy"));
            for (int i = 0; i < kRounds; ++i) {
                try {
                    // Because of ||, a failed confirm counts once and its reverse is skipped.
                    if (TradeBillPosting::confirm(db, bill(w), QStringLiteral("甲"), TradeBillPosting::Source::List)
                            != StockPosting::Outcome::Done
                        || TradeBillPosting::reverse(db, bill(w), QStringLiteral("甲")) != StockPosting::Outcome::Done)
                        ++failures;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    std::thread upkeep([&] {
        fb::Database db = attach(QStringLiteral("busy"));
        // The loop alternates recompute (even i) and setCostsToPreset (odd i) until the postings
        // are done, with at least four iterations in all.
        for (int i = 0; !postingsDone.load() || i < 4; ++i) {
            try {
                if (i % 2 == 0)
                    StockMaintenance::recompute(db, StockView::condition({}));
                else
                    StockMaintenance::setCostsToPreset(db, StockView::condition({}));
            } catch (const std::exception&) {
                ++failures;
            }
        }
    });
    for (std::thread& t : threads)
        t.join();
    // Set only after every posting thread has joined, so upkeep keeps running through all the
    // postings.
    postingsDone = true;
    upkeep.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(column(setup, "SPQTY"), Decimal()); // every purchase reversed again
    // A recomputation after everything settles must find nothing to change.
    StockMaintenance::recompute(setup, StockView::condition({}));
    EXPECT_EQ(column(setup, "SPQTY"), Decimal());
}

} // namespace
