// "系统初始化": which tables the choices tick, what a clearing empties and
// keeps, and the balance resets that follow the business-data choice.

#include "app/DataClearing.h"
#include "app/Operators.h"
#include "app/Unit_InitSys.h"
#include "data/Decimal.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

// Master-data tables. kMaster followed by kBusiness must equal DataClearing::tables() name for
// name and in order, so a table's place in these lists is also its row in the dialog's list.
const QStringList kMaster = {
    QStringLiteral("ZLTYPE"),     QStringLiteral("ZLCKINFO"),      QStringLiteral("ZLEMPLOYEECLASS"),
    QStringLiteral("ZLEMPLOYEE"), QStringLiteral("ZLCUSTOMCLASS"), QStringLiteral("ZLCUSTOM"),
    QStringLiteral("ZLSPCLASS"),  QStringLiteral("ZLSPINFO"),      QStringLiteral("ZLBANK")};
// Business tables: the business-data choice must tick exactly these and no master table. A
// completed clearing must leave each of them empty with the status 已清除.
const QStringList kBusiness = {QStringLiteral("BUSBILL"),   QStringLiteral("BUSBILL_2"), QStringLiteral("RKBILL"),
                               QStringLiteral("RKBILL_2"),  QStringLiteral("PDBILL"),    QStringLiteral("PDBILL_2"),
                               QStringLiteral("DBBILL"),    QStringLiteral("DBBILL_2"),  QStringLiteral("INITMONEY"),
                               QStringLiteral("YSYFMONEY"), QStringLiteral("SKFKBILL"),  QStringLiteral("SKFKBILL_2"),
                               QStringLiteral("SZBILL"),    QStringLiteral("STOCKINFO")};
// What no clearing may touch.
const QStringList kKept = {QStringLiteral("ZLUSERINFO"),  QStringLiteral("ZLUSERMODULE"),
                           QStringLiteral("ZLFUNMODULE"), QStringLiteral("ZLCOMPANY"),
                           QStringLiteral("REPORTS"),     QStringLiteral("SYSFIELDINFO")};
// Text of the row a completed clearing writes to TABLE_EX2.FIELD04. logEntries counts rows with
// it: 1 after a clearing, 0 after a refusal, a cancel or a failure.
const QString kLogText = QStringLiteral("执行了数据初始化清除操作");
// The confirmation question that the start button must raise before anything is deleted.
const QString kAsk = QStringLiteral("是否真的要执行此操作，数据将不能再恢复，继续吗？");
// Information shown once a clearing has gone through.
const QString kDone = QStringLiteral("数据清除完成。");

// Finds a table's row in the dialog by its place in DataClearing::tables(), ignoring case. With an
// unknown name the test is marked failed but goes on, and row 0 is returned so the later checks
// still run.
int rowOf(const QString& table)
{
    const auto& all = DataClearing::tables();
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
        if (all[i].name.compare(table, Qt::CaseInsensitive) == 0)
            return i;
    ADD_FAILURE() << "no such entry " << table.toStdString();
    return 0;
}

// Runs the clearing, answering "是".
void start(TfrmInitSys& dlg, ScriptedHost& ui)
{
    // The yes answer is queued before the click, in the same way the cancel case queues its no, so
    // the scripted host has it when the question comes.
    ui.queueYes();
    dlg.btnStart()->click();
    // Checked after the click: the host must have been asked kAsk and no other question.
    ui.expectQuestion(kAsk);
}

// Each test gets its own TestDataModule. The constructor seeds one row into every master and
// business table and counts the kept tables before any dialog runs.
class DataClearingTest : public ::testing::Test {
protected:
    DataClearingTest()
    {
        // Balances are nonzero so the resets can be seen: C00001 has YSMONEY 50 and YFMONEY 30,
        // C00002 has YSMONEY 10, and bank B01 has INITMONEY 1000 and BANKMONEY 250.
        const char* const rows[] = {
            "INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('现金', 1)",
            "INSERT INTO ZLCKINFO (CKNAME) VALUES ('总仓')",
            "INSERT INTO ZLEMPLOYEECLASS (CLASSNAME) VALUES ('销售部')",
            "INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES ('E00001', '张三')",
            "INSERT INTO ZLCUSTOMCLASS (CLASSNAME) VALUES ('批发')",
            "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, YSMONEY, YFMONEY) VALUES ('C00001', '甲', 50, 30)",
            "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, YSMONEY, YFMONEY) VALUES ('C00002', '乙', 10, 0)",
            "INSERT INTO ZLSPCLASS (CLASSNAME) VALUES ('饮料')",
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('S00001', '可乐')",
            "INSERT INTO ZLBANK (BANKCODE, BANKNAME, INITMONEY, BANKMONEY) VALUES ('B01', '现金', 1000, 250)",
            "INSERT INTO BUSBILL (BILLCODE) VALUES ('XS.20240305-00001')",
            "INSERT INTO BUSBILL_2 (BILLCODE) VALUES ('XS.20240305-00001')",
            "INSERT INTO RKBILL (BILLCODE) VALUES ('RK.20240305-00001')",
            "INSERT INTO RKBILL_2 (BILLCODE) VALUES ('RK.20240305-00001')",
            "INSERT INTO PDBILL (BILLCODE) VALUES ('PD.20240305-00001')",
            "INSERT INTO PDBILL_2 (BILLCODE) VALUES ('PD.20240305-00001')",
            "INSERT INTO DBBILL (BILLCODE) VALUES ('DB.20240305-00001')",
            "INSERT INTO DBBILL_2 (BILLCODE) VALUES ('DB.20240305-00001')",
            "INSERT INTO INITMONEY (BILLCODE, BILLTYPE) VALUES ('QC.1', 1)",
            "INSERT INTO YSYFMONEY (BILLCODE) VALUES ('YS.1')",
            "INSERT INTO SKFKBILL (BILLCODE) VALUES ('SK.20240305-00001')",
            "INSERT INTO SKFKBILL_2 (BILLCODE) VALUES ('SK.20240305-00001')",
            "INSERT INTO SZBILL (BILLCODE) VALUES ('SZ.1')",
            "INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('总仓', 'S00001')",
        };
        // fromUtf8 is needed because the statements hold Chinese text in plain char literals.
        for (const char* sql : rows)
            t.exec(QString::fromUtf8(sql));
        // Counts taken before any clearing, which expectKeptTablesUntouched compares against
        // later.
        for (const QString& table : kKept)
            kept[table] = count(table);
        // The seed adds nothing to these tables, so they must already hold rows. Otherwise a
        // clearing that wrongly emptied them would still compare 0 with 0.
        EXPECT_GT(kept[QStringLiteral("ZLUSERINFO")], 0);
        EXPECT_GT(kept[QStringLiteral("ZLCOMPANY")], 0);
    }

    // Builds the query by joining strings, so only fixed table names from this file are passed in.
    int count(const QString& table) { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // The log text is bound as :t rather than pasted into the SQL.
    int logEntries()
    {
        return t
            .scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04=:t"),
                    {{QStringLiteral("t"), kLogText}})
            .toInt();
    }
    // Goes through Decimal::toString, so whole amounts compare without decimals: BANKMONEY 250
    // reads as "250" and a reset one as "0".
    QString money(const QString& sql) { return t.scalar(sql).toDecimal().toString(); }
    void expectKeptTablesUntouched()
    {
        // Streams the table name so a failure shows which kept table changed.
        for (const QString& table : kKept)
            EXPECT_EQ(count(table), kept[table]) << table.toStdString();
    }
    // Ticked entries by table name.
    static QStringList tickedNames(const TfrmInitSys& dlg)
    {
        // Names are upper-cased to compare with kMaster and kBusiness. Entry i of ticked() is row
        // i of DataClearing::tables(), so the result keeps list order.
        QStringList names;
        const std::vector<bool> ticks = dlg.ticked();
        for (std::size_t i = 0; i < ticks.size(); ++i)
            if (ticks[i])
                names << DataClearing::tables()[i].name.toUpper();
        return names;
    }
    // t holds this test's database; kept maps each kKept table to its row count before the test.
    TestDataModule t;
    std::map<QString, int> kept;
};

TEST_F(DataClearingTest, OpensCollapsedWithNothingTicked)
{
    // The host records every message the dialog raises, so expectNothingMore can prove that only
    // opening and folding happened.
    ScriptedHost ui;
    TfrmInitSys dlg(t.dm);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("系统初始化"));
    // Opens folded at 198 pixels with the table list hidden; the advanced button unfolds it to
    // 603.
    EXPECT_EQ(dlg.height(), 198);
    EXPECT_FALSE(dlg.lvTables()->isVisible());
    EXPECT_EQ(dlg.btnStart()->text(), QStringLiteral("开始清除(&Y)"));
    EXPECT_EQ(dlg.btnAdvanced()->text(), QStringLiteral("高级选项>>"));
    EXPECT_EQ(dlg.rbAll()->text(), QStringLiteral("全选"));
    EXPECT_EQ(dlg.rbNone()->text(), QStringLiteral("全不选"));
    EXPECT_EQ(dlg.rbBusiness()->text(), QStringLiteral("清空业务数据，保留基础资料"));
    EXPECT_EQ(dlg.rbAllData()->text(), QStringLiteral("清空系统所有数据"));
    for (QRadioButton* r : {dlg.rbAll(), dlg.rbNone(), dlg.rbBusiness(), dlg.rbAllData()})
        EXPECT_FALSE(r->isChecked());
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("lblBusinessNote"))->text(),
              QStringLiteral("说明：此项操作会清空销售送货单、收款单等，只保留基础资料信息"));
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("lblAllDataNote"))->text(),
              QStringLiteral("说明：此项操作将清空所有系统数据，操作前请谨慎"));

    QTreeWidget* list = dlg.lvTables();
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("表名描述"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("状态"));
    // 23 rows, one per table: 9 master and 14 business. Row 8 is the last master table (ZLBANK)
    // and row 22 the last business table (STOCKINFO).
    ASSERT_EQ(list->topLevelItemCount(), 23);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("清空基础类型表"));
    EXPECT_EQ(list->topLevelItem(8)->text(0), QStringLiteral("清空结算帐户"));
    EXPECT_EQ(list->topLevelItem(22)->text(0), QStringLiteral("清空库存表"));
    EXPECT_TRUE(tickedNames(dlg).isEmpty());
    // Only the first item is checked: its text can't be edited in place.
    EXPECT_FALSE(list->topLevelItem(0)->flags() & Qt::ItemIsEditable);

    dlg.btnAdvanced()->click();
    EXPECT_EQ(dlg.height(), 603);
    EXPECT_TRUE(list->isVisible());
    dlg.btnAdvanced()->click();
    EXPECT_EQ(dlg.height(), 198);
    EXPECT_FALSE(list->isVisible());
    ui.expectNothingMore();
}

TEST_F(DataClearingTest, ChoicesTickTheirTables)
{
    ScriptedHost ui;
    TfrmInitSys dlg(t.dm);
    // The full list is master data then business data, the same order the "全选" and "清空系统所有数据"
    // choices must tick.
    const QStringList everything = kMaster + kBusiness;
    // the list is in deletion order: master data first, then the bills
    QStringList listed;
    for (const auto& table : DataClearing::tables())
        listed << table.name.toUpper();
    EXPECT_EQ(listed, everything);

    dlg.rbAll()->click();
    EXPECT_EQ(tickedNames(dlg), everything);
    dlg.rbNone()->click();
    EXPECT_TRUE(tickedNames(dlg).isEmpty());
    // Row 0 (ZLTYPE) is ticked by hand first. After the business choice it must be unticked, so a
    // choice replaces the ticks instead of adding to them.
    dlg.setTicked(0, true);
    dlg.rbBusiness()->click();
    EXPECT_EQ(tickedNames(dlg), kBusiness);
    dlg.rbAllData()->click();
    EXPECT_EQ(tickedNames(dlg), everything);
    ui.expectNothingMore();
}

TEST_F(DataClearingTest, BusinessDataGoesMasterDataStays)
{
    ScriptedHost ui;
    TfrmInitSys dlg(t.dm);
    // Master counts before clearing. They must come out equal and still above zero.
    std::map<QString, int> master;
    for (const QString& table : kMaster)
        master[table] = count(table);
    dlg.rbBusiness()->click();
    start(dlg, ui);
    ui.expectInfo(kDone);
    ui.expectNothingMore();

    for (const QString& table : kMaster) {
        EXPECT_EQ(count(table), master[table]) << table.toStdString();
        EXPECT_GT(count(table), 0) << table.toStdString();
        // Untouched rows keep an empty status, not 已清除.
        EXPECT_EQ(dlg.statusOf(rowOf(table)), QString()) << table.toStdString();
    }
    for (const QString& table : kBusiness) {
        EXPECT_EQ(count(table), 0) << table.toStdString();
        EXPECT_EQ(dlg.statusOf(rowOf(table)), QStringLiteral("已清除")) << table.toStdString();
    }
    // Both customers' YSMONEY and YFMONEY are reset: 50/30 and 10/0 become 0.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLCUSTOM WHERE YSMONEY<>0 OR YFMONEY<>0")).toInt(), 0);
    // BANKMONEY goes from 250 to 0, while INITMONEY stays 1000 because it is the account's opening
    // amount.
    EXPECT_EQ(money(QStringLiteral("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B01'")), QStringLiteral("0"));
    EXPECT_EQ(money(QStringLiteral("SELECT INITMONEY FROM ZLBANK WHERE BANKCODE='B01'")), QStringLiteral("1000"));
    expectKeptTablesUntouched();
    // One clearing writes exactly one log row.
    EXPECT_EQ(logEntries(), 1);
}

TEST_F(DataClearingTest, AllDataKeepsOperatorsRightsAndCompany)
{
    ScriptedHost ui;
    TfrmInitSys dlg(t.dm);
    dlg.rbAllData()->click();
    start(dlg, ui);
    ui.expectInfo(kDone);
    ui.expectNothingMore();
    // Every listed table is emptied and marked, master data included.
    for (const QString& table : kMaster + kBusiness) {
        EXPECT_EQ(count(table), 0) << table.toStdString();
        EXPECT_EQ(dlg.statusOf(rowOf(table)), QStringLiteral("已清除")) << table.toStdString();
    }
    expectKeptTablesUntouched();
    EXPECT_EQ(logEntries(), 1);
    // The admin login still works with an empty password, so the operator data in kKept is left as
    // it was.
    EXPECT_TRUE(Operators::checkLogin(t.dm, QStringLiteral("admin"), QString()).has_value());
}

TEST_F(DataClearingTest, NothingTickedOrNoChangesNothing)
{
    // Counts before either attempt; neither may delete anything.
    std::map<QString, int> before;
    for (const QString& table : kMaster + kBusiness)
        before[table] = count(table);
    {
        // With nothing ticked the dialog only warns. No question is asked, so no answer is queued.
        SCOPED_TRACE("nothing ticked");
        ScriptedHost ui;
        TfrmInitSys dlg(t.dm);
        start(dlg, ui);
        ui.expectWarning(QStringLiteral("至少要选中一个项目。"));
        ui.expectNothingMore();
    }
    {
        // Answering no to the question must end the run with no information message and leave
        // every row's status empty.
        SCOPED_TRACE("否");
        ScriptedHost ui;
        TfrmInitSys dlg(t.dm);
        dlg.rbAllData()->click();
        ui.queueNo();
        dlg.btnStart()->click();
        ui.expectQuestion(kAsk);
        ui.expectNothingMore();
        for (int i = 0; i < dlg.lvTables()->topLevelItemCount(); ++i)
            EXPECT_EQ(dlg.statusOf(i), QString());
    }
    for (const QString& table : kMaster + kBusiness)
        EXPECT_EQ(count(table), before[table]) << table.toStdString();
    // The bank balance also stays at 250: with the no answer, no reset has run.
    EXPECT_EQ(money(QStringLiteral("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B01'")), QStringLiteral("250"));
    // Neither the refusal nor the cancel writes a log row.
    EXPECT_EQ(logEntries(), 0);
}

// The account movements are reset only when every table they came from
// (advances, receipts and payments, income and expenses) was cleared.
TEST(DataClearingRule, BalanceResetsFollowWhatWasCleared)
{
    // One scenario: which row to untick after the business choice, and the balances expected
    // afterwards.
    struct Case {
        const char* name;
        QString untick;   // unticked in the list before starting
        QString dropped;  // made to fail
        QString advances; // YSMONEY of C00001 afterwards
        // BANKMONEY of B01 afterwards; it starts at 250.
        QString movements;
    };
    // Unticking SZBILL keeps BANKMONEY at 250 but still resets YSMONEY. Unticking YSYFMONEY keeps
    // both the 50 and the 250.
    const Case cases[] = {
        {"all three cleared", {}, {}, QStringLiteral("0"), QStringLiteral("0")},
        {"income unticked", QStringLiteral("SZBILL"), {}, QStringLiteral("0"), QStringLiteral("250")},
        {"advances unticked", QStringLiteral("YSYFMONEY"), {}, QStringLiteral("50"), QStringLiteral("250")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, so one case's clearing can't empty the tables the next
        // case needs.
        TestDataModule fresh;
        // The tables seeded here are only the ones whose outcome is asserted below, plus a
        // customer and an account to reset.
        for (const char* sql : {"INSERT INTO ZLCUSTOM (CUSCODE, YSMONEY, YFMONEY) VALUES ('C00001', 50, 30)",
                                "INSERT INTO ZLBANK (BANKCODE, INITMONEY, BANKMONEY) VALUES ('B01', 1000, 250)",
                                "INSERT INTO SZBILL (BILLCODE) VALUES ('SZ.1')",
                                "INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('总仓', 'S00001')",
                                "INSERT INTO SKFKBILL_2 (BILLCODE) VALUES ('SK.1')"})
            fresh.exec(QString::fromUtf8(sql));
        if (!c.dropped.isEmpty())
            fresh.exec(QStringLiteral("DROP TABLE ") + c.dropped);

        ScriptedHost ui;
        TfrmInitSys dlg(fresh.dm);
        // The business choice first, then one row unticked by hand; the choice doesn't re-tick it
        // at start.
        dlg.rbBusiness()->click();
        if (!c.untick.isEmpty())
            dlg.setTicked(rowOf(c.untick), false);
        start(dlg, ui);
        ui.expectInfo(kDone);
        ui.expectNothingMore();

        if (!c.dropped.isEmpty()) {
            EXPECT_EQ(dlg.statusOf(rowOf(c.dropped)), QStringLiteral("已失败"));
        }
        if (!c.untick.isEmpty()) {
            // An unticked row is skipped and keeps an empty status.
            EXPECT_EQ(dlg.statusOf(rowOf(c.untick)), QString());
        }
        // later tables are cleared all the same
        for (const QString& table : {QStringLiteral("SKFKBILL_2"), QStringLiteral("STOCKINFO")}) {
            EXPECT_EQ(dlg.statusOf(rowOf(table)), QStringLiteral("已清除"));
            EXPECT_EQ(fresh.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), 0);
        }
        // YSMONEY starts at 50, so "0" means it was reset and "50" means it was left alone.
        EXPECT_EQ(
            fresh.scalar(QStringLiteral("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C00001'")).toDecimal().toString(),
            c.advances);
        EXPECT_EQ(
            fresh.scalar(QStringLiteral("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B01'")).toDecimal().toString(),
            c.movements);
        // INITMONEY is never reset in any case.
        EXPECT_EQ(
            fresh.scalar(QStringLiteral("SELECT INITMONEY FROM ZLBANK WHERE BANKCODE='B01'")).toDecimal().toString(),
            QStringLiteral("1000"));
    }
}

// One table that cannot be cleared: the clearing is one transaction, so
// nothing is cleared and no balance is reset, and the user is told even with
// the list folded away.
TEST(DataClearingRule, AFailingTableLeavesEverythingAsItWas)
{
    // SKFKBILL is dropped so deleting from it fails, while the tables listed before and after it
    // hold one row each.
    TestDataModule fresh;
    for (const char* sql :
         {"INSERT INTO ZLCUSTOM (CUSCODE, YSMONEY, YFMONEY) VALUES ('C00001', 50, 30)",
          "INSERT INTO ZLBANK (BANKCODE, INITMONEY, BANKMONEY) VALUES ('B01', 1000, 250)",
          "INSERT INTO SZBILL (BILLCODE) VALUES ('SZ.1')", "INSERT INTO YSYFMONEY (BILLCODE) VALUES ('YS.1')",
          "INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('总仓', 'S00001')",
          "INSERT INTO SKFKBILL_2 (BILLCODE) VALUES ('SK.1')"})
        fresh.exec(QString::fromUtf8(sql));
    fresh.exec(QStringLiteral("DROP TABLE SKFKBILL"));

    ScriptedHost ui;
    TfrmInitSys dlg(fresh.dm);
    dlg.rbBusiness()->click();
    // The list is still folded, so the failure must reach the user through a message and not only
    // through the row status.
    ASSERT_FALSE(dlg.lvTables()->isVisible());
    start(dlg, ui);
    // Only the start of the message is fixed; the database's own error text follows it.
    ui.expectErrorStartingWith(QStringLiteral("数据清除失败，没有清除任何数据。错误信息："));
    ui.expectNothingMore();

    // Only the failing row shows 已失败. Rows that were deleted before it in the same transaction
    // show nothing, since the rollback undid them.
    for (int i = 0; i < dlg.lvTables()->topLevelItemCount(); ++i)
        EXPECT_EQ(dlg.statusOf(i), i == rowOf(QStringLiteral("SKFKBILL")) ? QStringLiteral("已失败") : QString()) << i;
    // Tables on both sides of SKFKBILL in the list still have their row.
    for (const QString& table : {QStringLiteral("SZBILL"), QStringLiteral("YSYFMONEY"), QStringLiteral("STOCKINFO"),
                                 QStringLiteral("SKFKBILL_2")})
        EXPECT_EQ(fresh.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), 1) << table.toStdString();
    // Neither the customer nor the bank balance is reset after a rolled-back clearing.
    EXPECT_EQ(
        fresh.scalar(QStringLiteral("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C00001'")).toDecimal().toString(),
        QStringLiteral("50"));
    EXPECT_EQ(fresh.scalar(QStringLiteral("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B01'")).toDecimal().toString(),
              QStringLiteral("250"));
    EXPECT_EQ(fresh
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04=:t"),
                          {{QStringLiteral("t"), kLogText}})
                  .toInt(),
              0)
        << "nothing to log";
}

} // namespace
