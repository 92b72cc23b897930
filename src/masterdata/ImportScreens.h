#pragma once

// Gives the goods, partner and employee lists their "导入" (the spreadsheet
// import screens).
void registerImportScreens();
