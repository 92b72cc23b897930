#pragma once

#include "common/BillQueries.h"

#include <QDate>
#include <QString>

// The receivables and payables statements ("客户应收款统计", "供应商应付款统计"):
// per partner and period, billed, discount, owed, settled and outstanding,
// from the confirmed sales (purchases) and their returns and the open opening
// amounts, in one set-based statement.
namespace Statements {

struct Kind {
    QString menuItem;                   // and rights module: "mmYs", "mmYf"
    QString listName;                   // "frmYsGetCount", "frmYfGetCount"
    QString caption;                    // "客户应收款统计"
    QString note;                       // "应收款=销售单减去销退单"
    QString partner;                    // "客户", "供应商"
    QString filter;                     // the filter box: "客户名称", "供应商"
    QString owed, settled, outstanding; // "应收总金额", "已收总金额", "未收总金额"
    QString captionFlag;                // custom captions: "SXCH", "CKJH"
    QString sale, saleReturn;
    int openingType = 1;
    QString failed; // "统计应收款时发生错误："
    bool receivables = true;
};

const Kind& receivables();
const Kind& payables();
const Kind* find(const QString& menuItem);

// CUSCODE, CUSNAME, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY, NOGETMONEY per
// partner; `partnerName` (when not empty) keeps one partner, matched by name.
BillQueries::BoundQuery query(const Kind& kind, const QDate& from, const QDate& to, const QString& partnerName);

} // namespace Statements
