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

// One line per difference, for a console: "仓库 编码 名称: 库存 x, 单据合计 y".
QString describe(const Difference& d);

} // namespace StockCheck
