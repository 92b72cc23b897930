/*
 * Declares one entry screen for each stock bill code, RK, CK, DB and PD, each a TfrmStockBillForm
 * built with the kind that BillKinds::of returns for its code.
 */
#pragma once

#include "bills/StockBillForm.h"

// The entry screens of the stock bills by their names; each only names its
// kind.
class TfrmSPRKBill : public TfrmStockBillForm {
public:
    // All behaviour comes from the kind; these constructors add nothing else.
    explicit TfrmSPRKBill(Tdm& dm, QWidget* parent = nullptr)
        : TfrmStockBillForm(dm, BillKinds::of(QStringLiteral("RK")), parent)
    {
    }
};
class TfrmSPCKBill : public TfrmStockBillForm {
public:
    explicit TfrmSPCKBill(Tdm& dm, QWidget* parent = nullptr)
        : TfrmStockBillForm(dm, BillKinds::of(QStringLiteral("CK")), parent)
    {
    }
};
class TfrmCKDBBill : public TfrmStockBillForm {
public:
    explicit TfrmCKDBBill(Tdm& dm, QWidget* parent = nullptr)
        : TfrmStockBillForm(dm, BillKinds::of(QStringLiteral("DB")), parent)
    {
    }
};
class TfrmKCPDBill : public TfrmStockBillForm {
public:
    explicit TfrmKCPDBill(Tdm& dm, QWidget* parent = nullptr)
        : TfrmStockBillForm(dm, BillKinds::of(QStringLiteral("PD")), parent)
    {
    }
};
