#pragma once

#include "framework/ListSearch.h"
#include "framework/UnitBaseManagerForm.h"

#include <vector>

class DataSet;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QRadioButton;

// A bill list: the bill grid, the bill toolbar with confirmation and its
// reversal, paging. Concrete lists override all eight operations.
class TfrmBaseDataManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseDataManager(Tdm& dm, QWidget* parent = nullptr);

    QPushButton* btnAdd = nullptr; // "    新建    "
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnView = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnConfir = nullptr; // "审核"
    QPushButton* btnCancel = nullptr; // "去审"
    QPushButton* btnMore = nullptr;
    QPushButton* btnExit = nullptr;
    // The pop-up menu and the double click run an operation only while its
    // toolbar button is enabled.
    QMenu* popup = nullptr;

    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    virtual void RefreshRecord() {}
    virtual void PrintRecord() {}
    virtual void ConfirRecord() {}
    virtual void CancelRecord() {}

    // True when a receipt or payment line settles the trade bill.
    bool CheckSKFKBill(const QString& sBillCode);
};

// A bill list with the search page on the left and the lines of the chosen
// bill in a second grid.
class TfrmBaseDataLeftManager : public TfrmBaseDataManager {
    Q_OBJECT
public:
    explicit TfrmBaseDataLeftManager(Tdm& dm, QWidget* parent = nullptr);

    QComboBox* cbbYear = nullptr;
    QComboBox* cbbMonth = nullptr;
    QDateEdit* dtpBegin = nullptr;         // "开始日期 "
    QDateEdit* dtpEnd = nullptr;           // "结束日期"
    QComboBox* cbbField = nullptr;         // "查询字段 "
    QLineEdit* edtKey = nullptr;           // "查询内容"
    QCheckBox* chkExact = nullptr;         // "确精查询"
    QPushButton* btnSearch = nullptr;      // "查询(&S)"
    QRadioButton* rbConfirmed = nullptr;   // "已审核单据"
    QRadioButton* rbUnconfirmed = nullptr; // "未审核单据"
    QRadioButton* rbAll = nullptr;         // "全部单据"
    TDataGrid* lineGrid = nullptr;

    TSearchObj& searchObj() { return search_; }

    // The first search of a new screen: the current month, every bill.
    void startSearch();
    void searchClicked();
    void yearChosen(const QString& entry);
    void monthChosen(const QString& entry);
    void stateChosen(TBillState state);
    // Fills the field list (cleared first) from FillComboBoxField.
    void dropDownFields();
    // Runs SearchRecord with the search object behind the wait window.
    void search();

protected:
    virtual void FillComboBoxField(std::vector<TFieldObj>& fields) { Q_UNUSED(fields); }
    virtual void SearchRecord(const QDate& ABeginDate, const QDate& AEndDate, const QString& AFieldName,
                              const QString& AFieldValue, bool ALike, TBillState ABs)
    {
        Q_UNUSED(ABeginDate);
        Q_UNUSED(AEndDate);
        Q_UNUSED(AFieldName);
        Q_UNUSED(AFieldValue);
        Q_UNUSED(ALike);
        Q_UNUSED(ABs);
    }
    // Loads the lines of the bill in `row` of the bill grid.
    virtual void loadLines(int row) { Q_UNUSED(row); }

private:
    void showDates();

    TSearchObj search_;
    std::vector<TFieldObj> fields_;
};
