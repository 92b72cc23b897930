/*
 * Registers the operator-management screen under the main-menu item mmOperMan, built anew on each
 * request.
 */
#include "app/AdminScreens.h"

#include "app/Unit_UserManager.h"
#include "framework/ScreenRegistry.h"

void registerOperatorScreens()
{
    ScreenRegistry::registerScreen(QStringLiteral("mmOperMan"), [](Tdm& dm, QWidget* parent) -> QWidget* {
        return new TfrmUserManager(dm, parent);
    });
}
