/*
 * Binds each of the six period sales menu entries to a factory that builds its screen class, so
 * the registry can open a report by its menu item name.
 */
#include "reports/sales/SalesReportScreens.h"

#include "framework/ScreenRegistry.h"
#include "reports/sales/Unit_PeriodSale.h"

namespace {

// One instantiation per screen class; the menu item text is read as Latin-1, and the factory
// lambda captures nothing.
template <typename Screen>
void registerReport(const char* menuItem)
{
    ScreenRegistry::registerScreen(QString::fromLatin1(menuItem),
                                   [](Tdm& dm, QWidget* parent) { return new Screen(dm, parent); });
}

} // namespace

void registerSalesReportScreens()
{
    registerReport<TfrmDaySaleBill>("mmDaySaleBill");
    registerReport<TfrmMonthSaleBill>("mmMonthSaleBill");
    registerReport<TfrmYearSaleBill>("mmYearSaleBill");
    registerReport<TfrmDaySale>("mmDaySale");
    registerReport<TfrmMonthSale>("mmMonthSale");
    registerReport<TfrmYearSale>("mmYearSale");
}
