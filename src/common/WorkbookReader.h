#pragma once

// Reading spreadsheets that users bring: goods, partner and opening-stock
// lists for the import, and the workbooks this program exports.
//
// Both formats are read: .xlsx (Office Open XML, unzipped with zlib and
// parsed with QXmlStreamReader) and the older .xls (BIFF, through FreeXL).
// Which one a file is follows from its first bytes, not from its name:
// users rename files, and some systems hand out .xlsx content called .xls.
//
// A file that cannot be read (missing, damaged, truncated, protected with a
// password, not a spreadsheet at all) gives std::nullopt and a message for
// the user in Chinese; nothing in the file can make the reader crash.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

enum class SheetCellKind {
    Empty,
    Text, // includes dates of .xls files, which FreeXL gives as text
    Number,
    Boolean,
    Error, // a formula error such as "#DIV/0!"
};

struct SheetCell {
    SheetCellKind kind = SheetCellKind::Empty;
    // What the cell shows:
    //  - Text: the text, rich-text runs joined, phonetic guides left out;
    //  - Number: the value through its number format when that is a plain
    //    one ("0", "0.00", "#,##0.00", "0.0%" ...), rounded half away from
    //    zero as Excel shows it (a value that rounds to zero shows no minus
    //    sign, as the program's own amounts do); under any other format (General, dates,
    //    fractions) the value at 15 significant digits without an exponent
    //    unless it is very large or small ("0.0006", "6901234567890");
    //  - Boolean: "TRUE" or "FALSE";
    //  - Error: the error code.
    QString text;
    // Number cells only: the value as the file holds it. For .xlsx that is
    // the stored text itself (which other programs may have written with 16
    // or 17 digits, "0.0005999999999999999"); for .xls, whose cells hold
    // doubles, the double with up to 15 significant digits ("12.3456").
    QString number;
    // Number cells of .xlsx only: the cell's number format code ("0.00"),
    // empty for General and for built-in formats that depend on the
    // language Excel runs in.
    QString format;
};

struct SheetData {
    QString name;
    // rows[0] is row 1 and rows[r][c] the cell in column c (0 = A). Rows end
    // with their last non-empty cell, and the list with the last row that
    // has one; the gaps before are Empty cells and empty rows.
    std::vector<std::vector<SheetCell>> rows;

    // The cell at (row, column), an Empty one outside the data.
    const SheetCell& cell(std::size_t row, std::size_t column) const;
};

struct Workbook {
    QStringList sheetNames; // in the order of the workbook's tabs
};

// How much of a file the reader takes in. Every limit is checked while the
// file is read, so a file made to exhaust the machine (a zip bomb, a sheet
// of 16,384 columns, gigabytes of text) is refused after little work and
// little memory. The defaults hold any sheet a shop works with; the import
// sets its own.
struct WorkbookLimits {
    int rows = 1'048'576; // Excel's own limits
    int columns = 16'384;
    // Cell places kept: each row counts up to its last non-empty cell.
    qint64 cells = 4'000'000;
    qint64 sharedStrings = 1'000'000;          // items of the shared-strings part
    qint64 sharedStringChars = qint64(32) << 20; // their characters together
    int cellChars = 32'767;                    // one cell's text (Excel's own limit)
    qint64 partBytes = qint64(1) << 30;        // one part of an .xlsx unpacked
    // All parts read, unpacked, against the size of the file: at most this
    // many times the file plus 16 MB. Sheets compress 10 to 30 times.
    int expansion = 200;
};

// Which limit a refused file crossed, so that a caller can say it in its own words.
enum class WorkbookLimit { None, Rows, Columns, Cells, SharedStrings, SharedStringChars, CellChars, Size };

// A sheet row by row as it is read, nothing of it kept by the reader: `row`
// (0 = row 1) and its cells up to the last non-empty one, empty rows left
// out. Rows come in the order of the file, which is the sheet's order for
// every file Excel and the usual libraries write. Returning false stops the
// reading; `reason` then says why (in Chinese) and, through `crossed`, may
// name a limit.
using SheetRowSink = std::function<bool(int row, std::vector<SheetCell>& cells, QString* reason,
                                        WorkbookLimit* crossed)>;
// On failure false, with the message in `error` and the limit that was
// crossed, if any, in `crossed`.
bool ReadSheetRows(const QString& file, int index, const WorkbookLimits& limits, const SheetRowSink& sink,
                   QString* error = nullptr, WorkbookLimit* crossed = nullptr);

std::optional<Workbook> ReadWorkbook(const QString& file, QString* error = nullptr);

// The sheet at `index` (0 = first tab).
std::optional<SheetData> ReadSheet(const QString& file, int index, QString* error = nullptr,
                                   const WorkbookLimits& limits = {});
// The sheet called `name`, letter case ignored as Excel ignores it.
std::optional<SheetData> ReadSheet(const QString& file, const QString& name, QString* error = nullptr);
std::optional<SheetData> ReadFirstSheet(const QString& file, QString* error = nullptr);
