#pragma once

#include "data/Decimal.h"

#include <QString>
#include <vector>

namespace fb {
class Database;
}

// Whether the stock on hand is what the confirmed bills add up to: every
// stock row against the sum of its confirmed movements, and every goods and
// warehouse with movements but no stock row. Reads only.
namespace StockCheck {

struct Difference {
    QString warehouse;
    QString code;
    QString name;
    Decimal stored;      // 0 where the stock row is missing
    Decimal expected;    // the confirmed movements
    bool missing = false; // movements without a stock row
};

// Ordered by warehouse and goods code.
std::vector<Difference> differences(fb::Database& db);

// The check of an account-set file that must stay byte for byte as it was.
// The engine writes to every file it opens (if only the transaction counters
// of the header page), so the check runs on a private copy in a temporary
// folder, taken while no program has the set open, and first has the engine
// validate that copy: a damaged set is told as damaged, never as agreeing.
struct FileCheck {
    enum class Outcome {
        Checked,         // `found` holds the differences
        Unreadable,      // the file cannot be read (rights)
        InUse,           // a program has the set open
        NotAnAccountSet, // no Firebird database, or not one of this program
        Damaged,         // cut short, or the engine's validation found faults
        NoRoom,          // the temporary copy could not be written
    };
    Outcome outcome = Outcome::Checked;
    std::vector<Difference> found;
    QString detail; // what the engine or the system said, for support
};

FileCheck checkFile(const QString& file, const QString& user);

// One line per difference, for a console: "仓库 编码 名称: 库存 x, 单据合计 y".
QString describe(const Difference& d);

} // namespace StockCheck
