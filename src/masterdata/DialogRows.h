#pragma once

#include <QString>
#include <utility>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TfrmBaseManager;

// Pieces the master-data dialogs of this folder share.

// A captioned row of an edit with a picker button beside it; the caption
// names the edit for screen readers. Returns the label.
QLabel* addPickRow(QFormLayout* form, const QString& caption, QLineEdit* edit, QPushButton* button);

// The caption label of a field in the form, nullptr when it has none.
QLabel* labelOf(QFormLayout* form, QWidget* field);

// The dialog's labels take the titles the open list shows for the same
// columns (the user may have renamed them); without an open list with loaded
// data the built-in captions stay.
using CaptionLinks = std::vector<std::pair<QString, QLabel*>>; // column, label
void ApplyListCaptions(const TfrmBaseManager* list, const CaptionLinks& links);
