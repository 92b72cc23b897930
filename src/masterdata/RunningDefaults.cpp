/*
 * Each setter writes its key to SysSet first and updates app.settings only afterwards, so a write
 * that throws leaves the running value as it was.
 */
#include "masterdata/RunningDefaults.h"

#include "data/AppContext.h"

namespace RunningDefaults {

void setDefaultEmployee(AppContext& app, const QString& name)
{
    SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::DefaultEmp, name);
    app.settings.defaultEmp = name;
}

void setDefaultWarehouse(AppContext& app, const QString& name)
{
    SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::DefaultCK, name);
    app.settings.defaultCK = name;
}

void setAutoEmployeeCode(AppContext& app, bool on)
{
    // Stored in the file as the text 1 or 0, and mirrored as the int 1 or 0 in the running
    // settings.
    SysSettings::writeKey(app.programDir, SettingKeys::SysSet, SettingKeys::AutoEmpCode,
                          on ? QStringLiteral("1") : QStringLiteral("0"));
    app.settings.autoEmpCode = on ? 1 : 0;
}

} // namespace RunningDefaults
