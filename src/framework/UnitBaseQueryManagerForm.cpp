/*
 * Builds the report screens: a base with a view, refresh, export, print, more and exit toolbar,
 * plus two layouts for it, one with a left page holding a date range, filter rows and 生成报表, and
 * one with the grid alone. The toolbar handlers check for rows before calling the virtual
 * ViewRecord or PrintRecord or the shared export. openReport swaps a new query into the screen's
 * data set only after that query has opened.
 */
#include "framework/UnitBaseQueryManagerForm.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/DataSet.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DateField.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBaseQueryManager::TfrmBaseQueryManager(Tdm& dm, QWidget* parent) : TfrmBaseManager(dm, parent)
{
    // The buttons are added left to right in this order, and the stretch after 退出 keeps them at
    // the left.
    btnView = addToolButton(QStringLiteral("    查看    "), "btnView");
    btnRefresh = addToolButton(QStringLiteral("    刷新    "), "btnRefresh");
    btnExport = addToolButton(QStringLiteral("导出"), "btnExport");
    btnPrint = addToolButton(QStringLiteral("打印"), "btnPrint");
    btnMore = addMoreButton();
    btnExit = addToolButton(QStringLiteral("退出"), "btnExit");
    toolbar()->addStretch();

    connect(btnView, &QPushButton::clicked, this, &TfrmBaseQueryManager::viewClicked);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshRecord(); });
    connect(btnExport, &QPushButton::clicked, this, &TfrmBaseQueryManager::exportClicked);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmBaseQueryManager::printClicked);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // A double click opens a row only while 查看 is enabled, so disabling the button also closes
    // this path.
    connect(grid, &TDataGrid::rowDoubleClicked, this, [this] {
        if (btnView->isEnabled())
            viewClicked();
    });
}

bool TfrmBaseQueryManager::hasRows(const QString& warning)
{
    // Rows are judged from the grid's data set, the one the user sees.
    const DataSet* data = grid->dataSet();
    if (data && data->isOpen() && !data->isEmpty())
        return true;
    ShowWarning(warning);
    return false;
}

void TfrmBaseQueryManager::viewClicked()
{
    if (hasRows(QStringLiteral("没有数据可查看。")))
        ViewRecord();
}

void TfrmBaseQueryManager::exportClicked()
{
    if (hasRows(QStringLiteral("没有数据可导出。")))
        ToExcel(grid, windowTitle().trimmed());
}

void TfrmBaseQueryManager::printClicked()
{
    if (hasRows(QStringLiteral("没有数据可打印。")))
        PrintRecord();
}

bool TfrmBaseQueryManager::openReport(DataSet& data, const BillQueries::BoundQuery& query, const QString& waitText,
                                      const std::function<void(const QString&)>& failed)
{
    // A copy keeps the data set's calculated columns.
    DataSet next = data;
    // Only the copy is closed and re-queried; data stays untouched until the move below.
    next.close();
    next.setSql(query.sql);
    next.setParams(query.params);
    try {
        WaitWindow wait(waitText);
        // The wait window lives only inside the try block, so it is gone before failed shows a
        // message or the grid is refreshed.
        dm_.openPage(next, 0);
    } catch (const fb::Error& e) {
        failed(e.message());
        return false;
    }
    // ResetPage runs before the move, so the pager is back on page one when the new rows land;
    // ShowRowCount then counts with the new statement and parameters.
    ResetPage();
    data = std::move(next);
    grid->refresh();
    ShowRowCount();
    return true;
}

TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(Tdm& dm, QWidget* parent) : TfrmBaseQueryManager(dm, parent)
{
    left_ = new QWidget(this);
    left_->setObjectName(QStringLiteral("pnlLeft"));
    auto* page = new QVBoxLayout(left_);
    auto* form = new QFormLayout;
    page->addLayout(form);
    // The range defaults to the month of the date dm gives, from its first day to its last.
    const QDate today = dm.today();
    dtpBegin = new DateField(QDate(today.year(), today.month(), 1), left_);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    dtpEnd = new DateField(LastDayOfMonth(today), left_);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit* d : {dtpBegin, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    // Each caption labels a form row and is bound as the field's buddy; trimmed of its trailing
    // space, it also becomes the field's accessible name.
    auto field = [&](const QString& caption, QWidget* w) {
        auto* label = new QLabel(caption, left_);
        label->setBuddy(w);
        w->setAccessibleName(caption.trimmed());
        form->addRow(label, w);
    };
    field(QStringLiteral("开始日期 "), dtpBegin);
    field(QStringLiteral("结束日期 "), dtpEnd);
    // filters_ sits between the date rows and 生成报表, so rows a subclass adds there appear above the
    // button.
    filters_ = new QFormLayout;
    page->addLayout(filters_);
    btnCount = new QPushButton(QStringLiteral("生成报表"), left_);
    btnCount->setObjectName(QStringLiteral("btnCount"));
    btnCount->setAutoDefault(false);
    page->addWidget(btnCount);
    page->addStretch();
    connect(btnCount, &QPushButton::clicked, this, [this] { CountRecord(); });
    // The base never lays out grid; here it goes to the right of the left page with stretch 1.
    auto* body = new QHBoxLayout;
    body->addWidget(left_);
    body->addWidget(grid, 1);
    content()->addLayout(body);
    grid->setMarkUnconfirmed(true);
}

TfrmBaseQueryNotLeftManager::TfrmBaseQueryNotLeftManager(Tdm& dm, QWidget* parent) : TfrmBaseQueryManager(dm, parent)
{
    // With no left page, the grid takes the whole content area.
    content()->addWidget(grid, 1);
}
