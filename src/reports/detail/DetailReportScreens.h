#pragma once

// Registers the bill detail reports with the menu.
void registerDetailReportScreens();
