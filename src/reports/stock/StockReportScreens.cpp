/*
 * Binds menu item names to factories for the stock screens. Each lambda receives the data module
 * and the parent widget and returns a newly created screen. The registry decides when to call a
 * factory. A name registered here must match the menu item's name for the screen to open.
 */
#include "reports/stock/StockReportScreens.h"

#include "framework/ScreenRegistry.h"
#include "reports/stock/Unit_InOutReport.h"
#include "reports/stock/Unit_ViewStock.h"

void registerStockReportScreens()
{
    ScreenRegistry::registerScreen(QStringLiteral("mmViewStock"),
                                   [](Tdm& dm, QWidget* p) -> QWidget* { return new TfrmViewStock(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmJXCDetail"),
                                   [](Tdm& dm, QWidget* p) -> QWidget* { return new TfrmInOutDetail(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmInOutDetailByUnit"),
                                   [](Tdm& dm, QWidget* p) -> QWidget* { return new TfrmInOutDetailByUnit(dm, p); });
    // The summary's menu item has a name of its own; its rights are those of mmInOutSum.
    ScreenRegistry::registerScreen(QStringLiteral("mmJXCSUM"),
                                   [](Tdm& dm, QWidget* p) -> QWidget* { return new TfrmInOutSum(dm, p); });
}
