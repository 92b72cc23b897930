#include "reports/detail/BillDetailKinds.h"
