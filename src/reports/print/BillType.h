#pragma once

#include <QString>
#include <optional>

// The kinds of printout; the number of each is the TYPE of its templates in
// REPORTS, so the order never changes.
enum class TBillType {
    btSXCH = 0,
    btSXSK,
    btNotGetMoney,
    btDaySale,
    btMonthSale,
    btYearSale,
    btEmpSum,
    btKhSum,
    btBillLRSum,
    btSpLRSum,
    btBarCodeBySn,
    btSXTH,
    btCKJH,
    btCKTH,
    btLRCH,
    btLRTH,
    btSCRK,
    btSPRK,
    btSPCK,
    btKCPD,
    btCKDB,
    btViewStock,
    btInOutDetail,
    btInOutDetailByUnit,
    btInOutDetailByDept,
    btNotPayMoney,
    btSXCHD,
    btCKJHD,
    btJHFK,
};

namespace BillTypes {

inline int ordinal(TBillType t)
{
    return static_cast<int>(t);
}

// The table whose rows a bill kind prints and marks printed, with the line
// query of its "从表"; nothing for the printouts that are not bills.
struct BillSource {
    QString headerTable; // "BUSBILL", ...
    QString linesSql;    // with :sCode; empty when one data set serves both
};
std::optional<BillSource> billSource(TBillType type);

// Whether printing sets ISPRINT on the printed bill.
bool marksPrinted(TBillType type);

// The printout of a bill kind ("XS", "RK", ...).
std::optional<TBillType> ofKind(const QString& kind);

} // namespace BillTypes
