#pragma once

// Registers the trade statistics and profit reports with the menu.
void registerStatsReportScreens();
