#pragma once

#include "framework/ListSearch.h"
#include "framework/UnitBaseManagerForm.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;

// A master-data list: one grid, the record toolbar, paging. Concrete lists
// override the operations they offer.
class TfrmBaseBaseInfoManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoManager(Tdm& dm, QWidget* parent = nullptr);

    QPushButton* btnClass = nullptr; // "分类操作"
    QPushButton* btnAdd = nullptr;   // "    新增    "
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnView = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPrint = nullptr; // shown as "导入" by the goods, partner and employee lists
    QPushButton* btnMore = nullptr;
    QPushButton* btnExit = nullptr;
    // The grid's pop-up menu; its items and the double click act only while
    // their toolbar button is enabled and shown, so a button a right
    // disabled blocks every path to its operation.
    QMenu* popup = nullptr;

    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    // AWhere begins with " WHERE " or is empty.
    virtual void RefreshRecord(const QString& AWhere) { Q_UNUSED(AWhere); }
    virtual void PrintRecord() {}
    virtual void ClassRecord() {}
};

// A master-data list with the keyword search panel.
class TfrmBaseBaseInfoLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoLeftManager(Tdm& dm, QWidget* parent = nullptr);

    QComboBox* cbbField = nullptr;    // "查询字段 "
    QLineEdit* edtKey = nullptr;      // "查询内容"
    QCheckBox* chkExact = nullptr;    // "精确查询"
    QPushButton* btnSearch = nullptr; // "查找(&S)"

    // Fills the field list (cleared first) from FillSearchFields.
    void dropDownFields();
    void searchClicked();
    void SearchByField(const TFieldObj& field, const QString& key, bool exact);

protected:
    // Adds the screen's searchable columns.
    virtual void FillSearchFields(std::vector<TFieldObj>& fields) { Q_UNUSED(fields); }
    // A field entry whose caption is the user's own when there is one.
    TFieldObj searchField(const QString& table, const QString& column, const QString& caption) const;

private:
    std::vector<TFieldObj> fields_;
};

// A master-data list without search panel.
class TfrmBaseBaseInfoNotLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    using TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager;
};
