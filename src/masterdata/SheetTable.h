#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A sheet as the import reads it: the captions of its first row and its
// further rows as the texts the cells show. Workbooks (.xlsx, .xls, told
// apart by their content) come through WorkbookReader; a .csv file is read
// as UTF-8, or as GBK when it is not valid UTF-8 (what Chinese Excel and
// most shop systems write).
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

// One sheet of a file as a table. Bounded: a sheet of more than kMaxRows
// rows or kMaxColumns columns is refused with a message rather than read.
inline constexpr int kMaxRows = 200'000;
inline constexpr int kMaxColumns = 256;
std::optional<SheetTable> load(const QString& file, int sheetIndex, QString* error = nullptr);

} // namespace SheetFiles
