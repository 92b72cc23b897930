/*
 * Builds the fixed table of five money-record kinds, each a Kind filled with the texts, table, SQL
 * and number prefix that its list, dialog and store read. Two builders take a bill type, where 1
 * selects the receivable or receipt side and any other value the payable or payment side. The
 * third takes no argument and leaves billType at 0. all() builds the table on its first call and
 * returns the same vector on every later call, so the pointers that find() hands out stay valid
 * for the program's life.
 */
#include "money/MoneyRecordKinds.h"

namespace MoneyRecordKinds {

namespace {

// Every text that differs by side is chosen from the one flag below. opening(1) and opening(2)
// share the table, the SQL, the empty-list text and the delete question. Opening kinds leave
// noRowToPost, editConfirmed and deleteConfirmed empty, because confirms() is false for them and
// the list only uses those texts for confirming kinds.
Kind opening(int billType)
{
    const bool receivable = billType == 1;
    Kind k;
    k.menuItem = receivable ? QStringLiteral("mmInitGetMoney") : QStringLiteral("mmInitPayMoney");
    k.listName = receivable ? QStringLiteral("frmInitGetMoney") : QStringLiteral("frmInitPayMoney");
    k.caption = receivable ? QStringLiteral("期初应收款管理") : QStringLiteral("期初应付款管理");
    k.family = Family::Opening;
    k.billType = billType;
    k.table = QStringLiteral("INITMONEY");
    k.listSql = QStringLiteral("SELECT * FROM INITMONEY");
    k.prefix = receivable ? QStringLiteral("YS.") : QStringLiteral("YF.");
    k.partnerWord = receivable ? QStringLiteral("客户") : QStringLiteral("供应商");
    k.amountCaption = receivable ? QStringLiteral("期初应收金额") : QStringLiteral("期初应付款金额");
    k.paidCaption = receivable ? QStringLiteral("已收金额") : QStringLiteral("已付金额");
    // The footer sums are the paid and amount captions joined by a comma. buildColumns splits this
    // on ',' and sums a money column only when its caption is in the list, so the captions here
    // must match the column captions exactly.
    k.sums = k.paidCaption + QLatin1Char(',') + k.amountCaption;
    k.noRow = QStringLiteral("当前没有记录。");
    k.deleteQuestion = QStringLiteral("是否要删除当前选中的信息。");
    k.editReferenced = receivable ? QStringLiteral("不能修改，原因：在销售收款单中已有本单据的收款记录")
                                  : QStringLiteral("不能修改，原因：在采购付款单中已有本单据的付款记录");
    k.deleteReferenced = receivable ? QStringLiteral("不能删除，原因：在销售收款单中已有本单据的收款记录")
                                    : QStringLiteral("不能删除，原因：在采购付款单中已有本单据的付款记录");
    return k;
}

// The advance kinds share the table YSYFMONEY and are told apart by BILLTYPE. They confirm, so
// they carry the confirmed-record texts but no referenced texts. paidCaption stays empty, and sums
// holds only the amount caption.
Kind advance(int billType)
{
    const bool receipt = billType == 1;
    Kind k;
    k.menuItem = receipt ? QStringLiteral("mmYsMoney") : QStringLiteral("mmYfMoney");
    k.listName = receipt ? QStringLiteral("frmYsMoney") : QStringLiteral("frmYfMoney");
    k.caption = receipt ? QStringLiteral("客户预收款管理") : QStringLiteral("供应商预付款管理");
    k.family = Family::Advance;
    k.billType = billType;
    k.table = QStringLiteral("YSYFMONEY");
    k.listSql = QStringLiteral("SELECT * FROM YSYFMONEY");
    k.prefix = receipt ? QStringLiteral("RS.") : QStringLiteral("RF.");
    k.partnerWord = receipt ? QStringLiteral("客户") : QStringLiteral("供应商");
    k.amountCaption = receipt ? QStringLiteral("预收金额") : QStringLiteral("预付金额");
    k.sums = k.amountCaption;
    k.noRow = receipt ? QStringLiteral("当前没有预收款信息。") : QStringLiteral("当前没有预付款信息。");
    k.noRowToPost = receipt ? QStringLiteral("没有预收款单据。") : QStringLiteral("没有预付款单据。");
    k.editConfirmed = receipt ? QStringLiteral("本单据已审核，修改失败，请作去审处理后再修改。")
                              : QStringLiteral("本单据已审核，修改失败，请去审处理后再修改。");
    k.deleteConfirmed = receipt ? QStringLiteral("本单据已审核不能删除，请去审处理后再删除。")
                                : QStringLiteral("本单据已审核不能删除，请作去审处理后再删除。");
    k.deleteQuestion = receipt ? QStringLiteral("是否要删除当前选中的预收款信息。")
                               : QStringLiteral("是否要删除当前选中的预付款信息。");
    return k;
}

// The income-and-expense kind uses the single table SZBILL and has no partner, so partnerWord
// stays empty and billType stays 0. Its list filters on SZTYPE instead of BILLTYPE.
Kind incomeExpenses()
{
    Kind k;
    k.menuItem = QStringLiteral("mmSZMoney");
    k.listName = QStringLiteral("frmSZMoney");
    k.caption = QStringLiteral("日常收支管理");
    k.family = Family::IncomeExpense;
    k.table = QStringLiteral("SZBILL");
    // Income and expenses are one amount column of opposite meanings: their
    // total would add money paid out to money taken in. The list shows each
    // amount again under its own kind, and totals those.
    k.listSql = QStringLiteral("SELECT S.*, IIF(S.SZTYPE='日常收入', S.BILLMONEY, NULL) AS SRMONEY, "
                               "IIF(S.SZTYPE='日常支出', S.BILLMONEY, NULL) AS ZCMONEY FROM SZBILL S");
    k.prefix = QStringLiteral("SZ.");
    k.amountCaption = QStringLiteral("收支金额");
    // These two captions are the ones buildColumns gives the SRMONEY and ZCMONEY columns. So only
    // the split amounts are totalled, and BILLMONEY is not.
    k.sums = QStringLiteral("收入金额,支出金额");
    k.noRow = QStringLiteral("当前没有收支信息。");
    k.noRowToPost = QStringLiteral("没有收支信息。");
    k.editConfirmed = QStringLiteral("本单据已审核，修改失败，请去审处理后再修改。");
    k.deleteConfirmed = QStringLiteral("本单据已审核不能删除，请去审处理后再删除。");
    k.deleteQuestion = QStringLiteral("是否要删除当前选中的收支信息。");
    return k;
}

} // namespace

const std::vector<Kind>& all()
{
    // The vector is built once, on the first call, and is never changed afterwards, so references
    // and pointers into it stay valid.
    static const std::vector<Kind> kinds = {opening(1), opening(2), advance(1), advance(2), incomeExpenses()};
    return kinds;
}

const Kind* find(const QString& menuItem)
{
    // Linear search in table order. The first kind with an equal menu item wins, and an unknown
    // name gives nullptr.
    for (const Kind& k : all())
        if (k.menuItem == menuItem)
            return &k;
    return nullptr;
}

} // namespace MoneyRecordKinds
