/*
 * Registers the goods and partner lists as screens under their menu names. It also installs the
 * pickers' add actions, which run an add dialog on the stack and report whether it saved anything.
 */
#include "masterdata/GoodsScreens.h"

#include "framework/PickerRegistry.h"
#include "framework/ScreenRegistry.h"
#include "masterdata/Unit_EditCustom.h"
#include "masterdata/Unit_EditSp.h"
#include "masterdata/Unit_ZlCustom.h"
#include "masterdata/Unit_ZlSp.h"

void registerGoodsAndPartnerScreens(Tdm& dm)
{
    // The screen factories get their Tdm as an argument when called; the picker actions below
    // capture dm.
    ScreenRegistry::registerScreen(QStringLiteral("mmSpInfo"),
                                   [](Tdm& d, QWidget* parent) -> QWidget* { return new TfrmZlSp(d, parent); });
    ScreenRegistry::registerScreen(QStringLiteral("mmCustom"),
                                   [](Tdm& d, QWidget* parent) -> QWidget* { return new TfrmZlCustom(d, parent); });
    PickerRegistry::setAddGoods([&dm](QWidget* parent) {
        TfrmEditSp dialog(dm, parent);
        dialog.AddRecord();
        return dialog.savedAny();
    });
    PickerRegistry::setAddCustom([&dm](QWidget* parent) {
        TfrmEditCustom dialog(dm, parent);
        dialog.AddRecord();
        return dialog.savedAny();
    });
}
