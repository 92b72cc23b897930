// The stock bills (other stock-in and stock-out, transfer, stock count):
// storing and posting over real account sets.

#include "bills/StockBillPosting.h"
#include "bills/StockBillStore.h"
#include "data/fb/Transaction.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

namespace {

using BillLines::StockLine;
using StockPosting::Outcome;

// Parses decimal text as UTF-8, so each test writes amounts as plain literals.
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text));
}

const QString kMain = QStringLiteral("主仓库");
const QString kBranch = QStringLiteral("二号仓库");

// Each test opens its own copy of the account set shop, so stock rows and bill numbers start
// fresh.
class StockBills : public ::testing::Test {
protected:
    StockBills() : db(folder.openAccountSet(QStringLiteral("shop"))) {}

    // Seeds a stock row and commits it in its own transaction, so postings see it.
    void stock(const QString& warehouse, const char* code, const char* qty, const char* cost)
    {
        fb::Transaction tr(db);
        fb::execute(tr,
                    QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:w, :c, :q, :p)"),
                    {{"w", warehouse}, {"c", QString::fromLatin1(code)}, {"q", d(qty)}, {"p", d(cost)}});
        tr.commit();
    }
    // "qty@cost" of a stock row ("qty@-" without a cost), "none" without a row.
    std::string row(const QString& warehouse, const char* code)
    {
        // With no stock row the result is "none"; a null SPPRICE shows as "-", e.g. "-2@-".
        fb::Transaction tr(db);
        const auto r = fb::queryOne(tr,
                                    QStringLiteral("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME=:w AND "
                                                   "SPCODE=:c"),
                                    {{"w", warehouse}, {"c", QString::fromLatin1(code)}});
        if (!r)
            return "none";
        return ((*r)[0].toDecimal().toString() + QLatin1Char('@')
                + ((*r)[1].isNull() ? QStringLiteral("-") : (*r)[1].toDecimal().toString()))
            .toStdString();
    }
    // A saved bill of `kind` with lines "code qty price amount" (a count:
    // "code book counted").
    QString save(const char* kind, std::vector<StockLine> lines, const QString& warehouse = kMain,
                 const QString& source = kBranch)
    {
        // One header serves every kind: ckName and inCk both get `warehouse`, and outCk gets
        // `source` for transfers.
        const BillKinds::Kind& k = BillKinds::of(QString::fromLatin1(kind));
        StockBillStore::Header h;
        h.billCode = k.prefix + QString::number(++bills);
        h.date = QDate(2026, 12, 14);
        h.billMan = QStringLiteral("张三");
        h.ckName = warehouse;
        h.inCk = warehouse;
        h.outCk = source;
        h.inOutType = QStringLiteral("赠品");
        // SH is renumbered 1..n here, overriding whatever the lines carried.
        int sh = 0;
        for (StockLine& l : lines)
            l.sh = ++sh;
        // EXPECT rather than ASSERT, so the code is returned even when saving fails.
        EXPECT_EQ(StockBillStore::insertNew(db, k, h, lines, QStringLiteral("admin"), QStringLiteral("2026-12-14")),
                  StockBillStore::Outcome::Saved);
        return h.billCode;
    }
    Outcome confirm(const char* kind, const QString& code)
    {
        return StockBillPosting::confirm(db, BillKinds::of(QString::fromLatin1(kind)), code, QStringLiteral("李四"));
    }
    Outcome cancel(const char* kind, const QString& code)
    {
        return StockBillPosting::cancel(db, BillKinds::of(QString::fromLatin1(kind)), code, QStringLiteral("李四"));
    }

    // folder is declared before db, so it is built first; the constructor's initializer of db uses
    // it.
    TestProgramFolder folder;
    fb::Database db;
    // One counter for all kinds keeps each code in a test distinct, e.g. the prefix of RK then 1,
    // then the prefix of CK then 2.
    int bills = 0;
};

StockLine moved(const char* code, const char* qty, const char* price, const char* amount = nullptr)
{
    StockLine l;
    l.code = QString::fromLatin1(code);
    l.name = QStringLiteral("商品") + l.code;
    l.qty = d(qty);
    l.price = d(price);
    // Without an amount the money is qty × price, e.g. 3 × 1.5 = 4.5. Passing one, as 2 × 4 with
    // 7.99, tests that the stored money is not recomputed.
    l.money = amount ? d(amount) : l.qty * l.price;
    return l;
}

StockLine counted(const char* code, const char* book, const char* found)
{
    StockLine l;
    l.code = QString::fromLatin1(code);
    l.name = QStringLiteral("商品") + l.code;
    l.book = d(book);
    l.counted = d(found);
    // The line's quantity is the difference, e.g. book 10 and found 7 give -3.
    l.qty = l.counted - l.book;
    return l;
}

TEST_F(StockBills, EachKindStoresAndReadsBackItsHeaderAndLines)
{
    for (const char* kind : {"RK", "CK", "DB", "PD"}) {
        SCOPED_TRACE(kind);
        const BillKinds::Kind& k = BillKinds::of(QString::fromLatin1(kind));
        const bool count = k.layout == BillKinds::Layout::Count;
        std::vector<StockLine> lines = count ? std::vector{counted("A", "10", "7"), counted("B", "0", "2.5")}
                                             : std::vector{moved("A", "3", "1.5"), moved("B", "2", "4", "7.99")};
        lines[1].note = QStringLiteral("第二行");
        // 120 characters checks that the name is read back whole.
        lines[0].name = QString(120, QChar(u'长')); // longer than a narrow read
        const QString code = save(kind, lines);
        const auto bill = StockBillStore::load(db, k, code);
        ASSERT_TRUE(bill);
        EXPECT_FALSE(bill->confirmed);
        EXPECT_EQ(bill->header.billMan, QStringLiteral("张三"));
        EXPECT_EQ(bill->header.date, QDate(2026, 12, 14));
        if (k.code == u"DB") {
            EXPECT_EQ(bill->header.inCk, kMain);
            EXPECT_EQ(bill->header.outCk, kBranch);
        } else {
            EXPECT_EQ(bill->header.ckName, kMain);
        }
        // Only kinds whose head table is RKBILL keep the in/out type; the others read it back
        // empty.
        EXPECT_EQ(bill->header.inOutType, k.headTable == u"RKBILL" ? QStringLiteral("赠品") : QString());
        ASSERT_EQ(bill->lines.size(), 2u);
        EXPECT_EQ(bill->lines[0].name, lines[0].name);
        EXPECT_EQ(bill->lines[1].sh, 2);
        EXPECT_EQ(bill->lines[1].note, QStringLiteral("第二行"));
        EXPECT_EQ(bill->lines[1].qty, lines[1].qty);
        EXPECT_EQ(bill->lines[1].money, lines[1].money);
        EXPECT_EQ(bill->lines[1].book, lines[1].book);
        EXPECT_EQ(bill->lines[1].counted, lines[1].counted);

        // an edit replaces every line; a confirmed bill is neither edited nor deleted
        StockBillStore::Header h = bill->header;
        h.billNote = QStringLiteral("改过");
        // Replacing with one line leaves one stored line, not three.
        EXPECT_EQ(StockBillStore::replace(db, k, h, {lines[1]}, QStringLiteral("admin"), QStringLiteral("now")),
                  StockBillStore::Outcome::Saved);
        EXPECT_EQ(StockBillStore::load(db, k, code)->lines.size(), 1u);
        ASSERT_EQ(confirm(kind, code), Outcome::Done);
        // Once confirmed, both replace and remove are refused. After cancelling, remove succeeds
        // and load finds nothing.
        EXPECT_EQ(StockBillStore::replace(db, k, h, lines, QStringLiteral("admin"), QStringLiteral("now")),
                  StockBillStore::Outcome::Confirmed);
        EXPECT_EQ(StockBillStore::remove(db, k, code), StockBillStore::Removal::Confirmed);
        ASSERT_EQ(cancel(kind, code), Outcome::Done);
        EXPECT_EQ(StockBillStore::remove(db, k, code), StockBillStore::Removal::Removed);
        EXPECT_FALSE(StockBillStore::load(db, k, code));
    }
}

TEST_F(StockBills, OtherStockInAndOutMoveQuantityAndTheInCost)
{
    stock(kMain, "OLD", "10", "4");
    stock(kMain, "NEG", "-5", "3");
    // TWICE on two lines: 2 at 3 then 2 at 6 gives (6 + 12) ÷ 4 = 4.5. NEG at -5 plus 5 lands on
    // 0.
    const QString in = save("RK", {moved("NEW", "5", "2"), moved("OLD", "10", "5", "50"), moved("NEG", "5", "9"),
                                   moved("TWICE", "2", "3"), moved("TWICE", "2", "6")});
    ASSERT_EQ(confirm("RK", in), Outcome::Done);
    EXPECT_EQ(row(kMain, "NEW"), "5@2");     // an empty stock takes the line's price
    EXPECT_EQ(row(kMain, "OLD"), "20@4.5");  // (50 + 10 × 4) ÷ 20
    EXPECT_EQ(row(kMain, "NEG"), "0@3");     // back to 0 keeps the old cost
    EXPECT_EQ(row(kMain, "TWICE"), "4@4.5"); // inserted, then updated by its second line
    EXPECT_EQ(confirm("RK", in), Outcome::AlreadyInState);

    // 20 in stock less 25 gives -5.
    const QString out = save("CK", {moved("OLD", "25", "7")});
    ASSERT_EQ(confirm("CK", out), Outcome::Done);
    EXPECT_EQ(row(kMain, "OLD"), "-5@4.5"); // negative, the cost untouched
    ASSERT_EQ(cancel("CK", out), Outcome::Done);
    EXPECT_EQ(row(kMain, "OLD"), "20@4.5");
    EXPECT_EQ(cancel("CK", out), Outcome::AlreadyInState);

    // cancelling a stock-in whose goods have gone to 0
    const QString gone = save("CK", {moved("NEW", "5", "1")});
    // The stock-out brings NEW from 5 to 0 before the stock-in is cancelled.
    ASSERT_EQ(confirm("CK", gone), Outcome::Done);
    ASSERT_EQ(cancel("RK", in), Outcome::Done);
    EXPECT_EQ(row(kMain, "NEW"), "-5@2");
    // Cancelling takes the line's value back out: (20 × 4.5 − 50) ÷ 10 = 4.
    EXPECT_EQ(row(kMain, "OLD"), "10@4");
}

TEST_F(StockBills, ATransferMovesBothWarehousesAndCarriesItsValue)
{
    stock(kBranch, "A", "8", "3");
    stock(kBranch, "B", "20", "6");
    stock(kMain, "B", "10", "5");
    const QString code = save("DB", {moved("A", "5", "4"), moved("B", "10", "6", "60"), moved("C", "2", "1")});
    ASSERT_EQ(confirm("DB", code), Outcome::Done);
    EXPECT_EQ(row(kBranch, "A"), "3@3"); // the source keeps its cost
    EXPECT_EQ(row(kMain, "A"), "5@4");   // the destination takes the line's value
    EXPECT_EQ(row(kBranch, "B"), "10@6");
    // The destination mixes its value with the line's: (10 × 5 + 60) ÷ 20 = 5.5.
    EXPECT_EQ(row(kMain, "B"), "20@5.5");
    EXPECT_EQ(row(kBranch, "C"), "-2@-"); // a source without the goods goes negative, no cost
    EXPECT_EQ(row(kMain, "C"), "2@1");

    ASSERT_EQ(cancel("DB", code), Outcome::Done);
    EXPECT_EQ(row(kBranch, "A"), "8@3");
    EXPECT_EQ(row(kMain, "A"), "0@4");
    EXPECT_EQ(row(kBranch, "B"), "20@6");
    // Cancelling takes the value back out: (20 × 5.5 − 60) ÷ 10 = 5.
    EXPECT_EQ(row(kMain, "B"), "10@5");
    EXPECT_EQ(row(kBranch, "C"), "0@-");
}

TEST_F(StockBills, ACountAddsItsDifferencesAndLeavesTheCost)
{
    stock(kMain, "A", "10", "4");
    const QString count = save("PD", {counted("A", "10", "7"), counted("N", "0", "3")});
    // a stock-out confirmed between counting and confirming stays in the result
    const QString out = save("CK", {moved("A", "2", "1")});
    ASSERT_EQ(confirm("CK", out), Outcome::Done);
    ASSERT_EQ(confirm("PD", count), Outcome::Done);
    // 10 less the stock-out's 2 gives 8, then the count's -3 gives 5, not the 7 counted.
    EXPECT_EQ(row(kMain, "A"), "5@4");
    EXPECT_EQ(row(kMain, "N"), "3@-");
    ASSERT_EQ(cancel("PD", count), Outcome::Done);
    // Cancelling takes back only the count's -3, so the stock-out's 2 stays out.
    EXPECT_EQ(row(kMain, "A"), "8@4");
    EXPECT_EQ(row(kMain, "N"), "0@-");
}

TEST_F(StockBills, AFailedPostingChangesNothing)
{
    stock(kMain, "A", "1", "1");
    StockLine tooLong = moved("A", "1", "1");
    // 600 characters fails when posted, after B's line has already been handled.
    tooLong.name = QString(600, QChar(u'长')); // longer than the stock row's column
    const QString code = save("RK", {moved("B", "1", "1"), tooLong});
    // The line for B comes first; its stock row must also be absent, so the whole posting was
    // undone.
    EXPECT_ANY_THROW((void)confirm("RK", code));
    EXPECT_EQ(row(kMain, "A"), "1@1");
    EXPECT_EQ(row(kMain, "B"), "none");
    // A new transaction reads ISSH, showing that the bill was not marked confirmed.
    fb::Transaction tr(db);
    EXPECT_FALSE(
        (*fb::queryOne(tr, QStringLiteral("SELECT ISSH FROM RKBILL WHERE BILLCODE=:c"), {{"c", code}}))[0].toBool());
}

} // namespace
