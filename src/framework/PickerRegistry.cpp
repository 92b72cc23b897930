/*
 * Holds one process-wide set of callbacks, so pickers can open add dialogs and a named-list
 * chooser without depending on the screens that register them. Each setter replaces its callback.
 * Each getter returns a reference to the stored std::function, which stays empty until set. clear
 * empties them all.
 */
#include "framework/PickerRegistry.h"

namespace PickerRegistry {
namespace {
struct Registry {
    AddFunction goods;
    AddFunction custom;
    AddFunction employee;
    AddFunction warehouse;
    ChooseEntry namedEntry;
};
Registry& registry()
{
    // A function-local static, created on first use, that every setter, getter and clear works on.
    static Registry r;
    return r;
}
} // namespace

void setAddGoods(AddFunction add)
{
    registry().goods = std::move(add);
}
void setAddCustom(AddFunction add)
{
    registry().custom = std::move(add);
}
void setAddEmployee(AddFunction add)
{
    registry().employee = std::move(add);
}
void setAddWarehouse(AddFunction add)
{
    registry().warehouse = std::move(add);
}

void setChooseNamedEntry(ChooseEntry choose)
{
    registry().namedEntry = std::move(choose);
}

const ChooseEntry& chooseNamedEntry()
{
    return registry().namedEntry;
}

const AddFunction& addGoods()
{
    return registry().goods;
}
const AddFunction& addCustom()
{
    return registry().custom;
}
const AddFunction& addEmployee()
{
    return registry().employee;
}
const AddFunction& addWarehouse()
{
    return registry().warehouse;
}

void clear()
{
    registry() = Registry{};
}

} // namespace PickerRegistry
