// The statements bill screens and pickers share, over a real account set:
// goods with their stock, the stock check before saving, recent prices.

#include "common/BillQueries.h"
#include "data/DataSet.h"
#include "support/TestDataModule.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Parses the text through a UTF-8 QString, so the tables below can keep quantities such as
// "5.0001" as text and still compare exact decimals with no floating-point rounding.
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text));
}

// The literals in these files hold Chinese warehouse and goods names as UTF-8 bytes, so they must
// be decoded with fromUtf8 and not as Latin-1.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

class BillQueriesTest : public ::testing::Test {
protected:
    // Seeds STOCKINFO: 主仓库 holds G1=5, G2=3 and O'K=2, and 分仓 holds G1=100. GN has a row in 主仓库
    // with a NULL quantity. A code such as G9 has no row at all.
    BillQueriesTest()
    {
        stock("主仓库", "G1", "5");
        stock("主仓库", "G2", "3");
        stock("主仓库", "O'K", "2");
        stock("分仓", "G1", "100");
        // This row is written as literal SQL because stock() always binds a Decimal quantity. It
        // backs the "NULL quantity counts as 0" case.
        t.exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓库', 'GN', NULL)"));
    }
    void stock(const char* warehouse, const char* code, const char* qty)
    {
        // Every seeded row gets price 1.5, which GoodsWithStockOfOneWarehouse later reads back as
        // SPPRICE.
        t.exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:w, :c, :q, 1.5)"),
               {{"w", u8(warehouse)}, {"c", u8(code)}, {"q", d(qty)}});
    }

    TestDataModule t;
};

TEST_F(BillQueriesTest, StockShortagesTakeEachLineOnItsOwn)
{
    // One expected shortage: the position of the line in the input, the trimmed code, the quantity
    // asked and the stock found.
    struct Expected {
        int index;
        const char* code;
        const char* qty;
        const char* stock;
    };
    struct Case {
        const char* name;
        const char* warehouse;
        std::vector<std::pair<const char*, const char*>> lines;
        std::vector<Expected> shortages;
    };
    // Traced through "in the order of the lines": G2 asks 4 against 3 and is short at 0; G1 asks 1
    // against 5; G9 asks 2 against no row, counted as 0, and is short at 2; G2 asks 3 against 3,
    // which is enough; G1 asks 6 against 5 and is short at 4. Two G1 lines of 3 are each checked
    // against 5, not summed as 6.
    const Case cases[] = {
        {"no stock row counts as 0", "主仓库", {{"G9", "1"}}, {{0, "G9", "1", "0"}}},
        {"nothing asked of no stock", "主仓库", {{"G9", "0"}, {"G9", "-2"}}, {}},
        {"NULL quantity counts as 0", "主仓库", {{"GN", "0.5"}}, {{0, "GN", "0.5", "0"}}},
        {"equal is enough", "主仓库", {{"G1", "5"}}, {}},
        {"larger is short", "主仓库", {{"G1", "5.0001"}}, {{0, "G1", "5.0001", "5"}}},
        {"two lines of one goods are not added up", "主仓库", {{"G1", "3"}, {"G1", "3"}}, {}},
        {"in the order of the lines",
         "主仓库",
         {{"G2", "4"}, {"G1", "1"}, {"G9", "2"}, {"G2", "3"}, {"G1", "6"}},
         {{0, "G2", "4", "3"}, {2, "G9", "2", "0"}, {4, "G1", "6", "5"}}},
        {"codes and warehouse are trimmed", " 主仓库 ", {{" G1 ", "6"}}, {{0, "G1", "6", "5"}}},
        {"only the warehouse asked about", "分仓", {{"G1", "6"}, {"G2", "1"}}, {{1, "G2", "1", "0"}}},
        {"a quote is just part of the code", "主仓库", {{"O'K", "3"}, {"O'K", "2"}}, {{0, "O'K", "3", "2"}}},
        {"no lines", "主仓库", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QString, Decimal>> lines;
        for (const auto& [code, qty] : c.lines)
            lines.emplace_back(u8(code), d(qty));
        // Only the short lines come back, in the order of the input lines, each keeping its
        // original index.
        const auto got = BillQueries::stockShortages(t.db(), u8(c.warehouse), lines);
        ASSERT_EQ(got.size(), c.shortages.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].index, c.shortages[i].index);
            EXPECT_EQ(got[i].code, u8(c.shortages[i].code));
            EXPECT_EQ(got[i].qty, d(c.shortages[i].qty));
            EXPECT_EQ(got[i].stock, d(c.shortages[i].stock));
        }
        // The same answer as the data module's check of a single line.
        for (size_t i = 0; i < lines.size(); ++i) {
            // Whether line i appears among the reported shortages.
            const bool short_ =
                std::any_of(got.begin(), got.end(), [i](const BillQueries::Shortage& s) { return s.index == int(i); });
            // The code is trimmed here because stockShortages trims it itself (" G1 " case). The
            // test requires CheckStock to be true for exactly the lines reported short.
            EXPECT_EQ(short_, t.dm.CheckStock(lines[i].first.trimmed(), u8(c.warehouse), lines[i].second)) << i;
        }
    }
}

TEST_F(BillQueriesTest, StockShortagesOfAFullBillAreOneStatement)
{
    std::vector<std::pair<QString, Decimal>> lines;
    // N0 to N199 have no stock row, so each asking 1 is short. G1 asking 1 against 5 is not short,
    // so 200 shortages come back and the last has index 199.
    for (int i = 0; i < 200; ++i)
        lines.emplace_back(QStringLiteral("N%1").arg(i), Decimal::fromInt(1));
    lines.emplace_back(QStringLiteral("G1"), Decimal::fromInt(1));
    // The counter difference of one shows that the whole bill, 201 lines, is checked with a single
    // prepared statement rather than one per line.
    const qint64 before = fb::Statement::preparedCount();
    const auto got = BillQueries::stockShortages(t.db(), QStringLiteral("主仓库"), lines);
    EXPECT_EQ(fb::Statement::preparedCount() - before, 1);
    EXPECT_EQ(got.size(), 200u);
    EXPECT_EQ(got.back().index, 199);
}

TEST_F(BillQueriesTest, GoodsWithStockOfOneWarehouse)
{
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('G1', '可乐', TRUE)"));
    // G7 has no STOCKINFO row in any warehouse.
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('G7', '雪碧', TRUE)"));
    // goodsWithStockSql takes the warehouse as the :ck parameter, names the goods table a, and
    // leaves room for a WHERE and ORDER BY to be appended.
    DataSet goods(BillQueries::goodsWithStockSql() + QStringLiteral(" WHERE a.SPSTATE=TRUE ORDER BY a.SPCODE"),
                  {{QStringLiteral("ck"), QStringLiteral("分仓")}});
    goods.open(t.db());
    ASSERT_EQ(goods.rowCount(), 2);
    EXPECT_EQ(goods.row(0)[u"SPNAME"].toString(), u8("可乐"));
    EXPECT_EQ(goods.row(0)[u"SPQTY"].toDecimal(), Decimal::fromInt(100));
    EXPECT_EQ(goods.row(0)[u"SPPRICE"].toDecimal(), d("1.5"));
    EXPECT_EQ(goods.row(0)[u"CKNAME"].toString(), u8("分仓"));
    // G7 is still listed even without a stock row in 分仓; its stock columns come back as an empty
    // Decimal and a null string.
    EXPECT_EQ(goods.row(1)[u"SPQTY"].toDecimal(), Decimal());
    EXPECT_EQ(goods.row(1)[u"SPPRICE"].toDecimal(), Decimal());
    EXPECT_EQ(goods.row(1)[u"CKNAME"].toString(), QString());
}

TEST_F(BillQueriesTest, RecentPricesBindKindGoodsAndPartner)
{
    struct Line {
        const char* bill;
        const char* kind;
        const char* date;
        const char* partner;
        const char* goods;
        const char* price;
    };
    // Against XS, G'1, K'1 in March: XS-1 and XS-2 match. XS-3 is other goods, XS-4 another
    // partner, XT-1 another kind, XS-5 falls before the range and XS-6 after it.
    const Line lines[] = {
        {"XS-1", "XS", "2024-03-10", "K'1", "G'1", "3"}, {"XS-2", "XS", "2024-03-12", "K'1", "G'1", "4"},
        {"XS-3", "XS", "2024-03-12", "K'1", "G2", "9"},  {"XS-4", "XS", "2024-03-12", "K1", "G'1", "8"},
        {"XT-1", "XT", "2024-03-12", "K'1", "G'1", "7"}, {"XS-5", "XS", "2024-02-28", "K'1", "G'1", "6"},
        {"XS-6", "XS", "2024-04-01", "K'1", "G'1", "5"},
    };
    for (const Line& l : lines) {
        t.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSCODE, BILLMAN) "
                              "VALUES (:b, :k, :d, :c, '王五')"),
               {{"b", u8(l.bill)},
                {"k", u8(l.kind)},
                {"d", QDate::fromString(u8(l.date), Qt::ISODate)},
                {"c", u8(l.partner)}});
        t.exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPPRICE) VALUES (:b, :g, :p)"),
               {{"b", u8(l.bill)}, {"g", u8(l.goods)}, {"p", d(l.price)}});
    }
    struct Case {
        const char* kind;
        const char* goods;
        const char* partner;
        QStringList bills; // newest first
    };
    // XS-2 (12 March) comes before XS-1 (10 March), newest first. The last two cases carry
    // quote-laden text and must match nothing, because each value is bound as a whole.
    const Case cases[] = {
        {"XS", "G'1", "K'1", {"XS-2", "XS-1"}}, {"XT", "G'1", "K'1", {"XT-1"}},     {"XS", "G'1", "K1", {"XS-4"}},
        {"XS", "G'1", "' OR ''='", {}},         {"XS", "G1' OR 'x'='x", "K'1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << ' ' << c.goods << ' ' << c.partner);
        const BillQueries::BoundQuery q =
            BillQueries::recentPrices(u8(c.kind), u8(c.goods), u8(c.partner), QDate(2024, 3, 1), QDate(2024, 3, 31));
        // The goods code may reach the server only through q.params, never spliced into the SQL
        // text.
        EXPECT_FALSE(q.sql.contains(u8(c.goods)));
        DataSet prices(q.sql, q.params);
        prices.open(t.db());
        QStringList bills;
        for (const fb::Row& r : prices.rows())
            bills << r[u"BILLCODE"].toString();
        EXPECT_EQ(bills, c.bills);
    }
    DataSet prices;
    // The range 11 to 12 March leaves only XS-2. A bill dated on the last day of the range is
    // therefore included, and XS-1 on the 10th is not.
    const auto q = BillQueries::recentPrices("XS", "G'1", "K'1", QDate(2024, 3, 11), QDate(2024, 3, 12));
    prices.setSql(q.sql);
    prices.setParams(q.params);
    prices.open(t.db());
    ASSERT_EQ(prices.rowCount(), 1);
    EXPECT_EQ(prices.row(0)[u"SPPRICE"].toDecimal(), Decimal::fromInt(4));
    EXPECT_EQ(prices.row(0)[u"DDATE"].toDate(), QDate(2024, 3, 12));
    // BILLMAN comes from the bill header, not from the line.
    EXPECT_EQ(prices.row(0)[u"BILLMAN"].toString(), u8("王五"));
}

} // namespace
