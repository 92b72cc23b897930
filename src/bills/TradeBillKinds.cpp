#include "bills/TradeBillKinds.h"

namespace {

const QString kReceiptText = QStringLiteral("该单已经进行过销售收款单结算，不能去审。\r\n\r\n请在财务管理菜单-"
                                            "销售收款单中去审并删除与该单据相关的销售收款单后再去审");
const QString kPaymentText = QStringLiteral("该单已经进行过采购付款单结算，不能去审。\r\n\r\n请在财务管理菜单-"
                                            "采购付款单中去审并删除与该单据相关的采购付款单后再去审");

} // namespace

const TradeBillKind& TradeBillKind::of(TradeBillPosting::Kind kind)
{
    using K = TradeBillPosting::Kind;
    static const TradeBillKind kinds[] = {
        {K::XS, QStringLiteral("XS"), QStringLiteral("frmSXCH"), QStringLiteral("销售送货单管理"),
         QStringLiteral("mmSXCH"), QStringLiteral("SXCH"), QStringLiteral("客户"), true, true,
         QStringLiteral("请选择一张销售送货单后点查看。"), kReceiptText},
        {K::XT, QStringLiteral("XT"), QStringLiteral("frmSXTH"), QStringLiteral("销售退货单管理"),
         QStringLiteral("mmSXTH"), QStringLiteral("SXTH"), QStringLiteral("客户"), true, false,
         QStringLiteral("请选择一张退货单后点查看。"), kReceiptText},
        {K::JH, QStringLiteral("JH"), QStringLiteral("frmCKJH"), QStringLiteral("采购进货管理"),
         QStringLiteral("mmCKJH"), QStringLiteral("CKJH"), QStringLiteral("供应商"), false, true,
         QStringLiteral("请选择一单后点查看。"), kPaymentText},
        {K::TH, QStringLiteral("TH"), QStringLiteral("frmCKTH"), QStringLiteral("采购退货管理"),
         QStringLiteral("mmCKTH"), QStringLiteral("CKTH"), QStringLiteral("供应商"), false, false,
         QStringLiteral("请选择一张退货单后点查看。"), kPaymentText},
    };
    for (const TradeBillKind& k : kinds)
        if (k.kind == kind)
            return k;
    return kinds[0];
}
