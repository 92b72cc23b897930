#pragma once

#include "common/PrintKind.h"

#include <QString>
#include <optional>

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
