#pragma once

#include "common/BillQueries.h"

#include <QDate>
#include <QString>

// "帐户余额明细表": every account's opening amount and the confirmed movements
// of the period (income, expenses, receipts and payments from an account,
// advances), one statement with bound values. Columns "单据编号",
// "业务日期", "收支类型", "帐户名称", "帐户编码", "摘要说明", "收支金额".
namespace AccountDetail {

// `bankCode` (when not empty) keeps one account.
BillQueries::BoundQuery query(const QDate& from, const QDate& to, const QString& bankCode);

} // namespace AccountDetail
