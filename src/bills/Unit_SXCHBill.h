#pragma once

#include "bills/TradeBillForm.h"

// "销售送货单" (kind XS): goods delivered to a customer out of one warehouse at agreed prices and discounts.
class TfrmSXCHBill : public TfrmTradeBillForm {
public:
    explicit TfrmSXCHBill(Tdm& dm, QWidget* parent = nullptr);
    QAction* miFromPurchase = nullptr; // "从采购进货单中选择"
    QAction* miFromStockIn = nullptr;  // "从其它入库单中选择"
};
