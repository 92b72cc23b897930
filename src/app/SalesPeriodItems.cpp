/*
 * Keeps the three period entries in one static list built on first use and finds an entry by its
 * menu item name with a linear scan.
 */
#include "app/SalesPeriodItems.h"

const QList<SalesPeriodItem>& salesPeriodItems()
{
    static const QList<SalesPeriodItem> items = {
        {QStringLiteral("mmDaySaleReport"), QStringLiteral("mmDaySaleBill"), QStringLiteral("mmDaySale")},
        {QStringLiteral("mmMonthSaleReport"), QStringLiteral("mmMonthSaleBill"), QStringLiteral("mmMonthSale")},
        {QStringLiteral("mmYearSaleReport"), QStringLiteral("mmYearSaleBill"), QStringLiteral("mmYearSale")},
    };
    return items;
}

const SalesPeriodItem* salesPeriodItem(const QString& menuItem)
{
    for (const SalesPeriodItem& p : salesPeriodItems())
        if (p.item == menuItem)
            return &p;
    // A found pointer points into that static list, so it stays valid for the rest of the program.
    return nullptr;
}
