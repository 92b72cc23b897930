#pragma once

// Registers the period sales reports with the menu.
void registerSalesReportScreens();
