#pragma once

#include <QString>

class QWidget;

// Clears every input of a dialog: edits and memos emptied, date pickers set
// to now. Used when a master-data dialog starts a new record.
void ClearInputs(QWidget* dialog);

// Makes a dialog show-only: every control is disabled except the buttons
// named btnClose and btnPrint (in any letter case); labels are disabled too.
void MakeReadOnly(QWidget* dialog);

// Opens a file with the program the desktop has for its kind (a manual, an
// exported workbook); says so when the file is missing or no program opens it.
void OpenWithDesktop(const QString& file);
