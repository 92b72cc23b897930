#pragma once

// The two tables of the label screen, without widgets: the goods chosen for
// labels with the copies wanted of each, and the print table of one row per
// label, which is what the label template prints.

#include "data/Decimal.h"
#include "reports/engine/ReportData.h"

#include <QString>

#include <vector>

namespace fb {
class Row;
}

struct LabelGoods {
    QString spCode;
    QString spName;
    QString spKg;
    QString spPinPai;
    QString spColor;
    QString spDw;
    QString spSn;
    Decimal spOutPrice;
    QString spNote;
    int spPrintQty = 1;

    bool operator==(const LabelGoods&) const = default;

    // A goods row as the goods table (or its picker) holds it; one copy.
    static LabelGoods fromGoodsRow(const fb::Row& row);
};

class LabelSelection {
public:
    // Appends, in order, the goods whose barcode is not blank, one copy each;
    // the others are left out without a word. Returns how many were added.
    int add(const std::vector<LabelGoods>& goods);
    void clear() { rows_.clear(); }
    bool isEmpty() const { return rows_.empty(); }
    const std::vector<LabelGoods>& rows() const { return rows_; }
    // Copies of one row; a negative count is taken as none.
    void setQuantity(int row, int copies);

    // The print table: each row repeated as often as its copies, in order.
    std::vector<LabelGoods> printRows() const;

private:
    std::vector<LabelGoods> rows_;
};

// The columns of both tables as the template names them: SpCode, SpName,
// Spkg, SpPinPai, SpColor, SpDW, SpSn, SpOutPrice, SpNote, SpPrintQty.
ReportRecord labelRecord(const LabelGoods& label);
// Every label a line of "从表"; the first one is also "主表".
ReportData labelReportData(const std::vector<LabelGoods>& printRows);
