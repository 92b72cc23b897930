// Workstation A saves a bill; B opens it and saves it changed (or deletes it);
// A, still showing what it saved, presses 审核. Through a real server: the
// confirmation posts the stored bill only when it is what A saved, so stock
// always follows the stored lines, and a reversal brings it back exactly.

#include "bills/StockBillPosting.h"
#include "bills/StockBillStore.h"
#include "bills/TradeBillPosting.h"
#include "bills/TradeBillStore.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/AtOnce.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

namespace {

using StockPosting::Outcome;

// What outcomeText gives for a Changed outcome at the entry screen.
const QString kChanged = QStringLiteral("该单据已在其他地方被修改，请关闭后重新打开再审核。");

// Reads G's quantity in one warehouse in a transaction of its own, committed at once. A missing
// row or a NULL quantity gives an empty Decimal.
Decimal stockOf(fb::Database& db, const QString& warehouse)
{
    fb::Transaction tr(db);
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:w AND SPCODE='G'"),
                                  {{"w", warehouse}});
    tr.commit();
    return row && !(*row)[0].isNull() ? (*row)[0].toDecimal() : Decimal();
}

// A trade bill and a transfer behind one face: save, save over, delete,
// confirm with what was saved, reverse.
struct Bills {
    // The bill kind is held as unique_ptr<Bills>, so deleting through the base needs this virtual
    // destructor.
    virtual ~Bills() = default;
    // Saves (new or over) `qty` of G; the fingerprint of what was saved.
    virtual QByteArray save(fb::Database& db, int qty, bool isNew) = 0;
    virtual void remove(fb::Database& db) = 0;
    virtual Outcome confirm(fb::Database& db, const QByteArray& saved) = 0;
    virtual Outcome reverse(fb::Database& db) = 0;
    virtual Decimal storedQty(fb::Database& db) = 0;
    virtual const BillKinds::Kind& kind() const = 0;
    // The stock a confirmation of `qty` adds to the watched warehouse.
    virtual Decimal effect(int qty) const = 0;
    // Set by the test before each scenario; every call of the interface works on this bill code.
    QString code;
};

struct SalesBills : Bills {
    // A sales bill (XS) out of 主仓库 with a fixed date; its header quantity equals the one line's
    // quantity.
    TradeBillStore::Header header(int qty) const
    {
        TradeBillStore::Header h;
        h.billCode = code;
        h.billType = QStringLiteral("XS");
        h.ckName = QStringLiteral("主仓库");
        h.date = QDate(2024, 3, 15);
        h.billQty = Decimal::fromInt(qty);
        return h;
    }
    // One line of goods G at 10 with discount 1, so money is qty × 10: 2 gives 20.
    static std::vector<BillLines::TradeLine> lines(int qty)
    {
        BillLines::TradeLine l;
        l.sh = 1;
        l.code = QStringLiteral("G");
        l.name = QStringLiteral("货品");
        l.qty = Decimal::fromInt(qty);
        l.price = l.jkPrice = Decimal::fromInt(10);
        l.discount = Decimal::fromInt(1);
        l.money = l.qty * l.price;
        return {l};
    }
    QByteArray save(fb::Database& db, int qty, bool isNew) override
    {
        const auto h = header(qty);
        const auto l = lines(qty);
        // A new bill is inserted as 甲 and an existing one replaced as 乙. The fingerprint comes
        // back only on Saved; an empty result means the save was refused.
        const auto outcome = isNew ? TradeBillStore::insertNew(db, h, l, QStringLiteral("甲"), QStringLiteral("t"))
                                   : TradeBillStore::replace(db, h, l, QStringLiteral("乙"), QStringLiteral("t"));
        return outcome == BillStore::Outcome::Saved ? TradeBillStore::fingerprint(h, l) : QByteArray();
    }
    void remove(fb::Database& db) override { EXPECT_EQ(TradeBillStore::remove(db, code), BillStore::Removal::Removed); }
    Outcome confirm(fb::Database& db, const QByteArray& saved) override
    {
        // The fingerprint of what the caller saved goes along, so the confirmation can tell
        // whether the stored bill still matches it.
        return TradeBillPosting::confirm(db, code, QStringLiteral("甲"), TradeBillPosting::Source::EntryScreen, saved);
    }
    Outcome reverse(fb::Database& db) override { return TradeBillPosting::reverse(db, code, QStringLiteral("甲")); }
    // Loads the stored bill and reads its first line, so the bill must exist.
    Decimal storedQty(fb::Database& db) override { return TradeBillStore::load(db, code)->lines.at(0).qty; }
    const BillKinds::Kind& kind() const override { return BillKinds::of(QStringLiteral("XS")); }
    // A sale takes the quantity out of 主仓库.
    Decimal effect(int qty) const override { return Decimal::fromInt(-qty); }
};

struct Transfers : Bills {
    // A transfer from 主仓库 to 分仓 at price 4, built as the sales case is: one line whose money is
    // qty × price.
    QByteArray save(fb::Database& db, int qty, bool isNew) override
    {
        StockBillStore::Header h;
        h.billCode = code;
        h.date = QDate(2024, 3, 15);
        h.outCk = QStringLiteral("主仓库");
        h.inCk = QStringLiteral("分仓");
        h.billQty = Decimal::fromInt(qty);
        BillLines::StockLine l;
        l.sh = 1;
        l.code = QStringLiteral("G");
        l.qty = Decimal::fromInt(qty);
        l.price = Decimal::fromInt(4);
        l.money = l.qty * l.price;
        const auto outcome = isNew ? StockBillStore::insertNew(db, kind(), h, {l}, QStringLiteral("甲"), QStringLiteral("t"))
                                   : StockBillStore::replace(db, kind(), h, {l}, QStringLiteral("乙"), QStringLiteral("t"));
        return outcome == BillStore::Outcome::Saved ? StockBillStore::fingerprint(kind(), h, {l}) : QByteArray();
    }
    void remove(fb::Database& db) override
    {
        EXPECT_EQ(StockBillStore::remove(db, kind(), code), BillStore::Removal::Removed);
    }
    Outcome confirm(fb::Database& db, const QByteArray& saved) override
    {
        return StockBillPosting::confirm(db, kind(), code, QStringLiteral("甲"), saved);
    }
    // For a transfer the reversal is a cancellation.
    Outcome reverse(fb::Database& db) override { return StockBillPosting::cancel(db, kind(), code, QStringLiteral("甲")); }
    Decimal storedQty(fb::Database& db) override { return StockBillStore::load(db, kind(), code)->lines.at(0).qty; }
    const BillKinds::Kind& kind() const override { return BillKinds::of(QStringLiteral("DB")); }
    Decimal effect(int qty) const override { return Decimal::fromInt(-qty); } // out of 主仓库
};

class ConfirmSavedBill : public ServerSuite, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The counter gives each test a fresh account set (saved1, saved2, …), so no test sees
        // another's bills or stock.
        static int sets = 0;
        const QString name = QStringLiteral("saved%1").arg(++sets);
        server->addAccountSet(name);
        // a and b are two separate attachments to the same database, standing for workstations A
        // and B.
        a = fb::Database::attach(server->params(name + QStringLiteral(".FDB")));
        b = fb::Database::attach(server->params(name + QStringLiteral(".FDB")));
        if (QByteArray(GetParam()) == "XS")
            bills = std::make_unique<SalesBills>();
        else
            bills = std::make_unique<Transfers>();
    }
    // The watched stock is always read through A's attachment.
    Decimal stock() { return stockOf(a, QStringLiteral("主仓库")); }
    fb::Database a, b;
    std::unique_ptr<Bills> bills;
};

TEST_P(ConfirmSavedBill, ABillChangedOrDeletedElsewhereIsNotPostedAndOneConfirmedFirstIsNotChanged)
{
    Bills& bill = *bills;
    const Decimal start = stock();

    // edited elsewhere, then confirmed: nothing posted, the user told
    bill.code = QStringLiteral("B-1");
    const QByteArray savedByA = bill.save(a, 2, true);
    ASSERT_FALSE(savedByA.isEmpty());
    // B stores 5 over A's 2, so the fingerprint A holds no longer matches the stored bill.
    ASSERT_FALSE(bill.save(b, 5, false).isEmpty());
    EXPECT_EQ(bill.confirm(a, savedByA), Outcome::Changed);
    EXPECT_EQ(StockPosting::outcomeText(Outcome::Changed, true, StockPosting::Place::EntryScreen, bill.kind()),
              kChanged);
    EXPECT_EQ(stock(), start);
    // B's own save confirms what it stored
    const QByteArray savedByB = bill.save(b, 5, false);
    EXPECT_EQ(bill.confirm(b, savedByB), Outcome::Done);
    // 5 goes out of 主仓库: effect(5) is −5.
    EXPECT_EQ(stock(), start + bill.effect(5));
    EXPECT_EQ(bill.reverse(b), Outcome::Done);
    EXPECT_EQ(stock(), start);

    // deleted elsewhere, then confirmed
    bill.code = QStringLiteral("B-2");
    const QByteArray saved2 = bill.save(a, 2, true);
    // B deletes the bill that A still holds a fingerprint for.
    bill.remove(b);
    EXPECT_EQ(bill.confirm(a, saved2), Outcome::Changed);
    EXPECT_EQ(stock(), start);

    // confirmed, then edited elsewhere: the edit is refused, the stored bill
    // is what was posted, the reversal restores the stock exactly
    bill.code = QStringLiteral("B-3");
    const QByteArray saved3 = bill.save(a, 2, true);
    EXPECT_EQ(bill.confirm(a, saved3), Outcome::Done);
    // Once confirmed, B's save over it is refused and comes back empty; the stored quantity stays
    // at 2.
    EXPECT_TRUE(bill.save(b, 5, false).isEmpty());
    EXPECT_EQ(bill.storedQty(a), Decimal::fromInt(2));
    EXPECT_EQ(stock(), start + bill.effect(2));
    EXPECT_EQ(bill.reverse(a), Outcome::Done);
    EXPECT_EQ(stock(), start);
}

TEST_P(ConfirmSavedBill, AtTheSameMomentStockAlwaysFollowsTheStoredBill)
{
    Bills& bill = *bills;
    const Decimal start = stock();
    int posted = 0;
    for (int i = 0; i < 10; ++i) {
        bill.code = QStringLiteral("R-%1").arg(i);
        const QByteArray saved = bill.save(a, 2, true);
        Outcome confirmed{};
        bool edited = false;
        // The confirmation and B's edit are passed to atOnce together, so either one can reach the
        // server first.
        atOnce([&] { confirmed = bill.confirm(a, saved); }, [&] { edited = !bill.save(b, 5, false).isEmpty(); });
        SCOPED_TRACE(i);
        // exactly one of them got there first
        ASSERT_TRUE((confirmed == Outcome::Done && !edited) || (confirmed == Outcome::Changed && edited));
        EXPECT_EQ(bill.storedQty(a), Decimal::fromInt(edited ? 5 : 2));
        if (confirmed == Outcome::Done) {
            ++posted;
            EXPECT_EQ(stock(), start + bill.effect(2));
            // Reversing the posted bill brings the stock back to start before the next round.
            ASSERT_EQ(bill.reverse(b), Outcome::Done);
        }
        EXPECT_EQ(stock(), start);
    }
    // The report records how many of the ten rounds the confirmation won.
    RecordProperty("confirmed first", posted);
}

// Every test runs once for sales bills (XS) and once for transfers (DB).
INSTANTIATE_TEST_SUITE_P(TradeAndStockBills, ConfirmSavedBill, ::testing::Values("XS", "DB"));

} // namespace
