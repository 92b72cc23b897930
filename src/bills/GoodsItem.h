#pragma once

#include <QString>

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
