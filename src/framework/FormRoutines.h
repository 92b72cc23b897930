#pragma once

class QWidget;

// Clears every input of a dialog: edits and memos emptied, date pickers set
// to now. Used when a master-data dialog starts a new record.
void ClearInputs(QWidget* dialog);

// Makes a dialog show-only: every control is disabled except the buttons
// named btnClose and btnPrint (in any letter case); labels are disabled too.
void MakeReadOnly(QWidget* dialog);
