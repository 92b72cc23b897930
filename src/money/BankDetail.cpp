/*
 * Shows the account detail report in a paged grid, filtered by a date range and optionally by one
 * account. The constructor fills the account combo from enabled ZLBANK rows, builds the filter row
 * and the grid columns, and loads all accounts once. queryClicked and RefreshRecord each set bank_
 * and then call load. load rebuilds the statement through AccountDetail::query and pages it into
 * data_.
 */
#include "money/BankDetail.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"
#include "money/AccountDetail.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBankDetail::TfrmBankDetail(Tdm& dm, QWidget* parent) : TfrmBaseBaseInfoNotLeftManager(dm, parent)
{
    setObjectName(QStringLiteral("frmBankDetail"));
    setWindowTitle(QStringLiteral("帐户余额明细表"));
    // The report cannot add, edit, delete or classify anything, so those toolbar buttons are
    // hidden.
    for (QPushButton* b : {btnClass, btnAdd, btnEdit, btnDel})
        b->hide();
    btnRefresh->setText(QStringLiteral("       刷新       "));
    const QDate today = dm.today();
    // The default period is the month of dm.today(): a date of 2024-03-17 gives 2024-03-01 to
    // 2024-03-31.
    dtpBegin = new QDateEdit(QDate(today.year(), today.month(), 1), this);
    dtpEnd = new QDateEdit(LastDayOfMonth(today), this);
    for (QDateEdit* d : {dtpBegin, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    cbbBank = new QComboBox(this);
    cbbBank->setObjectName(QStringLiteral("cbbBank"));
    cbbBank->setMinimumWidth(160);
    try {
        fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        for (const fb::Row& r :
             fb::query(tr, QStringLiteral("SELECT BANKNAME, BANKCODE FROM ZLBANK WHERE BANKSTATE=TRUE")))
            cbbBank->addItem(r[1].toString().trimmed() + QStringLiteral(")") + r[0].toString().trimmed());
        tr.commit();
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("初始化失败。") + e.message());
    }
    // With no account preselected, the first query lists every account.
    cbbBank->setCurrentIndex(-1);
    btnQuery = makeButton(QStringLiteral("查询(&S)"), "btnQuery", this);
    connect(btnQuery, &QPushButton::clicked, this, [this] { queryClicked(); });
    auto* filters = new QHBoxLayout;
    for (const auto& [caption, widget] : {std::pair<QString, QWidget*>{QStringLiteral("开始日期 "), dtpBegin},
                                          {QStringLiteral("结束日期 "), dtpEnd},
                                          {QStringLiteral("帐户"), cbbBank}}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(widget);
        filters->addWidget(label);
        filters->addWidget(widget);
    }
    filters->addWidget(btnQuery);
    filters->addStretch();
    content()->addLayout(filters);
    content()->addWidget(grid, 1);
    grid->setColumns({{QStringLiteral("单据编号"), QStringLiteral("单据编号"), 150},
                      {QStringLiteral("业务日期"), QStringLiteral("业务日期"), 130},
                      {QStringLiteral("收支类型"), QStringLiteral("收支类型"), 90},
                      {QStringLiteral("帐户名称"), QStringLiteral("帐户名称"), 100},
                      {QStringLiteral("帐户编码"), QStringLiteral("帐户编码"), 80},
                      {QStringLiteral("摘要说明"), QStringLiteral("摘要说明"), 160},
                      {QStringLiteral("收支金额"), QStringLiteral("收支金额"), 100, true, GridFormat::Money, true}});
    grid->setFooterVisible(true);
    setDataSet(&data_);
    // The first load covers every account for the default month.
    RefreshRecord(QString());
    ModuleIfTrue(dm_, QStringLiteral("mmBankDetail"), this);
}

void TfrmBankDetail::queryClicked()
{
    // With no item chosen, bank_ is empty and AccountDetail::query adds no account condition. An
    // item A01)Cash gives A01.
    bank_ = cbbBank->currentIndex() < 0 ? QString() : TextBefore(cbbBank->currentText(), QStringLiteral(")")).trimmed();
    load();
}

void TfrmBankDetail::RefreshRecord(const QString&)
{
    // The toolbar's refresh lists every account; "查询" the chosen one.
    bank_.clear();
    load();
}

void TfrmBankDetail::load()
{
    const BillQueries::BoundQuery q = AccountDetail::query(dtpBegin->date(), dtpEnd->date(), bank_);
    // The page state and the dataset are reset before the new statement and parameters are set, so
    // paging starts again on the new query.
    ResetPage();
    data_.close();
    data_.setSql(q.sql);
    data_.setParams(q.params);
    try {
        WaitWindow wait(QStringLiteral("下载数据"));
        loadPage();
        grid->AutoFitColumns();
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("生成银行帐户收支明细时发生错误,请重试：") + e.message());
    }
}
