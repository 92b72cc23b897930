/*
 * Registers the menu screens, the named-list commands and the picker hooks. Three list screens
 * open as new widgets, and each named-list menu item opens the group dialog for its kind. The
 * warehouse, employee and named-entry pickers get callbacks that run the matching edit or group
 * dialog.
 */
#include "masterdata/MasterDataScreens.h"

#include "framework/PickerRegistry.h"
#include "framework/ScreenRegistry.h"
#include "masterdata/NamedListKinds.h"
#include "masterdata/Unit_EditCkInfo.h"
#include "masterdata/Unit_EditEmployee.h"
#include "masterdata/Unit_EditSp.h"
#include "masterdata/Unit_Group.h"
#include "masterdata/Unit_ZlBank.h"
#include "masterdata/Unit_ZlCkInfo.h"
#include "masterdata/Unit_ZlEmployee.h"

void registerMasterDataScreens(Tdm& dm)
{
    ScreenRegistry::registerScreen(QStringLiteral("mmEmp"),
                                   [](Tdm& d, QWidget* parent) { return new TfrmZlEmployee(d, parent); });
    ScreenRegistry::registerScreen(QStringLiteral("mmCkInfo"),
                                   [](Tdm& d, QWidget* parent) { return new TfrmZlCkInfo(d, parent); });
    ScreenRegistry::registerScreen(QStringLiteral("mmZlBank"),
                                   [](Tdm& d, QWidget* parent) { return new TfrmZlBank(d, parent); });

    using namespace NamedListKinds;
    // A static table of menu item names and named-list kinds; the loop below registers one command
    // for each entry.
    static const struct {
        const char* menuItem;
        int kind;
    } lists[] = {{"mmColor", kColor}, {"mmPinPai", kBrand},        {"mmSpKG", kSpec},
                 {"mmDW", kUnit},     {"mmMoneyType", kMoneyType}, {"mmShType", kDeliveryType},
                 {"mmCarNO", kCarNo}, {"mmOutType", kOutType},     {"mmInType", kInType}};
    // The hooks capture a pointer to the module, not a copy, so `dm` must outlive every later call
    // of them.
    Tdm* module = &dm;
    for (const auto& list : lists) {
        // The kind is copied out so that each lambda captures its own value.
        const int kind = list.kind;
        ScreenRegistry::registerCommand(QLatin1String(list.menuItem), [kind](Tdm& dm, QWidget* mainWindow) {
            TfrmGroup dialog(dm, mainWindow);
            dialog.ShowME(kind);
        });
    }

    PickerRegistry::setAddWarehouse([module](QWidget* parent) {
        TfrmEditCkInfo dialog(*module, parent);
        dialog.AddRecord();
        // The picker's add reports success only when the dialog saved at least one record.
        return dialog.savedCount() > 0;
    });
    PickerRegistry::setAddEmployee([module](QWidget* parent) {
        TfrmEditEmployee dialog(*module, parent);
        dialog.AddRecord();
        return dialog.savedCount() > 0;
    });
    // The goods dialog picks colours, brands, specifications and units from
    // the named lists.
    TfrmEditSp::chooseNamedListEntry = [module](int kind, QWidget* parent) {
        TfrmGroup group(*module, parent);
        group.ShowME(kind);
        // Whatever FClassName holds when the group dialog returns is handed back as the chosen
        // entry.
        return group.FClassName;
    };
    // The same function serves both the goods dialog and the picker registry.
    PickerRegistry::setChooseNamedEntry(TfrmEditSp::chooseNamedListEntry);
}
