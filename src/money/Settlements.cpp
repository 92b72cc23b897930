/*
 * Defines the two settlement kinds: receipts (SK, bill type 1) and payments (FK, bill type 2).
 * Each is built once, and they can be looked up by code, by a line's type text, or by a document
 * number's prefix. accountSign is +1 for receipts and -1 for payments, so confirming raises the
 * account total for a receipt and lowers it for a payment.
 */
#include "money/Settlements.h"

namespace Settlements {

namespace {

Kind makeReceipts()
{
    Kind k;
    k.code = QStringLiteral("SK");
    k.billType = 1;
    k.advanceColumn = QStringLiteral("YSMONEY");
    k.accountSign = 1;
    // Each entry gives the type text, the number prefix, the table to change and a sign. For
    // example, confirming a return line of -100 changes its GETEDMONEY by -100 × -1 = +100.
    k.documents = {{QStringLiteral("销售送货单"), QStringLiteral("XS"), QStringLiteral("BUSBILL"), 1},
                   {QStringLiteral("销售退货单"), QStringLiteral("XT"), QStringLiteral("BUSBILL"), -1},
                   {QStringLiteral("期初应收款"), QStringLiteral("YS"), QStringLiteral("INITMONEY"), 1}};
    k.pickerKind = QStringLiteral("XS");
    k.partnerLabel = QStringLiteral("客户名称");
    k.advanceLabel = QStringLiteral("预收余额");
    k.advanceBox = QStringLiteral("预收款余额结算");
    k.pickPartner = QStringLiteral("请选择本次收款的客户。");
    k.loadFailed = QStringLiteral("获取该收款单据失败。");
    k.advanceShort = QStringLiteral("客户预收款余额不足结算本次单据，请取消使用预收款结算。");
    k.partnerMissing = QStringLiteral("请选择待收款的客户。");
    k.aboveOutstanding = QStringLiteral("本次收款大于未收金额，是否继续？");
    return k;
}

Kind makePayments()
{
    Kind k;
    k.code = QStringLiteral("FK");
    k.billType = 2;
    k.advanceColumn = QStringLiteral("YFMONEY");
    k.accountSign = -1;
    k.documents = {{QStringLiteral("采购进货单"), QStringLiteral("JH"), QStringLiteral("BUSBILL"), 1},
                   {QStringLiteral("采购退货单"), QStringLiteral("TH"), QStringLiteral("BUSBILL"), -1},
                   {QStringLiteral("期初应付款"), QStringLiteral("YF"), QStringLiteral("INITMONEY"), 1}};
    k.pickerKind = QStringLiteral("JH");
    k.partnerLabel = QStringLiteral("供 应 商");
    k.advanceLabel = QStringLiteral("预付余额");
    k.advanceBox = QStringLiteral("预付款余额结算");
    k.pickPartner = QStringLiteral("请选择本次付款的供应商。");
    k.loadFailed = QStringLiteral("获取该付款单据失败。");
    k.advanceShort = QStringLiteral("预付款余额不足结算本次单据，请取消使用预付款结算。");
    k.partnerMissing = QStringLiteral("请选择待付款的供应商。");
    k.aboveOutstanding = QStringLiteral("本次付款大于未付金额，是否继续？");
    return k;
}

} // namespace

const Kind& receipts()
{
    // A function-local static built on first call, so the returned reference and Document pointers
    // into it stay valid from then on.
    static const Kind k = makeReceipts();
    return k;
}

const Kind& payments()
{
    static const Kind k = makePayments();
    return k;
}

const Kind* find(const QString& code)
{
    // Codes are matched after trimming and upper-casing, so " sk" finds receipts; any other code
    // gives nullptr.
    const QString c = code.trimmed().toUpper();
    if (c == u"SK")
        return &receipts();
    if (c == u"FK")
        return &payments();
    return nullptr;
}

const Document* documentOf(const Kind& kind, const QString& typeText)
{
    for (const Document& d : kind.documents)
        if (d.typeText == typeText.trimmed())
            return &d;
    return nullptr;
}

const Document* documentByNumber(const Kind& kind, const QString& number)
{
    // Only the first two characters are matched, upper-cased, so "xs0001" finds 销售送货单. An unknown
    // prefix gives nullptr.
    const QString head = number.trimmed().left(2).toUpper();
    for (const Document& d : kind.documents)
        if (d.prefix == head)
            return &d;
    return nullptr;
}

} // namespace Settlements
