/*
 * Gives each list screen a function that builds its spreadsheet import screen on the data module
 * and runs it modally over the given parent; one template serves all three kinds.
 */
#include "masterdata/ImportScreens.h"

#include "common/UiHost.h"
#include "masterdata/Unit_ExcelImport.h"
#include "masterdata/Unit_ZlCustom.h"
#include "masterdata/Unit_ZlEmployee.h"
#include "masterdata/Unit_ZlSp.h"

namespace {

template <typename Screen>
void runImport(Tdm& dm, QWidget* parent)
{
    Screen screen(dm, parent);
    uiHost().runModal(screen);
}

} // namespace

void registerImportScreens()
{
    TfrmZlSp::openImport = runImport<TfrmExcelToSp2>;
    TfrmZlCustom::openImport = runImport<TfrmExcelToCustom2>;
    TfrmZlEmployee::importScreen = runImport<TfrmExcelToEmp2>;
}
