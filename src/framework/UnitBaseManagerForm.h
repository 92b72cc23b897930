#pragma once

#include "common/UnitBase.h"
#include "framework/ListPager.h"

#include <QString>
#include <functional>

class DataSet;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class TDataGrid;
class Tdm;

// The root of every list screen: a page of the main window with a toolbar,
// one main grid over a data set of the screen, paging and export.
class TfrmBaseManager : public TfrmBase {
    Q_OBJECT
public:
    TfrmBaseManager(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmBaseManager() override;

    TDataGrid* grid = nullptr;
    QPushButton* btnPrior = nullptr;    // "<<上一页"
    QPushButton* btnNext = nullptr;     // "下一页>>"
    QPushButton* btnPageSize = nullptr; // "修改每页行数"
    QLabel* lblPage = nullptr;
    QLabel* lblPageSize = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblTotal = nullptr; // "共 7 条，第 1/3 页"

    // The data set the main grid shows (owned by the concrete screen).
    void setDataSet(DataSet* data);
    DataSet* dataSet() const { return data_; }
    const ListPager& pager() const { return pager_; }

    // Export of a grid to a workbook the user names.
    static void ToExcel(TDataGrid* dbGrid, const QString& sheetName);

    // Paging: "下一页>>", "<<上一页", "修改每页行数".
    void nextPage();
    void priorPage();
    void changePageSize();
    // Back to page 1 before a new search or refresh.
    void ResetPage();
    // "当前n条" for the rows loaded, and the rows and pages of the whole
    // list, counted anew ("共 N 条，第 i/n 页").
    void ShowRowCount();
    // Re-opens the data set on the pager's page and shows it.
    void loadPage();

    // The rules of the pop-up menus and the double click: a toolbar button's
    // operation runs only while the button may be used.
    void runIfAvailable(QPushButton* button); // enabled and not hidden
    void runIfEnabled(QPushButton* button);

    // "表格列设置" and "恢复默认表格列宽度".
    void showColumnSettings();
    void restoreDefaultWidths();

    // Called once the screen has closed (the main window removes its tab).
    std::function<void()> onClosed;
    // Opens an exported file with the desktop's handler (tests replace it).
    static std::function<void(const QString&)> openFile;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Toolbar and content areas for the bases below.
    QHBoxLayout* toolbar() const { return toolbar_; }
    QVBoxLayout* content() const { return content_; }
    QPushButton* addToolButton(const QString& text, const char* name);
    // "更多" with its two column commands.
    QPushButton* addMoreButton();
    // The grid's pop-up menu: each item presses its toolbar button through
    // `run` (which decides whether the button may be used); a null text is a
    // separator.
    struct PopupItem {
        const char* text;
        QPushButton* button;
    };
    QMenu* buildPopup(std::initializer_list<PopupItem> items, void (TfrmBaseManager::*run)(QPushButton*));

    // Whether "更改名称" is offered in the column settings.
    virtual bool columnRenaming() const { return true; }

    Tdm& dm_;

private:
    void showPage();

    QHBoxLayout* toolbar_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    DataSet* data_ = nullptr;
    ListPager pager_;
};
