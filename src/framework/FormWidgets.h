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

// A drop-down whose list is loaded afresh each time it opens (warehouses,
// which another workstation may have added meanwhile).
class TWarehouseCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override;
};
