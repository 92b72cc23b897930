/*
 * Builds the purchase-in bill form by handing the shared trade form kind JH.
 */
#include "bills/Unit_CKJHBill.h"

TfrmCKJHBill::TfrmCKJHBill(Tdm& dm, QWidget* parent)
    : TfrmTradeBillForm(dm, BillKinds::of(QStringLiteral("JH")), parent)
{
}
