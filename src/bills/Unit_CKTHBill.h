#pragma once

#include "bills/TradeBillForm.h"

// "采购退货单" (kind TH): goods sent back to a supplier out of a warehouse.
class TfrmCKTHBill : public TfrmTradeBillForm {
public:
    explicit TfrmCKTHBill(Tdm& dm, QWidget* parent = nullptr);
};
