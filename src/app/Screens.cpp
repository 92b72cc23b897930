#include "app/Screens.h"

#include "bills/BillListScreens.h"

void registerAllScreens()
{
    registerTradeBillLists();
}
