#pragma once

// A grid's contents as a real .xlsx workbook ("导出到 Excel"): one worksheet
// named after the screen, the column titles in row 1 and one row per grid
// row below them.

#include "common/TableSnapshot.h"

#include <QString>

// Writes `table` to `file` (.xlsx, made with libxlsxwriter).
//  - The worksheet is named WorksheetNameFor(table.sheetName).
//  - Row 1 holds the headers in bold; it stays in view while scrolling.
//  - A cell with a number is stored as a number, so the sheet can sum it.
//    The stored value is the Decimal as a double, which is only good for
//    display and sums in the spreadsheet; a number format made from the
//    shown text keeps the decimals the grid showed ("12.50" -> "0.00",
//    "1,234.5" -> "#,##0.0"). Other cells are stored as their text; an
//    empty text leaves the cell empty.
//  - Every column is as wide as its longest text (a Chinese character
//    counts as two), at most 100 characters, so one long remark does not
//    push the other columns out of sight.
//
// The workbook is written under a temporary name in the target's folder
// and renamed to `file` only when it is complete: a failure never leaves a
// half-written file behind and never touches a file already at `file`.
// On failure returns false and, when `error` is given, a message for the
// user (in Chinese, naming the file).
bool WriteWorkbook(const QString& file, const TableSnapshot& table, QString* error = nullptr);

// The worksheet name for a screen caption: its pinyin short code
// (MakePinyinCode(caption, 2, 255): "销售送货管理" -> "XSSHGL") made valid
// by ValidWorksheetName.
QString WorksheetNameFor(const QString& caption);

// `name` as Excel accepts it for a worksheet: each of []:*?/\ replaced by
// "_", apostrophes removed from both ends (Excel refuses them there), cut to
// 31 UTF-16 units without splitting a character, "History" (reserved by Excel in any letter case) given a
// trailing "_", and "Sheet1" for a name that ends up empty.
QString ValidWorksheetName(const QString& name);
