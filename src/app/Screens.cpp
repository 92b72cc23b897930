#include "app/Screens.h"

void registerAllScreens()
{
}
