// Receipts and payments: storing them and the balance rule of confirming and
// cancelling, over real account sets and, for two workstations at once,
// through a real server.

#include "money/SettlementPosting.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "money/SettlementStore.h"
#include "support/AtOnce.h"
#include "support/FirebirdServer.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>


namespace {

using SettlementPosting::Outcome;
using SettlementStore::Line;

// Parses a figure given as decimal text, so amounts stay exact and "300" or "-50" can be compared
// with the four-place text that balances() reads back, such as "300.0000".
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text));
}

// Runs one statement in its own transaction and commits it at once, so each seeded row is visible
// to the code under test and, in the two-workstation test, to the second attachment as well.
void exec(fb::Database& db, const QString& sql, const fb::Params& params = {})
{
    fb::Transaction tr(db);
    fb::execute(tr, sql, params);
    tr.commit();
}

// Partners, accounts and open documents of both sides.
void seed(fb::Database& db)
{
    // Customer C1 holds an advance received of 500 and an advance paid of 300; the cases below
    // read these as "500/300" under the key adv-C1.
    exec(db,
         QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, YSMONEY, YFMONEY) VALUES ('C1', '客户甲', 500, 300)"));
    exec(db, QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
                            "VALUES ('B1', '现金', TRUE, 0, 0)"));
    // Seeds one confirmed open document of each type, each owing its full amount with nothing
    // settled yet: XS1 300 and XT1 50 for receipts, JH1 400 and TH1 40 for payments.
    const struct {
        const char* code;
        const char* type;
        const char* due;
    } bills[] = {{"XS1", "XS", "300"}, {"XT1", "XT", "50"}, {"JH1", "JH", "400"}, {"TH1", "TH", "40"}};
    for (const auto& b : bills)
        exec(db,
             QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, ISSH, BILLMONEY, YHMONEY, YSMONEY, "
                            "GETEDMONEY, ISOVER) VALUES (:c, :t, 'C1', TRUE, :m, 0, :m, 0, FALSE)"),
             {{"c", b.code}, {"t", b.type}, {"m", d(b.due)}});
    // Seeds two opening amounts: YS1 (type 1, 100) is settled by receipts and YF1 (type 2, 200) by
    // payments in the cases below; both are read back by code from INITMONEY.
    exec(db, QStringLiteral("INSERT INTO INITMONEY (BILLCODE, BILLTYPE, CUSCODE, BILLMONEY, GETEDMONEY) "
                            "VALUES ('YS1', 1, 'C1', 100, 0)"));
    exec(db, QStringLiteral("INSERT INTO INITMONEY (BILLCODE, BILLTYPE, CUSCODE, BILLMONEY, GETEDMONEY) "
                            "VALUES ('YF1', 2, 'C1', 200, 0)"));
}

// Every balance the rule writes, as text.
std::map<std::string, std::string> balances(fb::Database& db)
{
    // Collects every balance into one map keyed by document code, by "adv-" plus the customer or
    // by "bank-" plus the account, so a test compares the whole state in one check and any stray
    // change shows as a map difference.
    std::map<std::string, std::string> out;
    fb::Transaction tr(db);
    const auto add = [&](const QString& sql) {
        for (const fb::Row& r : fb::query(tr, sql))
            out[r[0].toString().trimmed().toStdString()] = r[1].toString().toStdString();
    };
    // A business bill reads as its settled amount plus over or open, e.g. "300.0000/over" once XS1
    // has been received in full.
    add(QStringLiteral("SELECT BILLCODE, CAST(GETEDMONEY AS VARCHAR(30)) || '/' || IIF(ISOVER, 'over', 'open') "
                       "FROM BUSBILL"));
    add(QStringLiteral("SELECT BILLCODE, CAST(GETEDMONEY AS VARCHAR(30)) FROM INITMONEY"));
    add(QStringLiteral("SELECT 'adv-' || CUSCODE, CAST(YSMONEY AS VARCHAR(30)) || '/' || CAST(YFMONEY AS "
                       "VARCHAR(30)) FROM ZLCUSTOM"));
    add(QStringLiteral("SELECT 'bank-' || BANKCODE, CAST(BANKMONEY AS VARCHAR(30)) FROM ZLBANK"));
    return out;
}

// Each test gets a fresh account set, seeded as above. folder is declared before db, so it already
// exists when the constructor's initialiser opens the set.
class Settling : public ::testing::Test {
protected:
    Settling() : db(folder.openAccountSet(QStringLiteral("shop"))) { seed(db); }

    // A saved receipt (SK) or payment (FK) of these lines (document, amount).
    QString save(const char* kind, std::vector<std::pair<const char*, const char*>> lines, bool fromAdvance = false,
                 const char* account = "B1")
    {
        // find is dereferenced without a check, so kind must be a known code such as "SK" or "FK".
        const Settlements::Kind& k = *Settlements::find(QString::fromLatin1(kind));
        SettlementStore::Header h;
        // Each saved bill gets the kind's code, a dot and a running count, so bills saved within
        // one test never share a code.
        h.billCode = k.code + QStringLiteral(".%1").arg(++bills);
        h.date = QDate(2026, 12, 14);
        h.cusCode = QStringLiteral("C1");
        h.bankCode = QString::fromLatin1(account);
        h.fromAdvance = fromAdvance;
        std::vector<Line> stored;
        for (const auto& [document, amount] : lines) {
            const QString number = QString::fromLatin1(document);
            // A number with no document, such as XS9, is still stored, with an empty type text, so
            // confirming can be tested against a missing document.
            const Settlements::Document* doc = Settlements::documentByNumber(k, number);
            stored.push_back(
                {static_cast<int>(stored.size()) + 1, number, doc ? doc->typeText : QString(), d(amount), QString()});
            // The header total is the sum of the lines, e.g. lines of 300 and −50 give 250.
            h.billMoney += d(amount);
        }
        // Saving must succeed in every test. Confirming is a separate step, so the balance rule is
        // tested apart from storing.
        EXPECT_EQ(SettlementStore::insertNew(db, k, h, stored, QStringLiteral("admin"), QStringLiteral("now")),
                  SettlementStore::Outcome::Saved);
        return h.billCode;
    }

    TestProgramFolder folder;
    fb::Database db;
    int bills = 0;
};

// Each case saves, confirms, confirms again, cancels and cancels again one single-line bill,
// comparing every balance with the state before the save. Each case ends cancelled, so every case
// starts from the seeded balances.
TEST_F(Settling, EachDocumentAndSourceMovesItsBalancesAndCancellingPutsThemBack)
{
    struct Case {
        const char* kind;
        const char* document;
        const char* amount;
        bool fromAdvance;
        std::map<std::string, std::string> changed; // after confirming
    };
    // Returns carry negative lines but their settled amount reads positive: −50 on XT1 sets it to
    // 50 and takes 50 out of the account. From an advance the account stays put and the advance
    // moves instead: receipts draw on the first figure (500 to 380 for 120), payments on the
    // second (300 to 150), and a −40 payment return adds to it (300 to 340).
    const Case cases[] = {
        {"SK", "XS1", "300", false, {{"XS1", "300.0000/over"}, {"bank-B1", "300.0000"}}},
        {"SK", "XS1", "120", true, {{"XS1", "120.0000/open"}, {"adv-C1", "380.0000/300.0000"}}},
        {"SK", "XT1", "-50", false, {{"XT1", "50.0000/over"}, {"bank-B1", "-50.0000"}}},
        {"SK", "YS1", "60", true, {{"YS1", "60.0000"}, {"adv-C1", "440.0000/300.0000"}}},
        {"FK", "JH1", "400", false, {{"JH1", "400.0000/over"}, {"bank-B1", "-400.0000"}}},
        {"FK", "TH1", "-40", true, {{"TH1", "40.0000/over"}, {"adv-C1", "500.0000/340.0000"}}},
        {"FK", "YF1", "200", false, {{"YF1", "200.0000"}, {"bank-B1", "-200.0000"}}},
        {"FK", "YF1", "150", true, {{"YF1", "150.0000"}, {"adv-C1", "500.0000/150.0000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.document << " " << c.amount
                                        << (c.fromAdvance ? " from the advance" : " from the account"));
        const auto before = balances(db);
        const QString code = save(c.kind, {{c.document, c.amount}}, c.fromAdvance);
        // Saving alone must leave every balance unchanged.
        EXPECT_EQ(balances(db), before); // saving moves nothing
        ASSERT_EQ(SettlementPosting::confirm(db, code, QStringLiteral("甲")).outcome, Outcome::Done);
        auto expected = before;
        for (const auto& [key, value] : c.changed)
            expected[key] = value;
        EXPECT_EQ(balances(db), expected);
        // The second confirmation reports AlreadyInState. The return to the before state after
        // cancelling shows that it added nothing twice.
        EXPECT_EQ(SettlementPosting::confirm(db, code, QStringLiteral("甲")).outcome, Outcome::AlreadyInState);
        ASSERT_EQ(SettlementPosting::cancel(db, code, QStringLiteral("乙")).outcome, Outcome::Done);
        EXPECT_EQ(balances(db), before);
        // Cancelling twice is refused the same way, and the balances checked just above stay as
        // they were.
        EXPECT_EQ(SettlementPosting::cancel(db, code, QStringLiteral("乙")).outcome, Outcome::AlreadyInState);
    }
}

// A sale and its return on one receipt: 300 in and 50 out leave 250 in the account, both documents
// read over, and the header is marked confirmed with the confirming operator's name.
TEST_F(Settling, ABillAndItsReturnSettleTogether)
{
    const QString code = save("SK", {{"XS1", "300"}, {"XT1", "-50"}});
    ASSERT_EQ(SettlementPosting::confirm(db, code, QStringLiteral("甲")).outcome, Outcome::Done);
    const auto now = balances(db);
    EXPECT_EQ(now.at("XS1"), "300.0000/over");
    EXPECT_EQ(now.at("XT1"), "50.0000/over");
    EXPECT_EQ(now.at("bank-B1"), "250.0000");
    fb::Transaction tr(db);
    const auto header =
        fb::queryOne(tr, QStringLiteral("SELECT ISSH, SHMAN FROM SKFKBILL WHERE BILLCODE=:c"), {{"c", code}});
    EXPECT_TRUE((*header)[0].toBool());
    EXPECT_EQ((*header)[1].toString(), QStringLiteral("甲"));
}

// Each refused confirmation must leave every balance as seeded. A case that is accepted is
// cancelled at once, so the same check still holds for it.
TEST_F(Settling, RefusalsWriteNothing)
{
    const auto before = balances(db);
    struct Case {
        const char* kind;
        std::vector<std::pair<const char*, const char*>> lines;
        bool fromAdvance;
        const char* account;
        Outcome outcome;
        const char* text;
    };
    // The second case is accepted: 300 + 100 − 50 + 0 = 350 from an advance of 500, even with XS1
    // on two lines. The last case needs 301 from a payment advance of 300 and is refused.
    const Case cases[] = {
        {"SK",
         {{"XS1", "10"}, {"XS9", "1"}},
         false,
         "B1",
         Outcome::DocumentMissing,
         "单据“XS9”已不存在，审核没有执行。"},
        {"SK",
         {{"XS1", "300"}, {"YS1", "100"}, {"XT1", "-50"}, {"XS1", "0"}},
         true,
         "B1",
         Outcome::Done,
         nullptr}, // 350 of an advance of 500
        {"SK", {{"XS1", "1"}}, false, "B9", Outcome::AccountMissing, "结算帐户“B9”不存在，审核没有执行。"},
        {"FK",
         {{"JH1", "301"}},
         true,
         "B1",
         Outcome::AdvanceShort,
         "预付款余额不足结算本次单据，请取消使用预付款结算。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.lines.front().first);
        const QString code = save(c.kind, c.lines, c.fromAdvance, c.account);
        const auto result = SettlementPosting::confirm(db, code, QStringLiteral("甲"));
        EXPECT_EQ(result.outcome, c.outcome);
        // Only refusals have a text to check; it is built from the kind and the result together.
        if (c.text)
            EXPECT_EQ(SettlementPosting::refusalText(*Settlements::find(QString::fromLatin1(c.kind)), result),
                      QString::fromUtf8(c.text));
        if (result.outcome == Outcome::Done)
            ASSERT_EQ(SettlementPosting::cancel(db, code, QStringLiteral("甲")).outcome, Outcome::Done);
        EXPECT_EQ(balances(db), before);
    }
}

// Lines above what is still owed are taken whole. 120 on YS1, which owes 100, is recorded as 120.
// XS1 at 301, or at 200 + 200, against 300 stays open rather than over. A −45 payment return on
// TH1, which owes 40, puts 45 into the account.
TEST_F(Settling, ALineLargerThanWhatIsStillOwedIsTakenAsItIs)
{
    const auto before = balances(db);
    struct Case {
        const char* kind;
        std::vector<std::pair<const char*, const char*>> lines;
        std::map<std::string, std::string> changed; // after confirming
    };
    const Case cases[] = {
        {"SK", {{"YS1", "120"}}, {{"YS1", "120.0000"}, {"bank-B1", "120.0000"}}}, // 120 on 100: −20 outstanding
        {"SK", {{"YS1", "10"}, {"XS1", "301"}}, {{"YS1", "10.0000"}, {"XS1", "301.0000/open"}, {"bank-B1", "311.0000"}}},
        {"SK", {{"XS1", "200"}, {"XS1", "200"}}, {{"XS1", "400.0000/open"}, {"bank-B1", "400.0000"}}},
        {"FK", {{"TH1", "-45"}}, {{"TH1", "45.0000/open"}, {"bank-B1", "45.0000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.lines.front().first);
        const QString code = save(c.kind, c.lines);
        ASSERT_EQ(SettlementPosting::confirm(db, code, QStringLiteral("甲")).outcome, Outcome::Done);
        auto expected = before;
        for (const auto& [key, value] : c.changed)
            expected[key] = value;
        EXPECT_EQ(balances(db), expected);
        ASSERT_EQ(SettlementPosting::cancel(db, code, QStringLiteral("甲")).outcome, Outcome::Done);
        EXPECT_EQ(balances(db), before);
    }
}

// Store round trip: 100.5 − 20 gives a header of 80.5, and the second line reads back with the
// return's type text. While the bill is confirmed, replace and remove both answer Confirmed. Only
// after cancelling does remove succeed, and load then finds nothing.
TEST_F(Settling, SavedReceiptsReadBackAndOnlyUnconfirmedOnesChangeOrGo)
{
    const QString code = save("SK", {{"XS1", "100.5"}, {"XT1", "-20"}}, true);
    auto bill = SettlementStore::load(db, code);
    ASSERT_TRUE(bill);
    EXPECT_TRUE(bill->header.fromAdvance);
    EXPECT_EQ(bill->header.billMoney, d("80.5"));
    ASSERT_EQ(bill->lines.size(), 2u);
    EXPECT_EQ(bill->lines[1].typeText, QStringLiteral("销售退货单"));
    EXPECT_EQ(bill->lines[1].amount, d("-20"));
    ASSERT_EQ(SettlementPosting::confirm(db, code, QStringLiteral("甲")).outcome, Outcome::Done);
    EXPECT_EQ(SettlementStore::replace(db, Settlements::receipts(), bill->header, bill->lines, QStringLiteral("a"),
                                       QStringLiteral("now")),
              SettlementStore::Outcome::Confirmed);
    EXPECT_EQ(SettlementStore::remove(db, code), SettlementStore::Removal::Confirmed);
    ASSERT_EQ(SettlementPosting::cancel(db, code, QStringLiteral("甲")).outcome, Outcome::Done);
    EXPECT_EQ(SettlementStore::remove(db, code), SettlementStore::Removal::Removed);
    EXPECT_FALSE(SettlementStore::load(db, code));
}

// Two attachments to one server database act as two workstations. XS1's owed amount is raised to
// 1000 so that every sum below stays open until the last step.
TEST(SettlingOnTwoWorkstations, SettlementsOfOneBillAddUpAndAReceiptAppliesOnce)
{
    FirebirdServer server;
    server.addAccountSet(QStringLiteral("money"));
    fb::Database one = fb::Database::attach(server.params(QStringLiteral("money.FDB")));
    fb::Database two = fb::Database::attach(server.params(QStringLiteral("money.FDB")));
    seed(one);
    exec(one, QStringLiteral("UPDATE BUSBILL SET YSMONEY=1000, BILLMONEY=1000 WHERE BILLCODE='XS1'"));
    // Inserts an unconfirmed receipt straight into the tables, with one line on XS1 of the given
    // amount, bypassing the store.
    const auto receipt = [&](const QString& code, const char* amount) {
        exec(one,
             QStringLiteral("INSERT INTO SKFKBILL (BILLCODE, BILLTYPE, CUSCODE, BANKCODE, BILLMONEY, YSYF, ISSH) "
                            "VALUES (:c, 1, 'C1', 'B1', :m, FALSE, FALSE)"),
             {{"c", code}, {"m", d(amount)}});
        exec(one,
             QStringLiteral("INSERT INTO SKFKBILL_2 (BILLCODE, BUSBILLCODE, BILLTYPE, GETEDMONEY, SH) "
                            "VALUES (:c, 'XS1', '销售送货单', :m, 1)"),
             {{"c", code}, {"m", d(amount)}});
    };
    const int rounds = 10;
    // Ten rounds of two different receipts, 30 and 20, confirmed at once on the two workstations:
    // both must succeed, and neither may hide the other's amount.
    for (int i = 0; i < rounds; ++i) {
        const QString a = QStringLiteral("SK.A%1").arg(i), b = QStringLiteral("SK.B%1").arg(i);
        receipt(a, "30");
        receipt(b, "20");
        // Value-initialised so that each result has a defined value before the lambdas assign it.
        Outcome ra{}, rb{};
        atOnce([&] { ra = SettlementPosting::confirm(one, a, QStringLiteral("甲")).outcome; },
               [&] { rb = SettlementPosting::confirm(two, b, QStringLiteral("乙")).outcome; });
        ASSERT_EQ(ra, Outcome::Done);
        ASSERT_EQ(rb, Outcome::Done);
    }
    // Ten rounds of one receipt confirmed from both workstations at once: exactly one side must
    // report Done, so a receipt is applied only once.
    for (int i = 0; i < rounds; ++i) {
        const QString c = QStringLiteral("SK.C%1").arg(i);
        receipt(c, "1");
        Outcome ra{}, rb{};
        atOnce([&] { ra = SettlementPosting::confirm(one, c, QStringLiteral("甲")).outcome; },
               [&] { rb = SettlementPosting::confirm(two, c, QStringLiteral("乙")).outcome; });
        EXPECT_TRUE((ra == Outcome::Done) != (rb == Outcome::Done)) << i;
    }
    const auto now = balances(one);
    EXPECT_EQ(now.at("XS1"), "510.0000/open"); // 10 × (30 + 20) + 10 × 1
    EXPECT_EQ(now.at("bank-B1"), "510.0000");

    // the last 490 from both at once: both taken, and the relative changes
    // add up to a bill received 490 beyond what it was owed
    receipt(QStringLiteral("SK.D1"), "490");
    receipt(QStringLiteral("SK.D2"), "490");
    Outcome ra{}, rb{};
    atOnce([&] { ra = SettlementPosting::confirm(one, QStringLiteral("SK.D1"), QStringLiteral("甲")).outcome; },
           [&] { rb = SettlementPosting::confirm(two, QStringLiteral("SK.D2"), QStringLiteral("乙")).outcome; });
    EXPECT_EQ(ra, Outcome::Done);
    EXPECT_EQ(rb, Outcome::Done);
    // 510 + 490 + 490 = 1490, beyond the 1000 owed, so XS1 stays open, and the account holds the
    // same 1490.
    EXPECT_EQ(balances(one).at("XS1"), "1490.0000/open");
    EXPECT_EQ(balances(one).at("bank-B1"), "1490.0000");
}

} // namespace
