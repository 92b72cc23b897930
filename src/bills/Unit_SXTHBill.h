#pragma once

#include "bills/TradeBillForm.h"

// "销售退货单" (kind XT): goods a customer brings back into a warehouse.
class TfrmSXTHBill : public TfrmTradeBillForm {
public:
    explicit TfrmSXTHBill(Tdm& dm, QWidget* parent = nullptr);
};
