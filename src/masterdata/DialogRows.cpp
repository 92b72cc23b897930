/*
 * Form helpers shared by the master-data dialogs: a label, edit and button row, a lookup of a
 * field's label, and copying a list's column titles onto dialog labels.
 */
#include "masterdata/DialogRows.h"

#include "data/DataSet.h"
#include "framework/DataGrid.h"
#include "framework/UnitBaseManagerForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLabel* addPickRow(QFormLayout* form, const QString& caption, QLineEdit* edit, QPushButton* button)
{
    auto* label = new QLabel(caption, form->parentWidget());
    label->setBuddy(edit);
    edit->setAccessibleName(caption.trimmed());
    auto* row = new QHBoxLayout;
    // The edit gets stretch 1, so extra width goes to it and the picker button keeps its own size.
    row->addWidget(edit, 1);
    row->addWidget(button);
    form->addRow(label, row);
    return label;
}

QLabel* labelOf(QFormLayout* form, QWidget* field)
{
    return qobject_cast<QLabel*>(form->labelForField(field));
}

void ApplyListCaptions(const TfrmBaseManager* list, const CaptionLinks& links)
{
    if (!list || !list->dataSet() || !list->dataSet()->isOpen())
        return;
    for (const auto& [column, label] : links) {
        const int index = list->grid->columnIndex(column);
        // A link is skipped when its label is null or its column is not in the grid (index -1),
        // and that label keeps its built-in text.
        if (label && index >= 0)
            label->setText(list->grid->columnTitle(index));
    }
}
