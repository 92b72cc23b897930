/*
 * Maps bill types to where their data lives: the header table, plus a parameterised lines query or
 * none. It also says which types set ISPRINT after printing, and resolves a bill kind code to its
 * print type through BillKinds. PrintReports and ReportTemplates both rely on these answers.
 */
#include "reports/print/BillType.h"

#include "common/BillKinds.h"

namespace BillTypes {

namespace {

// Both shared queries bind :sCode and return the lines in SH order.
const QString kBusLines = QStringLiteral("SELECT * FROM BUSBILL_2  WHERE BILLCODE=:sCode  ORDER BY SH ASC");
const QString kStockLines = QStringLiteral("SELECT * FROM RKBILL_2 WHERE BILLCODE=:sCode ORDER BY SH ASC");

} // namespace

std::optional<BillSource> billSource(TBillType type)
{
    switch (type) {
    case TBillType::btSXCH:
    case TBillType::btSXTH:
    case TBillType::btCKJH:
    // Four bill types share the BUSBILL table and its lines query.
    case TBillType::btCKTH: return BillSource{QStringLiteral("BUSBILL"), kBusLines};
    case TBillType::btSPRK:
    case TBillType::btSPCK: return BillSource{QStringLiteral("RKBILL"), kStockLines};
    case TBillType::btKCPD:
        return BillSource{QStringLiteral("PDBILL"),
                          QStringLiteral("SELECT * FROM PDBILL_2 WHERE BILLCODE=:sCode ORDER BY SH ASC")};
    case TBillType::btCKDB:
        return BillSource{QStringLiteral("DBBILL"),
                          QStringLiteral("SELECT * FROM DBBILL_2 WHERE BILLCODE=:sCode ORDER BY SH ASC")};
    case TBillType::btSXSK:
    // An empty lines query means the header data set is passed as the lines as well.
    case TBillType::btJHFK: return BillSource{QStringLiteral("SKFKBILL"), QString()};
    // Any other type has no bill table, so it cannot be printed by bill code.
    default: return std::nullopt;
    }
}

bool marksPrinted(TBillType type)
{
    switch (type) {
    case TBillType::btSXCH:
    case TBillType::btSXSK:
    case TBillType::btSXTH:
    case TBillType::btCKJH:
    case TBillType::btCKTH:
    case TBillType::btSPRK:
    case TBillType::btSPCK:
    case TBillType::btKCPD:
    case TBillType::btCKDB:
    // This is the same ten types that billSource gives a table for, so markPrinted always finds a
    // header table.
    case TBillType::btJHFK: return true;
    default: return false;
    }
}

std::optional<TBillType> ofKind(const QString& kind)
{
    const BillKinds::Kind* k = BillKinds::find(kind);
    // An unknown kind, or a kind with no print type, gives nullopt.
    return k ? k->print : std::nullopt;
}

} // namespace BillTypes
