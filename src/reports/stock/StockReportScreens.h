#pragma once

// Registers the stock view and the stock movement reports with the menu.
void registerStockReportScreens();
