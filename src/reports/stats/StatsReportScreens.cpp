/*
 * Registers the seven trade statistics and profit screens under their menu item names, each with a
 * factory that builds the screen from the data module and parent.
 */
#include "reports/stats/StatsReportScreens.h"

#include "framework/ScreenRegistry.h"
#include "reports/stats/Unit_TradeStat.h"

namespace {

template <typename Screen>
void registerReport(const char* menuItem)
{
    ScreenRegistry::registerScreen(QString::fromLatin1(menuItem),
                                   [](Tdm& dm, QWidget* parent) { return new Screen(dm, parent); });
}

} // namespace

void registerStatsReportScreens()
{
    registerReport<TfrmXSCount>("mmXSCount");
    registerReport<TfrmCKCount>("mmCKCount");
    registerReport<TfrmOtherCount>("mmOtherCount");
    registerReport<TfrmSpLR>("mmSpLR");
    // The menu item mmBillLR opens TfrmBillLRSum.
    registerReport<TfrmBillLRSum>("mmBillLR");
    registerReport<TfrmKhSum>("mmkhsum");
    registerReport<TfrmEmpSum>("mmEmpSum");
}
