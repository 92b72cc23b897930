#pragma once

// Connects the settings dialog and the two data maintenance tools to their
// main-menu items: "mmSysSet" (TfrmSysSet), "mmSQL" (TfrmSQL) and "mmClean"
// (TfrmInitSys), each run as a modal dialog on the main window's data module.
void registerSettingsScreens();
