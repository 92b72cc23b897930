#pragma once

#include <QString>
#include <vector>

// The kinds of the named lists (ZLTYPE.TYPE) and the caption of the list
// dialog of each: the one place that says which number is which list.
struct NamedListKind {
    int type;
    QString caption;
};

namespace NamedListKinds {

const std::vector<NamedListKind>& all();
// The dialog caption of a kind; empty for a number that is no kind.
QString captionOf(int type);

// The kinds the screens ask for by name.
inline constexpr int kColor = 1;
inline constexpr int kBrand = 2;
inline constexpr int kSpec = 3;
inline constexpr int kMenuOutType = 4;
inline constexpr int kUnusedInType = 5;
inline constexpr int kUnit = 6;
inline constexpr int kMoneyType = 7;
inline constexpr int kDeliveryType = 8;
inline constexpr int kCarNo = 9;
inline constexpr int kInType = 10;
inline constexpr int kOutType = 11;
inline constexpr int kFeeType = 12;

} // namespace NamedListKinds
