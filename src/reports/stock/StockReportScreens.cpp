#include "reports/stock/StockReportScreens.h"

#include "framework/ScreenRegistry.h"
#include "reports/stock/Unit_ViewStock.h"

void registerStockReportScreens()
{
    ScreenRegistry::registerScreen(QStringLiteral("mmViewStock"),
                                   [](Tdm& dm, QWidget* p) -> QWidget* { return new TfrmViewStock(dm, p); });
}
