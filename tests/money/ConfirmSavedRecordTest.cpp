// A receipt or an advance saved on workstation A, changed or deleted on B,
// then confirmed on A from the screen that still shows what A saved: through
// a real server, nothing moves unless the stored record is what A saved, and
// a record confirmed first can no longer be changed.

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "money/MoneyRecordPosting.h"
#include "money/MoneyRecordStore.h"
#include "money/SettlementPosting.h"
#include "money/SettlementStore.h"
#include "support/AtOnce.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

namespace {

// The refusal text both tests expect when a confirm finds the stored record is not the one that
// workstation saved; receipts get it through refusalText and advances through outcomeText, so both
// paths must produce exactly this string.
const QString kChanged = QStringLiteral("该单据已在其他地方被修改，请关闭后重新打开再审核。");

// Runs one statement in its own transaction and commits at once, so the row is visible to the
// other connection before the next step of a test.
void exec(fb::Database& db, const QString& sql)
{
    fb::Transaction tr(db);
    fb::execute(tr, sql);
    tr.commit();
}

// "received on XS1/advance receipts/account"
std::string balances(fb::Database& db)
{
    // Reads all three figures in one transaction and joins them as "received/advance/account".
    // After B's receipt of 50 is confirmed this gives "50/0/50": XS1 has received 50, C1's advance
    // is untouched and B1 holds 50. The rows are dereferenced unchecked, so SetUp must have
    // inserted XS1, C1 and B1.
    fb::Transaction tr(db);
    const auto x = fb::queryOne(tr, QStringLiteral("SELECT GETEDMONEY FROM BUSBILL WHERE BILLCODE='XS1'"));
    const auto c = fb::queryOne(tr, QStringLiteral("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C1'"));
    const auto b = fb::queryOne(tr, QStringLiteral("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'"));
    return ((*x)[0].toDecimal().toString() + QLatin1Char('/') + (*c)[0].toDecimal().toString() + QLatin1Char('/')
            + (*b)[0].toDecimal().toString())
        .toStdString();
}

// Two connections to the same account set stand for the two workstations; a change on one is seen
// by the other only after its commit.
class ConfirmSavedRecord : public ServerSuite {
protected:
    void SetUp() override
    {
        // The counter lives across tests, so each SetUp creates a fresh set (records1, records2,
        // …) on the shared server and no test sees another's receipts or balances.
        static int sets = 0;
        const QString name = QStringLiteral("records%1").arg(++sets);
        server->addAccountSet(name);
        a = fb::Database::attach(server->params(name + QStringLiteral(".FDB")));
        b = fb::Database::attach(server->params(name + QStringLiteral(".FDB")));
        exec(a, QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, YSMONEY, YFMONEY) VALUES ('C1', '客户甲', 0, 0)"));
        exec(a, QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
                               "VALUES ('B1', '现金', TRUE, 0, 0)"));
        // A confirmed sale of 300 with nothing received yet; every receipt line below points at
        // it, and confirming a receipt adds to its GETEDMONEY.
        exec(a, QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, ISSH, BILLMONEY, YHMONEY, YSMONEY, "
                               "GETEDMONEY, ISOVER) VALUES ('XS1', 'XS', 'C1', TRUE, 300, 0, 300, 0, FALSE)"));
    }
    fb::Database a, b;
};

// A receipt of `amount` on XS1, new or over the stored one; the fingerprint
// of what was saved, empty when the save was refused.
QByteArray saveReceipt(fb::Database& db, const QString& code, int amount, bool isNew)
{
    // The fingerprint is computed from the header and lines as sent, not read back, so it matches
    // the stored record only while nobody has saved over it.
    const Settlements::Kind& k = Settlements::receipts();
    SettlementStore::Header h;
    h.billCode = code;
    h.date = QDate(2024, 3, 15);
    h.cusCode = QStringLiteral("C1");
    h.bankCode = QStringLiteral("B1");
    h.billMoney = Decimal::fromInt(amount);
    const std::vector<SettlementStore::Line> lines = {
        {1, QStringLiteral("XS1"), QStringLiteral("销售送货单"), Decimal::fromInt(amount), QString()}};
    // A new record is inserted as operator 甲; an edit replaces the stored one as 乙. Any outcome
    // other than Saved, such as a refused edit of a confirmed record, yields an empty fingerprint.
    const auto outcome = isNew ? SettlementStore::insertNew(db, k, h, lines, QStringLiteral("甲"), QStringLiteral("t"))
                               : SettlementStore::replace(db, k, h, lines, QStringLiteral("乙"), QStringLiteral("t"));
    return outcome == BillStore::Outcome::Saved ? SettlementStore::fingerprint(k, h, lines) : QByteArray();
}

TEST_F(ConfirmSavedRecord, AReceiptChangedOrDeletedElsewhereMovesNothing)
{
    using SettlementPosting::Outcome;
    const auto confirm = [&](fb::Database& db, const char* code, const QByteArray& saved) {
        return SettlementPosting::confirm(db, QString::fromLatin1(code), QStringLiteral("甲"), saved).outcome;
    };
    // edited elsewhere, then confirmed
    const QByteArray byA = saveReceipt(a, QStringLiteral("SK.1"), 30, true);
    const QByteArray byB = saveReceipt(b, QStringLiteral("SK.1"), 50, false);
    ASSERT_FALSE(byB.isEmpty());
    // A confirms from its stale fingerprint: the outcome is Changed and the balances stay at
    // "0/0/0".
    const SettlementPosting::Result refused = SettlementPosting::confirm(a, QStringLiteral("SK.1"), QStringLiteral("甲"), byA);
    EXPECT_EQ(refused.outcome, Outcome::Changed);
    EXPECT_EQ(SettlementPosting::refusalText(Settlements::receipts(), refused), kChanged);
    EXPECT_EQ(balances(a), "0/0/0");
    // B's fingerprint matches the stored record, so B's 50 posts to both XS1 and the account.
    EXPECT_EQ(confirm(b, "SK.1", byB), Outcome::Done);
    EXPECT_EQ(balances(a), "50/0/50");

    // deleted elsewhere
    const QByteArray gone = saveReceipt(a, QStringLiteral("SK.2"), 30, true);
    // With the record deleted there is nothing to match, and A's confirm reports Changed, the same
    // as for an edit.
    EXPECT_EQ(SettlementStore::remove(b, QStringLiteral("SK.2")), BillStore::Removal::Removed);
    EXPECT_EQ(confirm(a, "SK.2", gone), Outcome::Changed);

    // confirmed first: the edit is refused
    const QByteArray first = saveReceipt(a, QStringLiteral("SK.3"), 30, true);
    // SK.3 is confirmed first, so B's later replace is refused and the 70 never lands: the totals
    // become 50 + 30 = 80.
    EXPECT_EQ(confirm(a, "SK.3", first), Outcome::Done);
    EXPECT_TRUE(saveReceipt(b, QStringLiteral("SK.3"), 70, false).isEmpty());
    EXPECT_EQ(balances(a), "80/0/80");

    // both at once: the balances follow whichever got there first
    for (int i = 0; i < 8; ++i) {
        const QString code = QStringLiteral("SK.R%1").arg(i);
        const std::string before = balances(a);
        const QByteArray saved = saveReceipt(a, code, 1, true);
        Outcome confirmed{};
        bool edited = false;
        atOnce([&] { confirmed = SettlementPosting::confirm(a, code, QStringLiteral("甲"), saved).outcome; },
               [&] { edited = !saveReceipt(b, code, 2, false).isEmpty(); });
        ASSERT_TRUE((confirmed == Outcome::Done && !edited) || (confirmed == Outcome::Changed && edited)) << i;
        if (confirmed == Outcome::Done)
            ASSERT_EQ(SettlementPosting::cancel(b, code, QStringLiteral("乙")).outcome, Outcome::Done);
        EXPECT_EQ(balances(a), before) << i;
    }
}

TEST_F(ConfirmSavedRecord, AnAdvanceChangedOrDeletedElsewhereMovesNothing)
{
    using MoneyRecordPosting::Outcome;
    // An advance receipt; the lookup result is dereferenced without a check, so this menu item
    // must exist.
    const MoneyRecordKinds::Kind& kind = *MoneyRecordKinds::find(QStringLiteral("mmYsMoney"));
    const auto save = [&](fb::Database& db, const QString& code, int amount, bool isNew) {
        MoneyRecordStore::Record r;
        r.billCode = code;
        r.date = QDate(2024, 3, 15);
        r.cusCode = QStringLiteral("C1");
        r.cusName = QStringLiteral("客户甲");
        r.bankCode = QStringLiteral("B1");
        // The fingerprint is taken of asStored(kind, r) rather than of r itself, and r carries a
        // padded bank name and an szType. A's confirm of its own unchanged save at RS.3 succeeds
        // only if this fingerprint matches what the store kept.
        r.bankName = QStringLiteral(" 现金 ");
        r.szType = QStringLiteral("not stored for an advance");
        r.amount = Decimal::fromInt(amount);
        const auto outcome = isNew ? MoneyRecordStore::insertNew(db, kind, r, QStringLiteral("甲"), QStringLiteral("t"))
                                   : MoneyRecordStore::replace(db, kind, r, QStringLiteral("乙"), QStringLiteral("t"));
        return outcome == MoneyRecordStore::Outcome::Saved
                   ? MoneyRecordStore::fingerprint(MoneyRecordStore::asStored(kind, r))
                   : QByteArray();
    };
    const auto confirm = [&](fb::Database& db, const QString& code, const QByteArray& saved) {
        // The kind picks the posting table, so this confirm goes through the advances table.
        return MoneyRecordPosting::confirm(db, kind.postingTable(), code, QStringLiteral("甲"), saved);
    };
    const QByteArray byA = save(a, QStringLiteral("RS.1"), 30, true);
    const QByteArray byB = save(b, QStringLiteral("RS.1"), 50, false);
    EXPECT_EQ(confirm(a, QStringLiteral("RS.1"), byA), Outcome::Changed);
    // The flag passed here must select the same wording that receipts use for a changed record.
    EXPECT_EQ(MoneyRecordPosting::outcomeText(Outcome::Changed, true), kChanged);
    EXPECT_EQ(balances(a), "0/0/0");
    EXPECT_EQ(confirm(b, QStringLiteral("RS.1"), byB), Outcome::Done);
    // An advance moves the partner's advance balance and the account, not the sale: "0/50/50".
    EXPECT_EQ(balances(a), "0/50/50");

    const QByteArray gone = save(a, QStringLiteral("RS.2"), 30, true);
    // This store reports a successful removal as Saved.
    EXPECT_EQ(MoneyRecordStore::remove(b, kind, QStringLiteral("RS.2")), MoneyRecordStore::Outcome::Saved);
    EXPECT_EQ(confirm(a, QStringLiteral("RS.2"), gone), Outcome::Changed);

    const QByteArray first = save(a, QStringLiteral("RS.3"), 30, true);
    EXPECT_EQ(confirm(a, QStringLiteral("RS.3"), first), Outcome::Done);
    EXPECT_TRUE(save(b, QStringLiteral("RS.3"), 70, false).isEmpty());
    // B's edit of confirmed RS.3 is refused, so 50 + 30 = 80 on both the advance and the account.
    EXPECT_EQ(balances(a), "0/80/80");
}

} // namespace
