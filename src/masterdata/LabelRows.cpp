/*
 * Builds the label screen's tables. Goods rows are copied into label records, and a selection
 * keeps them with their copy counts. The print table then repeats each record as many times as its
 * copies before it is turned into report records for the detail lines and the master.
 */
#include "masterdata/LabelRows.h"

#include "data/fb/Row.h"

#include <algorithm>

LabelGoods LabelGoods::fromGoodsRow(const fb::Row& row)
{
    // A missing column gives an empty string rather than failing, so a picker row with fewer
    // columns still makes a label.
    const auto text = [&row](QStringView field) { return row.has(field) ? row[field].toString() : QString(); };
    LabelGoods g;
    g.spCode = text(u"SPCODE");
    g.spName = text(u"SPNAME");
    g.spKg = text(u"SPKG");
    g.spPinPai = text(u"SPPINPAI");
    g.spColor = text(u"SPCOLOR");
    g.spDw = text(u"SPDW");
    g.spSn = text(u"SPSN");
    // Without the price column, the price keeps the Decimal default.
    if (row.has(u"SPOUTPRICE"))
        g.spOutPrice = row[u"SPOUTPRICE"].toDecimal();
    g.spNote = text(u"SPNOTE");
    return g;
}

int LabelSelection::add(const std::vector<LabelGoods>& goods)
{
    int added = 0;
    // Each record is taken by value, so its copy count can be reset without touching the caller's
    // list.
    for (LabelGoods g : goods) {
        if (g.spSn.trimmed().isEmpty())
            continue;
        // Every added row starts with one copy, whatever count the source carried.
        g.spPrintQty = 1;
        rows_.push_back(std::move(g));
        ++added;
    }
    return added;
}

void LabelSelection::setQuantity(int row, int copies)
{
    // An out-of-range row is ignored. A count of -3 becomes 0, and a row with 0 copies is left out
    // of the print table.
    if (row >= 0 && row < static_cast<int>(rows_.size()))
        rows_[static_cast<size_t>(row)].spPrintQty = std::max(0, copies);
}

std::vector<LabelGoods> LabelSelection::printRows() const
{
    std::vector<LabelGoods> out;
    for (const LabelGoods& g : rows_)
        for (int i = 0; i < g.spPrintQty; ++i)
            out.push_back(g);
    return out;
}

ReportRecord labelRecord(const LabelGoods& label)
{
    ReportRecord r;
    r.set(QStringLiteral("SpCode"), label.spCode);
    r.set(QStringLiteral("SpName"), label.spName);
    r.set(QStringLiteral("Spkg"), label.spKg);
    r.set(QStringLiteral("SpPinPai"), label.spPinPai);
    r.set(QStringLiteral("SpColor"), label.spColor);
    r.set(QStringLiteral("SpDW"), label.spDw);
    r.set(QStringLiteral("SpSn"), label.spSn);
    r.set(QStringLiteral("SpOutPrice"), label.spOutPrice);
    r.set(QStringLiteral("SpNote"), label.spNote);
    r.set(QStringLiteral("SpPrintQty"), label.spPrintQty);
    return r;
}

ReportData labelReportData(const std::vector<LabelGoods>& printRows)
{
    ReportData data;
    data.details.reserve(printRows.size());
    for (const LabelGoods& g : printRows)
        data.details.push_back(labelRecord(g));
    // An empty print table leaves the master at its default.
    if (!data.details.empty())
        data.master = data.details.front();
    return data;
}
