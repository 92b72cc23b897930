/*
 * Holds the caption of each named-list kind in one static table, built on first use, and looks a
 * caption up by its kind number.
 */
#include "masterdata/NamedListKinds.h"

namespace NamedListKinds {

const std::vector<NamedListKind>& all()
{
    static const std::vector<NamedListKind> kinds = {
        {kColor, QStringLiteral("商品颜色管理")},        {kBrand, QStringLiteral("商品品牌管理")},
        {kSpec, QStringLiteral("规格型号管理")},         {kMenuOutType, QStringLiteral("出库类型管理")},
        {kUnusedInType, QStringLiteral("入库类型管理")}, {kUnit, QStringLiteral("计量单位管理")},
        {kMoneyType, QStringLiteral("结算方式管理")},    {kDeliveryType, QStringLiteral("送货方式管理")},
        {kCarNo, QStringLiteral("送货车号管理")},        {kInType, QStringLiteral("入库类型管理")},
        {kOutType, QStringLiteral("出库类型管理")},      {kFeeType, QStringLiteral("费用类型管理")},
    };
    return kinds;
}

QString captionOf(int type)
{
    // A linear search returns the first match, and an unknown kind gives an empty caption. Two
    // kinds share 出库类型管理, and two share 入库类型管理.
    for (const NamedListKind& k : all())
        if (k.type == type)
            return k.caption;
    return {};
}

} // namespace NamedListKinds
