#pragma once

#include "common/GoodsItem.h"
#include "data/Decimal.h"
#include "data/fb/Statement.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace fb {
class Database;
}

// The read-only statements the bill screens and their pickers share. Every
// value a user typed or chose travels as a bound parameter, never as text
// pasted into the statement.
namespace BillQueries {

// The marks ":<prefix>0, :<prefix>1, ..." of an IN list, each value bound in
// `params` under its mark's name.
QString bindList(fb::Params& params, const QString& prefix, const QStringList& values);

// Every goods item with its stock in the warehouse bound as :ck: the columns
// of ZLSPINFO (alias a) and SPQTY, SPPRICE (average cost there) and CKNAME,
// which are 0, 0 and '' where that warehouse has no stock row. The caller
// appends its own " WHERE ..." and binds :ck.
QString goodsWithStockSql();

struct Shortage {
    int index; // position in the lines given
    QString code;
    Decimal qty;
    Decimal stock; // 0 when the warehouse has no stock row for the goods
};

// The lines, in the order given, whose quantity is larger than the stock of
// their goods in `warehouse`. Each line is compared on its own: two lines of
// one goods item are not added up. Codes and warehouse are compared trimmed.
// One statement reads the stock of every goods item at once.
std::vector<Shortage> stockShortages(fb::Database& db, const QString& warehouse,
                                     const std::vector<std::pair<QString, Decimal>>& codeAndQty);

// The goods with these barcodes that have a stock row in `warehouse`, by
// barcode, with that stock as `stockQty` (a barcode two goods share gives the
// first found). A few statements read them all, however many barcodes.
QHash<QString, PickedGoods> countedGoods(fb::Database& db, const QString& warehouse, const QStringList& barcodes);

// Which bills a report counts: "统计全部单据", "统计已审核单据",
// "统计未审核单据".
enum class ConfirmState { All, Confirmed, Unconfirmed };
// " AND <alias>.ISSH=TRUE", " AND <alias>.ISSH=FALSE" or nothing.
QString confirmCondition(ConfirmState state, const QString& alias);

// A statement with its parameters, ready for a DataSet.
struct BoundQuery {
    QString sql;
    fb::Params params;
};

// The unit prices bills of `billType` gave goods `spCode` for partner
// `cusCode` between two days (both included), newest first: BILLCODE, DDATE,
// BILLMAN and SPPRICE, one row per bill line.
BoundQuery recentPrices(const QString& billType, const QString& spCode, const QString& cusCode, const QDate& from,
                        const QDate& to);

// The goods in use whose barcode is `barcode`, with their stock in
// `warehouse`, as goodsWithStockSql() gives them: what a scan finds.
BoundQuery goodsByBarcode(const QString& warehouse, const QString& barcode);

} // namespace BillQueries
