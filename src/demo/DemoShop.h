#pragma once

#include "data/Decimal.h"

#include <QString>
#include <QStringList>
#include <vector>

// The made-up shop of the demo account set: a small grocery and household
// wholesaler with a retail counter. Everything here is fixed data, so two
// demo sets hold the same goods, partners and people.
namespace DemoShop {

struct GoodsClass {
    QString name;
    int parent = -1; // index of the parent class; -1 at the top
};

struct Goods {
    QString code; // "S00001", ...
    QString name;
    QString spec;
    QString unit;
    QString brand;
    QString colour;
    QString barcode; // EAN-13, "69..."
    int goodsClass = 0;
    int supplier = 0; // index into suppliers()
    Decimal inPrice;
    Decimal outPrice;
    Decimal low; // stock warning limits
    Decimal high;
};

struct Partner {
    QString code; // "K00001", ...
    QString name;
    QString man;
    QString phone;
    QString addr;
    int partnerClass = 0;
    bool retail = false; // buys single pieces at the counter
};

struct Employee {
    QString code; // "E00001", ...
    QString name;
    QString sex;
    QString phone;
    int department = 0;
    bool sales = false;
};

struct Account {
    QString code;
    QString name;
    Decimal opening;
};

const std::vector<GoodsClass>& goodsClasses();
const std::vector<Goods>& goods();
const std::vector<GoodsClass>& partnerClasses();
const std::vector<Partner>& customers();
const std::vector<Partner>& suppliers();
const std::vector<GoodsClass>& departments();
const std::vector<Employee>& employees();
// The first is the main warehouse, which receives the purchases.
const QStringList& warehouses();
const std::vector<Account>& accounts();
QString companyName();

} // namespace DemoShop
