#pragma once

#include "common/BillQueries.h"

#include <QString>
#include <vector>

// What the stock view ("库存查看") lists: stock rows (alias b) with their
// goods (alias a), narrowed by class, warehouse and a search. The same
// narrowing chooses the rows the stock maintenance commands work on.
namespace StockView {

// The fields "查询字段" offers, in its order.
struct SearchField {
    QString column;         // "b.SPCODE"
    QString captionField;   // ZLSPINFO's field for the custom caption
    QString defaultCaption; // "商品编码"
};
const std::vector<SearchField>& searchFields();

struct Filter {
    std::vector<int> classIds; // a class and its descendants; empty: every class
    QString warehouse;         // empty: every warehouse
    int searchField = -1;      // index into searchFields(); -1 or empty text: no search
    QString searchText;
    bool exact = false;        // "精确查询": equal instead of contains
    bool hideZero = false;     // "不显示库存数量为0的记录"
    bool hideInactive = false; // "库存窗口不显示已停用商品"
};

// The condition, starting with "a.SPCODE=b.SPCODE", every value bound.
BillQueries::BoundQuery condition(const Filter& filter);

// The grid's statement, in the order of the stock table's key so that a page
// is an index walk.
BillQueries::BoundQuery query(const Filter& filter);

// "库存汇总提醒": over every row of a selection (a condition from
// condition()), the rows below 0, above their goods' upper limit and below
// its lower limit; a limit of 0 is none.
struct Alerts {
    qint64 rows = 0;
    qint64 negative = 0;
    qint64 aboveUpper = 0;
    qint64 belowLower = 0;
};
Alerts alerts(fb::Database& db, const BillQueries::BoundQuery& selection);

} // namespace StockView
