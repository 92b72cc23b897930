/*
 * Builds buttons and date pickers with an object name and an accessible caption, and gives a combo
 * box a hook that runs before its list opens.
 */
#include "framework/FormWidgets.h"
#include "framework/DateField.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(text.trimmed());
    // With auto-default off, pressing Enter in the form does not press this button.
    b->setAutoDefault(false);
    return b;
}

QDateEdit* makeDate(const QString& caption, const char* name, QWidget* parent, QHBoxLayout* row)
{
    auto* label = new QLabel(caption, parent);
    // The field starts at today's date. Setting the label as buddy lets its mnemonic move focus to
    // the field.
    auto* edit = new DateField(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setAccessibleName(caption.trimmed());
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit);
    return edit;
}

void DropDownCombo::showPopup()
{
    // Without a hook the list opens as usual; a hook that returns false keeps the list closed.
    if (!onDropDown || onDropDown())
        QComboBox::showPopup();
}
