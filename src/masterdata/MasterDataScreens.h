#pragma once

class Tdm;

// Connects the screens of this folder to the main menu (screen registry) and
// the employee picker's "新增" (picker registry):
//   mmEmp, mmCkInfo, mmZlBank   the three lists, as tab pages
//   mmColor, mmPinPai, mmSpKG, mmDW, mmMoneyType, mmShType, mmCarNO,
//   mmOutType, mmInType         the named-list dialog of their kind
// The dialogs run from the menu use `dm`, which must outlive the main window.
void registerMasterDataScreens(Tdm& dm);
