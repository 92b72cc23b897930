// The stock view as the user drives it: narrowing, colours, the maintenance
// commands and their messages, the tips and the warning book.

#include "StockFixture.h"
#include "app/Screens.h"
#include "app/UnitMain.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/FormWidgets.h"
#include "reports/stock/Unit_ShowStockWarning.h"
#include "reports/stock/Unit_ViewStock.h"
#include "support/ScriptedHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Each test builds a TfrmViewStock on the fixture's data after the constructor has reset the
// display settings. The ScriptedHost member stands in for the screen's message boxes. Answers are
// queued before a command, and each expect call afterwards checks the next message the command
// showed, in order.
class ViewStockScreen : public StockFixture {
protected:
    ViewStockScreen()
    {
        SysSettings& s = appContext().settings;
        // At 0, rows with quantity 0 stay listed. NarrowsByClassWarehouseAndSearch sets it to 1
        // and refreshes, which hides the zero row it added.
        s.iShowZero = 0;
        s.spState = 0;
        s.iPageSize = 50;
        // With a two-decimal price format, a typed cost of 6.255 is stored as 6.26 in
        // CostCommandsNeedARowAndANumber.
        s.priceSet = QStringLiteral("0.00");
        s.countSet = QStringLiteral("0.");
    }
    // Builds "warehouse/code" strings in grid order, so a comparison with a list checks both which
    // rows are shown and their order.
    QStringList shown(TfrmViewStock& f)
    {
        QStringList out;
        for (const fb::Row& r : f.rows().rows())
            out << r[u"CKNAME"].toString() + u'/' + r[u"SPCODE"].toString();
        return out;
    }
    // Every matching row becomes current in turn, so the last match wins. If nothing matches, the
    // current row stays where it was and the next command acts on that row.
    static void select(TfrmViewStock& f, const char* warehouse, const char* code)
    {
        for (int r = 0; r < f.rows().rowCount(); ++r)
            if (f.rows().row(r)[u"CKNAME"].toString() == QString::fromUtf8(warehouse)
                && f.rows().row(r)[u"SPCODE"].toString() == QLatin1String(code))
                f.grid->setCurrentRow(r);
    }
    ScriptedHost ui;
};

TEST_F(ViewStockScreen, NarrowsByClassWarehouseAndSearch)
{
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('分仓', 'G5', 0)");
    // A negative quantity must survive the zero filter below, which hides only rows equal to 0.
    t.exec("UPDATE STOCKINFO SET SPQTY=-1 WHERE CKNAME='主仓库' AND SPCODE='G2'");
    TfrmViewStock f(t.dm);
    EXPECT_EQ(f.windowTitle(), u"库存查看");
    EXPECT_EQ(shown(f), QStringList({"主仓库/G1", "主仓库/G2", "分仓/G1", "分仓/G3", "分仓/G5"}));

    appContext().settings.iShowZero = 1;
    // Changing the setting alone does nothing; the grid is read again only on RefreshRecord.
    f.RefreshRecord();
    EXPECT_FALSE(shown(f).contains(QStringLiteral("分仓/G5"))) << "quantity 0 hidden";
    EXPECT_TRUE(shown(f).contains(QStringLiteral("主仓库/G2"))) << "a negative quantity stays";

    f.tvSpClass->selectId(102);
    EXPECT_EQ(f.rows().rowCount(), 2) << "class 钢笔: G1 in both warehouses";
    // The class filters stack with the zero filter. Four rows remain because the zero-quantity G5
    // row is still hidden.
    f.tvSpClass->selectId(101);
    EXPECT_EQ(f.rows().rowCount(), 4) << "class 笔 with its sub-class";

    f.cbbStock->setCurrentIndex(f.cbbStock->findText(QStringLiteral("分仓")));
    // Setting the combo index is not enough here; the test calls warehouseChanged itself to apply
    // the warehouse filter.
    f.warehouseChanged();
    EXPECT_EQ(f.rows().rowCount(), 2);

    // Field 0 with "3" is a contains search combined with the class and warehouse filters already
    // in force. Only G3 in 分仓 is left.
    f.cbbField->setCurrentIndex(0);
    f.edtValue->setText(QStringLiteral("3"));
    f.searchClicked();
    EXPECT_EQ(shown(f), QStringList{QStringLiteral("分仓/G3")}) << "contains, in the chosen warehouse";
    // An exact search for "3" matches no code, since the codes are whole strings like "G3".
    f.chkExact->setChecked(true);
    f.searchClicked();
    EXPECT_TRUE(shown(f).isEmpty());
    ui.expectNothingMore();
}

TEST_F(ViewStockScreen, ColoursGoodsOutOfUseAndBelowTheFigure)
{
    t.exec("UPDATE ZLSPINFO SET SPSTATE=FALSE WHERE SPCODE='G2'");
    TfrmViewStock f(t.dm);
    f.edtQty->setText(QStringLiteral("5"));
    for (int r = 0; r < f.rows().rowCount(); ++r) {
        const QString code = f.rows().row(r)[u"SPCODE"].toString();
        // G2 is out of use and expected grey. G1 is held at 4, below the figure 5, so it is
        // expected red. Every other row is black.
        const QColor expected = code == u"G2" ? QColor(Qt::gray) : code == u"G1" ? QColor(Qt::red) : QColor(Qt::black);
        EXPECT_EQ(f.rowColour(r), expected) << code.toStdString();
    }
    // A figure that is not a number turns off the red marking, so G1 goes back to black.
    f.edtQty->setText(QStringLiteral("x"));
    select(f, "主仓库", "G1");
    EXPECT_EQ(f.rowColour(f.grid->currentRow()), QColor(Qt::black)) << "no figure, no red";
}

TEST_F(ViewStockScreen, CostCommandsNeedARowAndANumber)
{
    TfrmViewStock f(t.dm);
    // With no current row, the command warns under the system-warning title and asks nothing.
    f.grid->setCurrentRow(-1);
    f.customCost();
    ui.expectWarning(QStringLiteral("没有库存数据。"), QStringLiteral("系统警告"));

    select(f, "主仓库", "G1");
    // Text that does not parse as a number ends the command with an info message before any
    // confirmation.
    ui.queueText(QStringLiteral("abc"));
    f.customCost();
    ui.expectInfo(QStringLiteral("请输入合法数字。"));

    // Two answers are queued: the cost text, then Yes for the confirmation that follows it.
    ui.queueText(QStringLiteral("6.255")).queueYes();
    f.customCost();
    ui.expectQuestion(QStringLiteral("确定要设置当前的库存成本吗？"));
    ui.expectInfo(QStringLiteral("商品编码： G1 的平均成本价修改成功，点刷新按钮获取最新数据。"));
    EXPECT_EQ(cost("主仓库", "G1"), d("6.26")) << "as the price format shows it";

    select(f, "分仓", "G3");
    ui.queueYes();
    // G3 in 分仓 has no purchase bill, so after confirmation the command only reports that and
    // changes nothing.
    f.lastPurchaseCost();
    ui.expectQuestion(QStringLiteral("确定要设置当前库存成本为最后一次采购价吗？"));
    ui.expectInfo(QStringLiteral("没有采购进货记录"));

    ui.queueYes();
    // The batch command sets each stock row's cost to the goods' preset purchase price, whichever
    // row is selected: G1 becomes 8 and G3 becomes 3.
    f.batchPresetCost();
    ui.expectQuestion(QStringLiteral("是否批量设置库存成本价为商品资料中的预设进价？"));
    ui.expectInfo(QStringLiteral("成本价修改成功，点刷新按钮获取最新数据。"));
    EXPECT_EQ(cost("主仓库", "G1"), d("8"));
    EXPECT_EQ(cost("分仓", "G3"), d("3"));
    ui.expectNothingMore();
}

TEST_F(ViewStockScreen, RecomputesTheWholeResultAndChecks)
{
    // The stock of 50 no longer matches the audited bills for G2, which total 3. checkStock must
    // list it.
    t.exec("UPDATE STOCKINFO SET SPQTY=50 WHERE CKNAME='主仓库' AND SPCODE='G2'");
    TfrmViewStock f(t.dm);
    f.checkStock();
    const auto listed = ui.takeMessage();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->kind, MessageKind::Warning);
    // The warning text is printed on failure because it lists every mismatch and may hold more
    // lines than this one.
    EXPECT_TRUE(listed->text.contains(QStringLiteral("主仓库 G2 G2: 库存 50, 单据合计 3"))) << listed->text.toStdString();

    // Recompute rewrites each of the four listed stock rows from the bills, which puts G2 back to
    // 3. A second check then reports no mismatch.
    f.recompute();
    ui.expectInfo(QStringLiteral("已完成4条库存记录的计算，请点击刷新按钮查看数据"));
    EXPECT_EQ(stock("主仓库", "G2"), d("3"));
    f.checkStock();
    ui.expectInfo(QStringLiteral("库存核对完成：所有库存记录与已审核单据的出入库合计相符。"));

    f.edtValue->setText(QStringLiteral("none"));
    // A search for "none" empties the grid. Recompute works only on the rows shown, so it reports
    // that there is no data.
    f.searchClicked();
    f.recompute();
    ui.expectInfo(QStringLiteral("当前没有数据。"));
    ui.expectNothingMore();
}

TEST_F(ViewStockScreen, RemovesOnlyARowNoBillNames)
{
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('分仓', 'G5', 0)");
    TfrmViewStock f(t.dm);
    select(f, "分仓", "G3");
    // G3 is referenced by bills, so removal is refused without any question.
    f.removeRow();
    ui.expectInfo(QStringLiteral("已有单据在引用了此件商品，不能删除。"));

    select(f, "分仓", "G5");
    ui.queueYes();
    // G5 has no bills. After Yes, its STOCKINFO row is deleted, and the lookup below returns a
    // null value because no row remains.
    f.removeRow();
    ui.expectQuestion(QStringLiteral("确定要删除此库存记录？删除后不能恢复。"));
    ui.expectInfo(QStringLiteral("此库存记录已删除，请点击刷新按钮查看最新库存状况。"));
    EXPECT_TRUE(t.scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME='分仓' AND SPCODE='G5'").isNull());

    f.edtValue->setText(QStringLiteral("none"));
    f.searchClicked();
    // On an empty grid, removal warns instead of asking.
    f.removeRow();
    ui.expectWarning(QStringLiteral("当前没有库存记录可操作。"));
    ui.expectNothingMore();
}

TEST_F(ViewStockScreen, TipsCountLimitsPerWarehouseRow)
{
    // G1: 4 in each warehouse under a lower limit of 5; G3: 13 over 10;
    // G2 made negative; a limit of 0 never counts.
    t.exec("UPDATE ZLSPINFO SET SPLOW=5 WHERE SPCODE='G1'");
    t.exec("UPDATE ZLSPINFO SET SPHI=10, SPLOW=0 WHERE SPCODE='G3'");
    t.exec("UPDATE STOCKINFO SET SPQTY=-2 WHERE CKNAME='主仓库' AND SPCODE='G2'");
    TfrmViewStock f(t.dm);
    f.summaryTip();
    // The tip panel appears only after summaryTip has counted. The counts are: one negative row
    // (G2), one over the upper limit (G3 at 13) and two under the lower limit (G1 in both
    // warehouses).
    EXPECT_TRUE(f.pnlTip->isVisibleTo(&f));
    EXPECT_EQ(f.lblNegative->text(), u"1 条");
    EXPECT_EQ(f.lblAbove->text(), u"1 条");
    EXPECT_EQ(f.lblBelow->text(), u"2 条");

    // the warning book: goods in use outside their limits
    bool opened = false;
    // The callback runs on the dialog detailTip opens modally, so the book's title and rows are
    // checked while it is open.
    ui.queueModal([&](QDialog& d) {
        auto& book = dynamic_cast<TfrmShowStockWarning&>(d);
        EXPECT_EQ(book.windowTitle(), u"库存警报簿");
        EXPECT_EQ(book.grid->rowCount(), 3);
        opened = true;
        return true;
    });
    f.detailTip();
    EXPECT_TRUE(opened);

    f.edtValue->setText(QStringLiteral("none"));
    f.searchClicked();
    // With the grid emptied by the search, summaryTip shows a message instead of counting.
    f.summaryTip();
    ui.expectInfo(QStringLiteral("当前表格中没有库存记录。"));
    ui.expectNothingMore();
}

TEST_F(ViewStockScreen, TheMainWindowOpensTheBookAfterStartUpWhenAsked)
{
    t.exec("UPDATE ZLSPINFO SET SPLOW=5 WHERE SPCODE='G1'");
    SysSettings& s = appContext().settings;
    // iShowWarning asks the main window to open the warning book when it is first shown. helpTip
    // is turned off.
    s.iShowWarning = 1;
    s.helpTip = 0;
    // The screens are registered before the main window is built.
    registerAllScreens(t.dm);
    TfrmMain window(t.dm, appContext());
    int rows = -1;
    ui.queueModal([&](QDialog& d) {
        rows = dynamic_cast<TfrmShowStockWarning&>(d).grid->rowCount();
        return true;
    });
    // firstShown is the step that opens the book, caught by the modal callback queued above.
    window.firstShown();
    // stockWarningWindow is static, so it is cleared here to keep it from outliving this test's
    // window.
    TfrmMain::stockWarningWindow = nullptr;
    EXPECT_EQ(rows, 2) << "G1 under its lower limit in both warehouses";
    ui.expectNothingMore();
}

} // namespace
