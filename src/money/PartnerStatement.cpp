/*
 * Builds the receivables or payables statement screen on the left-filter query form. A check box
 * gates a read-only partner name that only the partner picker fills, and the grid shows
 * per-partner totals with a footer. RefreshRecord asks Statements::query for SQL and parameters
 * built from the date range and the optional partner name, then reloads the data set from its
 * first page. PrintRecord hands the loaded rows to the report printer as the receivables or
 * payables report, chosen by the kind.
 */
#include "money/PartnerStatement.h"

#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"
#include "framework/Unit_SelectCustom.h"
#include "reports/engine/ReportData.h"
#include "reports/print/PrintReports.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmPartnerStatement::TfrmPartnerStatement(Tdm& dm, const Statements::Kind& kind, QWidget* parent)
    : TfrmBaseQueryLeftManager(dm, parent), kind_(kind)
{
    setObjectName(kind.listName);
    setWindowTitle(kind.caption);
    btnView->hide();
    QFormLayout* form = filterForm();
    // Looks up a display caption for a BUSBILL field under the kind's caption flag, passing the
    // given text as the default.
    const auto caption = [&](const char* field, const QString& fallback) {
        return dm_.GetFieldInfoOnlyOne(fallback,
                                       QStringLiteral("FTABLENAME='BUSBILL' AND FLAG='%1' AND FFIELDNAME='%2'")
                                           .arg(kind.captionFlag, QString::fromLatin1(field)));
    };
    chkPartner = new QCheckBox(caption("CUSNAME", kind.filter), leftPage());
    chkPartner->setObjectName(QStringLiteral("chkPartner"));
    edtPartner = new QLineEdit(leftPage());
    edtPartner->setObjectName(QStringLiteral("edtPartner"));
    edtPartner->setReadOnly(true);
    btnPartner = makeButton(QStringLiteral("..."), "btnPartner", leftPage());
    btnPartner->setMaximumWidth(30);
    auto* partner = new QHBoxLayout;
    partner->addWidget(edtPartner, 1);
    partner->addWidget(btnPartner);
    // The partner edit and its button start disabled and then follow the check box, so the filter
    // is off until the box is ticked.
    for (QWidget* w : {static_cast<QWidget*>(edtPartner), static_cast<QWidget*>(btnPartner)})
        w->setEnabled(false);
    connect(chkPartner, &QCheckBox::toggled, this, [this](bool on) {
        edtPartner->setEnabled(on);
        btnPartner->setEnabled(on);
    });
    // Only the trimmed name is taken from the picker; the statement filters by that name.
    connect(btnPartner, &QPushButton::clicked, this, [this] {
        TfrmSelectCustom picker(dm_, this);
        if (picker.ShowMe())
            if (const auto c = picker.chosen())
                edtPartner->setText(c->cusName.trimmed());
    });
    // filterForm may be null; the notes and partner filter widgets are then created but not placed
    // on any form.
    if (form) {
        form->addRow(new QLabel(QStringLiteral("提醒：未审核单据不在统计范围内"), leftPage()));
        form->addRow(new QLabel(kind.note, leftPage()));
        form->addRow(chkPartner);
        form->addRow(partner);
    }
    grid->setColumns({{QStringLiteral("CUSCODE"), caption("CUSCODE", kind.partner + QStringLiteral("编码")), 100},
                      {QStringLiteral("CUSNAME"), caption("CUSNAME", kind.partner + QStringLiteral("名称")), 180},
                      {QStringLiteral("BILLMONEY"), QStringLiteral("单据总金额"), 100, true, GridFormat::Money, true},
                      {QStringLiteral("YHMONEY"), QStringLiteral("优惠总金额"), 100, true, GridFormat::Money, true},
                      {QStringLiteral("YSMONEY"), kind.owed, 100, true, GridFormat::Money, true},
                      {QStringLiteral("GETEDMONEY"), kind.settled, 100, true, GridFormat::Money, true},
                      {QStringLiteral("NOGETMONEY"), kind.outstanding, 100, true, GridFormat::Money, true}});
    grid->setFooterVisible(true);
    setDataSet(&data_);
    // The first load runs in the constructor, with whatever dates the date edits hold at that
    // point.
    RefreshRecord();
    GetDBGridCol(dm_, objectName(), *grid);
    ModuleIfTrue(dm_, kind.menuItem, this);
}

void TfrmPartnerStatement::RefreshRecord()
{
    // An unticked box means no filter, passed as an empty name, whatever the edit still shows.
    const QString partner = chkPartner->isChecked() ? edtPartner->text().trimmed() : QString();
    const BillQueries::BoundQuery q = Statements::query(kind_, dtpBegin->date(), dtpEnd->date(), partner);
    // The page is reset and the data set closed before the new SQL and parameters are set, so the
    // load starts at the first page of the new query.
    ResetPage();
    data_.close();
    data_.setSql(q.sql);
    data_.setParams(q.params);
    try {
        // The wait window lasts only for the load; on an error the data set stays closed and the
        // kind's failure text is shown with the database message.
        WaitWindow wait(QStringLiteral("下载数据"));
        loadPage();
    } catch (const fb::Error& e) {
        ShowError(kind_.failed + e.message());
    }
}

void TfrmPartnerStatement::PrintRecord()
{
    // The report type follows the kind's receivables flag; the rows go to the report as loaded,
    // with the period taken from the date edits.
    PrintReports::ShowReport(dm_, this, kind_.receivables ? TBillType::btNotGetMoney : TBillType::btNotPayMoney,
                             reportDataFromDataSets(nullptr, -1, &data_), QString(), dtpBegin->date(), dtpEnd->date());
}
