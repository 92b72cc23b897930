#pragma once

#include "common/WorkbookReader.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A sheet as the import reads it: the captions of its first row and its
// further rows as the texts the cells show. Workbooks (.xlsx, .xls, told
// apart by their content) come through WorkbookReader; a .csv file is read
// as its byte order mark says (UTF-8, or UTF-16 as Excel's "Unicode text"
// writes it), else as UTF-8, or as GBK when it is not valid UTF-8 (what
// Chinese Excel and most shop systems write).
struct SheetTable {
    QStringList columns;               // row 1; a blank caption becomes "列N" (N from 1)
    std::vector<QStringList> rows;     // rows 2.., each as long as `columns`; blank rows left out
    std::vector<int> sheetRows;        // the sheet's own row number of each row (for messages)
    // Beside `rows`, the same shape: a number cell's value as the file holds
    // it ("3.456" where the cell shows "3.46", a date's serial "45356"),
    // empty for every other cell and for .csv files.
    std::vector<QStringList> numbers;
};

namespace SheetFiles {

// The sheet names of a file (a .csv has one, named after the file). On
// failure std::nullopt and a message for the user in `error`.
std::optional<QStringList> sheetNames(const QString& file, QString* error = nullptr);

// One sheet of a file as a table. Bounded while it is read: a sheet of more
// than kMaxRows rows below its captions, kMaxColumns columns or kMaxCells
// cells (rows times columns), or a workbook beyond the other limits of
// importLimits(), is refused with a message as soon as that shows, so a
// hostile file costs little time and memory.
inline constexpr int kMaxRows = 200'000;
inline constexpr int kMaxColumns = 256;
inline constexpr qint64 kMaxCells = 2'000'000;
WorkbookLimits importLimits();
std::optional<SheetTable> load(const QString& file, int sheetIndex, QString* error = nullptr);
// The same under other limits (tests show each limit on small files).
std::optional<SheetTable> load(const QString& file, int sheetIndex, const WorkbookLimits& limits,
                               QString* error = nullptr);

} // namespace SheetFiles
