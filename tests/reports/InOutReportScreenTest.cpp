// The three stock movement reports through their one screen: what each
// lists, its options and filters, its errors and printing.

#include "StockFixture.h"
#include "framework/DataGrid.h"
#include "framework/ReportFilters.h"
#include "framework/ScreenRegistry.h"
#include "reports/print/Unit_BillReport.h"
#include "reports/stock/StockReportScreens.h"
#include "reports/stock/Unit_InOutReport.h"
#include "support/MenuScreen.h"
#include "support/ScriptedHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Sets the page size and the count, money and price display formats, then registers the stock
// report screens so openMenuScreen can build them from menu items.
class InOutReportScreen : public StockFixture {
protected:
    InOutReportScreen()
    {
        SysSettings& s = appContext().settings;
        s.iPageSize = 50;
        s.countSet = QStringLiteral("0.");
        s.moneySet = QStringLiteral("0.00");
        s.priceSet = QStringLiteral("0.00");
        registerStockReportScreens();
    }
    // Opens the screen registered for a menu item on the fixture's data module.
    std::unique_ptr<TfrmInOutReport> open(const char* item) { return openMenuScreen<TfrmInOutReport>(t.dm, item); }
    ScriptedHost ui;
};

TEST_F(InOutReportScreen, EachReportThroughItsMenuItem)
{
    // Gives, per menu item, the window title, the row count on opening, the first and last column
    // titles, whether Print shows, and whether the screen has a state selector.
    const struct {
        const char* item;
        const char16_t* title;
        int rows; // March 2024 as the screen opens on it
        const char16_t* firstColumn;
        const char16_t* lastColumn;
        bool print;
        bool states;
    } cases[] = {
        {"mmJXCDetail", u"库存出入明细报表", 12, u"仓库名称", u"业务日期", true, true},
        {"mmInOutDetailByUnit", u"往来单位出入库明细", 9, u"仓库名称", u"条形码", true, true},
        {"mmJXCSUM", u"进出存汇总", 4, u"仓库名称", u"现有库存数量", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        auto f = open(c.item);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf16(c.title));
        EXPECT_EQ(f->dtpBegin->date(), QDate(2024, 3, 1));
        EXPECT_EQ(f->dtpEnd->date(), QDate(2024, 3, 31));
        EXPECT_EQ(f->rows().rowCount(), c.rows);
        EXPECT_EQ(f->grid->columnTitle(0), QString::fromUtf16(c.firstColumn));
        EXPECT_EQ(f->grid->columnTitle(f->grid->columnCount() - 1), QString::fromUtf16(c.lastColumn));
        // No stock movement screen shows the View button.
        EXPECT_FALSE(f->btnView->isVisibleTo(f.get()));
        EXPECT_EQ(f->btnPrint->isVisibleTo(f.get()), c.print);
        // A screen has either the confirmation state radio buttons or the note label, never both.
        EXPECT_EQ(f->states != nullptr, c.states);
        EXPECT_EQ(f->lblNote != nullptr, !c.states);
        // indexOf returns -1 when a grid column's field is missing from the statement's result
        // columns, so this catches a grid column with no data behind it.
        for (int i = 0; i < f->grid->columnCount(); ++i)
            EXPECT_GE(f->rows().columns()->indexOf(f->grid->columnField(i)), 0)
                << f->grid->columnField(i).toStdString() << " is not in the statement";
    }
    // Opening the screens must raise no message or dialog.
    ui.expectNothingMore();
}

TEST_F(InOutReportScreen, OptionsAndFiltersRunAtOnceOrOnCount)
{
    auto f = open("mmJXCDetail");
    // The state radio buttons rerun the report at once, without the Count button.
    f->states->rbUnconfirmed->click();
    EXPECT_EQ(f->rows().rowCount(), 2) << "JH-2 and CK-2";
    f->states->rbAll->click();
    EXPECT_EQ(f->rows().rowCount(), 12);

    // Warehouse and goods filters take effect only when Count is clicked.
    f->filters->checkBox(QStringLiteral("CKNAME"))->setChecked(true);
    f->filters->comboBox(QStringLiteral("CKNAME"))->setCurrentText(QStringLiteral("分仓"));
    f->btnCount->click();
    EXPECT_EQ(f->rows().rowCount(), 4);
    // Unchecking the warehouse filter drops it, so the next run filters by goods code alone.
    f->filters->checkBox(QStringLiteral("CKNAME"))->setChecked(false);
    f->filters->checkBox(QStringLiteral("SPCODE"))->setChecked(true);
    f->filters->comboBox(QStringLiteral("SPCODE"))->setEditText(QStringLiteral("G1"));
    f->btnCount->click();
    // A transfer moves goods out of one warehouse and into another, so DB-1 gives two rows.
    EXPECT_EQ(f->rows().rowCount(), 7) << "JH-1, JH-2, TH-1, XS-1, XT-1 and both sides of DB-1";
    ui.expectNothingMore();
}

TEST_F(InOutReportScreen, AFailedRunKeepsTheRowsAndSaysWhichReport)
{
    auto detail = open("mmJXCDetail");
    auto summary = open("mmJXCSUM");
    // Renaming a column the statements read makes the next run of each report fail.
    t.exec("ALTER TABLE PDBILL_2 ALTER COLUMN SPQTY TO SPDIFF");
    detail->btnCount->click();
    // The detail screen reports its failure as an error, while the summary screen gives a warning
    // with its own prefix.
    ui.expectErrorStartingWith(QStringLiteral("生成商品出入库明细报表错误,请重试："));
    EXPECT_EQ(detail->rows().rowCount(), 12) << "the rows shown before stay";
    summary->btnCount->click();
    const auto warning = ui.takeMessage();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->kind, MessageKind::Warning);
    EXPECT_TRUE(warning->text.startsWith(QStringLiteral("生成商品进出存汇总表出错,请重试：")));
    ui.expectNothingMore();
}

TEST_F(InOutReportScreen, PrintsThroughItsOwnTemplates)
{
    auto f = open("mmJXCDetail");
    bool shown = false;
    // The queued handler checks that the print dialog lists at least one template and records that
    // the dialog was shown.
    ui.queueModal([&](QDialog& d) {
        auto& print = dynamic_cast<TfrmBillReport&>(d);
        EXPECT_GE(print.lstReports->rowCount(), 1);
        shown = true;
        return false;
    });
    f->printClicked();
    EXPECT_TRUE(shown);

    // January 2020 has no movements. After Count the grid is empty, so Print warns instead of
    // opening the dialog.
    f->dtpBegin->setDate(QDate(2020, 1, 1));
    f->dtpEnd->setDate(QDate(2020, 1, 31));
    f->btnCount->click();
    f->printClicked();
    ui.expectWarning(QStringLiteral("没有数据可打印。"));
    ui.expectNothingMore();
}

} // namespace
