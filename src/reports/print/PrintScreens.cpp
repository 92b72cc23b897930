/*
 * Registers a print-bill callback that turns a kind code into a bill type and opens the print
 * screen; unknown kinds are ignored.
 */
#include "reports/print/PrintScreens.h"

#include "framework/ScreenRegistry.h"
#include "reports/print/PrintReports.h"

void registerPrintScreens()
{
    ScreenRegistry::setPrintBill([](Tdm& dm, QWidget* parent, const QString& kind, const QString& billCode) {
        if (const auto type = BillTypes::ofKind(kind))
            PrintReports::ShowReport(dm, parent, *type, billCode);
    });
}
