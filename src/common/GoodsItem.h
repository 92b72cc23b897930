#pragma once

#include "data/Decimal.h"

#include <QString>

namespace fb {
class Row;
}

// What names a goods item wherever it appears on a bill: its code and the
// descriptive columns copied from the goods master when the line was filled.
struct GoodsItem {
    QString code, name, spec, unit, barcode, brand, colour;
};

// The same item with blanks around each text taken off, as it is stored.
inline GoodsItem trimmed(const GoodsItem& g)
{
    return {g.code.trimmed(),    g.name.trimmed(),  g.spec.trimmed(),  g.unit.trimmed(),
            g.barcode.trimmed(), g.brand.trimmed(), g.colour.trimmed()};
}

// A goods item as the goods picker lists it: the master's prices and, for the
// picker's warehouse, the stock and its average cost.
struct PickedGoods : GoodsItem {
    QString note;
    Decimal inPrice;  // purchase price of the goods master
    Decimal outPrice; // sale price of the goods master
    Decimal stockQty; // stock in the warehouse
    Decimal cost;     // average stock cost there
    static PickedGoods fromRow(const fb::Row& row);
};
