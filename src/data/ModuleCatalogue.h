#pragma once

#include <QString>
#include <vector>

// The function-module catalogue that the rights hang on (ZLFUNMODULE). Every
// main-menu screen is a module; the controls a right can switch off inside a
// screen are modules under it. Screens give their restricted controls the
// object names below, so one catalogue row covers a control wherever it
// appears (a bill list and its entry screen share their module name).
namespace ModuleCatalogue {

// IFFORM values.
inline constexpr int kGroup = 0;   // a heading of the rights tree (a top-level menu)
inline constexpr int kScreen = 1;  // a main-menu item
inline constexpr int kControl = 2; // a button or menu command inside a screen

struct Module {
    int mainKey;
    int upKey;
    QString enName;
    QString chName;
    int ifForm;
};

// Object names of restricted controls.
namespace Controls {
inline constexpr auto Add = "btnAdd";               // 新增 / 新建
inline constexpr auto Edit = "btnEdit";             // 修改
inline constexpr auto Delete = "btnDel";            // 删除
inline constexpr auto View = "btnView";             // 查看
inline constexpr auto Export = "btnExport";         // 导出
inline constexpr auto Print = "btnPrint";           // 打印 (导入 on goods, partner and employee lists)
inline constexpr auto Confirm = "btnConfir";        // 审核
inline constexpr auto Cancel = "btnCancel";         // 去审
inline constexpr auto Classes = "btnClass";         // 分类操作
inline constexpr auto SaveRights = "btnSaveRights"; // 保存权限
// stock maintenance commands of the stock view
inline constexpr auto SetCost = "miSetCost";
inline constexpr auto CostFromInPrice = "miCostFromInPrice";
inline constexpr auto CostFromLastPurchase = "miCostFromLastPurchase";
inline constexpr auto BatchCost = "miBatchCost";
inline constexpr auto RecountStock = "miRecountStock";
inline constexpr auto DeleteStock = "miDeleteStock";
} // namespace Controls

// The in/out summary applies its rights under this name, not its menu item's.
inline constexpr auto InOutSumModule = "mmInOutSum";

// Every row of the catalogue, parents before children.
const std::vector<Module>& all();

} // namespace ModuleCatalogue
