// Round trips of a trade bill on a real loopback server, counted by the
// relay that stands for the network: they must not grow with the lines.

#include "support/SlowLink.h"
#include "bills/TradeBillPosting.h"
#include "bills/TradeBillStore.h"
#include "support/FirebirdServer.h"

#include <gtest/gtest.h>

namespace {

std::vector<BillLines::TradeLine> linesOf(int count)
{
    std::vector<BillLines::TradeLine> lines;
    for (int i = 0; i < count; ++i) {
        BillLines::TradeLine l;
        l.sh = i + 1;
        l.code = QStringLiteral("RT-%1").arg(i, 4, 10, QLatin1Char('0'));
        l.name = QStringLiteral("往返测试%1").arg(i);
        l.qty = Decimal::fromInt(2);
        l.price = l.jkPrice = Decimal::parse(u"3.5");
        l.discount = Decimal::fromInt(1);
        l.money = Decimal::fromInt(7);
        lines.push_back(l);
    }
    return lines;
}

TEST(SlowLinkRoundTrips, SavingAndOpeningABillTakeAsManyForTwoHundredLinesAsForTwentyAndConfirmingOneMore)
{
    FirebirdServer server;
    server.addAccountSet(QStringLiteral("trips"));
    SlowLink link(server.port().toUShort(), std::chrono::microseconds(0));
    fb::ConnectionParams params = server.params(QStringLiteral("trips.FDB"));
    params.port = QString::number(link.port());
    fb::Database db = fb::Database::attach(params);

    struct Trips {
        qint64 save = 0, confirm = 0, open = 0;
    };
    int bill = 0;
    const auto run = [&](int lines) {
        Trips trips;
        // The first bill of a size prepares what the next ones reuse; the
        // third is the first whose posting finds and updates stock rows
        // prepared for the second.
        for (int round = 0; round < 3; ++round) {
            TradeBillStore::Header h;
            h.billCode = QStringLiteral("RT.%1").arg(++bill);
            h.billType = QStringLiteral("JH");
            h.date = QDate(2026, 12, 1);
            h.ckName = QStringLiteral("主仓库");
            const auto l = linesOf(lines);
            link.resetTurns();
            EXPECT_EQ(TradeBillStore::insertNew(db, h, l, QStringLiteral("测试"), QStringLiteral("2026-12-01")),
                      TradeBillStore::Outcome::Saved);
            trips.save = link.turns();
            link.resetTurns();
            EXPECT_EQ(TradeBillPosting::confirm(db, h.billCode, QStringLiteral("测试"), TradeBillPosting::Source::List),
                      TradeBillPosting::Outcome::Done);
            trips.confirm = link.turns();
            link.resetTurns();
            const auto loaded = TradeBillStore::load(db, h.billCode);
            trips.open = link.turns();
            EXPECT_TRUE(loaded && loaded->lines.size() == l.size());
        }
        return trips;
    };
    const Trips twenty = run(20);
    const Trips twoHundred = run(200);
    EXPECT_EQ(twoHundred.save, twenty.save);
    EXPECT_EQ(twoHundred.open, twenty.open);
    // 200 stock rows are updated in two blocks
    EXPECT_LE(twoHundred.confirm, twenty.confirm + 1);
    EXPECT_LE(twenty.confirm, 8);
}

} // namespace
