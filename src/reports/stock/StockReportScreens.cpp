#include "reports/stock/StockReportScreens.h"

void registerStockReportScreens() {}
