/*
 * Fills a picker entry from a query row. Columns the row lacks give an empty text or a zero
 * Decimal instead of an error.
 */
#include "common/GoodsItem.h"

#include "data/fb/Row.h"

PickedGoods PickedGoods::fromRow(const fb::Row& row)
{
    const auto text = [&](QStringView name) { return row.has(name) ? row[name].toString() : QString(); };
    // A NULL price or quantity also gives a default Decimal, so it reads as zero rather than
    // failing toDecimal().
    const auto number = [&](QStringView name) {
        return row.has(name) && !row[name].isNull() ? row[name].toDecimal() : Decimal();
    };
    PickedGoods g;
    g.code = text(u"SPCODE");
    g.name = text(u"SPNAME");
    g.spec = text(u"SPKG");
    g.unit = text(u"SPDW");
    g.barcode = text(u"SPSN");
    g.brand = text(u"SPPINPAI");
    g.colour = text(u"SPCOLOR");
    g.note = text(u"SPNOTE");
    g.inPrice = number(u"SPINPRICE");
    g.outPrice = number(u"SPOUTPRICE");
    g.stockQty = number(u"SPQTY");
    g.cost = number(u"SPPRICE");
    return g;
}
