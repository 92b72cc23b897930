#pragma once

#include "common/BillKinds.h"

#include <QString>
#include <functional>
#include <vector>

// Every way a bill line moves stock, as the stock reports, the recomputation
// and the consistency check count it: nine parts, one per kind and side of a
// transfer, each with its sign. A count moves stock by its recorded
// difference, which carries its own sign.
namespace StockMovements {

struct Part {
    const BillKinds::Kind* kind = nullptr;
    QString warehouseColumn; // of the header: CKNAME, or INCK / OUTCK for a transfer
    int sign = 1;
    QString typeName;  // as the movement reports name the part: "采购入库单", ...
    QString sumColumn; // its columns in the in/out summary: "CKJH" for CKJHQTY and CKJHMONEY
    bool withAmount = true; // a count moves quantities only
    // "a.BILLTYPE='JH'" where the header table holds more than one kind.
    QString typeCondition(const QString& headAlias) const;
    // The line's quantity with the part's sign: "b.SPQTY" or "0 - COALESCE(b.SPQTY,0)".
    QString signedQty(const QString& lineAlias) const;
};

// purchase, purchase return, sales, sales return, transfer in, transfer out,
// other stock-in, other stock-out, count: the order of the movement detail.
const std::vector<Part>& parts();

// The parts joined by UNION ALL; `select` writes one part's SELECT.
QString unionOf(const std::vector<Part>& which, const std::function<QString(const Part&)>& select);

// "SELECT a.<warehouse> AS CKNAME, b.SPCODE, <signed qty> AS SPQTY FROM <head> a
// JOIN <lines> b ON a.BILLCODE=b.BILLCODE WHERE a.ISSH=TRUE [AND type]" over
// every part, plus `extra` (a condition on a and b) in each part: the
// confirmed movements the stock on hand is the sum of.
QString confirmedMovementsSql(const QString& extra = QString());

} // namespace StockMovements
