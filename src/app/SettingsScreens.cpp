#include "app/SettingsScreens.h"

#include "app/UnitMain.h"
#include "app/Unit_InitSys.h"
#include "app/Unit_SQL.h"
#include "app/Unit_SysSet.h"
#include "common/UiHost.h"
#include "framework/ScreenRegistry.h"

#include <exception>

namespace {

// A dialog that cannot be built (its first page not loadable) is reported
// plainly; the menu stays usable.
template <typename Dialog>
ScreenRegistry::Command modal()
{
    return [](Tdm& dm, QWidget* mainWindow) {
        try {
            Dialog dialog(dm, mainWindow);
            uiHost().runModal(dialog);
        } catch (const std::exception&) {
            ShowInfo(QStringLiteral("打开窗体失败。"));
        }
    };
}

} // namespace

void registerSettingsScreens()
{
    ScreenRegistry::registerCommand(QStringLiteral("mmSysSet"), modal<TfrmSysSet>());
    ScreenRegistry::registerCommand(QStringLiteral("mmSQL"), modal<TfrmSQL>());
    ScreenRegistry::registerCommand(QStringLiteral("mmClean"), modal<TfrmInitSys>());
}
