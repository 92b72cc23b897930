// The goods rules on a real account set: the usage test that guards
// deletion, the code change across every table, and saves that change all or
// nothing.

#include "masterdata/GoodsRules.h"
#include "GoodsTestData.h"
#include "data/fb/Error.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

using namespace GoodsTestData;

namespace {

// Tests GoodsRules directly against a test database: the usage check that guards deletion, the
// code change, the saving of a goods record and the batch updates. Each test starts from three
// enabled goods, G1 to G3. It adds bill-line or stock rows that refer to them, mostly taken from
// kReferences. Failure cases expect the rules to throw fb::Error and then count rows to show that
// nothing was written, which is how the all-or-nothing behaviour is checked.
class GoodsRulesTest : public ::testing::Test {
protected:
    GoodsRulesTest()
    {
        addGoods(t, "G1", "可乐");
        addGoods(t, "G2", "雪碧");
        addGoods(t, "G3", "橙汁");
    }
    int goods(const QString& code) { return count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE=:c", {{"c", code}}); }

    ScriptedHost ui;
    TestDataModule t;
};

// Every table whose rows keep goods in use, with a row referring to G1.
struct Reference {
    // The table name, used in failure messages and to build the count queries.
    const char* table;
    // An insert that adds one row for G1 to that table; the STOCKINFO row has quantity zero.
    const char* insert;
};
const Reference kReferences[] = {
    {"BUSBILL_2", "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME) VALUES ('XS.1', 'G1', '可乐')"},
    {"RKBILL_2", "INSERT INTO RKBILL_2 (BILLCODE, SPCODE, SPNAME) VALUES ('RK.1', 'G1', '可乐')"},
    {"DBBILL_2", "INSERT INTO DBBILL_2 (BILLCODE, SPCODE, SPNAME) VALUES ('DB.1', 'G1', '可乐')"},
    {"PDBILL_2", "INSERT INTO PDBILL_2 (BILLCODE, SPCODE, SPNAME) VALUES ('PD.1', 'G1', '可乐')"},
    {"STOCKINFO", "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('主仓', 'G1', '可乐', 0)"},
};

TEST_F(GoodsRulesTest, AnyBillLineOrStockRowEvenOfQuantityZeroKeepsGoodsFromBeingDeleted)
{
    // Each table gets its own fresh database, so exactly one reference exists at a time.
    for (const Reference& r : kReferences) {
        TestDataModule fresh;
        addGoods(fresh, "G1", "可乐");
        fresh.exec(QString::fromUtf8(r.insert));
        EXPECT_TRUE(GoodsRules::inUse(fresh.dm, {"G1"})) << r.table;
        EXPECT_EQ(GoodsRules::remove(fresh.dm, {"G1"}), GoodsRules::DeleteResult::InUse) << r.table;
        EXPECT_EQ(count(fresh, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='G1'"), 1) << r.table;
    }
    // Without any reference neither G1 nor G2 is in use, so G1 is deleted.
    EXPECT_FALSE(GoodsRules::inUse(t.dm, {"G1", "G2"}));
    EXPECT_EQ(GoodsRules::remove(t.dm, {"G1"}), GoodsRules::DeleteResult::Deleted);
    EXPECT_EQ(goods("G1"), 0);
}

TEST_F(GoodsRulesTest, DeletingSeveralGoodsOfWhichOneIsUsedDeletesNone)
{
    t.exec(kReferences[1].insert); // G1 on a stock-in line
    // The used G1 sits in the middle of the list, and G2 and G3 are kept as well.
    EXPECT_EQ(GoodsRules::remove(t.dm, {"G2", "G1", "G3"}), GoodsRules::DeleteResult::InUse);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO"), 3);
    // goods deleted meanwhile by another workstation: the batch is refused whole
    EXPECT_THROW((void)GoodsRules::remove(t.dm, {"G2", "gone"}), fb::Error);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO"), 3);
    // With both codes present and unused, both are deleted and only G1 is left.
    EXPECT_EQ(GoodsRules::remove(t.dm, {"G2", "G3"}), GoodsRules::DeleteResult::Deleted);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO"), 1);
}

TEST_F(GoodsRulesTest, ANewCodeMovesEveryLineStockRowAndTheGoodsRow)
{
    for (const Reference& r : kReferences)
        t.exec(r.insert);
    // A line for G2 shows that the change touches only G1's rows.
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE) VALUES ('XS.2', 'G2')");

    // Afterwards each of the five referencing tables and ZLSPINFO hold G9 and no G1.
    EXPECT_EQ(GoodsRules::changeCode(t.dm, "G1", "G9"), GoodsRules::CodeChange::Changed);
    for (const Reference& r : kReferences) {
        EXPECT_EQ(count(t, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='G9'").arg(r.table)), 1) << r.table;
        EXPECT_EQ(count(t, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='G1'").arg(r.table)), 0) << r.table;
    }
    EXPECT_EQ(goods("G9"), 1);
    EXPECT_EQ(goods("G1"), 0);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM BUSBILL_2 WHERE SPCODE='G2'"), 1);

    // a code already taken changes nothing
    EXPECT_EQ(GoodsRules::changeCode(t.dm, "G9", "G2"), GoodsRules::CodeChange::CodeTaken);
    // G9's goods row and its stock row both stay as they were.
    EXPECT_EQ(goods("G9"), 1);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='G9'"), 1);
}

TEST_F(GoodsRulesTest, ACodeChangeThatFailsHalfWayChangesNothing)
{
    for (const Reference& r : kReferences)
        t.exec(r.insert);
    // Bill lines take a code of 1600 bytes, the stock key only 1500.
    const QString longCode = QString(1600, QLatin1Char('X'));
    // Only some tables can hold the long code, so the change fails partway; every table still
    // holding G1 afterwards shows that nothing stayed written.
    EXPECT_THROW((void)GoodsRules::changeCode(t.dm, "G1", longCode), fb::Error);
    for (const Reference& r : kReferences)
        EXPECT_EQ(count(t, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='G1'").arg(r.table)), 1) << r.table;
    EXPECT_EQ(goods("G1"), 1);
}

// Builds an edit of G1 with the given name, category 3, new attributes and prices.
GoodsRecord edited(const QString& name)
{
    GoodsRecord g;
    g.code = "G1";
    g.name = name;
    g.kg = "2L";
    g.dw = "瓶";
    g.sn = "690";
    g.pinPai = "百事";
    g.color = "红";
    g.classId = 3;
    g.inPrice = Decimal::parse(u"2.5");
    g.outPrice = Decimal::parse(u"3.5");
    return g;
}

TEST_F(GoodsRulesTest, SavingGoodsUpdatesTheStockCopiesButNotTheBillLines)
{
    t.exec(kReferences[0].insert);
    t.exec(kReferences[4].insert);
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('分仓', 'G1', '可乐', 3)");
    // Both stock rows of G1 get the new name and attributes whatever their quantity, the bill line
    // keeps its old name, and OPERMAN takes the user passed in.
    GoodsRules::update(t.dm, edited("百事可乐"), QStringLiteral("admin"));
    EXPECT_EQ(t.scalar("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='G1'").toString(), "百事可乐");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='G1' AND SPNAME='百事可乐' AND SPKG='2L' AND "
                       "SPDW='瓶' AND SPSN='690' AND SPPINPAI='百事' AND SPCOLOR='红'"),
              2);
    EXPECT_EQ(t.scalar("SELECT SPNAME FROM BUSBILL_2 WHERE SPCODE='G1'").toString(), "可乐");
    EXPECT_EQ(t.scalar("SELECT OPERMAN FROM ZLSPINFO WHERE SPCODE='G1'").toString(), "admin");
}

TEST_F(GoodsRulesTest, ASaveWhoseStockCopyFailsLeavesTheGoodsRowUnchanged)
{
    t.exec(kReferences[4].insert);
    // The goods name takes 1800 bytes, the stock copy only 1500.
    EXPECT_THROW(GoodsRules::update(t.dm, edited(QString(600, QChar(0x6C34))), QStringLiteral("admin")), fb::Error);
    // The category staying 1 shows that the whole update was undone, not just the name.
    EXPECT_EQ(t.scalar("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='G1'").toString(), "可乐");
    EXPECT_EQ(t.scalar("SELECT CLASSID FROM ZLSPINFO WHERE SPCODE='G1'").toInt(), 1);
    EXPECT_EQ(t.scalar("SELECT SPNAME FROM STOCKINFO WHERE SPCODE='G1'").toString(), "可乐");
    // goods deleted meanwhile: the save says so instead of changing nothing silently
    GoodsRecord gone = edited("x");
    gone.code = "G404";
    EXPECT_THROW(GoodsRules::update(t.dm, gone, QStringLiteral("admin")), fb::Error);
}

TEST_F(GoodsRulesTest, BatchUpdatesChangeTheListedGoodsOrNoneAtAll)
{
    // Each batch setter changes only the listed codes: two goods disabled, G1's upper limit, G2's
    // lower limit, and G1 and G3 moved to category 4.
    GoodsRules::setState(t.dm, {"G1", "G2"}, false);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=FALSE"), 2);
    GoodsRules::setUpperLimit(t.dm, {"G1"}, Decimal::fromInt(100));
    GoodsRules::setLowerLimit(t.dm, {"G2"}, Decimal::parse(u"1.5"));
    GoodsRules::setClass(t.dm, {"G1", "G3"}, 4);
    EXPECT_EQ(t.scalar("SELECT SPHI FROM ZLSPINFO WHERE SPCODE='G1'").toDecimal(), Decimal::fromInt(100));
    EXPECT_EQ(t.scalar("SELECT SPLOW FROM ZLSPINFO WHERE SPCODE='G2'").toDecimal(), Decimal::parse(u"1.5"));
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE CLASSID=4"), 2);

    // A missing code makes setState throw, and G3, listed with it, stays enabled.
    EXPECT_THROW(GoodsRules::setState(t.dm, {"G3", "gone"}, false), fb::Error);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='G3' AND SPSTATE=TRUE"), 1);

    // Digits are kept as they are in the pinyin code, as 5HDC shows.
    GoodsRules::writePinyinCodes(t.dm, {{"G1", "可口可乐"}, {"G2", "5号电池"}});
    EXPECT_EQ(t.scalar("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='G1'").toString(), "KKKL");
    EXPECT_EQ(t.scalar("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='G2'").toString(), "5HDC");
}

} // namespace
