/*
 * Writes a grid's snapshot to an xlsx workbook. One path checks the query it is given and shows a
 * wait window. The other checks the grid's own data set and reports the outcome to the user.
 */
#include "framework/GridExport.h"

#include "common/UiHost.h"
#include "common/WorkbookWriter.h"
#include "data/DataSet.h"
#include "framework/DataGrid.h"

#include <QFileInfo>

bool ExportGridToExcel(TDataGrid& grid, const DataSet* query, const QString& sheetTitle, const QString& fileName)
{
    // Returns false without any message when the query is null, closed or empty, or the name is
    // blank.
    if (!query || !query->isOpen() || query->isEmpty() || fileName.trimmed().isEmpty())
        return false;
    WaitWindow wait(QStringLiteral("正在导出数据，请稍等。请不要执行任何操作..."));
    return WriteWorkbook(fileName.trimmed(), grid.snapshot(sheetTitle));
}

bool ExportGridToXls(TDataGrid& grid, const QString& fileName)
{
    QString file = fileName.trimmed();
    // The suffix is checked in any letter case: "report" becomes "report.xlsx", "a.XLSX" is kept,
    // and "a.xls" becomes "a.xls.xlsx".
    if (QFileInfo(file).suffix().toLower() != QLatin1String("xlsx"))
        file += QStringLiteral(".xlsx");
    const DataSet* data = grid.dataSet();
    if (!data || data->isEmpty())
        return false;
    QString error;
    // The workbook writer's error text is shown to the user and the export counts as failed.
    if (!WriteWorkbook(file, grid.snapshot(QString()), &error)) {
        ShowError(QStringLiteral("错误：") + error);
        return false;
    }
    ShowInfo(QStringLiteral("数据导出成功"));
    return true;
}
