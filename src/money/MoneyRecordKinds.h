#pragma once

#include "money/MoneyRecordPosting.h"

#include <QString>
#include <vector>

// The five lists of simple money records and everything that tells them apart:
// opening receivables and payables (INITMONEY), advance receipts and payments
// (YSYFMONEY), daily income and expenses (SZBILL). The one list screen, the
// one dialog and the store read it here.
namespace MoneyRecordKinds {

enum class Family { Opening, Advance, IncomeExpense };

struct Kind {
    QString menuItem; // and rights module: "mmInitGetMoney", ...
    QString listName; // object name: "frmInitGetMoney", ...
    QString caption;  // "期初应收款管理", ...
    Family family = Family::Opening;
    int billType = 0; // INITMONEY/YSYFMONEY.BILLTYPE; 0 for SZBILL
    QString table;
    QString listSql;       // the list's statement, before its condition
    QString prefix;        // of new numbers: "YS.", "YF.", "RS.", "RF.", "SZ."
    QString partnerWord;   // "客户", "供应商"; empty without a partner
    QString amountCaption; // "期初应收金额", "预收金额", "收支金额"
    QString paidCaption;   // opening amounts: "已收金额", "已付金额"
    QString sums;          // the footer sums: captions of additive columns
    // Texts of the lists.
    QString noRow;         // 修改 and 删除 without a row
    QString noRowToPost;   // 审核 and 去审 without a row
    QString editConfirmed; // 修改 on a confirmed record
    QString deleteConfirmed;
    QString deleteQuestion;
    QString editReferenced; // opening amounts a receipt or payment line refers to
    QString deleteReferenced;

    bool confirms() const { return family != Family::Opening; }
    MoneyRecordPosting::Table postingTable() const
    {
        return family == Family::Advance ? MoneyRecordPosting::Table::Advances
                                         : MoneyRecordPosting::Table::IncomeExpenses;
    }
};

const std::vector<Kind>& all();
// The kind behind a menu item; nullptr for none.
const Kind* find(const QString& menuItem);

} // namespace MoneyRecordKinds
