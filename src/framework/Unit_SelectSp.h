#pragma once

#include "common/GoodsItem.h"
#include "common/UnitBase.h"
#include "data/DataSet.h"
#include "data/Decimal.h"
#include "framework/ListPager.h"

#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class TClassTree;
class TDataGrid;
class Tdm;

// What the goods, partner and employee pickers share: a category tree on the
// left, a key field with a grey hint, one paged grid and the choice buttons.
// The picker owns the data set it shows; the caller reads the choice from it
// (or from the plain results the concrete pickers offer) after the screen
// has closed.
class TfrmSelectMasterBase : public TfrmBase {
    Q_OBJECT
public:
    ~TfrmSelectMasterBase() override;

    // True only when the user confirmed a choice.
    bool FIsSelect = false;

    TClassTree* tvClass = nullptr;
    QLineEdit* edtKey = nullptr;
    TDataGrid* grid = nullptr;
    QPushButton* btnSelect = nullptr;   // "选择"
    QPushButton* btnAdd = nullptr;      // "新增"
    QPushButton* btnPrior = nullptr;    // "<<上一页"
    QPushButton* btnNext = nullptr;     // "下一页>>"
    QPushButton* btnPageSize = nullptr; // "修改每页行数"
    QPushButton* btnClose = nullptr;    // "关闭"
    QLabel* lblPageSize = nullptr;      // "每页50条"
    QLabel* lblPage = nullptr;          // "第1页"
    QLabel* lblCount = nullptr;         // "当前n条"

    DataSet& dataSet() { return data_; }
    const DataSet& dataSet() const { return data_; }
    int iPageIndex() const { return pager_.pageIndex(); }
    // The condition the list was last built with.
    const QString& currentCondition() const { return where_; }

    // Rebuilds the list with an extra condition (" AND ..." or empty) from page 1.
    virtual void RefreshRecord(const QString& sWhere);
    void initPage();

    void nextPage();
    void priorPage();
    void changePageSize();

    // The key field: its grey hint, Enter (search) and Down (to the grid).
    QString hintText() const { return hint_; }
    bool isHintShown() const;
    void keyEntered();
    void keyDown();
    void keyFocusIn();
    void keyFocusOut();

    // The category tree chose `item` (the root lists everything).
    void classChosen(QTreeWidgetItem* item);

    // "选择", double click and Enter in the grid.
    virtual void selectClicked();
    // "新增": the registered add dialog, then the whole list again.
    void addClicked();

protected:
    struct Setup {
        QString objectName;
        QString caption;
        QString classTable;
        QString hint;
        QString emptyWarning;
        QString rightsModule; // screen whose right "新增" follows
        QString captionTable; // whose field captions the columns take
    };
    TfrmSelectMasterBase(Tdm& dm, const Setup& setup, QWidget* parent);

    // The statement of the list with `sWhere` appended.
    virtual QString listSql(const QString& sWhere) const = 0;
    virtual QString searchCondition(const QString& key) const = 0;
    virtual QString classCondition(const QString& ids) const = 0;
    // Opens the current page; false leaves the rows as they were.
    virtual bool openPage();
    virtual bool addRecord(QWidget* parent) = 0;
    virtual bool hasAddRecord() const = 0;
    // Builds the tree; whether a change of node or only a click lists rows
    // is the concrete picker's business.
    // False when the tree could not be read (the user has been told).
    bool loadClassTree();
    void loadPage();
    void showCounts();
    void warnEmpty();
    // Hides "新增" when no add dialog is registered, disables it without right.
    void setUpAdd();
    // The user's captions of the caption table over the built-in titles.
    void applyCaptions();

    bool enterPressed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

    Tdm& dm_;
    QHBoxLayout* pageRow_ = nullptr; // paging buttons and labels
    DataSet data_;
    ListPager pager_;
    QString where_;
    Setup setup_;
    QString hint_;
};

// One chosen goods row.

// The goods picker "商品选择": several goods may be chosen at once.
class TfrmSelectSp : public TfrmSelectMasterBase {
    Q_OBJECT
public:
    explicit TfrmSelectSp(Tdm& dm, QWidget* parent = nullptr);

    QString FCKName;        // warehouse whose stock is shown; empty: none
    QString FBillType;      // bill kind of the caller
    bool bIsSnScan = false; // the caller already filled dataSet()

    QPushButton* btnSelectAll = nullptr; // "全选"
    QPushButton* btnClearAll = nullptr;  // "全清"

    // Prepares the screen for the bill kind and shows it modally; returns FIsSelect.
    bool ShowSpInfo(const QString& AstrBillType);
    // Everything ShowSpInfo does before showing the screen.
    void prepare(const QString& AstrBillType);

    void selectAll();
    void clearAll();
    void selectClicked() override;

    // Chosen data-set rows and goods, in list order.
    std::vector<int> selectedRows() const;
    std::vector<PickedGoods> chosenGoods() const;

    // The condition of a key search (k = the quoted "%key%").
    static QString keySearchCondition(const QString& key);

protected:
    QString listSql(const QString& sWhere) const override;
    QString searchCondition(const QString& key) const override { return keySearchCondition(key); }
    QString classCondition(const QString& ids) const override;
    bool openPage() override;
    bool addRecord(QWidget* parent) override;
    bool hasAddRecord() const override;
};
