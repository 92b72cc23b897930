#pragma once

#include <QString>

struct AppContext;

// Settings the master-data dialogs change: written to SysSet.ini and to the
// running settings together, so the program and the file never disagree.
// Each throws std::runtime_error when the file cannot be written.
namespace RunningDefaults {

// DefaultEmp: the handler new bills start with.
void setDefaultEmployee(AppContext& app, const QString& name);
// DefaultCK: the warehouse new bills start with.
void setDefaultWarehouse(AppContext& app, const QString& name);
// AutoEmpCode: 1 when new employees get the next automatic code.
void setAutoEmployeeCode(AppContext& app, bool on);

} // namespace RunningDefaults
