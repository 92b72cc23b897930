#pragma once

#include "common/UnitBase.h"

class QPushButton;
class QTreeWidgetItem;
class TClassTree;
class Tdm;

// The category picker "选择": one category of goods, partners or employees,
// with commands to add, rename and delete categories on the spot.
class TfrmClassSelect : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmClassSelect(Tdm& dm, QWidget* parent = nullptr);

    QString FTableName;
    // "id)name" of the chosen category; empty when nothing was chosen.
    QString FClass;

    TClassTree* tvClass = nullptr;
    QPushButton* btnSelect = nullptr;     // "选择分类"
    QPushButton* btnAddSibling = nullptr; // "新增同级分类"
    QPushButton* btnAddChild = nullptr;   // "新增下级分类"
    QPushButton* btnRename = nullptr;     // "修改当前分类"
    QPushButton* btnDelete = nullptr;     // "删除当前分类"
    QPushButton* btnClose = nullptr;      // "关闭"

    // Loads the tree of `ClassTableName` ("ZlSpClass", "ZlCustomClass",
    // "ZlEmployeeClass") and shows the screen modally.
    void ShowMe(const QString& ClassTableName);
    // Everything ShowMe does before showing the screen.
    void loadTree(const QString& ClassTableName);
    QString GetClass() const { return FClass; }

    void selectClicked();
    void addSibling();
    void addChild();
    void renameClass();
    void deleteClass();

    // The data table whose rows use the categories of `classTable`; empty
    // for a table that is none of the three.
    static QString dataTableOf(const QString& classTable);

protected:
    bool enterPressed() override;

private:
    void reload();
    Tdm& dm_;
};
