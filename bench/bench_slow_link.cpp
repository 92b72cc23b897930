// A trade bill saved, confirmed and reversed on a real loopback Firebird
// server behind a relay that delays each direction, the way a shop's LAN or
// the cloud kind's internet link does. Prints milliseconds and round trips
// per step (and for reading the saved bill back, as its entry screen does),
// with the block writes of server connections and row by row.
//
//   bench_slow_link [one-way delays in microseconds ...]   (default 0 500 15000)

#include "bills/StockBillPosting.h"
#include "bills/StockBillStore.h"
#include "bills/TradeBillPosting.h"
#include "bills/TradeBillStore.h"
#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/SysSettings.h"
#include "data/UnitDm.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "framework/DmScreens.h"
#include "money/SettlementPosting.h"
#include "money/SettlementStore.h"
#include "support/FirebirdServer.h"
#include "support/SlowLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Wall time in milliseconds and the relay's round-trip count for one measured step.
struct Step {
    double ms = 0;
    qint64 turns = 0;
};

// Resets the link's round-trip counter, runs `work`, and returns the elapsed nanoseconds as
// milliseconds together with the turns counted since the reset. Only traffic that passes through
// the link is counted.
template <typename Work>
Step measure(SlowLink& link, Work work)
{
    link.resetTurns();
    QElapsedTimer timer;
    timer.start();
    work();
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6, link.turns()};
}

// 300 sales bills for the list to page through.
void addSalesBills(fb::Database& db)
{
    // Codes XS-2026-12-01-0000 to XS-2026-12-01-0299, with BILLMONEY and YSMONEY both 100+i. All
    // 300 bills are confirmed and dated 2026-12-01, so they fall inside the month the list page
    // asks for.
    std::vector<fb::Params> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({{QStringLiteral("c"), QStringLiteral("XS-2026-12-01-%1").arg(i, 4, 10, QLatin1Char('0'))},
                        {QStringLiteral("m"), Decimal::fromInt(100 + i)}});
    fb::Transaction tr(db);
    fb::Statement(db, QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSCODE, CUSNAME, CKNAME, "
                                     "BILLMONEY, YSMONEY, GETEDMONEY, ISSH) VALUES (:c, 'XS', '2026-12-01', 'C1', "
                                     "'客户', '主仓库', :m, :m, 0, TRUE)"))
        .executeBatch(tr, rows);
    tr.commit();
}

// The first page of the sales list as its screen opens it: the data set, the
// outstanding-amount column, the paged query.
void openListPage(Tdm& tdm)
{
    DataSet list(QStringLiteral("SELECT * FROM BUSBILL WHERE BILLTYPE='XS' AND DDATE BETWEEN '2026-12-01' AND "
                                "'2026-12-31' ORDER BY BILLCODE DESC"));
    // Fills the outstanding-amount column, then fetches page 0. main sets the page size to 50, and
    // 300 bills in range make the page full.
    tdm.CalcFields(list);
    PageQuery(tdm, list, 0);
    if (list.rowCount() != 50)
        std::fprintf(stderr, "the list page has %d rows\n", list.rowCount());
}

// A stock count of `count` goods, each found one more than the books say.
std::vector<BillLines::StockLine> countedLines(int count)
{
    // Each line has a book quantity of 10 and a counted quantity of 11, so its quantity is the
    // difference, +1.
    std::vector<BillLines::StockLine> lines;
    for (int i = 0; i < count; ++i) {
        BillLines::StockLine l;
        l.sh = i + 1;
        l.code = QStringLiteral("PD-%1").arg(i, 4, 10, QLatin1Char('0'));
        l.name = QStringLiteral("盘点测试商品%1").arg(i);
        l.book = Decimal::fromInt(10);
        l.counted = Decimal::fromInt(11);
        l.qty = l.counted - l.book;
        lines.push_back(l);
    }
    return lines;
}

// Every bill uses the same codes SL-0000 onward, so each purchase adds to the same goods. Quantity
// grows with `bill`: bill 3 gives a quantity of 4, money 4 × 12.5 = 50 and cost money 4 × 8 = 32.
std::vector<BillLines::TradeLine> linesOf(int count, int bill)
{
    std::vector<BillLines::TradeLine> lines;
    for (int i = 0; i < count; ++i) {
        BillLines::TradeLine l;
        l.sh = i + 1;
        l.code = QStringLiteral("SL-%1").arg(i, 4, 10, QLatin1Char('0'));
        l.name = QStringLiteral("慢链路测试商品%1").arg(i);
        l.spec = QStringLiteral("标准");
        l.unit = QStringLiteral("支");
        l.qty = Decimal::fromInt(1 + bill);
        l.price = Decimal::parse(u"12.5");
        l.discount = Decimal::fromInt(1);
        l.jkPrice = l.price;
        l.money = l.qty * l.price;
        l.cost = Decimal::fromInt(8);
        l.costMoney = l.qty * l.cost;
        lines.push_back(l);
    }
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    // Constructed first so Qt is set up before any database or timer use.
    QCoreApplication app(argc, argv);
    std::vector<int> delays;
    for (int i = 1; i < argc; ++i)
        delays.push_back(std::atoi(argv[i]));
    if (delays.empty())
        delays = {0, 500, 15000};

    FirebirdServer server;
    server.addAccountSet(QStringLiteral("slow"));
    // The relay starts with no delay and forwards to the server's port.
    SlowLink link(server.port().toUShort(), std::chrono::microseconds(0));
    fb::ConnectionParams params = server.params(QStringLiteral("slow.FDB"));
    // Points every connection made from these params at the relay, so all of its traffic is
    // delayed and counted.
    params.port = QString::number(link.port());

    // The sales list's first page, as a list screen over the server opens it.
    {
        // This connection and the Tdm live only for the list-page part.
        fb::Database db = fb::Database::attach(params);
        addSalesBills(db);
        AppContext& app = appContext();
        app.settings = SysSettings::readDefaults(QString());
        // PageQuery reads its page size from here, which gives the first page of 50.
        app.settings.iPageSize = 50;
        Tdm tdm;
        tdm.useDatabase(db);
        std::printf("| one-way delay | sales list, first page of 50: ms (round trips) |\n|---|---|\n");
        for (const int delay : delays) {
            link.setDelay(std::chrono::microseconds(delay));
            openListPage(tdm); // the second opening is the one a user meets most
            // Only this second opening is timed; the one before it warms up the statements.
            const Step page = measure(link, [&] { openListPage(tdm); });
            // The delay is given in microseconds and printed in milliseconds.
            std::printf("| %.1f ms | %.0f (%lld) |\n", delay / 1000.0, page.ms, static_cast<long long>(page.turns));
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    std::printf("| one-way delay | lines | writes | save ms (round trips) | confirm ms (round trips) | reverse ms "
                "(round trips) | open ms (round trips) |\n|---|---|---|---|---|---|---|\n");
    // Counts every bill across delays, line counts and modes, so codes SL.1, SL.2, … never repeat
    // and each bill's quantity differs.
    int bill = 0;
    for (const int delay : delays) {
        link.setDelay(std::chrono::microseconds(delay));
        for (const int lines : {20, 200}) {
            struct Mode {
                fb::Statement::BlockWrites writes;
                bool compressed;
                const char* name;
            };
            // Three runs per line count: one write per row, server block writes, and server block
            // writes with wire compression.
            const Mode modes[] = {{fb::Statement::BlockWrites::Never, false, "row by row"},
                                  {fb::Statement::BlockWrites::ServerOnly, false, "blocks"},
                                  {fb::Statement::BlockWrites::ServerOnly, true, "blocks, compressed"}};
            for (const Mode& mode : modes) {
                // A global setting that stays in effect for every statement run after it,
                // including the later stock count and receipt parts.
                fb::Statement::setBlockWrites(mode.writes);
                // Read when attaching, so it must be set before the connection below is made.
                params.wireCompression = mode.compressed;
                // A fresh connection each time; its third bill is the one
                // reported, the first two pay for preparing the statements
                // (the second is the first whose goods all have stock).
                fb::Database db = fb::Database::attach(params);
                Step save, confirm, reverse, open;
                // Each round overwrites the four Steps, so only the third round's figures are
                // printed.
                for (int round = 0; round < 3; ++round) {
                    const QString code = QStringLiteral("SL.%1").arg(++bill);
                    TradeBillStore::Header h;
                    h.billCode = code;
                    // A purchase, so confirming it adds stock to the SL goods.
                    h.billType = QStringLiteral("JH");
                    h.date = QDate(2026, 12, 1);
                    h.ckName = QStringLiteral("主仓库");
                    h.cusCode = QStringLiteral("S1");
                    h.cusName = QStringLiteral("供应商");
                    // The lines are built outside measure() so their construction is not timed.
                    const auto l = linesOf(lines, bill);
                    save = measure(link, [&] {
                        if (TradeBillStore::insertNew(db, h, l, QStringLiteral("bench"), QStringLiteral("2026-12-01"))
                            != TradeBillStore::Outcome::Saved)
                            std::fprintf(stderr, "save failed\n");
                    });
                    confirm = measure(link, [&] {
                        if (TradeBillPosting::confirm(db, code, QStringLiteral("bench"), TradeBillPosting::Source::List)
                            != TradeBillPosting::Outcome::Done)
                            std::fprintf(stderr, "confirm failed\n");
                    });
                    // What the entry screen reads to show the saved bill.
                    open = measure(link, [&] {
                        if (!TradeBillStore::load(db, code))
                            std::fprintf(stderr, "open failed\n");
                    });
                    reverse = measure(link, [&] {
                        if (TradeBillPosting::reverse(db, code, QStringLiteral("bench"))
                            != TradeBillPosting::Outcome::Done)
                            std::fprintf(stderr, "reverse failed\n");
                    });
                }
                std::printf("| %.1f ms | %d | %s | %.0f (%lld) | %.0f (%lld) | %.0f (%lld) | %.0f (%lld) |\n",
                            delay / 1000.0, lines, mode.name, save.ms, static_cast<long long>(save.turns), confirm.ms,
                            static_cast<long long>(confirm.turns), reverse.ms, static_cast<long long>(reverse.turns),
                            open.ms, static_cast<long long>(open.turns));
                std::fflush(stdout);
            }
        }
    }
    // A stock count of 200 lines saved and confirmed.
    fb::Statement::setBlockWrites(fb::Statement::BlockWrites::ServerOnly);
    // Compression is turned off and server block writes are kept for the stock count and receipt
    // parts.
    params.wireCompression = false;
    std::printf("\n| one-way delay | stock count, 200 lines: save ms (round trips) | confirm ms (round trips) |\n"
                "|---|---|---|\n");
    {
        // One connection serves every delay; the first two rounds at the first delay pay for
        // preparing statements.
        fb::Database db = fb::Database::attach(params);
        const BillKinds::Kind& pd = BillKinds::of(QStringLiteral("PD"));
        int count = 0;
        for (const int delay : delays) {
            link.setDelay(std::chrono::microseconds(delay));
            Step save, confirm;
            for (int round = 0; round < 3; ++round) {
                StockBillStore::Header h;
                // PD.1, PD.2, … count across all delays, so every stock count bill is new.
                h.billCode = QStringLiteral("PD.%1").arg(++count);
                h.date = QDate(2026, 12, 1);
                h.ckName = QStringLiteral("主仓库");
                const auto lines = countedLines(200);
                // Only the last of the three rounds' save and confirm figures is printed.
                save = measure(link, [&] {
                    if (StockBillStore::insertNew(db, pd, h, lines, QStringLiteral("bench"),
                                                  QStringLiteral("2026-12-01"))
                        != StockBillStore::Outcome::Saved)
                        std::fprintf(stderr, "count save failed\n");
                });
                confirm = measure(link, [&] {
                    if (StockBillPosting::confirm(db, pd, h.billCode, QStringLiteral("bench"))
                        != StockPosting::Outcome::Done)
                        std::fprintf(stderr, "count confirm failed\n");
                });
            }
            std::printf("| %.1f ms | %.0f (%lld) | %.0f (%lld) |\n", delay / 1000.0, save.ms,
                        static_cast<long long>(save.turns), confirm.ms, static_cast<long long>(confirm.turns));
            std::fflush(stdout);
        }
    }
    // A receipt settling 50 sales bills, saved and confirmed.
    std::printf("\n| one-way delay | receipt of 50 documents: save ms (round trips) | confirm ms (round trips) |\n"
                "|---|---|---|\n");
    {
        fb::Database db = fb::Database::attach(params);
        {
            fb::Transaction tr(db);
            fb::execute(tr, QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, YSMONEY, YFMONEY) VALUES ('C1', "
                                           "'客户', 0, 0)"));
            fb::execute(tr, QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
                                           "VALUES ('B1', '现金', TRUE, 0, 0)"));
            std::vector<fb::Params> bills;
            // 50 lines × 3 rounds × the number of delays: one bill per receipt line, none settled
            // twice. The default three delays give XS.R0 to XS.R449, each with 100 outstanding.
            for (int i = 0; i < 50 * 3 * static_cast<int>(delays.size()); ++i)
                bills.push_back({{QStringLiteral("c"), QStringLiteral("XS.R%1").arg(i)}});
            fb::Statement(db, QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, ISSH, BILLMONEY, "
                                             "YHMONEY, YSMONEY, GETEDMONEY, ISOVER) VALUES (:c, 'XS', 'C1', TRUE, 100, "
                                             "0, 100, 0, FALSE)"))
                .executeBatch(tr, bills);
            tr.commit();
        }
        // `documents` advances by 50 per receipt, so each receipt settles bills none before it
        // touched.
        int receipts = 0, documents = 0;
        for (const int delay : delays) {
            link.setDelay(std::chrono::microseconds(delay));
            Step save, confirm;
            for (int round = 0; round < 3; ++round) {
                SettlementStore::Header h;
                h.billCode = QStringLiteral("SK.%1").arg(++receipts);
                h.date = QDate(2026, 12, 1);
                h.cusCode = QStringLiteral("C1");
                h.bankCode = QStringLiteral("B1");
                std::vector<SettlementStore::Line> lines;
                for (int i = 0; i < 50; ++i) {
                    // Each line settles the full 100 of one sales bill.
                    lines.push_back({i + 1, QStringLiteral("XS.R%1").arg(documents++), QStringLiteral("销售送货单"),
                                     Decimal::fromInt(100), QString()});
                    // The header amount ends as 50 × 100 = 5000, the sum of its lines.
                    h.billMoney += Decimal::fromInt(100);
                }
                save = measure(link, [&] {
                    if (SettlementStore::insertNew(db, Settlements::receipts(), h, lines, QStringLiteral("bench"),
                                                   QStringLiteral("2026-12-01"))
                        != SettlementStore::Outcome::Saved)
                        std::fprintf(stderr, "receipt save failed\n");
                });
                // The receipt is not cancelled afterwards; the next round uses new bills instead.
                confirm = measure(link, [&] {
                    if (SettlementPosting::confirm(db, h.billCode, QStringLiteral("bench")).outcome
                        != SettlementPosting::Outcome::Done)
                        std::fprintf(stderr, "receipt confirm failed\n");
                });
            }
            std::printf("| %.1f ms | %.0f (%lld) | %.0f (%lld) |\n", delay / 1000.0, save.ms,
                        static_cast<long long>(save.turns), confirm.ms, static_cast<long long>(confirm.turns));
            std::fflush(stdout);
        }
    }
    return 0;
}
