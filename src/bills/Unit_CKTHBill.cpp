/*
 * Builds the purchase-return bill form by handing the shared trade form kind TH.
 */
#include "bills/Unit_CKTHBill.h"

TfrmCKTHBill::TfrmCKTHBill(Tdm& dm, QWidget* parent)
    : TfrmTradeBillForm(dm, BillKinds::of(QStringLiteral("TH")), parent)
{
}
