#include "reports/detail/DetailReportScreens.h"

void registerDetailReportScreens() {}
