#pragma once

#include "masterdata/ImportKinds.h"
#include "masterdata/SheetTable.h"

#include <QHash>
#include <QString>
#include <functional>

namespace fb {
class Database;
}

// Creating goods, partners or employees from a loaded sheet: every row is
// checked and turned into column values first, then all rows are written in
// one transaction (batched), or none.
namespace SpreadsheetImport {

// What the user chose on the screen.
struct Request {
    QHash<QString, int> columns;     // field key -> sheet column index; unmapped fields absent
    QHash<QString, QString> choices; // choice key -> the option chosen ("启用")
    int classId = -1;                // the category; -1: none chosen
    QString operatorName;
    QString priceFormat = QStringLiteral("0.00"); // SysSet PriceSet
    QString countFormat = QStringLiteral("0.");   // SysSet CountSet
};

// Why nothing was imported, with the message as the user sees it.
struct Failure {
    enum class Kind {
        MissingChoice, // a required column or choice not chosen: a warning; `key` says which
        EmptyCode,     // ImportKinds::kEmptyCode, an information
        EmptyName,     // the kind's empty-name warning
        BadCell,       // "导入资料失败：" + which row and column and why, an error
        Duplicate,     // the kind's duplicate message, an error
        Database,      // "导入资料失败：" + the engine's message, an error
        Cancelled,     // the user stopped a long check; nothing is said
    };
    Kind kind;
    QString message;
    QString key; // MissingChoice: the field or choice key, or "CLASSID"
};

// The guessed mapping of a sheet: each field to the first column whose
// caption is the field's caption or one of its aliases (blanks and letter
// case ignored), each column used once.
QHash<QString, int> guessColumns(const ImportKinds::Kind& kind, const QStringList& columns);

// The first required choice missing, in the kind's check order.
std::optional<Failure> missingChoice(const ImportKinds::Kind& kind, const Request& request);

// Checks every row and writes them all (one transaction; duplicates inside
// the sheet and against the table are refused before anything is written).
// `progress` (rows done, rows in all) may return false to cancel. The
// number of records created, or why none was.
struct Outcome {
    int imported = 0;
    std::optional<Failure> failure;
};
Outcome run(fb::Database& db, const ImportKinds::Kind& kind, const SheetTable& sheet, const Request& request,
            const std::function<bool(int done, int total)>& progress = {});

// "本次导入操作已完成。共计已导入 " + n + " 条记录"
QString doneText(int imported);

} // namespace SpreadsheetImport
