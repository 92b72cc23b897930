#pragma once

#include <QString>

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
