/*
 * Runs each area's registration in turn, so every menu item finds its screen or command in the
 * registry before the main window is built; the stock warning is the one exception and is handed
 * to the main window directly.
 */
#include "app/Screens.h"

#include "app/AdminScreens.h"
#include "app/SettingsScreens.h"
#include "app/UnitMain.h"
#include "bills/BillEntryScreens.h"
#include "bills/BillListScreens.h"
#include "money/MoneyScreens.h"
#include "masterdata/GoodsScreens.h"
#include "masterdata/ImportScreens.h"
#include "masterdata/LabelScreen.h"
#include "masterdata/MasterDataScreens.h"
#include "reports/detail/DetailReportScreens.h"
#include "reports/print/PrintScreens.h"
#include "reports/sales/SalesReportScreens.h"
#include "reports/stats/StatsReportScreens.h"
#include "reports/stock/StockReportScreens.h"
#include "reports/stock/Unit_ShowStockWarning.h"

void registerAllScreens(Tdm& dm)
{
    registerOperatorScreens();
    registerSettingsScreens();
    // Only these two registrations receive the data module; they may keep the reference, since the
    // header guarantees `dm` outlives the main window.
    registerMasterDataScreens(dm);
    registerGoodsAndPartnerScreens(dm);
    registerLabelScreen();
    registerImportScreens();
    registerTradeBillLists();
    registerBillEntryScreens();
    registerMoneyScreens();
    registerPrintScreens();
    registerStockReportScreens();
    // The stock warning window is not registered by menu item but stored in a static member of
    // TfrmMain.
    TfrmMain::stockWarningWindow = showStockWarning;
    registerDetailReportScreens();
    registerSalesReportScreens();
    registerStatsReportScreens();
}
