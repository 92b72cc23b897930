/*
 * Builds the single table of bill kinds declared in BillKinds.h and answers lookups into it.
 * makeKinds starts each kind from base, which fills the names every kind has, then sets that
 * kind's own labels, flags and rules. A final pass gives the BUSBILL and SKFKBILL kinds their
 * shared search fields and, for BUSBILL, the typed head and price column. all() builds the table
 * once on first use and returns the same vector after that, so the pointers and references from
 * find and of stay valid for the program's life. The layout helpers turn a kind's Layout into grid
 * column numbers.
 */
#include "common/BillKinds.h"

#include <stdexcept>

namespace BillKinds {

namespace {

// The two sales kinds (XS, XT) share this as their settledText. kPaymentText below serves the two
// purchase kinds (JH, TH) the same way.
const QString kReceiptText = QStringLiteral("该单已经进行过销售收款单结算，不能去审。\r\n\r\n请在财务管理菜单-"
                                            "销售收款单中去审并删除与该单据相关的销售收款单后再去审");
const QString kPaymentText = QStringLiteral("该单已经进行过采购付款单结算，不能去审。\r\n\r\n请在财务管理菜单-"
                                            "采购付款单中去审并删除与该单据相关的采购付款单后再去审");
// XS uses this both as partnerMissing and as pricePartnerMissing. XT keeps it for partnerMissing
// but has its own wording for the price button.
const QString kChooseCustomer = QStringLiteral("请选择客户。");
const QString kChooseSupplier = QStringLiteral("请选择供应商。");

// The parts every kind names; the rest is set per kind below.
Kind base(const char* code, const char* head, const char* lines, const char* screen, const char* title,
          const char* noun, const char* listCaption, const char* module, const char* flag, Layout layout)
{
    Kind k;
    // Codes, table names, screen names, modules and flags are ASCII and go through fromLatin1. The
    // title, noun and list caption are Chinese and go through fromUtf8.
    k.code = QString::fromLatin1(code);
    // For code "XS" the bill-number prefix becomes "XS.".
    k.prefix = k.code + QLatin1Char('.');
    k.headTable = QString::fromLatin1(head);
    k.lineTable = QString::fromLatin1(lines);
    k.listName = QStringLiteral("frm") + QString::fromLatin1(screen);
    // entryName is derived from listName, so that line must come first: screen "SXCH" gives list
    // "frmSXCH" and entry screen "frmSXCHBill".
    k.entryName = k.listName + QStringLiteral("Bill");
    k.title = QString::fromUtf8(title);
    k.captionNoun = QString::fromUtf8(noun);
    k.listCaption = QString::fromUtf8(listCaption);
    k.module = QString::fromLatin1(module);
    k.captionFlag = QString::fromLatin1(flag);
    k.layout = layout;
    return k;
}

// The search fields of the other stock-in and stock-out lists.
std::vector<Kind::SearchField> otherStockFields(const QString& typeLabel)
{
    // RK and CK differ only in the INOUTTYPE caption, so it is passed in as the kind's own
    // typeLabel.
    return {{QStringLiteral("CKNAME"), QStringLiteral("仓库名称")},
            {QStringLiteral("BillCode"), QStringLiteral("单据编号")},
            {QStringLiteral("BILLMan"), QStringLiteral("经手人")},
            {QStringLiteral("CUSCODE"), QStringLiteral("单位编码")},
            {QStringLiteral("CUSNAME"), QStringLiteral("单位名称")},
            {QStringLiteral("CUSPHONE"), QStringLiteral("联系电话")},
            {QStringLiteral("CUSADDR"), QStringLiteral("联系地址")},
            {QStringLiteral("CUSMAN"), QStringLiteral("联系人")},
            {QStringLiteral("INOUTTYPE"), typeLabel},
            {QStringLiteral("MyBillCode"), QStringLiteral("自定义单号")},
            {QStringLiteral("BillNote"), QStringLiteral("摘要说明")}};
}

// Kinds are pushed in menu order, which is the order all() returns. Each local is copied into the
// vector once it is fully set. After that, only the loop at the end changes entries, in place.
std::vector<Kind> makeKinds()
{
    std::vector<Kind> kinds;

    // XS uses the Trade15 grid: 15 columns, amount in 12, note in 13. It takes lines from JH or RK
    // bills, moves stock out and leaves the average cost as it is.
    Kind xs = base("XS", "BUSBILL", "BUSBILL_2", "SXCH", "销售送货单", "销售送货单", "销售送货单管理", "mmSXCH", "SXCH",
                   Layout::Trade15);
    xs.print = TBillType::btSXCH;
    xs.partnerLabel = QStringLiteral("客户名称");
    xs.warehouseLabel = QStringLiteral("发货仓库");
    xs.orderLabel = QStringLiteral("订单号");
    xs.dueLabel = QStringLiteral("应收金额");
    xs.partnerMissing = kChooseCustomer;
    xs.pricePartnerMissing = kChooseCustomer;
    xs.partnerForGoods = true;
    // The chained assignment turns on rebate, discountAll and copy together.
    xs.rebate = xs.discountAll = xs.copy = true;
    xs.stockTestAtSave = true;
    // These sources leave atPriceAfterDiscount false, so lines taken over use the source's unit
    // price. The returns XT and TH set it to true instead.
    xs.linesFrom = {{QStringLiteral("JH"), QStringLiteral("从采购进货单中选择")},
                    {QStringLiteral("RK"), QStringLiteral("从其它入库单中选择")}};
    xs.pickerKind = QStringLiteral("XS");
    xs.fillsOneInColumn10 = true;
    xs.recentPrices = true;
    xs.fill = FillPrice::SaleOrCost;
    xs.hiddenCost = HiddenCost::AverageCost;
    xs.movement = Movement::Out;
    xs.cost = CostRule::Keep;
    xs.party = QStringLiteral("客户");
    xs.sale = true;
    xs.settledFilter = true;
    xs.viewEmptyText = QStringLiteral("请选择一张销售送货单后点查看。");
    xs.settledText = kReceiptText;
    kinds.push_back(xs);

    // XT uses the 12-column grid without rebate, discount or dueLabel. Returned stock comes back
    // in, and its cost rule keeps the average cost.
    Kind xt = base("XT", "BUSBILL", "BUSBILL_2", "SXTH", "销售退货单", "销售退货单", "销售退货单管理", "mmSXTH", "SXTH",
                   Layout::Simple12);
    xt.print = TBillType::btSXTH;
    xt.partnerLabel = QStringLiteral("客户名称");
    xt.warehouseLabel = QStringLiteral("收货仓库");
    xt.orderLabel = QStringLiteral("订单号码");
    xt.partnerMissing = kChooseCustomer;
    xt.pricePartnerMissing = QStringLiteral("请选择退货客户。");
    xt.partnerForGoods = true;
    xt.linesFrom = {{QStringLiteral("XS"), QStringLiteral("从销售送货单中选择"), true}};
    // A sales return shows the sale prices in the goods picker, just as XS does.
    xt.pickerKind = QStringLiteral("XS");
    xt.fillsOneInColumn10 = true;
    xt.recentPrices = true;
    xt.fill = FillPrice::Sale;
    xt.movement = Movement::In;
    xt.cost = CostRule::Keep;
    xt.party = QStringLiteral("客户");
    xt.sale = true;
    xt.viewEmptyText = QStringLiteral("请选择一张退货单后点查看。");
    xt.settledText = kReceiptText;
    kinds.push_back(xt);

    // JH adds its line amounts to the average cost (AddAmount) and keeps the purchase price in the
    // hidden last column. TH below subtracts its amounts instead.
    Kind jh = base("JH", "BUSBILL", "BUSBILL_2", "CKJH", "采购进货单", "采购进货单", "采购进货管理", "mmCKJH", "CKJH",
                   Layout::Trade15);
    jh.print = TBillType::btCKJH;
    jh.partnerLabel = QStringLiteral("供应商");
    jh.warehouseLabel = QStringLiteral("收货仓库");
    jh.orderLabel = QStringLiteral("订单号");
    jh.dueLabel = QStringLiteral("应付金额");
    jh.partnerMissing = kChooseSupplier;
    jh.pricePartnerMissing = kChooseSupplier;
    jh.rebate = jh.discountAll = jh.copy = true;
    jh.pickerKind = QStringLiteral("JH");
    jh.fillsOneInColumn10 = true;
    jh.recentPrices = true;
    jh.fill = FillPrice::PurchaseOrCost;
    jh.hiddenCost = HiddenCost::PurchasePrice;
    jh.movement = Movement::In;
    jh.cost = CostRule::AddAmount;
    jh.party = QStringLiteral("供应商");
    // Only XS and JH get the settled/unsettled filter in their lists.
    jh.settledFilter = true;
    jh.viewEmptyText = QStringLiteral("请选择一单后点查看。");
    jh.settledText = kPaymentText;
    kinds.push_back(jh);

    Kind th = base("TH", "BUSBILL", "BUSBILL_2", "CKTH", "采购退货单", "采购退货单", "采购退货管理", "mmCKTH", "CKTH",
                   Layout::Simple12);
    th.print = TBillType::btCKTH;
    th.partnerLabel = QStringLiteral("供应商");
    th.warehouseLabel = QStringLiteral("退货仓库");
    th.orderLabel = QStringLiteral("订单号码");
    th.partnerMissing = kChooseSupplier;
    th.pricePartnerMissing = kChooseSupplier;
    th.stockTestAtSave = true;
    th.linesFrom = {{QStringLiteral("JH"), QStringLiteral("从采购进货单中选择"), true}};
    th.pickerKind = QStringLiteral("JH");
    th.fillsOneInColumn10 = true;
    th.recentPrices = true;
    th.fill = FillPrice::Purchase;
    th.movement = Movement::Out;
    th.cost = CostRule::SubtractAmount;
    th.party = QStringLiteral("供应商");
    th.viewEmptyText = QStringLiteral("请选择一张退货单后点查看。");
    th.settledText = kPaymentText;
    kinds.push_back(th);

    // RK and CK share RKBILL and its line table and are told apart by BILLTYPE (typedHead). Both
    // read the line's SPPRICE into the average cost.
    Kind rk = base("RK", "RKBILL", "RKBILL_2", "SPRK", "其它入库单", "其它入库单", "其它入库管理", "mmSPRK", "SPRK",
                   Layout::Simple12);
    rk.typedHead = true;
    rk.linePriceColumn = QStringLiteral("SPPRICE");
    rk.warehouseLabel = QStringLiteral("收货仓库");
    rk.typeLabel = QStringLiteral("入库类型");
    rk.typeListKind = 10;
    rk.typeMissing = QStringLiteral("请选择入库类型。");
    rk.searchFields = otherStockFields(rk.typeLabel);
    rk.print = TBillType::btSPRK;
    rk.pickerKind = QStringLiteral("RK");
    rk.fill = FillPrice::PurchaseOrCost;
    rk.movement = Movement::In;
    rk.cost = CostRule::AddAmount;
    kinds.push_back(rk);

    Kind ck = base("CK", "RKBILL", "RKBILL_2", "SPCK", "其它出库单", "其它出库单", "其它出库管理", "mmSPCK", "SPCK",
                   Layout::Simple12);
    ck.typedHead = true;
    ck.linePriceColumn = QStringLiteral("SPPRICE");
    ck.warehouseLabel = QStringLiteral("出货仓库");
    ck.typeLabel = QStringLiteral("出库类型");
    ck.typeListKind = 11;
    ck.typeMissing = QStringLiteral("请选择出库类型。");
    ck.searchFields = otherStockFields(ck.typeLabel);
    ck.stockTestAtSave = true;
    // CK lists RK first and then JH as sources, the reverse of XS's menu order.
    ck.linesFrom = {{QStringLiteral("RK"), QStringLiteral("从其它入库单中选择")},
                    {QStringLiteral("JH"), QStringLiteral("从采购进货单中选择")}};
    ck.print = TBillType::btSPCK;
    ck.pickerKind = QStringLiteral("CK");
    ck.fill = FillPrice::SaleOrCost;
    ck.movement = Movement::Out;
    ck.cost = CostRule::Keep;
    kinds.push_back(ck);

    // DB is a transfer between two warehouses and has no partner labels, party or settled texts.
    Kind db = base("DB", "DBBILL", "DBBILL_2", "CKDB", "仓库调货单", "调货单", "仓库调货管理", "mmCKDB", "CKDB",
                   Layout::Simple12);
    // DB overrides the default "CKNAME": the destination warehouse lives in INCK and the source in
    // OUTCK.
    db.warehouseColumn = QStringLiteral("INCK");
    db.sourceColumn = QStringLiteral("OUTCK");
    db.linePriceColumn = QStringLiteral("SPPRICE");
    db.stockTestAtSave = true;
    // This replaces the default "请选择仓库。" only for DB.
    db.warehouseMissingForGoods = QStringLiteral("请选择调出仓库。");
    db.searchFields = {{QStringLiteral("INCK"), QStringLiteral("调入仓库")},
                       {QStringLiteral("OUTCK"), QStringLiteral("调出仓库")},
                       {QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                       {QStringLiteral("BILLMan"), QStringLiteral("经手人")},
                       {QStringLiteral("MyBillCode"), QStringLiteral("自定义单号")},
                       {QStringLiteral("BillNote"), QStringLiteral("摘要说明")}};
    db.print = TBillType::btCKDB;
    // A transfer's goods picker shows purchase prices, like JH.
    db.pickerKind = QStringLiteral("JH");
    db.fill = FillPrice::PurchaseOrCost;
    db.movement = Movement::Transfer;
    db.cost = CostRule::AddAmount;
    kinds.push_back(db);

    // PD's Count layout is not Trade15, so columnCount, moneyColumn and noteColumn give 12, 10 and
    // 11. No cost rule is set, so it keeps the default Keep.
    Kind pd = base("PD", "PDBILL", "PDBILL_2", "KCPD", "仓库盘点单", "盘点单", "仓库盘点管理", "mmCKPD", "KCPD",
                   Layout::Count);
    pd.warehouseLabel = QStringLiteral("盘点仓库");
    pd.linesIncomplete = QStringLiteral("表格中的商品资料填写不完整。如：本次盘点数量等商品信息");
    pd.searchFields = {{QStringLiteral("CKNAME"), QStringLiteral("仓库名称")},
                       {QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                       {QStringLiteral("BILLMan"), QStringLiteral("经手人")},
                       {QStringLiteral("MyBillCode"), QStringLiteral("自定义单号")},
                       {QStringLiteral("BillNote"), QStringLiteral("摘要说明")}};
    pd.print = TBillType::btKCPD;
    pd.pickerKind = QStringLiteral("PD");
    // StockQty starts a counted line at the stock on hand. startsAtPurchasePrices also counts it,
    // so PD falls on the purchase side of any price choice.
    pd.fill = FillPrice::StockQty;
    pd.movement = Movement::Count;
    kinds.push_back(pd);

    // SK and FK have no goods lines, no movement and no fill price. Their search fields come from
    // the loop below, which reads the party set here.
    Kind sk = base("SK", "SKFKBILL", "SKFKBILL_2", "SXSK", "销售收款单", "销售收款单", "销售收款单管理", "mmSXSK",
                   "SXSK", Layout::None);
    sk.print = TBillType::btSXSK;
    sk.party = QStringLiteral("客户");
    sk.sale = true;
    sk.deleteQuestion = QStringLiteral("是否要删除当前选中的单据？");
    kinds.push_back(sk);

    Kind fk = base("FK", "SKFKBILL", "SKFKBILL_2", "JHFK", "采购付款单", "采购付款单", "采购付款单管理", "mmJHFK",
                   "JHFK", Layout::None);
    fk.print = TBillType::btJHFK;
    fk.party = QStringLiteral("供应商");
    fk.deleteQuestion = QStringLiteral("是否要删除当前选中的单据？");
    kinds.push_back(fk);

    // This runs after every kind is pushed because its captions read each kind's party. Kinds of
    // any other head table keep the search fields set above.
    for (Kind& k : kinds) {
        // For SK, party "客户" yields the captions "客户名称" and "客户编码". For FK, the party is "供应商".
        if (k.headTable == u"SKFKBILL")
            k.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                              {QStringLiteral("BILLMan"), QStringLiteral("经手人")},
                              {QStringLiteral("CusName"), k.party + QStringLiteral("名称")},
                              {QStringLiteral("CusCode"), k.party + QStringLiteral("编码")},
                              {QStringLiteral("MyBillCode"), QStringLiteral("自定义单号")},
                              {QStringLiteral("BillNote"), QStringLiteral("摘要说明")},
                              {QStringLiteral("BANKCODE"), QStringLiteral("帐户编码")},
                              {QStringLiteral("BANKNAME"), QStringLiteral("帐户名称")}};
        // RK, CK, DB, PD, SK and FK stop here. Only XS, XT, JH and TH go on.
        if (k.headTable != u"BUSBILL")
            continue;
        // BUSBILL holds four kinds, so its reads must filter by BILLTYPE.
        k.typedHead = true;
        // The four trade kinds take the average-cost price from JKPRICE, while the stock bills use
        // SPPRICE.
        k.linePriceColumn = QStringLiteral("JKPRICE");
        // The captions are built from a copy of party, taken before searchFields is reassigned.
        const QString party = k.party;
        k.searchFields = {{QStringLiteral("CKNAME"), QStringLiteral("仓库名称")},
                          {QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                          {QStringLiteral("BILLMan"), QStringLiteral("经手人")},
                          {QStringLiteral("CusName"), party + QStringLiteral("名称")},
                          {QStringLiteral("CusCode"), party + QStringLiteral("编码")},
                          {QStringLiteral("CusMan"), QStringLiteral("联系人")},
                          {QStringLiteral("CusPhone"), QStringLiteral("联系电话")},
                          {QStringLiteral("CusAddr"), QStringLiteral("联系地址")},
                          {QStringLiteral("DBillCode"), QStringLiteral("订单号码")},
                          {QStringLiteral("MyBillCode"), QStringLiteral("自定义单号")},
                          {QStringLiteral("SHTYPE"), QStringLiteral("送货方式")},
                          {QStringLiteral("CarNo"), QStringLiteral("送货车号")},
                          {QStringLiteral("BillNote"), QStringLiteral("摘要说明")},
                          {QStringLiteral("MoneyType"), QStringLiteral("结算方式")}};
    }
    return kinds;
}

} // namespace

int Kind::columnCount() const
{
    // Any layout other than Trade15 reports 12 columns, including Count and None.
    return layout == Layout::Trade15 ? 15 : 12;
}

int Kind::moneyColumn() const
{
    return layout == Layout::Trade15 ? 12 : 10;
}

int Kind::noteColumn() const
{
    return layout == Layout::Trade15 ? 13 : 11;
}

const std::vector<Kind>& all()
{
    // The table is built only on the first call. C++ runs this initialisation once even if threads
    // reach it together, and nothing changes the vector afterwards.
    static const std::vector<Kind> kinds = makeKinds();
    return kinds;
}

const Kind* find(const QString& code)
{
    // Case and outer blanks are ignored: " xs " finds "XS". Blanks inside the code still make it
    // differ.
    const QString wanted = code.trimmed().toUpper();
    for (const Kind& k : all())
        if (k.code == wanted)
            return &k;
    return nullptr;
}

const Kind& of(const QString& code)
{
    // of relies on find, so it follows the same trim and case rules.
    if (const Kind* k = find(code))
        return *k;
    // The message carries the code exactly as passed in, untrimmed.
    throw std::out_of_range("unknown bill kind: " + code.toStdString());
}

} // namespace BillKinds
