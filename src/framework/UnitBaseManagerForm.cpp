/*
 * Provides the shared frame of a list screen: a toolbar row, a content area, a main grid and a
 * paging bar, with the rows fetched one page at a time from a data set a subclass hands in.
 * Subclasses add buttons through addToolButton, addMoreButton and buildPopup, and must place grid
 * into content themselves, since this constructor never puts it in a layout. Paging runs through
 * pager_: a button moves the pager, showPage refreshes its labels, and loadPage re-queries the
 * page and recounts the rows. Column widths are stored under the screen's objectName on close and
 * after a width reset.
 */
#include "framework/UnitBaseManagerForm.h"

#include "common/UiHost.h"
#include "common/WorkbookWriter.h"
#include "data/DataSet.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"
#include "framework/Unit_SetCol.h"

#include "framework/FormRoutines.h"
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

// Defaults to the desktop's handler; being a static std::function, it is shared by every screen,
// and each export the user agrees to open goes through it.
std::function<void(const QString&)> TfrmBaseManager::openFile = OpenWithDesktop;

TfrmBaseManager::TfrmBaseManager(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    auto* layout = new QVBoxLayout(this);
    toolbar_ = new QHBoxLayout;
    layout->addLayout(toolbar_);
    content_ = new QVBoxLayout;
    // The content area gets stretch factor 1 so that it, not the toolbar or the paging row, takes
    // the extra height.
    layout->addLayout(content_, 1);

    grid = new TDataGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid"));

    auto* paging = new QHBoxLayout;
    btnPrior = new QPushButton(QStringLiteral("<<上一页"), this);
    btnPrior->setObjectName(QStringLiteral("btnPrior"));
    btnNext = new QPushButton(QStringLiteral("下一页>>"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnPageSize = new QPushButton(QStringLiteral("修改每页行数"), this);
    btnPageSize->setObjectName(QStringLiteral("btnPageSize"));
    // The page label starts from the pager's initial state; lblCount and lblTotal stay blank until
    // ShowRowCount runs.
    lblPage = new QLabel(pager_.pageLabel(), this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPageSize = new QLabel(ListPager::sizeLabel(), this);
    lblPageSize->setObjectName(QStringLiteral("lblPageSize"));
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    // Without auto-default, a paging button that takes focus does not become the dialog's default
    // button, so Enter does not turn a page.
    for (QPushButton* b : {btnPrior, btnNext, btnPageSize})
        b->setAutoDefault(false);
    paging->addWidget(lblCount);
    paging->addWidget(lblTotal);
    // The stretch keeps the counts at the left edge and the page controls at the right.
    paging->addStretch();
    paging->addWidget(lblPageSize);
    paging->addWidget(lblPage);
    paging->addWidget(btnPrior);
    paging->addWidget(btnNext);
    paging->addWidget(btnPageSize);
    layout->addLayout(paging);
    connect(btnPrior, &QPushButton::clicked, this, &TfrmBaseManager::priorPage);
    connect(btnNext, &QPushButton::clicked, this, &TfrmBaseManager::nextPage);
    connect(btnPageSize, &QPushButton::clicked, this, &TfrmBaseManager::changePageSize);
    grid->applyFontSize();
}

TfrmBaseManager::~TfrmBaseManager() = default;

QPushButton* TfrmBaseManager::addToolButton(const QString& text, const char* name)
{
    // Buttons appear left to right in the order of these calls.
    QPushButton* button = makeButton(text, name, this);
    toolbar_->addWidget(button);
    return button;
}

QPushButton* TfrmBaseManager::addMoreButton()
{
    QPushButton* more = addToolButton(QStringLiteral("更多"), "btnMore");
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("表格列设置"), this, &TfrmBaseManager::showColumnSettings);
    menu->addAction(QStringLiteral("恢复默认表格列宽度"), this, &TfrmBaseManager::restoreDefaultWidths);
    more->setMenu(menu);
    return more;
}

QMenu* TfrmBaseManager::buildPopup(std::initializer_list<PopupItem> items, void (TfrmBaseManager::*run)(QPushButton*))
{
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("pmGrid"));
    for (const PopupItem& item : items) {
        // A null text marks a separator, and that item's button is ignored.
        if (!item.text) {
            popup->addSeparator();
            continue;
        }
        // The button pointer is copied into the lambda, so the action always presses the button
        // named when the menu was built, filtered through run (runIfAvailable or runIfEnabled).
        QPushButton* button = item.button;
        popup->addAction(QString::fromUtf8(item.text), this, [this, run, button] { (this->*run)(button); });
    }
    // The request position arrives in viewport coordinates and is mapped to the screen so the menu
    // opens at the clicked point.
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid->view(), &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->exec(grid->view()->viewport()->mapToGlobal(at)); });
    return popup;
}

void TfrmBaseManager::runIfAvailable(QPushButton* button)
{
    // A hidden button counts as unavailable even when enabled, so a command the screen has hidden
    // cannot be reached from the menu.
    if (button && button->isEnabled() && !button->isHidden())
        button->click();
}

void TfrmBaseManager::runIfEnabled(QPushButton* button)
{
    // Unlike runIfAvailable, a hidden but enabled button is still pressed.
    if (button && button->isEnabled())
        button->click();
}

void TfrmBaseManager::setDataSet(DataSet* data)
{
    // The pointer is kept, not owned, and a null one is accepted; the window is set to offset 0
    // and the current page size before the grid is bound to the data set.
    data_ = data;
    if (data_)
        data_->setWindow(0, ListPager::pageSize());
    grid->setDataSet(data);
}

void TfrmBaseManager::showPage()
{
    lblPage->setText(pager_.pageLabel());
    lblTotal->setText(pager_.totalLabel());
}

void TfrmBaseManager::ResetPage()
{
    // Resets the pager and reapplies offset 0 and the page size to the data set, but runs no
    // query; the caller opens the data afterwards.
    pager_.reset();
    lblPageSize->setText(ListPager::sizeLabel());
    showPage();
    if (data_)
        data_->setWindow(0, ListPager::pageSize());
}

void TfrmBaseManager::ShowRowCount()
{
    if (!data_)
        return;
    // a list that failed to open shows no rows, and says so
    lblCount->setText(QStringLiteral("当前%1条").arg(data_->isOpen() ? data_->rowCount() : 0));
    qint64 total = 0;
    if (data_->isOpen()) {
        try {
            // The total comes from counting over the data set's own statement and parameters, so
            // it follows the current search.
            total = ListPager::countRows(dm_.db(), data_->sql(), data_->params());
        } catch (const fb::Error&) {
            total = -1; // the page shows; only its place in the list is unknown
        }
    }
    // The pager receives 0 when the data set is closed and -1 when the count failed.
    pager_.setTotal(total);
    showPage();
}

void TfrmBaseManager::loadPage()
{
    if (!data_)
        return;
    // The page is fetched and counted first, because clampToLast needs the fresh total to judge
    // whether the index is past the end.
    PageQuery(dm_, *data_, pager_.pageIndex());
    ShowRowCount();
    // Rows went away since the page was chosen: show the last one there is.
    if (pager_.clampToLast()) {
        PageQuery(dm_, *data_, pager_.pageIndex());
        ShowRowCount();
    }
    // The grid is redrawn once, after the final page has loaded.
    grid->refresh();
}

void TfrmBaseManager::nextPage()
{
    // The pager is told whether the current page has rows; with no data set nothing moves.
    if (!data_ || !pager_.next(data_->rowCount() > 0))
        return;
    showPage();
    loadPage();
}

void TfrmBaseManager::priorPage()
{
    // No data set check is needed here, because loadPage returns early without one.
    if (!pager_.previous())
        return;
    showPage();
    loadPage();
}

void TfrmBaseManager::changePageSize()
{
    // When askPageSize returns false, nothing is relabelled or reloaded.
    if (!pager_.askPageSize())
        return;
    lblPageSize->setText(ListPager::sizeLabel());
    showPage();
    loadPage();
}

void TfrmBaseManager::ToExcel(TDataGrid* dbGrid, const QString& sheetName)
{
    // Being static, the function reads everything from the grid passed in; a null grid, a closed
    // data set and an empty one all get the same warning.
    DataSet* data = dbGrid ? dbGrid->dataSet() : nullptr;
    if (!data || !data->isOpen() || data->isEmpty()) {
        ShowWarning(QStringLiteral("没有数据可导出。"));
        return;
    }
    QString file =
        uiHost().askSaveFile(QStringLiteral("导出EXCEL"), QString(), QStringLiteral("Excel文件类型|*.xlsx")).trimmed();
    // An empty or blank name ends the export without a message.
    if (file.isEmpty())
        return;
    // The workbook is written in the .xlsx format, so it carries that name.
    if (QFileInfo(file).suffix().toLower() != QLatin1String("xlsx"))
        file += QStringLiteral(".xlsx");
    // The check runs on the final name: entering report gives report.xlsx, and if that file is
    // already there the export stops instead of overwriting it; Book.XLSX keeps its name because
    // the suffix test ignores case.
    if (QFile::exists(file)) {
        ShowWarning(QStringLiteral("该文件名已经存在了，请输入其它的文件名。"));
        return;
    }
    // What gets written is the grid's snapshot under sheetName, not the data set read directly.
    if (!WriteWorkbook(file, dbGrid->snapshot(sheetName))) {
        ShowError(QStringLiteral("导出文件失败，请您重新试一下次。"));
        return;
    }
    if (AskYesNo(QStringLiteral("文件已经成功导出，是否现在打开该文件？")))
        openFile(file);
}

void TfrmBaseManager::showColumnSettings()
{
    // The dialog is a local object that exists only during ShowMe; columnRenaming lets subclasses
    // such as reports withhold renaming.
    TfrmSetCol settings(dm_, this);
    settings.ShowMe(grid, QString(), objectName(), columnRenaming());
}

void TfrmBaseManager::restoreDefaultWidths()
{
    // Without open data there are no columns to reset, so nothing is changed or saved.
    if (!data_ || !data_->isOpen())
        return;
    // Hidden columns keep their widths; each visible one is set to 120, and the result is saved at
    // once under the screen's objectName.
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->isColumnVisible(i))
            grid->setColumnWidth(i, 120);
    SaveDBGridCol(dm_, objectName(), *grid);
}

void TfrmBaseManager::closeEvent(QCloseEvent* event)
{
    // Widths are saved before the base close handling runs, and onClosed is called only after that
    // handling.
    SaveDBGridCol(dm_, objectName(), *grid);
    TfrmBase::closeEvent(event);
    if (onClosed)
        onClosed();
}
