/*
 * Builds the sales-delivery form (kind XS) and adds commands that take lines from JH and RK bills.
 */
#include "bills/Unit_SXCHBill.h"

TfrmSXCHBill::TfrmSXCHBill(Tdm& dm, QWidget* parent)
    : TfrmTradeBillForm(dm, BillKinds::of(QStringLiteral("XS")), parent)
{
    miFromPurchase = linesFromCommand(QStringLiteral("JH"));
    miFromStockIn = linesFromCommand(QStringLiteral("RK"));
}
