// Stock on hand against the confirmed bills: recomputation, the consistency
// check, the cost commands, removal of stock rows and the movement reports.

#include "StockFixture.h"
#include "data/DataSet.h"
#include "reports/stock/InOutReports.h"
#include "reports/stock/StockCheck.h"
#include "reports/stock/StockMaintenance.h"
#include "reports/stock/StockView.h"

namespace {

using StockMaintenance::Removal;

// With the default filter the selection covers every stock row.
StockMaintenance::Selection selection(const StockView::Filter& filter = {})
{
    return StockView::condition(filter);
}

// Runs a report's bound SQL and parameters through a DataSet and returns all rows.
std::vector<fb::Row> rowsOf(fb::Database& db, const BillQueries::BoundQuery& q)
{
    DataSet data(q.sql, q.params);
    data.open(db);
    return data.rows();
}

TEST_F(StockFixture, ConfirmedBillsAddUpToTheStockOnHand)
{
    EXPECT_EQ(stock("主仓库", "G1"), d("4"));
    EXPECT_EQ(stock("主仓库", "G2"), d("3"));
    EXPECT_EQ(stock("分仓", "G1"), d("4"));
    EXPECT_EQ(stock("分仓", "G3"), d("13"));
    EXPECT_TRUE(StockCheck::differences(t.db()).empty());
}

TEST_F(StockFixture, RecomputationSetsRowsWithMovementsAndKeepsTheRest)
{
    // Every stock row is spoiled (quantity 999, cost 1.25), and a G5 row is added that no bill
    // explains.
    t.exec("UPDATE STOCKINFO SET SPQTY=999, SPPRICE=1.25");
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('分仓', 'G5', 'G5', 7)");

    // Four rows have confirmed movements: 主仓库 G1 and G2, and 分仓 G1 and G3; the G5 row is not
    // counted.
    EXPECT_EQ(StockMaintenance::recompute(t.db(), selection()), 4);
    EXPECT_EQ(stock("主仓库", "G1"), d("4"));
    EXPECT_EQ(stock("主仓库", "G2"), d("3"));
    EXPECT_EQ(stock("分仓", "G1"), d("4"));
    EXPECT_EQ(stock("分仓", "G3"), d("13"));
    EXPECT_EQ(stock("分仓", "G5"), d("7")) << "no confirmed movement: kept";
    EXPECT_EQ(cost("主仓库", "G1"), d("1.25")) << "costs are not touched";

    // what is left is the row no bill explains
    const auto left = StockCheck::differences(t.db());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].code, u"G5");
    EXPECT_EQ(left[0].stored, d("7"));
    EXPECT_EQ(left[0].expected, d("0"));
}

// Each case gives a filter, the number of rows it selects and the rows it recomputes back to their
// correct quantity.
TEST_F(StockFixture, RecomputationKeepsToTheSelection)
{
    struct Case {
        const char* name;
        StockView::Filter filter;
        qint64 count;
        std::vector<std::pair<const char*, const char*>> recomputed;
    };
    StockView::Filter byWarehouse;
    byWarehouse.warehouse = QStringLiteral("主仓库");
    StockView::Filter byClassTree;
    byClassTree.classIds = {101, 102};
    StockView::Filter byClass;
    byClass.classIds = {102};
    StockView::Filter exact;
    // The exact search for "G" matches no row, and the contains search for "3" selects only G3.
    exact.searchField = 0;
    exact.searchText = QStringLiteral("G");
    exact.exact = true;
    StockView::Filter like = exact;
    like.exact = false;
    like.searchText = QStringLiteral("3");
    const Case cases[] = {
        {"warehouse", byWarehouse, 2, {{"主仓库", "G1"}, {"主仓库", "G2"}}},
        {"class and its sub-classes", byClassTree, 4, {{"主仓库", "G1"}, {"主仓库", "G2"}, {"分仓", "G1"}, {"分仓", "G3"}}},
        {"one class", byClass, 2, {{"主仓库", "G1"}, {"分仓", "G1"}}},
        {"exact search", exact, 0, {}},
        {"contains", like, 1, {{"分仓", "G3"}}},
    };
    const std::map<std::pair<QString, QString>, const char*> right = {
        {{"主仓库", "G1"}, "4"}, {{"主仓库", "G2"}, "3"}, {{"分仓", "G1"}, "4"}, {{"分仓", "G3"}, "13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row is reset to 999 for each case, so a row outside the selection must still read
        // 999 afterwards.
        t.exec("UPDATE STOCKINFO SET SPQTY=999");
        // count and recompute must agree on the size of the selection.
        EXPECT_EQ(StockMaintenance::count(t.db(), selection(c.filter)), c.count);
        EXPECT_EQ(StockMaintenance::recompute(t.db(), selection(c.filter)), c.count);
        for (const auto& [key, qty] : right) {
            // Whether this warehouse and code are in the case's list of recomputed rows.
            const bool in = std::any_of(c.recomputed.begin(), c.recomputed.end(), [&](const auto& r) {
                return QString::fromUtf8(r.first) == key.first && QString::fromLatin1(r.second) == key.second;
            });
            EXPECT_EQ(stock(key.first.toUtf8().constData(), key.second.toLatin1().constData()),
                      in ? d(qty) : d("999"))
                << key.first.toStdString() << " " << key.second.toStdString();
        }
    }
}

TEST_F(StockFixture, CheckFindsABrokenAndAMissingRow)
{
    // 主仓库 G2 is stored as 5 instead of 3, and the 分仓 G3 row is deleted although its bills add up
    // to 13.
    t.exec("UPDATE STOCKINFO SET SPQTY=5 WHERE CKNAME='主仓库' AND SPCODE='G2'");
    t.exec("DELETE FROM STOCKINFO WHERE CKNAME='分仓' AND SPCODE='G3'");
    const auto found = StockCheck::differences(t.db());
    // The spoiled 主仓库 row is expected first and the missing 分仓 row second.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].warehouse, u"主仓库");
    EXPECT_EQ(found[0].code, u"G2");
    EXPECT_EQ(found[0].stored, d("5"));
    EXPECT_EQ(found[0].expected, d("3"));
    EXPECT_FALSE(found[0].missing);
    EXPECT_EQ(found[1].warehouse, u"分仓");
    EXPECT_EQ(found[1].code, u"G3");
    EXPECT_EQ(found[1].name, u"G3") << "from the goods when the stock row is gone";
    EXPECT_EQ(found[1].expected, d("13"));
    EXPECT_TRUE(found[1].missing);
}

// Cost commands on single rows, then on selections; G1's preset is 8 and its confirmed purchase
// JH-1 was at 5.
TEST_F(StockFixture, CostCommands)
{
    fb::Database& db = t.db();
    StockMaintenance::setCost(db, QStringLiteral("主仓库"), QStringLiteral("G1"), d("6.25"));
    EXPECT_EQ(cost("主仓库", "G1"), d("6.25"));
    StockMaintenance::setCostToPreset(db, QStringLiteral("主仓库"), QStringLiteral("G1"));
    EXPECT_EQ(cost("主仓库", "G1"), d("8"));
    // the confirmed purchase at 5, not the unconfirmed one at 6
    EXPECT_TRUE(StockMaintenance::setCostToLastPurchase(db, QStringLiteral("主仓库"), QStringLiteral("G1")));
    EXPECT_EQ(cost("主仓库", "G1"), d("5"));
    // 分仓 G3 has no purchase bill, so the command returns false and the cost stays at 3.
    EXPECT_FALSE(StockMaintenance::setCostToLastPurchase(db, QStringLiteral("分仓"), QStringLiteral("G3")));
    EXPECT_EQ(cost("分仓", "G3"), d("3"));

    StockView::Filter second;
    second.warehouse = QStringLiteral("分仓");
    // The selection holds the two 分仓 rows, G1 (preset 8) and G3 (preset 3); 主仓库 keeps its 5.
    EXPECT_EQ(StockMaintenance::setCostsToPreset(db, selection(second)), 2);
    EXPECT_EQ(cost("分仓", "G1"), d("8"));
    EXPECT_EQ(cost("分仓", "G3"), d("3"));
    EXPECT_EQ(cost("主仓库", "G1"), d("5"));

    t.exec("UPDATE STOCKINFO SET SPPRICE=0");
    // After zeroing every cost, only 主仓库 G1 (5) and G2 (2) have a confirmed purchase. 分仓 G1 came
    // in by transfer, so it stays 0.
    EXPECT_EQ(StockMaintenance::setCostsToLastPurchase(db, selection()), 2) << "the rows with a purchase";
    EXPECT_EQ(cost("主仓库", "G1"), d("5"));
    EXPECT_EQ(cost("主仓库", "G2"), d("2"));
    EXPECT_EQ(cost("分仓", "G1"), d("0"));
}

TEST_F(StockFixture, ARowABillRefersToIsKept)
{
    fb::Database& db = t.db();
    // The two G5 rows hold nothing, so only a bill referring to them can stop their removal.
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('分仓', 'G5', 0)");
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓库', 'G5', 0)");
    addStockBill(db, "XS", QStringLiteral("XS-9"), QDate(2024, 3, 10), QStringLiteral("主仓库"), {{"G5", "1"}}, false);
    // The cases run in order: the first removal of 分仓 G5 succeeds and the second finds the row
    // gone.
    const struct {
        const char* warehouse;
        const char* code;
        Removal expected;
    } cases[] = {
        {"分仓", "G3", Removal::Referenced},   // confirmed and unconfirmed stock-outs
        {"分仓", "G1", Removal::Referenced},   // the destination of a transfer
        {"主仓库", "G5", Removal::Referenced}, // an unconfirmed sale only
        {"分仓", "G5", Removal::Removed},
        {"分仓", "G5", Removal::Missing},
    };
    for (const auto& c : cases) {
        const QString w = QString::fromUtf8(c.warehouse), code = QString::fromLatin1(c.code);
        SCOPED_TRACE(std::string(c.warehouse) + c.code);
        // referenced must agree with remove's outcome being Referenced.
        EXPECT_EQ(StockMaintenance::referenced(db, w, code), c.expected == Removal::Referenced);
        EXPECT_EQ(StockMaintenance::remove(db, w, code), c.expected);
    }
    // Six rows (four from the fixture and two G5) less the one removed leaves 5.
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM STOCKINFO").toInt(), 5);
}

// March holds 12 lines across the fixture bills: DB-1 gives two lines, one per warehouse.
// Confirmed lines number 10; JH-2 and CK-2 are unconfirmed.
TEST_F(StockFixture, MovementDetailListsEveryLineWithItsSign)
{
    using InOutReports::State;
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    const auto rows = [&](const InOutReports::Filter& f, State s) {
        return rowsOf(t.db(), InOutReports::detail(from, to, f, s));
    };
    const auto all = rows({}, State::All);
    ASSERT_EQ(all.size(), 12u) << "the stock-in of February is outside";
    EXPECT_EQ(rows({}, State::Confirmed).size(), 10u);
    EXPECT_EQ(rows({}, State::Unconfirmed).size(), 2u);

    // the transfer: + for the destination, - for the source, with its colour
    std::vector<std::pair<QString, Decimal>> transfer;
    for (const fb::Row& r : all)
        if (r[u"BILLCODE"].toString() == u"DB-1") {
            transfer.emplace_back(r[u"CKNAME"].toString(), r[u"SPQTY"].toDecimal());
            EXPECT_EQ(r[u"STYPE"].toString(), u"仓库调货单");
            EXPECT_EQ(r[u"SPCOLOR"].toString(), u"黑");
        }
    ASSERT_EQ(transfer.size(), 2u);
    // The destination line comes first with +4, then the source with −4.
    EXPECT_EQ(transfer[0], std::make_pair(QStringLiteral("分仓"), d("4")));
    EXPECT_EQ(transfer[1], std::make_pair(QStringLiteral("主仓库"), d("-4")));
    for (const fb::Row& r : all)
        if (r[u"BILLCODE"].toString() == u"PD-1")
            EXPECT_EQ(r[u"SPQTY"].toDecimal(), d("-2")) << "a count's difference keeps its sign";

    InOutReports::Filter second;
    second.warehouse = QStringLiteral("分仓");
    // 分仓 sees CK-1, DB-1's incoming side, PD-1 and CK-2.
    EXPECT_EQ(rows(second, State::All).size(), 4u);
    InOutReports::Filter g3;
    g3.code = QStringLiteral("G3");
    // Confirmed G3 lines in March are CK-1 and PD-1; RK-1 is in February.
    EXPECT_EQ(rows(g3, State::Confirmed).size(), 2u);
    InOutReports::Filter stranger;
    // An employee name containing a quote must still run and simply match nothing.
    stranger.employee = QStringLiteral("王'五");
    EXPECT_EQ(rows(stranger, State::All).size(), 0u);
}

TEST_F(StockFixture, MovementByCounterpartyKeepsToTradeAndOtherStockBills)
{
    // An unconfirmed sale to a partner whose name contains a quote.
    addStockBill(t.db(), "XS", QStringLiteral("XS-8"), QDate(2024, 3, 12), QStringLiteral("主仓库"),
                 {{"G2", "1", "3"}}, false, QString(), QStringLiteral("老王's店"));
    using InOutReports::State;
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    const auto all = rowsOf(t.db(), InOutReports::detailByUnit(from, to, {}, State::All));
    // The 13 March lines (12 plus XS-8) less the two DB-1 lines and the PD-1 line leave 10.
    EXPECT_EQ(all.size(), 10u) << "no transfers and no counts";
    for (const fb::Row& r : all)
        if (r[u"BILLCODE"].toString() == u"CK-1") {
            EXPECT_EQ(r[u"SPQTY"].toDecimal(), d("-5"));
            EXPECT_EQ(r[u"SPMONEY"].toDecimal(), d("-15"));
            EXPECT_EQ(r[u"JK"].toDecimal(), d("1"));
            EXPECT_EQ(r[u"JKPRICE"].toDecimal(), d("3"));
        }
    InOutReports::Filter partner;
    partner.partner = QStringLiteral("老王's店");
    // Only XS-8 is both unconfirmed and for this partner.
    const auto one = rowsOf(t.db(), InOutReports::detailByUnit(from, to, partner, State::Unconfirmed));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][u"BILLCODE"].toString(), u"XS-8");
}

TEST_F(StockFixture, SummaryTotalsThePeriodBesideTheStockOnHand)
{
    // February to March covers RK-1, so the four stock rows with movements each give one line.
    const auto rows = rowsOf(t.db(), InOutReports::summary(QDate(2024, 2, 1), QDate(2024, 3, 31), {}));
    ASSERT_EQ(rows.size(), 4u);
    const auto find = [&](const char* warehouse, const char* code) -> const fb::Row& {
        for (const fb::Row& r : rows)
            if (r[u"CKNAME"].toString() == QString::fromUtf8(warehouse) && r[u"SPCODE"].toString() == QLatin1String(code))
                return r;
        // find returns a reference into rows and throws when a pair has no line.
        throw std::runtime_error("row missing");
    };
    const struct {
        const char* warehouse;
        const char* code;
        std::vector<std::pair<const char*, const char*>> values;
    } cases[] = {
        {"分仓", "G3",
         {{"SPRKQTY", "20"}, {"SPRKMONEY", "60"}, {"SPCKQTY", "5"}, {"KCPDQTY", "-2"}, {"RKQTY", "18"},
          {"RKMONEY", "60"}, {"CKQTY", "5"}, {"CKMONEY", "15"}, {"THISQTY", "13"}, {"NOWQTY", "13"}}},
        {"主仓库", "G1",
         {{"CKJHQTY", "10"}, {"CKJHMONEY", "50"}, {"CKTHQTY", "1"}, {"SXCHQTY", "3"}, {"SXCHMONEY", "27"},
          {"SXTHQTY", "2"}, {"CKDBOUTQTY", "4"}, {"CKDBINQTY", "0"}, {"RKQTY", "12"}, {"CKQTY", "8"},
          {"THISQTY", "4"}, {"NOWQTY", "4"}}},
        {"分仓", "G1", {{"CKDBINQTY", "4"}, {"CKDBINMONEY", "20"}, {"RKQTY", "4"}, {"THISQTY", "4"}}},
    };
    for (const auto& c : cases) {
        const fb::Row& r = find(c.warehouse, c.code);
        for (const auto& [field, value] : c.values)
            EXPECT_EQ(r[QString::fromLatin1(field)].toDecimal(), d(value)) << c.warehouse << c.code << " " << field;
    }
    // The caption list must have one entry per column the summary returns.
    EXPECT_EQ(InOutReports::summaryColumns().size(), size_t(rows.front().size()))
        << "every column has a caption";

    InOutReports::Filter colour;
    // Every fixture line is colour 黑, so a filter on 红 returns nothing.
    colour.colour = QStringLiteral("红");
    EXPECT_TRUE(rowsOf(t.db(), InOutReports::summary(QDate(2024, 2, 1), QDate(2024, 3, 31), colour)).empty());
}

} // namespace
