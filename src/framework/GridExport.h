#pragma once

#include <QString>

class DataSet;
class TDataGrid;

// A grid written to a workbook file: the titles of its visible columns in
// the user's order, then every loaded row as shown.

// True when written; false for closed or empty data and a blank file name.
// The worksheet is named by the pinyin initials of `sheetTitle`.
bool ExportGridToExcel(TDataGrid& grid, const DataSet* query, const QString& sheetTitle, const QString& fileName);

// The direct writer with its own messages: ".xlsx" is appended when the name
// has another extension; an empty grid gives false without a message;
// success says "数据导出成功", a failure "错误：" and the reason.
bool ExportGridToXls(TDataGrid& grid, const QString& fileName);
