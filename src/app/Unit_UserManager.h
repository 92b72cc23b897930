#pragma once

#include "common/UnitBase.h"
#include "data/DataSet.h"

#include <optional>

class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataGrid;
class Tdm;

// "操作员权限管理": the operators, and the rights of the one selected as a
// tree of modules with check boxes. Rights are stored only by "保存权限" and
// take effect at that operator's next login.
class TfrmUserManager : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmUserManager(Tdm& dm, QWidget* parent = nullptr);

    QPushButton* btnAdd = nullptr;        // "      新建      "
    QPushButton* btnEdit = nullptr;       // "修改"
    QPushButton* btnDel = nullptr;        // "删除"
    QPushButton* btnRefresh = nullptr;    // "刷新"
    QPushButton* btnSaveRights = nullptr; // "保存权限"
    QPushButton* btnSelectAll = nullptr;  // "全选"
    QPushButton* btnClearAll = nullptr;   // "全清"
    QPushButton* btnExit = nullptr;       // "退出"
    TDataGrid* grid = nullptr;
    QTreeWidget* tvRights = nullptr;
    QRadioButton* rbExpand = nullptr;   // "全部展开"
    QRadioButton* rbCollapse = nullptr; // "全部收缩"

    // The toolbar.
    void AddRecord();
    void EditRecord();
    void DelRecord();
    void RefreshRecord();
    void SaveRights();
    void SelectAll();
    void ClearAll();

    // Re-reads the operators and selects the one with `code` (else the first).
    bool openList(const QString& code = QString());
    // The rights of the operator on the current row.
    void loadTree();

    // Operators shown: USERCODE, USERNAME, USESTATE, USERNOTE.
    const DataSet& operators() const { return users_; }
    // The operator row whose code is `code`, -1 when none.
    int rowOf(const QString& code) const;
    // The tree's node of a module, nullptr when it has none.
    QTreeWidgetItem* nodeOf(int mainKey) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Selected {
        QString code;
        QString name;
    };
    // The operator on the current row, if any.
    std::optional<Selected> selected() const;
    void setAllTicks(bool allowed);
    void applyExpansion();

    Tdm& dm_;
    DataSet users_;
    bool shown_ = false;
};
