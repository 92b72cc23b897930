#pragma once

#include "bills/TradeBillForm.h"

// "采购进货单" (kind JH): goods bought from a supplier into a warehouse.
class TfrmCKJHBill : public TfrmTradeBillForm {
public:
    explicit TfrmCKJHBill(Tdm& dm, QWidget* parent = nullptr);
};
