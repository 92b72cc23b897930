/*
 * Describes the home page as fixed data: seven tabs of buttons, the quick-start step titles and
 * the tutorial link. Each button either opens one main-menu item or pops up a list of entries.
 * build assembles everything, tabs() builds and caches it once for the life of the program, and
 * startTab maps a stored tab choice onto an index into it.
 */
#include "app/HomePageLayout.h"

namespace HomePageLayout {

namespace {

using S = QString;

// A button that opens `item` directly. Captions and glyphs come as UTF-16 literals and item names
// as Latin-1. `step` is 0 except on the quick-start tab, where it numbers 1 to 3 like the three
// quickStartSteps titles.
Button go(const char16_t* caption, const char* item, const char16_t* glyph, int step = 0)
{
    return Button{S::fromUtf16(caption), QString::fromLatin1(item), S::fromUtf16(glyph), {}, step};
}

// A popup button: its item is empty and its entries are filled, the opposite of a button made by
// go.
Button popup(const char16_t* caption, const char16_t* glyph, QList<Entry> entries)
{
    return Button{S::fromUtf16(caption), QString(), S::fromUtf16(glyph), std::move(entries), 0};
}

// One line of a popup: a caption and the menu item it opens.
Entry entry(const char16_t* caption, const char* item)
{
    return Entry{S::fromUtf16(caption), QString::fromLatin1(item)};
}

// Called only from tabs(), so these lists are built once.
QList<Tab> build()
{
    // Each of these four lists feeds exactly one popup button below.
    const QList<Entry> salesReports = {
        entry(u"客户应收款统计", "mmYs"),
        entry(u"销售送货退货统计", "mmXSCount"),
        entry(u"销售送货商品利润明细", "mmSpLR"),
        entry(u"整张销售送货单利润统计", "mmBillLR"),
        entry(u"每日商品销售送货统计", "mmDaySaleReport"),
        entry(u"每月商品销售送货统计", "mmMonthSaleReport"),
        entry(u"年终商品销售送货统计", "mmYearSaleReport"),
        entry(u"按客户统计销售送货", "mmkhsum"),
        entry(u"按经手人统计销售送货", "mmEmpSum"),
    };
    const QList<Entry> purchaseReports = {
        entry(u"供应商应付款统计", "mmYf"),
        entry(u"采购进货退货统计", "mmCKCount"),
    };
    const QList<Entry> stockReports = {
        entry(u"查看商品库存表", "mmViewStock"),      entry(u"商品出入明细表", "mmJXCDetail"),
        entry(u"商品进出存汇总表", "mmJXCSUM"),       entry(u"往来单位出入明细表", "mmInOutDetailByUnit"),
        entry(u"其它出库单明细表", "mmSPCKDetail"),   entry(u"其它入库单明细表", "mmSPRKDetail"),
        entry(u"仓库盘点明细表", "mmKCPDDetail"),     entry(u"仓库调货明细表", "mmCKDBDetail"),
        entry(u"其它出库入库统计表", "mmOtherCount"),
    };
    const QList<Entry> typeLists = {
        entry(u"商品颜色设置", "mmColor"),   entry(u"品牌名称设置", "mmPinPai"),    entry(u"计量单位设置", "mmDW"),
        entry(u"规格型号设置", "mmSpKG"),    entry(u"结算方式设置", "mmMoneyType"), entry(u"送货方式设置", "mmShType"),
        entry(u"出库类型设置", "mmOutType"), entry(u"入库类型设置", "mmInType"),
    };

    // The tab order is the index order that startTab works with: 0 quick start, 1 base
    // information, 2 sales, 3 purchasing, 4 warehouse, 5 finance, 6 system management. An item may
    // appear on several tabs; mmViewStock, for example, is on the quick-start, sales and
    // purchasing tabs and in the stock-reports popup.
    return {
        Tab{S::fromUtf16(u"快速入门"),
            S::fromUtf16(u"三步上手：建立资料，开出入库单据，查询统计数据"),
            {
                go(u"1.录商品资料", "mmSpInfo", u"商", 1),
                go(u"2.录客户供应商资料", "mmCustom", u"客", 1),
                go(u"3.录职员资料", "mmEmp", u"员", 1),
                go(u"4.仓库设置", "mmCkInfo", u"仓", 1),
                go(u"5.结算帐户设置", "mmZlBank", u"帐", 1),
                go(u"录采购单", "mmCKJH", u"进", 2),
                go(u"录销售单", "mmSXCH", u"销", 2),
                go(u"查库存数据", "mmViewStock", u"存", 3),
                go(u"查采购明细", "mmCKJHDetail", u"购", 3),
                go(u"查销售明细", "mmSXCHDetail", u"售", 3),
                go(u"应收款查询", "mmYs", u"收", 3),
                go(u"应付款查询", "mmYf", u"付", 3),
            },
            false},
        Tab{S::fromUtf16(u"基础信息"),
            S::fromUtf16(u"商品、往来单位、职员、仓库和结算帐户"),
            {
                go(u"商品管理", "mmSpInfo", u"商"),
                go(u"客户供应商", "mmCustom", u"客"),
                go(u"职员资料", "mmEmp", u"员"),
                go(u"仓库设置", "mmCkInfo", u"仓"),
                go(u"结算帐户", "mmZlBank", u"帐"),
                popup(u"类型设置", u"类", typeLists),
            },
            false},
        Tab{S::fromUtf16(u"销售管理"),
            S::fromUtf16(u"销售送货、退货和销售统计"),
            {
                go(u"销售送货单", "mmSXCH", u"销"),
                go(u"销售退货单", "mmSXTH", u"退"),
                go(u"查看库存", "mmViewStock", u"存"),
                go(u"销售明细表", "mmSXCHDetail", u"明"),
                go(u"销退明细表", "mmSXTHDetail", u"细"),
                popup(u"查询统计", u"统", salesReports),
            },
            true},
        Tab{S::fromUtf16(u"采购管理"),
            S::fromUtf16(u"采购进货、退货和采购统计"),
            {
                go(u"采购进货单", "mmCKJH", u"进"),
                go(u"采购退货单", "mmCKTH", u"退"),
                go(u"查看库存", "mmViewStock", u"存"),
                go(u"进货明细表", "mmCKJHDetail", u"明"),
                go(u"退货明细表", "mmCKTHDetail", u"细"),
                popup(u"查询统计", u"统", purchaseReports),
            },
            true},
        Tab{S::fromUtf16(u"仓库管理"),
            S::fromUtf16(u"其它出入库、盘点、调货和库存报表"),
            {
                go(u"其它入库单", "mmSPRK", u"入"),
                go(u"其它出库单", "mmSPCK", u"出"),
                go(u"仓库盘点单", "mmCKPD", u"盘"),
                go(u"仓库调货单", "mmCKDB", u"调"),
                popup(u"查询统计", u"统", stockReports),
            },
            true},
        Tab{S::fromUtf16(u"财务管理"),
            S::fromUtf16(u"收款付款、预收预付、帐户和日常收支"),
            {
                go(u"销售收款单", "mmSXSK", u"收"),
                go(u"采购付款单", "mmJHFK", u"付"),
                go(u"预收款单", "mmYsMoney", u"预"),
                go(u"预付款单", "mmYfMoney", u"预"),
                go(u"帐户明细", "mmBankDetail", u"帐"),
                go(u"日常收支", "mmSZMoney", u"支"),
                go(u"期初应收款", "mmInitGetMoney", u"应"),
                go(u"期初应付款", "mmInitPayMoney", u"应"),
            },
            false},
        Tab{S::fromUtf16(u"系统管理"),
            S::fromUtf16(u"参数、操作员、密码和数据维护"),
            {
                go(u"系统设置", "mmSysSet", u"设"),
                go(u"操作员", "mmOperMan", u"操"),
                go(u"修改密码", "mmModPas", u"密"),
                go(u"清除数据", "mmClean", u"清"),
                go(u"恢复数据", "mmRest", u"恢"),
                go(u"备份数据", "mmBackup", u"备"),
            },
            false},
    };
}

} // namespace

// A function-local static: build runs once, on the first call, every caller shares the same list,
// and the reference stays valid until the program ends.
const QList<Tab>& tabs()
{
    static const QList<Tab> all = build();
    return all;
}

// The titles of the quick-start tab's three steps, in order.
const QStringList& quickStartSteps()
{
    static const QStringList steps = {QStringLiteral("第1步：建立基础资料"), QStringLiteral("第2步：开出入库单据"),
                                      QStringLiteral("第3步：查询统计数据")};
    return steps;
}

// A single entry, outside any tab, that opens the item mmHelp.
const Entry& tutorialLink()
{
    static const Entry link{QStringLiteral("点这里看详细操作教程"), QStringLiteral("mmHelp")};
    return link;
}

int startTab(int iDefaultUI)
{
    // Any index from 0 to 6 names one of the seven tabs; anything else, such as -1 or 7, falls
    // back to 2, the sales tab.
    return iDefaultUI >= 0 && iDefaultUI <= 6 ? iDefaultUI : 2;
}

} // namespace HomePageLayout
