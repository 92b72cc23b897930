/*
 * Builds the sales-return bill form by handing the shared trade form kind XT.
 */
#include "bills/Unit_SXTHBill.h"

TfrmSXTHBill::TfrmSXTHBill(Tdm& dm, QWidget* parent)
    : TfrmTradeBillForm(dm, BillKinds::of(QStringLiteral("XT")), parent)
{
}
