// Reports on a 1366×768 screen: bill numbers show whole, and the stock's
// quantity, cost and value are in view. Each screen is also grabbed to
// build/narrow-screens/ for a look.

#include "StockFixture.h"
#include "framework/DataGrid.h"
#include "reports/detail/BillDetailReport.h"
#include "reports/stock/Unit_ViewStock.h"
#include "support/ScriptedHost.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QTableView>

namespace {

// The main window's tab page on such a screen, below its menu and toolbar.
constexpr int kWidth = 1366;
constexpr int kHeight = 620;

class NarrowScreen : public StockFixture {
protected:
    NarrowScreen()
    {
        SysSettings& s = appContext().settings;
        s.iPageSize = 50;
        s.priceSet = QStringLiteral("0.00");
        s.countSet = QStringLiteral("0.");
        s.moneySet = QStringLiteral("0.00");
    }
    static void show(QWidget& screen, const char* name)
    {
        screen.resize(kWidth, kHeight);
        screen.show();
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral("narrow-screens"));
        screen.grab().save(QStringLiteral("narrow-screens/%1.png").arg(QString::fromLatin1(name)));
    }
    // Where a column is in the grid's viewport: [left, right).
    static std::pair<int, int> onScreen(const TDataGrid& grid, const char* field)
    {
        const int index = grid.columnIndex(QString::fromLatin1(field));
        const int left = grid.header()->sectionViewportPosition(index);
        return {left, left + grid.header()->sectionSize(index)};
    }
    ScriptedHost ui;
};

TEST_F(NarrowScreen, TheStocksFiguresAreInView)
{
    t.exec("UPDATE ZLSPINFO SET SPNOTE='一段很长很长的备注说明，写满了这件商品的来历和各种注意事项，足足有一行那么长'");
    TfrmViewStock f(t.dm);
    show(f, "stock");
    const int width = f.grid->view()->viewport()->width();
    for (const char* field : {"SPQTY", "SPPRICE", "SPMONEY"}) {
        const auto [left, right] = onScreen(*f.grid, field);
        EXPECT_GE(left, 0) << field;
        EXPECT_LE(right, width) << field;
    }
    // and the order is still the user's
    EXPECT_LT(f.grid->visualIndex(f.grid->columnIndex(u"SPNAME")), f.grid->visualIndex(f.grid->columnIndex(u"SPQTY")));
}

TEST_F(NarrowScreen, BillNumbersShowWhole)
{
    addStockBill(t.db(), "XS", "XS.20261201-00001", QDate(2024, 3, 10), QStringLiteral("主仓库"), {{"G1", "1", "9"}},
                 true);
    TfrmBillDetailReport report(t.dm, QStringLiteral("XS"));
    report.dtpBegin->setDate(QDate(2024, 3, 1));
    report.dtpEnd->setDate(QDate(2024, 3, 31));
    report.RefreshRecord();
    show(report, "sales-detail");
    TDataGrid& grid = *report.grid;
    const int code = grid.columnIndex(u"BILLCODE");
    const int needed = QFontMetrics(grid.view()->font()).horizontalAdvance(QStringLiteral("XS.20261201-00001"));
    EXPECT_GT(grid.columnWidth(code), needed);
}

} // namespace
