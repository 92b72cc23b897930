/*
 * Builds the rights catalogue rows from a fixed menu table. Each group becomes a kGroup row, each
 * of its screens a kScreen row under it, and each control that the screen's kind offers a kControl
 * row under that screen. controlsOf maps a kind to its control object names and captions, kMenu
 * lists groups and screens in menu order, and build numbers them into keys. all builds the list
 * once and returns the same vector on every later call.
 */
#include "data/ModuleCatalogue.h"

#include <initializer_list>
#include <utility>

namespace ModuleCatalogue {

namespace {

// Which controls a screen's toolbar offers, by the kind of screen.
enum class Kind {
    Dialog,       // opens a dialog or runs a command: nothing inside to restrict
    MasterList,   // master-data list: 新增 修改 删除 导出
    MasterImport, // the same with 分类操作 and 导入
    MoneyList,    // money record list: master list buttons
    MoneyConfirm, // money record list that also confirms: + 审核 去审
    BillList,     // bill list and its entry screen
    Report,       // report: 查看 导出 打印
    ExportOnly,   // a list that only exports
    StockView,    // stock view: report buttons and the stock maintenance commands
    Operators,    // operator screen
};

// Both names are UTF-8 text, which build converts with QString::fromUtf8.
struct ScreenDef {
    const char* enName;
    const char* chName;
    Kind kind;
};

struct GroupDef {
    const char* enName;
    const char* chName;
    std::initializer_list<ScreenDef> screens;
};

using ControlList = std::vector<std::pair<const char*, const char*>>;

// Returns the object name and caption of each control a kind of screen may restrict, in toolbar
// order. That order sets the control keys, so inserting a control in the middle shifts the keys of
// the controls after it on every screen of that kind.
ControlList controlsOf(Kind kind)
{
    using namespace Controls;
    const ControlList master{{Add, "新增"}, {Edit, "修改"}, {Delete, "删除"}, {Export, "导出"}};
    const ControlList report{{View, "查看"}, {Export, "导出"}, {Print, "打印"}};
    switch (kind) {
    case Kind::Dialog: return {};
    case Kind::MasterList:
    case Kind::MoneyList: return master;
    // Example: a goods list gets 分类操作, 新增, 修改, 删除, 导出 and 导入, six controls in all. 导入 reuses the
    // Print object name.
    case Kind::MasterImport: {
        ControlList c{{Classes, "分类操作"}};
        c.insert(c.end(), master.begin(), master.end());
        c.push_back({Print, "导入"});
        return c;
    }
    case Kind::MoneyConfirm: {
        ControlList c = master;
        c.push_back({Confirm, "审核"});
        c.push_back({Cancel, "去审"});
        return c;
    }
    case Kind::BillList:
        // These use the caption 新建 rather than 新增, under the same Add object name.
        return {{Add, "新建"},    {Edit, "修改"},  {Delete, "删除"},  {View, "查看"},
                {Export, "导出"}, {Print, "打印"}, {Confirm, "审核"}, {Cancel, "去审"}};
    case Kind::Report: return report;
    case Kind::ExportOnly: return {{Export, "导出"}};
    case Kind::StockView: {
        ControlList c = report;
        // This gives nine controls in all, the most of any kind, which still fits inside a
        // screen's block of 20.
        c.insert(c.end(), {{SetCost, "自定义设置当前库存成本"},
                           {CostFromInPrice, "设置当前库存成本为预设进价"},
                           {CostFromLastPurchase, "设置当前成本为最后一次采购价"},
                           {BatchCost, "批量设置库存成本"},
                           {RecountStock, "重新计算当前库存数量"},
                           {DeleteStock, "删除选中的库存记录"}});
        return c;
    }
    case Kind::Operators: return {{Add, "新建"}, {Edit, "修改"}, {Delete, "删除"}, {SaveRights, "保存权限"}};
    }
    // Reached only for a value outside the enumerators, which gets no controls.
    return {};
}

// The main menu, in menu order. The in/out summary's own module sits beside
// its menu item.
const std::initializer_list<GroupDef> kMenu = {
    {"grpSystem",
     "系统管理",
     {
         {"mmSysSet", "系统参数设置", Kind::Dialog},
         {"mmOperMan", "操作员管理", Kind::Operators},
         {"mmModWenTi", "修改密码提示问题", Kind::Dialog},
         {"mmModPas", "修改我的登陆密码", Kind::Dialog},
         {"mmBackup", "备份当前账套", Kind::Dialog},
         {"mmRest", "恢复旧的账套", Kind::Dialog},
         {"mmSQL", "SQL脚本维护工具", Kind::Dialog},
         {"mmClean", "清除系统数据", Kind::Dialog},
         {"mmClose", "关闭所有页面", Kind::Dialog},
         {"N9", "重启软件", Kind::Dialog},
         {"mmLock", "锁定系统", Kind::Dialog},
         {"mmOut", "退出系统", Kind::Dialog},
     }},
    {"grpBaseInfo",
     "基础资料",
     {
         {"mmSpInfo", "商品资料管理", Kind::MasterImport},
         {"mmCustom", "客户资料管理", Kind::MasterImport},
         {"mmEmp", "员工资料管理", Kind::MasterImport},
         {"mmCkInfo", "仓库设置管理", Kind::MasterList},
         {"mmZlBank", "结算帐户管理", Kind::MasterList},
         {"mmColor", "商品颜色管理", Kind::Dialog},
         {"mmPinPai", "商品品牌管理", Kind::Dialog},
         {"mmSpKG", "规格型号管理", Kind::Dialog},
         {"mmDW", "计量单位管理", Kind::Dialog},
         {"mmMoneyType", "结算方式管理", Kind::Dialog},
         {"mmShType", "送货方式管理", Kind::Dialog},
         {"mmCarNO", "送货车号管理", Kind::Dialog},
         {"mmOutType", "出库类型管理", Kind::Dialog},
         {"mmInType", "入库类型管理", Kind::Dialog},
     }},
    {"grpPurchase",
     "采购管理",
     {
         {"mmCKJH", "采购进货管理", Kind::BillList},
         {"mmCKTH", "采购退货管理", Kind::BillList},
     }},
    {"grpSales",
     "销售管理",
     {
         {"mmSXCH", "销售送货管理", Kind::BillList},
         {"mmSXTH", "销售退货管理", Kind::BillList},
     }},
    {"grpStock",
     "仓库管理",
     {
         {"mmCKPD", "仓库盘点管理", Kind::BillList},
         {"mmCKDB", "仓库调货管理", Kind::BillList},
         {"mmSPRK", "其它入库管理", Kind::BillList},
         {"mmSPCK", "其它出库管理", Kind::BillList},
         {"mmViewStock", "查看库存报表", Kind::StockView},
         {"mmJXCSUM", "进出存汇总表", Kind::Dialog},
         {InOutSumModule, "进出存汇总表（报表功能）", Kind::Report},
         {"mmJXCDetail", "库存出入明细表", Kind::Report},
         {"mmInOutDetailByUnit", "往来单位出入明细", Kind::Report},
     }},
    {"grpMoney",
     "财务管理",
     {
         {"mmInitGetMoney", "期初应收款管理", Kind::MoneyList},
         {"mmInitPayMoney", "期初应付款管理", Kind::MoneyList},
         {"mmYsMoney", "客户预收款管理", Kind::MoneyConfirm},
         {"mmYfMoney", "供应商预付款管理", Kind::MoneyConfirm},
         {"mmSXSK", "销售收款单管理", Kind::BillList},
         {"mmJHFK", "采购付款单管理", Kind::BillList},
         {"mmSZMoney", "日常费用收支管理", Kind::MoneyConfirm},
         {"mmYs", "客户应收款统计", Kind::Report},
         {"mmYf", "供应商应付款统计", Kind::Report},
         {"mmBankDetail", "帐户余额明细表", Kind::ExportOnly},
     }},
    {"grpDetail",
     "明细报表",
     {
         {"mmSXCHDetail", "销售送货明细表", Kind::Report},
         {"mmSXTHDetail", "销售退货明细表", Kind::Report},
         {"mmCKJHDetail", "采购进货明细表", Kind::Report},
         {"mmCKTHDetail", "采购退货明细表", Kind::Report},
         {"mmSPRKDetail", "其它入库明细表", Kind::Report},
         {"mmSPCKDetail", "其它出库明细表", Kind::Report},
         {"mmKCPDDetail", "仓库盘点明细表", Kind::Report},
         {"mmCKDBDetail", "仓库调货明细表", Kind::Report},
     }},
    {"grpCount",
     "统计报表",
     {
         {"mmCKCount", "采购进货退货统计", Kind::Report},
         {"mmXSCount", "销售送货退货统计", Kind::Report},
         {"mmOtherCount", "其它出入库统计", Kind::Report},
         {"mmSpLR", "送货商品利润明细", Kind::Report},
         {"mmBillLR", "整张送货单利润统计", Kind::Report},
         {"mmDaySaleReport", "每日商品销售送货统计", Kind::Report},
         {"mmMonthSaleReport", "每月商品销售送货统计", Kind::Report},
         {"mmYearSaleReport", "年终商品销售送货统计", Kind::Report},
         {"mmkhsum", "按客户统计销售送货", Kind::Report},
         {"mmEmpSum", "按经手人统计销售送货", Kind::Report},
     }},
    {"grpHelp",
     "系统帮助",
     {
         {"mmHelp", "操作说明", Kind::Dialog},
         {"mmAbout", "关于...", Kind::Dialog},
     }},
};

// Keys leave room to add screens and controls without renumbering: a group
// owns a block of 1000, a screen a block of 20 inside it.
constexpr int kGroupBlock = 1000;
// Example: mmSpInfo, the first screen of the second group, gets 2000 + 1 × 20 = 2020, and its six
// controls get 2021 to 2026. The largest group here has 14 screens, so its last screen is 2280,
// below the next group's 3000.
constexpr int kScreenBlock = 20;

std::vector<Module> build()
{
    std::vector<Module> rows;
    int groupNo = 0;
    for (const GroupDef& group : kMenu) {
        // Groups count from 1, so the first group is 1000. Group rows take upKey 0, a key that no
        // row has.
        const int groupKey = ++groupNo * kGroupBlock;
        // Each group and screen row is pushed before its children, which gives all() its
        // parents-before-children order.
        rows.push_back({groupKey, 0, QString::fromUtf8(group.enName), QString::fromUtf8(group.chName), kGroup});
        int screenNo = 0;
        for (const ScreenDef& screen : group.screens) {
            // Control keys count up from the screen key + 1, so a kind must offer fewer than 20
            // controls to stay inside its screen's block.
            const int screenKey = groupKey + ++screenNo * kScreenBlock;
            rows.push_back(
                {screenKey, groupKey, QString::fromUtf8(screen.enName), QString::fromUtf8(screen.chName), kScreen});
            int controlNo = 0;
            for (const auto& [enName, chName] : controlsOf(screen.kind))
                rows.push_back({screenKey + ++controlNo, screenKey, QString::fromUtf8(enName),
                                QString::fromUtf8(chName), kControl});
        }
    }
    return rows;
}

} // namespace

// The function-local static is built on the first call, and C++11 guarantees this happens once
// even with concurrent callers. It lives until program exit, and callers receive a reference to
// it.
const std::vector<Module>& all()
{
    static const std::vector<Module> rows = build();
    return rows;
}

} // namespace ModuleCatalogue
