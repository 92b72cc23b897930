#pragma once

#include <QComboBox>
#include <QString>
#include <functional>

class QDateEdit;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The small controls every form builds the same way: named for tests and
// rights, captioned for screen readers, and never taking Enter as a default
// button (Enter walks the fields).
QPushButton* makeButton(const QString& text, const char* name, QWidget* parent);
// A captioned "yyyy-MM-dd" date picker added to `row` after its label.
QDateEdit* makeDate(const QString& caption, const char* name, QWidget* parent, QHBoxLayout* row);

// A combo box whose drop-down is a hook: a list loaded afresh each time it
// opens (warehouses another workstation may have added meanwhile), or a
// picker run instead of the list. Without a hook it drops down as usual.
class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // Called before the list; returns whether the list should still show.
    std::function<bool()> onDropDown;
    void showPopup() override;
};
using TWarehouseCombo = DropDownCombo;
