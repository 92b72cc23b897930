/*
 * Registers eight bill list screens with ScreenRegistry, each under the name of its menu item, as
 * a factory that builds a new window from the data module and the parent whenever it is called.
 */
#include "bills/BillListScreens.h"

#include "bills/Unit_BillList.h"
#include "framework/ScreenRegistry.h"

void registerTradeBillLists()
{
    ScreenRegistry::registerScreen(QStringLiteral("mmSXCH"), [](Tdm& dm, QWidget* p) { return new TfrmSXCH(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmSXTH"), [](Tdm& dm, QWidget* p) { return new TfrmSXTH(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmCKJH"), [](Tdm& dm, QWidget* p) { return new TfrmCKJH(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmCKTH"), [](Tdm& dm, QWidget* p) { return new TfrmCKTH(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmSPRK"), [](Tdm& dm, QWidget* p) { return new TfrmSPRK(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmSPCK"), [](Tdm& dm, QWidget* p) { return new TfrmSPCK(dm, p); });
    ScreenRegistry::registerScreen(QStringLiteral("mmCKDB"), [](Tdm& dm, QWidget* p) { return new TfrmCKDB(dm, p); });
    // Here the menu name and the class name differ: the mmCKPD item opens TfrmKCPD.
    ScreenRegistry::registerScreen(QStringLiteral("mmCKPD"), [](Tdm& dm, QWidget* p) { return new TfrmKCPD(dm, p); });
}
