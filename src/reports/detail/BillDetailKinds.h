#pragma once

// The bill detail reports, one row per kind.
namespace BillDetailKinds {
} // namespace BillDetailKinds
