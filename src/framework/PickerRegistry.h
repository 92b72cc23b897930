#pragma once

#include <QWidget>
#include <functional>

// The pickers offer "新增" for goods, partners and employees (and the bill
// screens "==新增仓库=="), whose add dialogs live in the master-data screens
// beside them. Those screens register how to open their add dialog here;
// while nothing is registered the pickers simply do not offer the button.
namespace PickerRegistry {

// Opens the add dialog over `parent`; true when a record was saved.
using AddFunction = std::function<bool(QWidget* parent)>;

void setAddGoods(AddFunction add);
void setAddCustom(AddFunction add);
void setAddEmployee(AddFunction add);
void setAddWarehouse(AddFunction add);

const AddFunction& addGoods();
const AddFunction& addCustom();
const AddFunction& addEmployee();
const AddFunction& addWarehouse();

// The named-list dialog of `kind` (ZLTYPE.TYPE) in its choosing mode: the
// entry chosen, empty when none. Unset while no such dialog is registered.
using ChooseEntry = std::function<QString(int kind, QWidget* parent)>;
void setChooseNamedEntry(ChooseEntry choose);
const ChooseEntry& chooseNamedEntry();

// Forgets every registration (tests).
void clear();

} // namespace PickerRegistry
