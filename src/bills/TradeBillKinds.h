#pragma once

#include "bills/TradeBillPosting.h"

#include <QString>

// What tells the four trade-bill lists apart.
struct TradeBillKind {
    TradeBillPosting::Kind kind;
    QString code;          // BILLTYPE: "XS", "XT", "JH", "TH"
    QString objectName;    // "frmSXCH", ...
    QString caption;       // "销售送货单管理", ...
    QString module;        // the rights module: "mmSXCH", ...
    QString flag;          // the caption flag: "SXCH", ...
    QString party;         // "客户" or "供应商"
    bool sale;             // XS and XT: receivables; JH and TH: payables
    bool settledFilter;    // "已结算单据" / "未结算单据" and "复制新增": XS and JH
    QString viewEmptyText; // "查看" with no bill number
    QString settledText;   // reversal refused while a receipt or payment refers to the bill

    static const TradeBillKind& of(TradeBillPosting::Kind kind);
};
