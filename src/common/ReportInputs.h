#pragma once

// What the report tables of every family name: how the user chooses a
// filter's value and how a column is shown. The screens turn them into
// filter rows and grid formats in one place (framework/ReportFilters.h).
namespace ReportInputs {

enum class Input {
    Partner,   // the partner picker: its name
    Employee,  // the employee picker: its name
    NamedList, // the named-list screen of a kind (ZLTYPE.TYPE)
    GoodsCode, // the goods picker: the chosen goods' code,
    GoodsName, // ... name,
    GoodsModel,
    GoodsBrand,
    GoodsColour,
    GoodsBarcode, // ... or barcode
    GoodsClass,   // the goods class picker: "id)name", the value is the id
    Warehouse,    // the warehouse names
    State,        // fixed options, none chosen at first
};

enum class Format { Auto, Count, Price, Money };

} // namespace ReportInputs
