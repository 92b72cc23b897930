#include "bills/BillListScreens.h"

#include "bills/Unit_TradeBillList.h"
#include "framework/ScreenRegistry.h"

void registerTradeBillLists()
{
    ScreenRegistry::registerScreen(QStringLiteral("mmSXCH"), [](Tdm& dm, QWidget* p) { return new TfrmSXCH(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmSXTH"), [](Tdm& dm, QWidget* p) { return new TfrmSXTH(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmCKJH"), [](Tdm& dm, QWidget* p) { return new TfrmCKJH(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmCKTH"), [](Tdm& dm, QWidget* p) { return new TfrmCKTH(dm, p); });
}
