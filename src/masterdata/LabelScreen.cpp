/*
 * Sets the goods list's label hook to build the label screen on the data module and run it modally
 * over the given parent.
 */
#include "masterdata/LabelScreen.h"

#include "common/UiHost.h"
#include "masterdata/Unit_PrintBarCode.h"
#include "masterdata/Unit_ZlSp.h"

void registerLabelScreen()
{
    TfrmZlSp::printLabels = [](Tdm& dm, QWidget* parent) {
        TfrmPrintBarCode screen(dm, parent);
        uiHost().runModal(screen);
    };
}
