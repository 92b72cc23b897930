#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseBaseInfoManager.h"

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QTreeWidgetItem;
class TClassTree;
class TInactiveRowDelegate;

// What the goods, partner and employee lists share: the category tree on the left
// (its root lists everything, a node its own rows and those of every
// category below it), rows no longer in use drawn grey, "分类操作" with the
// category dialog, the toolbar's 打印 shown as "导入", and "生成拼音简码"
// under 更多.
class TfrmClassTreeList : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    // Opens the spreadsheet import of the list's records over `parent`.
    using ImportFunction = std::function<void(Tdm& dm, QWidget* parent)>;

    TClassTree* tvClass = nullptr;
    QMenu* treeMenu = nullptr;    // the tree's pop-up menu
    QAction* actPinyin = nullptr; // 更多 > "生成拼音简码"
    TInactiveRowDelegate* rowStyle = nullptr;

    DataSet& dataSet() { return data_; }
    const DataSet& dataSet() const { return data_; }

    // Reloads the tree; its root is selected, which lists every record.
    void loadClassTree();
    // The tree chose `item`: the root lists every record, another node the
    // records of its category and of all categories below it.
    void classChosen(QTreeWidgetItem* item);

    // Codes and names of the loaded rows (the current page), in list order.
    QStringList loadedCodes() const;
    std::vector<std::pair<QString, QString>> loadedCodesAndNames() const;
    // Codes of the given data-set rows.
    QStringList codesOf(const std::vector<int>& rows) const;
    // The code of the row under the cursor; empty when none.
    QString currentCode() const;

protected:
    struct Setup {
        QString objectName;
        QString caption;
        QString sql;
        QString table;      // base table of the query, for the custom captions
        QString classTable; // "ZlSpClass", "ZlCustomClass", "ZlEmployeeClass"
        QString codeField;
        QString nameField;
        QString stateField;
        QString treeRefresh; // caption of the tree's pop-up item
        QString module;      // rights
    };
    TfrmClassTreeList(Tdm& dm, const Setup& setup, QWidget* parent);
    ~TfrmClassTreeList() override;

    // The concrete list's import, null while there is none.
    virtual const ImportFunction& importFunction() const = 0;
    // What the list does once the import screen has closed.
    virtual void afterImport() { RefreshRecord(QString()); }

    // The steps of showing the list after its own controls are set up: the
    // tree with the first load, the saved layout, the custom captions and the
    // rights.
    void showList();
    // Re-opens the query on the same page and condition.
    void reopen();

    void ClassRecord() override;
    void PrintRecord() override;

    Setup setup_;
    DataSet data_;
};
