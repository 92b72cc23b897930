// The trade-bill lists: confirmation, reversal, deletion and the commands
// that need an entry screen or the print screen.

#include "bills/BillScreens.h"
#include "bills/TradeBillStore.h"
#include "bills/Unit_BillList.h"
#include "data/AppContext.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "framework/ScreenRegistry.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Each test gets a ScriptedHost, which answers the list's questions and records its messages for
// the expect* checks in order, and a TestDataModule database. The screen registries are reset on
// both construction and destruction, so entry screens or a print callback registered by one test
// never reach the next.
class TradeBillList : public ::testing::Test {
protected:
    TradeBillList()
    {
        // Starting with no entry screens and no print callback leaves the add, view and print
        // buttons disabled until a test registers them, as
        // CommandsWaitForTheirScreensAndOpenThemWithTheBill relies on.
        BillScreens::clear();
        ScreenRegistry::setPrintBill(nullptr);
        // Pinning today to five days after the bills' date keeps every inserted bill inside the
        // period the lists open with, whatever the real clock says.
        t.dm.today = [] { return QDate(2024, 3, 15); };
        appContext().op.name = QStringLiteral("张三");
    }
    ~TradeBillList() override
    {
        BillScreens::clear();
        ScreenRegistry::setPrintBill(nullptr);
    }

    // Inserts a header dated 2024-03-10 in the main warehouse, with ISOVER always false, plus
    // `lines` identical lines of goods G1 (quantity 2, price 5, amount 10). For example,
    // bill("XS-1", "XS", false, "0", "0", 2) gives a header with two lines totalling quantity 4.
    void bill(const char* code, const char* type, bool confirmed, const char* ys, const char* geted, int lines)
    {
        t.exec(
            QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CKNAME, ISSH, YSMONEY, GETEDMONEY, ISOVER) "
                           "VALUES (:c, :t, '2024-03-10', '主仓库', :s, :ys, :g, FALSE)"),
            {{"c", QString::fromLatin1(code)},
             {"t", QString::fromLatin1(type)},
             {"s", confirmed},
             {"ys", Decimal::parse(QString::fromLatin1(ys))},
             {"g", Decimal::parse(QString::fromLatin1(geted))}});
        for (int i = 0; i < lines; ++i)
            t.exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) "
                                  "VALUES (:c, 'G1', '钢笔', 2, 5, 10)"),
                   {{"c", QString::fromLatin1(code)}});
    }
    // Reads the stock of goods G1, the only goods the helper bills carry, so it shows exactly what
    // confirming or reversing posted.
    Decimal stock() { return t.scalar(QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE SPCODE='G1'")).toDecimal(); }
    // Reads ISSH straight from the database rather than from the list's rows, so it sees what a
    // command actually wrote.
    bool confirmed(const char* code)
    {
        return t
            .scalar(QStringLiteral("SELECT ISSH FROM BUSBILL WHERE BILLCODE=:c"), {{"c", QString::fromLatin1(code)}})
            .toBool();
    }
    // Makes the row with the given bill code current. If no row matches, the current row is left
    // as it was; if several match, the last one wins.
    void select(TfrmBillList& list, const char* code)
    {
        for (int r = 0; r < list.bills().rowCount(); ++r)
            if (list.bills().row(r)[u"BILLCODE"].toString() == QLatin1String(code))
                list.grid->setCurrentRow(r);
    }

    ScriptedHost ui;
    TestDataModule t;
};

// The checks run in sequence on one list, so each step depends on the state the previous one left
// behind.
TEST_F(TradeBillList, ConfirmAndReverseFromTheList)
{
    bill("XS-1", "XS", false, "0", "0", 2);
    bill("XS-2", "XS", false, "30", "0", 0);
    TfrmSXCH list(t.dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("销售送货单管理"));
    ASSERT_EQ(list.bills().rowCount(), 2);

    // XS-2 has a header but no lines, so confirmation is refused with an info message and nothing
    // is posted.
    select(list, "XS-2");
    list.btnConfir->click();
    ui.expectInfo(QStringLiteral("没有单据明细信息，审核失败。"));

    // Confirming XS-1 posts its two lines of quantity 2 as a sale, taking G1 from no stock to -4.
    // Its receivable is 0, so the bill is marked settled at once.
    select(list, "XS-1");
    list.btnConfir->click();
    ui.expectInfo(QStringLiteral("审核成功"));
    EXPECT_TRUE(confirmed("XS-1"));
    EXPECT_EQ(stock(), Decimal::fromInt(-4));
    // nothing to collect: settled at once
    EXPECT_TRUE(t.scalar(QStringLiteral("SELECT ISOVER FROM BUSBILL WHERE BILLCODE='XS-1'")).toBool());

    list.btnConfir->click();
    ui.expectWarning(QStringLiteral("单据已经处于审核状态，不需执行此操作。"));

    // A receipt line pointing at XS-1 blocks reversal, and the bill stays confirmed.
    t.exec(QStringLiteral("INSERT INTO SKFKBILL_2 (BILLCODE, BUSBILLCODE, SH) VALUES ('SK-1', 'XS-1', 0)"));
    list.btnCancel->click();
    ui.expectInfo(QStringLiteral("该单已经进行过销售收款单结算，不能去审。\r\n\r\n请在财务管理菜单-"
                                 "销售收款单中去审并删除与该单据相关的销售收款单后再去审"));
    EXPECT_TRUE(confirmed("XS-1"));

    // With the receipt line gone, reversal succeeds and posts the 4 back, returning G1 stock to 0.
    t.exec(QStringLiteral("DELETE FROM SKFKBILL_2"));
    list.btnCancel->click();
    ui.expectInfo(QStringLiteral("去审核成功"));
    EXPECT_FALSE(confirmed("XS-1"));
    EXPECT_EQ(stock(), Decimal::fromInt(0));
    list.btnCancel->click();
    ui.expectWarning(QStringLiteral("单据已经处于去审核状态，不需执行此操作。"));
    ui.expectNothingMore();
}

// The header is confirmed directly in the database after the list has loaded its rows. The confirm
// command must still notice this and refuse, and the empty STOCKINFO proves nothing was posted
// twice.
TEST_F(TradeBillList, AnotherWorkstationsConfirmationIsNotPostedAgain)
{
    bill("JH-1", "JH", false, "10", "0", 1);
    TfrmCKJH list(t.dm);
    t.exec(QStringLiteral("UPDATE BUSBILL SET ISSH=TRUE WHERE BILLCODE='JH-1'")); // behind the list's back
    list.btnConfir->click();
    ui.expectWarning(QStringLiteral("单据已经处于审核状态，不需执行此操作。"));
    EXPECT_TRUE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM STOCKINFO")).toInt() == 0);
    list.btnDel->click(); // the list now knows it is confirmed
    ui.expectWarning(QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
    ui.expectNothingMore();
}

// The first question is answered no, so the row stays. The second is answered yes, and the header
// and both lines go. On the empty list, delete warns and confirm informs that there is nothing to
// act on.
TEST_F(TradeBillList, DeleteTakesLinesAndHeaderTogether)
{
    bill("TH-1", "TH", false, "0", "0", 2);
    TfrmCKTH list(t.dm);
    ui.queueNo();
    list.btnDel->click();
    ui.expectQuestion(QStringLiteral("是否真的要删除当前选中的单据？"));
    EXPECT_EQ(list.bills().rowCount(), 1);
    ui.queueYes();
    list.btnDel->click();
    ui.expectQuestion(QStringLiteral("是否真的要删除当前选中的单据？"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM BUSBILL_2")).toInt(), 0);
    EXPECT_EQ(list.bills().rowCount(), 0);
    list.btnDel->click();
    ui.expectWarning(QStringLiteral("当前没有记录。"));
    list.btnConfir->click();
    ui.expectInfo(QStringLiteral("当前没有单据。"));
    ui.expectNothingMore();
}

// The cases share one database and run in order. TH-3 is confirmed, so it is refused and kept.
// TH-1 is removed, then reported Missing on a second attempt. TH-9 has a line but no header: it is
// Missing, yet its stray line is gone afterwards.
TEST_F(TradeBillList, RemoveTakesHeaderAndLinesInOneTransaction)
{
    using TradeBillStore::Removal;
    bill("TH-1", "TH", false, "0", "0", 2);
    bill("TH-2", "TH", false, "0", "0", 1);
    bill("TH-3", "TH", true, "0", "0", 1);
    t.exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE) VALUES ('TH-9', 'G1')")); // no header
    const auto count = [this](const char* table, const char* code) {
        return t
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BILLCODE=:c").arg(QString::fromLatin1(table)),
                    {{"c", QString::fromLatin1(code)}})
            .toInt();
    };
    struct Case {
        const char* code;
        Removal outcome;
        int headers; // left afterwards
        int lines;
    };
    const Case cases[] = {
        {"TH-3", Removal::Confirmed, 1, 1},
        {"TH-1", Removal::Removed, 0, 0},
        {"TH-1", Removal::Missing, 0, 0},
        {"TH-9", Removal::Missing, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TradeBillStore::remove(t.db(), QString::fromLatin1(c.code)), c.outcome);
        EXPECT_EQ(count("BUSBILL", c.code), c.headers);
        EXPECT_EQ(count("BUSBILL_2", c.code), c.lines);
    }

    // When the header cannot go, its lines stay too.
    t.exec(QStringLiteral("CREATE EXCEPTION E_KEEP_BILL 'kept'"));
    // The trigger makes every header delete fail. The test expects fb::Error and finds both TH-2's
    // header and its line still there, so the line delete must be undone along with the header.
    t.exec(QStringLiteral("CREATE TRIGGER T_KEEP_BILL FOR BUSBILL BEFORE DELETE AS BEGIN EXCEPTION E_KEEP_BILL; END"));
    EXPECT_THROW((void)TradeBillStore::remove(t.db(), QStringLiteral("TH-2")), fb::Error);
    EXPECT_EQ(count("BUSBILL", "TH-2"), 1);
    EXPECT_EQ(count("BUSBILL_2", "TH-2"), 1);
}

// Every case reuses one list and sets the field, key and exactness before searching. Quotes in the
// key are matched as literal text: "O'Hara" finds XS-1 only as a partial match, while keys shaped
// like SQL conditions find nothing. An empty key returns every bill.
TEST_F(TradeBillList, KeywordSearchFindsQuotesAndPastesNothing)
{
    bill("XS-1", "XS", false, "0", "0", 1);
    bill("XS-2", "XS", false, "0", "0", 1);
    t.exec(QStringLiteral("UPDATE BUSBILL SET BILLNOTE='O''Hara 的货' WHERE BILLCODE='XS-1'"));
    t.exec(QStringLiteral("UPDATE BUSBILL SET BILLNOTE='华联' WHERE BILLCODE='XS-2'"));
    TfrmSXCH list(t.dm);
    struct Case {
        const char* field;
        const char* key;
        bool exact;
        QStringList codes;
    };
    const Case cases[] = {
        {"摘要说明", "O'Hara", false, {"XS-1"}},  {"摘要说明", "O'Hara 的货", true, {"XS-1"}},
        {"摘要说明", "O'Hara", true, {}},         {"摘要说明", "' OR ''='", false, {}},
        {"摘要说明", "x' OR 'x'='x", true, {}},   {"单据编号", "XS-2", true, {"XS-2"}},
        {"摘要说明", "", true, {"XS-1", "XS-2"}}, // no key: every bill of the period
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The field is chosen by its shown title, and the ASSERT stops the case if no such title
        // exists, because an index of -1 would silently search another field.
        list.cbbField->setCurrentIndex(list.cbbField->findText(QString::fromUtf8(c.field)));
        ASSERT_GE(list.cbbField->currentIndex(), 0);
        list.edtKey->setText(QString::fromUtf8(c.key));
        list.chkExact->setChecked(c.exact);
        list.btnSearch->click();
        QStringList codes;
        for (const fb::Row& r : list.bills().rows())
            codes << r[u"BILLCODE"].toString();
        // Sorted so the comparison does not depend on the order the list returns rows in.
        codes.sort();
        EXPECT_EQ(codes, c.codes);
    }
    ui.expectNothingMore();
}

TEST_F(TradeBillList, BillNumbersShowWhole)
{
    const char* const code = "XS.20240310-00012";
    bill(code, "XS", false, "0", "0", 1);
    // The column counts as readable only when it is strictly wider than the pixel width of the
    // code in the grid's own font.
    const auto fits = [code](TfrmSXCH& list) {
        const int column = list.grid->columnIndex(u"BILLCODE");
        const int text = QFontMetrics(list.grid->view()->font()).horizontalAdvance(QString::fromLatin1(code));
        return list.grid->columnWidth(column) > text;
    };
    {
        TfrmSXCH list(t.dm);
        EXPECT_TRUE(fits(list));
        list.grid->setColumnWidth(list.grid->columnIndex(u"BILLCODE"), 30);
        // The 30-pixel layout is saved under the list's object name, which is what the reopened
        // list reads back.
        SaveDBGridCol(t.dm, list.objectName(), *list.grid);
    }
    TfrmSXCH reopened(t.dm); // a column saved too narrow to read is widened again
    EXPECT_TRUE(fits(reopened));
}

// Before registration, add, view and print are disabled. After XT's entry callbacks and the print
// callback are registered, each lambda appends to calls, so the expected list proves both the
// order of the clicks and that the current bill's code reaches them. Editing a confirmed bill is
// refused and records nothing.
TEST_F(TradeBillList, CommandsWaitForTheirScreensAndOpenThemWithTheBill)
{
    bill("XT-1", "XT", true, "0", "0", 1);
    {
        TfrmSXTH list(t.dm);
        EXPECT_FALSE(list.btnAdd->isEnabled());
        EXPECT_FALSE(list.btnView->isEnabled());
        EXPECT_FALSE(list.btnPrint->isEnabled());
    }
    QStringList calls;
    BillScreens::registerEntry(QStringLiteral("XT"),
                               {[&](Tdm&, QWidget*) { calls << QStringLiteral("add"); },
                                [&](Tdm&, QWidget*, const QString& c) { calls << QStringLiteral("edit ") + c; },
                                [&](Tdm&, QWidget*, const QString& c) { calls << QStringLiteral("view ") + c; },
                                {}});
    ScreenRegistry::setPrintBill([&](Tdm&, QWidget*, const QString& kind, const QString& c) {
        calls << QStringLiteral("print ") + kind + QLatin1Char(' ') + c;
    });
    TfrmSXTH list(t.dm);
    list.btnEdit->click();
    ui.expectWarning(QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"));
    list.btnView->click();
    list.btnPrint->click();
    list.btnAdd->click();
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("view XT-1"), QStringLiteral("print XT XT-1"), QStringLiteral("add")}));
    EXPECT_EQ(list.rbSettled, nullptr); // the settled filter belongs to XS and JH
    ui.expectNothingMore();
}

// Only XS-1 is marked settled. Each radio button reloads the list: settled shows XS-1, unsettled
// shows XS-2, and any shows both.
TEST_F(TradeBillList, SettledFilterOfSalesAndPurchases)
{
    bill("XS-1", "XS", true, "10", "10", 1);
    bill("XS-2", "XS", true, "10", "0", 1);
    t.exec(QStringLiteral("UPDATE BUSBILL SET ISOVER=TRUE WHERE BILLCODE='XS-1'"));
    TfrmSXCH list(t.dm);
    ASSERT_NE(list.rbSettled, nullptr);
    list.rbSettled->click();
    ASSERT_EQ(list.bills().rowCount(), 1);
    EXPECT_EQ(list.bills().row(0)[u"BILLCODE"].toString(), QStringLiteral("XS-1"));
    list.rbUnsettled->click();
    ASSERT_EQ(list.bills().rowCount(), 1);
    EXPECT_EQ(list.bills().row(0)[u"BILLCODE"].toString(), QStringLiteral("XS-2"));
    list.rbAnySettled->click();
    EXPECT_EQ(list.bills().rowCount(), 2);
}

} // namespace

namespace {

// Returns the text the grid's model shows for the field's column, that is, after display
// formatting rather than the raw stored value.
QString shown(const TDataGrid& grid, int row, const char* field)
{
    const int column = grid.columnIndex(QString::fromLatin1(field));
    return grid.model()->data(grid.model()->index(row, column)).toString();
}

// A count format of "0." would round the discount 0.85 to 1, yet the line grid must show 0.85.
// ISPRINT appears under its title as a printed label. A hidden column and a width of 333 pixels
// must survive saving and reopening.
TEST_F(TradeBillList, ListsShowDiscountsPrintedStateAndTheSavedLayout)
{
    bill("XS-1", "XS", false, "10", "0", 1);
    t.exec(QStringLiteral("UPDATE BUSBILL SET ISPRINT=TRUE WHERE BILLCODE='XS-1'"));
    t.exec(QStringLiteral("UPDATE BUSBILL_2 SET JK=0.85 WHERE BILLCODE='XS-1'"));
    appContext().settings.countSet = QStringLiteral("0.");
    {
        TfrmSXCH list(t.dm);
        ASSERT_EQ(list.bills().rowCount(), 1);
        const int printed = list.grid->columnIndex(u"ISPRINT");
        ASSERT_GE(printed, 0);
        EXPECT_EQ(list.grid->columnTitle(printed), QStringLiteral("打印状态"));
        EXPECT_EQ(shown(*list.grid, 0, "ISPRINT"), QStringLiteral("已打印"));
        select(list, "XS-1");
        EXPECT_EQ(shown(*list.lineGrid, 0, "JK"), QStringLiteral("0.85")); // not "1" in the count format

        list.grid->setColumnVisible(list.grid->columnIndex(u"CKNAME"), false);
        list.grid->setColumnWidth(list.grid->columnIndex(u"CUSNAME"), 333);
        SaveDBGridCol(t.dm, list.objectName(), *list.grid);
    }
    TfrmSXCH reopened(t.dm);
    EXPECT_FALSE(reopened.grid->isColumnVisible(reopened.grid->columnIndex(u"CKNAME")));
    EXPECT_EQ(reopened.grid->columnWidth(reopened.grid->columnIndex(u"CUSNAME")), 333);
}

} // namespace
