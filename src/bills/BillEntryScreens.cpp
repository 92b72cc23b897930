#include "bills/BillEntryScreens.h"

#include "bills/BillScreens.h"
#include "bills/Unit_SXCHBill.h"

void registerBillEntryScreens()
{
    BillScreens::registerEntry(QStringLiteral("XS"), {[](Tdm& dm, QWidget* parent) {
                                                          TfrmSXCHBill screen(dm, parent);
                                                          screen.AddRecord();
                                                      },
                                                      [](Tdm& dm, QWidget* parent, const QString& billCode) {
                                                          TfrmSXCHBill screen(dm, parent);
                                                          screen.EditRecord(billCode);
                                                      },
                                                      [](Tdm& dm, QWidget* parent, const QString& billCode) {
                                                          TfrmSXCHBill screen(dm, parent);
                                                          screen.ViewRecord(billCode);
                                                      },
                                                      [](Tdm& dm, QWidget* parent, const QString& billCode) {
                                                          TfrmSXCHBill screen(dm, parent);
                                                          screen.CopyRecord(billCode);
                                                      }});
}
