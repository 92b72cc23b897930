// Advances and daily income and expenses: confirming and cancelling move the
// partner's advance balance and the account, and nothing else.

#include "money/MoneyRecordPosting.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace MoneyRecordPosting;

// Each test opens its own account set in a temporary program folder. db is initialised from
// folder, so folder must stay declared before db: members are built in declaration order.
class MoneyRecords : public ::testing::Test {
protected:
    MoneyRecords() : db(folder.openAccountSet(QStringLiteral("shop")))
    {
        exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, YSMONEY, YFMONEY) VALUES ('C1', '客户甲', 0, 0)");
        // The account starts at 100, so payments and expenses show up as decreases.
        exec("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) VALUES ('B1', '现金', TRUE, 0, "
             "100)");
    }
    void exec(const char* sql, const fb::Params& params = {})
    {
        fb::Transaction tr(db);
        fb::execute(tr, QString::fromUtf8(sql), params);
        tr.commit();
    }
    // "advance receipt/advance payment/account" now.
    std::string balances()
    {
        // Returns "advance receipt/advance payment/account", e.g. "30/0/130" after RS.1 is
        // confirmed.
        fb::Transaction tr(db);
        const auto c = fb::queryOne(tr, QStringLiteral("SELECT YSMONEY, YFMONEY FROM ZLCUSTOM WHERE CUSCODE='C1'"));
        const auto b = fb::queryOne(tr, QStringLiteral("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'"));
        return ((*c)[0].toDecimal().toString() + QLatin1Char('/') + (*c)[1].toDecimal().toString() + QLatin1Char('/')
                + (*b)[0].toDecimal().toString())
            .toStdString();
    }

    TestProgramFolder folder;
    fb::Database db;
};

TEST_F(MoneyRecords, ConfirmingMovesTheBalancesAndCancellingMovesThemBack)
{
    // The partner code is stored with a trailing space, yet the case below expects confirming RS.1
    // to raise C1's advance.
    exec("INSERT INTO YSYFMONEY (BILLCODE, BILLTYPE, CUSCODE, BANKCODE, BILLMONEY, ISSH) VALUES ('RS.1', 1, 'C1 ', "
         "'B1', 30, FALSE)");
    exec("INSERT INTO YSYFMONEY (BILLCODE, BILLTYPE, CUSCODE, BANKCODE, BILLMONEY, ISSH) VALUES ('RF.1', 2, 'C1', "
         "'B1', 20, FALSE)");
    exec("INSERT INTO SZBILL (BILLCODE, SZTYPE, BANKCODE, BILLMONEY, ISSH) VALUES ('SR.1', '日常收入', 'B1', 7.5, "
         "FALSE)");
    exec("INSERT INTO SZBILL (BILLCODE, SZTYPE, BANKCODE, BILLMONEY, ISSH) VALUES ('ZC.1', '日常支出', 'B1', 2.25, "
         "FALSE)");
    struct Case {
        Table table;
        const char* code;
        const char* after; // advance receipt / advance payment / account
    };
    // Type 1 raises the advance receipt and the account (100 + 30); type 2 raises the advance
    // payment and lowers the account (100 − 20). An income adds to the account (100 + 7.5) and an
    // expense subtracts from it (100 − 2.25 = 97.75).
    const Case cases[] = {{Table::Advances, "RS.1", "30/0/130"},
                          {Table::Advances, "RF.1", "0/20/80"},
                          {Table::IncomeExpenses, "SR.1", "0/0/107.5"},
                          {Table::IncomeExpenses, "ZC.1", "0/0/97.75"}};
    // Each case cancels its record back to "0/0/100", so every case starts from the same balances.
    // A second confirm or cancel reports AlreadyInState and moves nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        ASSERT_EQ(confirm(db, c.table, code, QStringLiteral("甲")), Outcome::Done);
        EXPECT_EQ(balances(), c.after);
        EXPECT_EQ(confirm(db, c.table, code, QStringLiteral("甲")), Outcome::AlreadyInState);
        ASSERT_EQ(cancel(db, c.table, code, QStringLiteral("乙")), Outcome::Done);
        EXPECT_EQ(balances(), "0/0/100");
        EXPECT_EQ(cancel(db, c.table, code, QStringLiteral("乙")), Outcome::AlreadyInState);
    }
}

TEST_F(MoneyRecords, ARecordWhoseAccountOrPartnerIsGoneChangesNothing)
{
    exec("INSERT INTO YSYFMONEY (BILLCODE, BILLTYPE, CUSCODE, BANKCODE, BILLMONEY, ISSH) VALUES ('RS.2', 1, 'C1', "
         "'B9', 30, FALSE)");
    exec("INSERT INTO YSYFMONEY (BILLCODE, BILLTYPE, CUSCODE, BANKCODE, BILLMONEY, ISSH) VALUES ('RS.3', 1, 'C9', "
         "'B1', 30, FALSE)");
    // B9 has no account and C9 no partner; each gets its own outcome, and the closing checks show
    // that no balance moved and no record was left marked confirmed.
    EXPECT_EQ(confirm(db, Table::Advances, QStringLiteral("RS.2"), QStringLiteral("甲")), Outcome::AccountMissing);
    EXPECT_EQ(confirm(db, Table::Advances, QStringLiteral("RS.3"), QStringLiteral("甲")), Outcome::PartnerMissing);
    EXPECT_EQ(confirm(db, Table::IncomeExpenses, QStringLiteral("nothing"), QStringLiteral("甲")), Outcome::Missing);
    EXPECT_EQ(balances(), "0/0/100");
    fb::Transaction tr(db);
    EXPECT_EQ(fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM YSYFMONEY WHERE ISSH"))->operator[](0).toInt(), 0);
}

} // namespace
