#pragma once

#include "common/UnitBase.h"

class QPushButton;
class QTableWidget;
class TDataGrid;
class Tdm;

// "表格列设置": which columns of a list grid show, and (where the screen
// allows it) the captions the user gives them, kept in SYSFIELDINFO.
class TfrmSetCol : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSetCol(Tdm& dm, QWidget* parent = nullptr);

    // Fills the list from the grid and shows the dialog modally. The table
    // comes from the grid's query; `formName` picks the caption flag.
    void ShowMe(TDataGrid* dbgrid, const QString& fTableName, const QString& fFormName, bool isEdit);
    // Only the list, for a caller that shows the dialog itself.
    void fill(TDataGrid* dbgrid, const QString& fFormName, bool isEdit);

    QTableWidget* list = nullptr;
    QPushButton* btnAll = nullptr;
    QPushButton* btnNone = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

    void allClicked(bool checked);
    void renameClicked();
    void saveClicked();

    // The flag written with the captions of a screen ("SXCH" for frmSXCH).
    static QString flagFor(const QString& formName);
    // Screens whose captions cannot be renamed.
    static bool renamingRefused(const QString& formName);
    // The first table after FROM in a query.
    static QString baseTable(const QString& sql);

private:
    Tdm& dm_;
    TDataGrid* grid_ = nullptr;
    QString flag_;
};
