#pragma once

#include "common/UnitBase.h"
#include "data/DataSet.h"

class QPushButton;
class TDataGrid;
class Tdm;

// The list dialog of one named list (colours, brands, units, ...): add,
// rename, delete entries and choose one, whose text the caller copies.
class TfrmGroup : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGroup(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmGroup() override;

    // The chosen text, trimmed; empty when nothing was chosen.
    QString FClassName;
    int FType = 0;

    TDataGrid* grid = nullptr;
    QPushButton* btnAdd = nullptr;    // "新增(&A)"
    QPushButton* btnEdit = nullptr;   // "修改(&M)"
    QPushButton* btnDel = nullptr;    // "删除(&D)"
    QPushButton* btnClose = nullptr;  // "关闭(&C)"
    QPushButton* btnSelect = nullptr; // "选择(&S)"
    DataSet data;

    // Opens the list of `kind` and shows the dialog modally; afterwards
    // FClassName holds the choice.
    void ShowME(int kind);
    // Everything ShowME does before showing the dialog.
    void openList(int kind);

    void addClicked();
    void editClicked();
    void deleteClicked();
    void selectClicked();

protected:
    void done(int result) override;

private:
    void reload();
    Tdm& dm_;
};
