#include "reports/print/PrintScreens.h"

#include "bills/BillScreens.h"
#include "reports/print/PrintReports.h"

void registerPrintScreens()
{
    BillScreens::setPrintBill([](Tdm& dm, QWidget* parent, const QString& kind, const QString& billCode) {
        if (const auto type = BillTypes::ofTradeKind(kind))
            PrintReports::ShowReport(dm, parent, *type, billCode);
    });
}
