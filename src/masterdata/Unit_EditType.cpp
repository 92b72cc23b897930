/*
 * A one-field dialog that adds an entry to a named list or renames one, through NamedListStore.
 * AddRecord and EditEntry prepare the inherited input form, remember which entry is being edited
 * (0 for a new one) and run the dialog modally. CheckInput, SaveNew and SaveEdit are the base
 * form's hooks. Each successful save raises saved_, so the caller can tell afterwards whether
 * anything changed.
 */
#include "masterdata/Unit_EditType.h"

#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "masterdata/NamedListStore.h"

#include <QLabel>
#include <QLineEdit>

TfrmEditType::TfrmEditType(Tdm& dm, QWidget* parent) : TfrmBaseBaseInfoInput(dm, parent)
{
    setObjectName(QStringLiteral("frmEditType"));
    // The inherited code label and edit are reused as the name field, and the caption doubles as
    // its accessible name.
    lblCode->setText(QStringLiteral("输入名称"));
    edtCode->setAccessibleName(QStringLiteral("输入名称"));
}

void TfrmEditType::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    // Id 0 marks a new entry; SaveNew ignores id_ and uses FType instead.
    id_ = 0;
    edtCode->setFocus();
    uiHost().runModal(*this);
}

void TfrmEditType::EditEntry(int id, const QString& text)
{
    TfrmBaseBaseInfoInput::EditRecord(QString::number(id));
    id_ = id;
    edtCode->setText(text);
    edtCode->setFocus();
    uiHost().runModal(*this);
}

bool TfrmEditType::enterPressed()
{
    // the one field: Enter saves it
    saveClicked();
    return true;
}

bool TfrmEditType::CheckInput()
{
    // Whitespace-only names are refused; the same trimmed text is what SaveNew and SaveEdit store.
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("名称不能为空。"));
        edtCode->setFocus();
        return false;
    }
    return true;
}

bool TfrmEditType::SaveNew()
{
    try {
        NamedListStore::add(dm_.db(), FType, edtCode->text().trimmed());
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    // saved_ is raised only after the store call returns without throwing, so a failed save leaves
    // it unchanged.
    ++saved_;
    return true;
}

bool TfrmEditType::SaveEdit()
{
    try {
        NamedListStore::rename(dm_.db(), id_, edtCode->text().trimmed());
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    ++saved_;
    return true;
}
