#pragma once

class Tdm;

// Connects the goods and partner screens to the main menu and the pickers:
//   mmSpInfo   the goods list "商品资料管理", as a tab page
//   mmCustom   the partner list "客户供应商资料管理", as a tab page
//   the "新增" of the goods and partner pickers opens the add dialogs.
// The pickers' dialogs use `dm`, which must outlive every picker.
void registerGoodsAndPartnerScreens(Tdm& dm);
