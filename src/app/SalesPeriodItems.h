#pragma once

#include <QList>
#include <QString>

// The daily, monthly and yearly sales items of the main menu each open one of
// two reports: per bill ("按整单统计") or per goods ("按商品统计"). The
// rights are those of the period's own item.
struct SalesPeriodItem {
    QString item;
    QString billItem;
    QString goodsItem;
};

const QList<SalesPeriodItem>& salesPeriodItems();
// The period `menuItem` stands for; nullptr when it is no period item.
const SalesPeriodItem* salesPeriodItem(const QString& menuItem);
