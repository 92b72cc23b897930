// The partner rules on a real account set: what keeps a partner from being
// deleted and the code change that keeps every bill and balance attached.

#include "GoodsTestData.h"
#include "data/fb/Error.h"
#include "masterdata/PartnerRules.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

using namespace GoodsTestData;

namespace {

// Every table whose rows keep a partner in use, with a row for K1.
struct Reference {
    const char* table;
    const char* insert;
};
// Five referring tables, each with one row for K1. They serve both to block deletion and to be
// moved by a code change.
const Reference kReferences[] = {
    {"BUSBILL", "INSERT INTO BUSBILL (BILLCODE, CUSCODE, BILLTYPE) VALUES ('XS.1', 'K1', 'XS')"},
    {"RKBILL", "INSERT INTO RKBILL (BILLCODE, CUSCODE, BILLTYPE) VALUES ('RK.1', 'K1', 'RK')"},
    {"INITMONEY", "INSERT INTO INITMONEY (BILLCODE, BILLTYPE, CUSCODE, BILLMONEY) VALUES ('QC.1', 1, 'K1', 100)"},
    {"YSYFMONEY", "INSERT INTO YSYFMONEY (BILLCODE, CUSCODE, BILLTYPE, BILLMONEY) VALUES ('YS.1', 'K1', 1, 50)"},
    {"SKFKBILL", "INSERT INTO SKFKBILL (BILLCODE, CUSCODE, BILLTYPE) VALUES ('SK.1', 'K1', 1)"},
};

class CustomRules : public ::testing::Test {
protected:
    // K1 is the partner the tests act on; K2 exists so that its code is already taken.
    CustomRules()
    {
        addPartner(t, "K1", "甲公司");
        addPartner(t, "K2", "乙公司");
    }
    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(CustomRules, ABillBalanceAdvanceOrReceiptKeepsAPartnerFromBeingDeleted)
{
    // Each table gets a fresh account set, so only that one row refers to K1.
    for (const Reference& r : kReferences) {
        TestDataModule fresh;
        addPartner(fresh, "K1", "甲公司");
        fresh.exec(QString::fromUtf8(r.insert));
        EXPECT_TRUE(PartnerRules::inUse(fresh.dm, "K1")) << r.table;
        EXPECT_EQ(PartnerRules::remove(fresh.dm, "K1"), PartnerRules::DeleteResult::InUse) << r.table;
        EXPECT_EQ(count(fresh, "SELECT COUNT(*) FROM ZLCUSTOM"), 1) << r.table;
    }
    // The fixture's K1 has no referring row, so it is deleted.
    EXPECT_FALSE(PartnerRules::inUse(t.dm, "K1"));
    EXPECT_EQ(PartnerRules::remove(t.dm, "K1"), PartnerRules::DeleteResult::Deleted);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='K1'"), 0);
    EXPECT_THROW((void)PartnerRules::remove(t.dm, "K1"), fb::Error); // gone meanwhile
}

TEST_F(CustomRules, ANewCodeKeepsBillsBalancesAdvancesAndReceiptsAttached)
{
    // All five referring rows at once.
    for (const Reference& r : kReferences)
        t.exec(r.insert);
    t.exec("UPDATE ZLCUSTOM SET YSMONEY=50, YFMONEY=7 WHERE CUSCODE='K1'");
    // K2's bill must stay with K2 when K1's rows move.
    t.exec("INSERT INTO BUSBILL (BILLCODE, CUSCODE, BILLTYPE) VALUES ('XS.2', 'K2', 'XS')");

    EXPECT_EQ(PartnerRules::changeCode(t.dm, "K1", "K9"), PartnerRules::CodeChange::Changed);
    for (const Reference& r : kReferences) {
        EXPECT_EQ(count(t, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CUSCODE='K9'").arg(r.table)), 1) << r.table;
        EXPECT_EQ(count(t, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CUSCODE='K1'").arg(r.table)), 0) << r.table;
    }
    EXPECT_EQ(t.scalar("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='K9'").toDecimal(), Decimal::fromInt(50));
    EXPECT_EQ(t.scalar("SELECT YFMONEY FROM ZLCUSTOM WHERE CUSCODE='K9'").toDecimal(), Decimal::fromInt(7));
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM BUSBILL WHERE CUSCODE='K2'"), 1);

    // With the code taken nothing moves, and K9 keeps all its rows.
    EXPECT_EQ(PartnerRules::changeCode(t.dm, "K9", "K2"), PartnerRules::CodeChange::CodeTaken);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM INITMONEY WHERE CUSCODE='K9'"), 1);

    // RKBILL keeps codes of 200 characters only: the failure undoes the
    // trade bills already moved.
    EXPECT_THROW((void)PartnerRules::changeCode(t.dm, "K9", QString(700, QLatin1Char('Y'))), fb::Error);
    // Every table and the partner row still use K9.
    for (const Reference& r : kReferences)
        EXPECT_EQ(count(t, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CUSCODE='K9'").arg(r.table)), 1) << r.table;
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='K9'"), 1);
}

TEST_F(CustomRules, SavingAPartnerKeepsItsBalancesAndCreationTime)
{
    // A balance set outside the record must survive the save.
    t.exec("UPDATE ZLCUSTOM SET YSMONEY=12.5 WHERE CUSCODE='K1'");
    PartnerRecord p;
    p.code = "K1";
    p.name = "甲有限公司";
    p.phone = "123";
    p.classId = 2;
    p.inUse = false;
    // The record carries no balances or creation time. The checks below show that the stored ones
    // stay while name and state are written.
    PartnerRules::update(t.dm, p, appContext().op.name);
    EXPECT_EQ(t.scalar("SELECT CUSNAME FROM ZLCUSTOM WHERE CUSCODE='K1'").toString(), "甲有限公司");
    EXPECT_EQ(t.scalar("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='K1'").toDecimal(), Decimal::parse(u"12.5"));
    EXPECT_EQ(t.scalar("SELECT INPUTDATE FROM ZLCUSTOM WHERE CUSCODE='K1'").toString(), "2024-01-02 08:00:00");
    // inUse false is stored as a stopped partner.
    EXPECT_FALSE(t.scalar("SELECT CUSSTATE FROM ZLCUSTOM WHERE CUSCODE='K1'").toBool());
    p.code = "K404";
    // With no row for K404, update throws instead of silently doing nothing.
    EXPECT_THROW(PartnerRules::update(t.dm, p, appContext().op.name), fb::Error);
}

} // namespace
