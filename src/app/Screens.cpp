#include "app/Screens.h"

#include "admin/AdminScreens.h"
#include "billentry/BillEntryScreens.h"
#include "bills/BillListScreens.h"
#include "masterdata/GoodsScreens.h"
#include "masterdata/LabelScreen.h"
#include "masterdata/MasterDataScreens.h"
#include "reports/print/PrintScreens.h"
#include "settings/SettingsScreens.h"

void registerAllScreens(Tdm& dm)
{
    registerOperatorScreens();
    registerSettingsScreens();
    registerMasterDataScreens(dm);
    registerGoodsAndPartnerScreens(dm);
    registerLabelScreen();
    registerTradeBillLists();
    registerBillEntryScreens();
    registerPrintScreens();
}
