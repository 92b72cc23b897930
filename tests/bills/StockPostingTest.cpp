// The stock posting rule and the confirmation of trade bills, over real
// account sets.

#include "bills/StockPosting.h"
#include "bills/TradeBillPosting.h"
#include "data/fb/Error.h"
#include "data/fb/Transaction.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace StockPosting;
using TradeBillPosting::Outcome;
using TradeBillPosting::Source;

Decimal d(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

class Posting : public ::testing::Test {
protected:
    Posting() : db(folder.openAccountSet(QStringLiteral("shop"))) {}

    void exec(const QString& sql, const fb::Params& params = {})
    {
        fb::Transaction tr(db);
        fb::execute(tr, sql, params);
        tr.commit();
    }
    void stock(const char* code, const char* qty, const char* cost = nullptr)
    {
        exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('主仓库', :c, :q, :p)"),
             {{"c", QString::fromLatin1(code)}, {"q", d(qty)}, {"p", cost ? fb::Value(d(cost)) : fb::Value()}});
    }
    // (quantity, cost) of a stock row; nothing when there is none.
    std::optional<std::pair<Decimal, Decimal>> row(const char* code)
    {
        fb::Transaction tr(db);
        const auto r =
            fb::queryOne(tr, QStringLiteral("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME='主仓库' AND SPCODE=:c"),
                         {{"c", QString::fromLatin1(code)}});
        if (!r)
            return std::nullopt;
        return std::make_pair((*r)[0].toDecimal(), (*r)[1].isNull() ? Decimal() : (*r)[1].toDecimal());
    }
    void bill(const char* code, const char* type, std::vector<Line> lines, const char* ys = "0",
              const char* geted = "0")
    {
        exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH, YSMONEY, GETEDMONEY, ISOVER) "
                            "VALUES (:b, :t, '主仓库', FALSE, :ys, :g, FALSE)"),
             {{"b", QString::fromLatin1(code)}, {"t", QString::fromLatin1(type)}, {"ys", d(ys)}, {"g", d(geted)}});
        for (const Line& l : lines)
            exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) "
                                "VALUES (:b, :c, :n, :q, :p, :a)"),
                 {{"b", QString::fromLatin1(code)},
                  {"c", l.code},
                  {"n", l.name},
                  {"q", l.qty},
                  {"p", l.price},
                  {"a", l.amount}});
    }
    fb::Value header(const char* code, const char* column)
    {
        fb::Transaction tr(db);
        return (*fb::queryOne(
            tr, QStringLiteral("SELECT %1 FROM BUSBILL WHERE BILLCODE=:b").arg(QString::fromLatin1(column)),
            {{"b", QString::fromLatin1(code)}}))[0];
    }

    TestProgramFolder folder;
    fb::Database db;
};

Line line(const char* code, const char* qty, const char* price = "0", const char* amount = "0")
{
    Line l;
    l.code = QString::fromLatin1(code);
    l.name = QStringLiteral("商品") + l.code;
    l.qty = d(qty);
    l.price = d(price);
    l.amount = d(amount);
    return l;
}

TEST(PostingCost, ExactUntilTheOneRoundingHalfToEven)
{
    const struct {
        const char* cost;
        const char* qtyBefore;
        const char* qtyAfter;
        const char* amount;
        CostRule rule;
        const char* price;
        const char* expected;
    } cases[] = {
        {"10", "10", "20", "120", CostRule::AddAmount, "12", "11"},      // (100 + 120) / 20
        {"11", "20", "10", "120", CostRule::SubtractAmount, "12", "10"}, // reversal of the above
        {"7", "0", "5", "60", CostRule::AddAmount, "12", "12"},          // empty stock takes the line price
        {"7", "5", "0", "35", CostRule::SubtractAmount, "7", "7"},       // to exactly 0 keeps the cost
        {"9", "3", "1", "5", CostRule::Keep, "0", "9"},                  // sales keep the cost
        {"0.0001", "1", "2", "0", CostRule::AddAmount, "0", "0"},        // 0.00005: tie to even 0.0000
        {"0.0003", "1", "2", "0", CostRule::AddAmount, "0", "0.0002"},   // 0.00015: tie to even 0.0002
        {"3.3333", "3", "7", "1", CostRule::AddAmount, "0", "1.5714"},   // 10.9999 / 7 = 1.571414...
        {"10", "-5", "5", "150", CostRule::AddAmount, "15", "20"},       // from negative stock: (-50 + 150) / 5
    };
    for (const auto& c : cases)
        EXPECT_EQ(movedCost(d(c.cost), d(c.qtyBefore), d(c.qtyAfter), d(c.amount), c.rule, d(c.price)), d(c.expected))
            << c.cost << " " << c.qtyBefore << " -> " << c.qtyAfter;
}

TEST(PostingPlan, LinesOfTheSameGoodsBuildOnEachOther)
{
    Movement m;
    m.warehouse = QStringLiteral("主仓库");
    m.direction = Direction::Out;
    m.lines = {line("A", "3"), line("a", "2"), line("B", "1")};
    const Plan p = plan(m, {{QStringLiteral("B"), d("10"), d("4")}});
    ASSERT_EQ(p.inserts.size(), 1u);
    EXPECT_EQ(p.inserts[0].qty, d("-3"));
    ASSERT_EQ(p.updates.size(), 2u);
    EXPECT_EQ(p.updates[0].code, QStringLiteral("A")); // the inserted row, by its stored code
    EXPECT_EQ(p.updates[0].qty, d("-5"));
    EXPECT_EQ(p.updates[1].qty, d("9"));
    EXPECT_FALSE(p.withCost);
}

TEST_F(Posting, ConfirmAndReverseMoveStockAsEachKindSays)
{
    stock("P1", "10", "10");
    bill("JH1", "JH", {line("P1", "10", "12", "120"), line("P2", "5", "8", "40")}, "160");
    EXPECT_EQ(TradeBillPosting::confirm(db, "JH1", "张三", Source::List), Outcome::Done);
    EXPECT_EQ(row("P1"), std::make_pair(d("20"), d("11")));
    EXPECT_EQ(row("P2"), std::make_pair(d("5"), d("8"))); // into empty stock at the discounted price
    EXPECT_TRUE(header("JH1", "ISSH").toBool());
    EXPECT_EQ(header("JH1", "SHMAN").toString(), QStringLiteral("张三"));
    EXPECT_FALSE(header("JH1", "ISOVER").toBool()); // 160 still to pay

    EXPECT_EQ(TradeBillPosting::confirm(db, "JH1", "李四", Source::List), Outcome::AlreadyInState);
    EXPECT_EQ(row("P1"), std::make_pair(d("20"), d("11")));

    EXPECT_EQ(TradeBillPosting::reverse(db, "JH1", "李四"), Outcome::Done);
    EXPECT_EQ(row("P1"), std::make_pair(d("10"), d("10")));
    EXPECT_EQ(row("P2"), std::make_pair(d("0"), d("8"))); // back to 0: the cost stays
    EXPECT_FALSE(header("JH1", "ISSH").toBool());
    EXPECT_EQ(TradeBillPosting::reverse(db, "JH1", "李四"), Outcome::AlreadyInState);

    // a sale without a stock row leaves a negative row; two lines of one goods count twice
    bill("XS1", "XS", {line("P3", "2"), line("P3", "1.5")});
    EXPECT_EQ(TradeBillPosting::confirm(db, "XS1", "张三", Source::List), Outcome::Done);
    EXPECT_EQ(row("P3")->first, d("-3.5"));
    EXPECT_TRUE(header("XS1", "ISOVER").toBool()); // nothing to collect: settled at once from the list

    // a sales return brings goods back without touching the cost
    bill("XT1", "XT", {line("P1", "4", "99", "396")});
    EXPECT_EQ(TradeBillPosting::confirm(db, "XT1", "张三", Source::EntryScreen), Outcome::Done);
    EXPECT_EQ(row("P1"), std::make_pair(d("14"), d("10")));
    EXPECT_FALSE(header("XT1", "ISOVER").toBool()); // from the entry screen ISOVER stays as saved

    // a purchase return to exactly 0 keeps the cost
    bill("TH1", "TH", {line("P1", "14", "12", "168")});
    EXPECT_EQ(TradeBillPosting::confirm(db, "TH1", "张三", Source::List), Outcome::Done);
    EXPECT_EQ(row("P1"), std::make_pair(d("0"), d("10")));
}

TEST_F(Posting, TheNumberOfStatementsDoesNotGrowWithTheLines)
{
    // Half of each bill's goods have stock already: both an insert and an
    // update batch run.
    const auto prepared = [&](const char* code, int lines) {
        std::vector<Line> bill;
        for (int i = 0; i < lines; ++i) {
            const QByteArray goods = QByteArray(code) + "-" + QByteArray::number(i);
            if (i % 2 == 0)
                stock(goods.constData(), "5", "1");
            bill.push_back(line(goods.constData(), "1", "2", "2"));
        }
        this->bill(code, "JH", bill);
        const qint64 before = fb::Statement::preparedCount();
        EXPECT_EQ(TradeBillPosting::confirm(db, code, "张三", Source::List), Outcome::Done);
        return fb::Statement::preparedCount() - before;
    };
    // header, lines, stock, inserts, updates, header update: prepared once
    // per connection and kept
    EXPECT_LE(prepared("JH-S", 4), 6);
    // a longer list of codes for the stock read
    EXPECT_LE(prepared("JH-L", 200), 1);
    EXPECT_EQ(prepared("JH-M", 200), 0);
    EXPECT_EQ(prepared("JH-T", 3), 0);
}

TEST_F(Posting, RefusalsAndFailuresChangeNothing)
{
    bill("XS2", "XS", {});
    EXPECT_EQ(TradeBillPosting::confirm(db, "XS2", "张三", Source::List), Outcome::NoLines);
    EXPECT_FALSE(header("XS2", "ISSH").toBool());

    // reversal refused while a receipt line, even an unconfirmed one, refers to the bill
    bill("XS3", "XS", {line("P1", "1")}, "50");
    ASSERT_EQ(TradeBillPosting::confirm(db, "XS3", "张三", Source::List), Outcome::Done);
    exec(QStringLiteral("INSERT INTO SKFKBILL_2 (BILLCODE, BUSBILLCODE, SH) VALUES ('SK1', 'XS3', 0)"));
    EXPECT_EQ(TradeBillPosting::reverse(db, "XS3", "李四"), Outcome::Settled);
    EXPECT_EQ(row("P1")->first, d("-1"));
    EXPECT_TRUE(header("XS3", "ISSH").toBool());

    // a failure half-way keeps stock and header as they were: the new row is
    // inserted, then the update fails on a name longer than the stock column
    stock("P9", "1", "1");
    Line longName = line("P9", "1");
    longName.name = QString(600, QChar(u'长'));
    bill("JH2", "JH", {line("P8", "1"), longName});
    EXPECT_ANY_THROW((void)TradeBillPosting::confirm(db, "JH2", "张三", Source::List));
    EXPECT_FALSE(row("P8").has_value());
    EXPECT_EQ(row("P9")->first, d("1"));
    EXPECT_FALSE(header("JH2", "ISSH").toBool());
}

} // namespace
