// The direct grid export and the column dialog of bill-entry grids.

#include "common/WorkbookReader.h"
#include "framework/DataGrid.h"
#include "framework/GridExport.h"
#include "framework/Unit_strGridColSet.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Exports the same grid twice: once with the direct .xls export and once as a named workbook. It
// then checks that both exports refuse a grid with no rows.
TEST(GridTools, DirectExportWritesAWorkbookOrRefusesAnEmptyGrid)
{
    ScriptedHost ui;
    TestDataModule t;
    // The balance has four decimals, so the exported cell can show whether full precision was
    // kept.
    t.exec(QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, INITMONEY) VALUES ('B1', '现金', 12.3456)"));
    DataSet data(QStringLiteral("SELECT BANKCODE, BANKNAME, INITMONEY FROM ZLBANK"));
    data.open(t.db());
    TDataGrid grid;
    grid.setDataSet(&data);
    grid.refresh();
    const QString file = t.folder.path() + QStringLiteral("帐户.xls");
    EXPECT_TRUE(ExportGridToXls(grid, file));
    ui.expectInfo(QStringLiteral("数据导出成功"));
    // The direct export adds ".xlsx" to the given name. Row 0 holds the headers, so the one data
    // row is row 1, and column 2 is INITMONEY.
    const auto sheet = ReadFirstSheet(file + QStringLiteral(".xlsx")); // "帐户.xls.xlsx"
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rows.size(), 2u);
    // The cell holds the stored value as text, not the two-decimal form that the grid displays.
    EXPECT_EQ(sheet->rows[1][2].number, QStringLiteral("12.3456")); // the exact value, shown as 12.35

    EXPECT_TRUE(
        ExportGridToExcel(grid, &data, QStringLiteral("结算帐户管理"), t.folder.path() + QStringLiteral("b.xlsx")));
    // The sheet is not named with the caption passed in, but with the name this check expects.
    EXPECT_EQ(ReadFirstSheet(t.folder.path() + QStringLiteral("b.xlsx"))->name, QStringLiteral("JSZHGL"));

    data.setSql(QStringLiteral("SELECT BANKCODE FROM ZLBANK WHERE 1=0"));
    data.open(t.db());
    grid.refresh();
    // With an empty result, both exports return false and create no file. expectNothingMore
    // confirms that no success message was shown.
    EXPECT_FALSE(ExportGridToXls(grid, t.folder.path() + QStringLiteral("empty")));
    EXPECT_FALSE(ExportGridToExcel(grid, &data, QStringLiteral("x"), t.folder.path() + QStringLiteral("empty.xlsx")));
    EXPECT_FALSE(QFile::exists(t.folder.path() + QStringLiteral("empty.xlsx")));
    ui.expectNothingMore();
}

TEST(GridTools, EntryGridColumnsHideAndComeBackSeventyWide)
{
    ScriptedHost ui;
    QTableWidget entry(3, 4);
    entry.setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral(" ")});
    entry.setColumnHidden(2, true);
    TfrmstrGridColSet dialog;
    dialog.fill(&entry);
    // Column 0 is left out. Column 2, which is hidden, is listed but unchecked.
    ASSERT_EQ(dialog.list->rowCount(), 2); // from the second column on, captions only
    EXPECT_EQ(dialog.list->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.list->item(1, 0)->checkState(), Qt::Unchecked);
    dialog.list->item(0, 0)->setCheckState(Qt::Unchecked);
    dialog.list->item(1, 0)->setCheckState(Qt::Checked);
    // Queues a yes for the confirmation that btnSave asks before it applies the ticks.
    ui.queueYes();
    dialog.btnSave->click();
    ui.expectQuestion(QStringLiteral("确定要设置当前表格列参数吗？"));
    ui.expectInfo(QStringLiteral("设置成功。"));
    EXPECT_TRUE(entry.isColumnHidden(1));
    EXPECT_FALSE(entry.isColumnHidden(2));
    // A column that is shown again gets a width of 70.
    EXPECT_EQ(entry.columnWidth(2), 70);
}

} // namespace
