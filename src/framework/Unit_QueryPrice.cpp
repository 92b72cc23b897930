/*
 * Implements the recent-price picker: a date range, a query button and a four-column grid over the
 * picker's own data set. setFilter must run before anything is listed, because queryClicked does
 * nothing without a filter. ShowMe lists once, shows the dialog modally and returns the chosen
 * price. selectClicked turns the current row's price into text, closes the data set and accepts.
 */
#include "framework/Unit_QueryPrice.h"

#include "framework/FormWidgets.h"

#include "common/BillQueries.h"
#include "common/Common.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/Unit_SelectDBill.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmQueryPrice::TfrmQueryPrice(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmQueryPrice"));
    setWindowTitle(QStringLiteral("近期价格比较"));
    resize(760, 420);

    auto* top = new QHBoxLayout;
    dtpBegin = makeDate(QStringLiteral("开始日期"), "dtpBegin", this, top);
    dtpEnd = makeDate(QStringLiteral("结束日期"), "dtpEnd", this, top);
    btnQuery = makeButton(QStringLiteral("查询"), "btnQuery", this);
    btnSelect = makeButton(QStringLiteral("选择价格"), "btnSelect", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);
    top->addWidget(btnQuery);
    top->addStretch(1);
    top->addWidget(btnSelect);
    top->addWidget(btnClose);

    grid = new TDataGrid(this);
    grid->setObjectName(QStringLiteral("dbgrdPrice"));
    grid->setCaption(windowTitle());
    grid->setDataSet(&data_);
    // The columns are fixed here; setFilter later replaces their captions with those stored for
    // the bill kind.
    grid->setColumns({{QStringLiteral("BILLCODE"), QStringLiteral("单据编号"), 150},
                      {QStringLiteral("DDATE"), QStringLiteral("单据日期"), 90},
                      {QStringLiteral("BILLMAN"), QStringLiteral("经手人"), 80},
                      {QStringLiteral("SPPRICE"), QStringLiteral("单价"), 90, true, GridFormat::Price}});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);

    const QDate today = dm_.today();
    // The range starts as the month of dm's date, first day to last.
    dtpBegin->setDate(QDate(today.year(), today.month(), 1));
    dtpEnd->setDate(LastDayOfMonth(today));

    connect(btnQuery, &QPushButton::clicked, this, [this] { queryClicked(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { selectClicked(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The row index from the double click is ignored; selectClicked reads the grid's current row.
    connect(grid, &TDataGrid::rowDoubleClicked, this, [this](int) { selectClicked(); });
}

void TfrmQueryPrice::setFilter(const QString& billType, const QString& spCode, const QString& cusCode)
{
    // The optional becomes engaged here, which is what lets queryClicked and ShowMe list anything.
    filter_ = Filter{billType, spCode, cusCode};
    // The bill columns take the captions the list of that kind gives them.
    GetFieldInfo(dm_, *grid,
                 QStringLiteral("FTABLENAME='BUSBILL' AND FLAG=") + QuotedStr(TfrmSelectDBill::captionFlag(billType)));
}

QString TfrmQueryPrice::ShowMe()
{
    // Without a filter the dialog still opens, with an empty grid.
    if (filter_)
        queryClicked();
    grid->refresh();
    uiHost().runModal(*this);
    return FstrPrice;
}

void TfrmQueryPrice::queryClicked()
{
    // Nothing to list before the bill says which goods and partner.
    if (!filter_)
        return;
    // The date edits hold dates only, so the range is whole days.
    BillQueries::BoundQuery q = BillQueries::recentPrices(filter_->billType, filter_->spCode, filter_->cusCode,
                                                          dtpBegin->date(), dtpEnd->date());
    // The values go in as bound parameters of the statement, not as part of its text.
    data_.setSql(q.sql);
    data_.setParams(std::move(q.params));
    try {
        WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
        data_.open(dm_.db());
    } catch (const fb::Error& e) {
        // A failed open reports the engine's message, and the grid is refreshed either way.
        ShowError(e.message());
    }
    grid->refresh();
}

void TfrmQueryPrice::selectClicked()
{
    const int row = grid->currentRow();
    // An empty list and a missing current row both stop here without closing the dialog.
    if (data_.isEmpty() || row < 0) {
        ShowInfo(QStringLiteral("没有数据可选择。"));
        return;
    }
    // The value is read from the data set, not from the grid's formatted cell.
    FstrPrice = data_.row(row)[u"SPPRICE"].toDecimal().toString();
    // Closing the data set after reading the price leaves nothing listed if the picker is shown
    // again.
    data_.close();
    grid->refresh();
    accept();
}
