/*
 * Shows one bill detail report in the shared left-filter query screen. The constructor picks the
 * descriptor by bill kind, and build lays out the state options, the filters and the grid from it.
 * Each refresh rebuilds the statement from the current dates, filter values and state. It then
 * reopens the data set at the pager's page and updates the grid and the row count, showing the
 * report's own message on a database error. "查看" opens the selected bill in its entry screen when
 * the kind has one with a view.
 */
#include "reports/detail/BillDetailReport.h"

#include "bills/BillScreens.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "framework/ReportFilters.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>

namespace {

using BillDetailKinds::Filter;
using BillDetailKinds::FilterField;

} // namespace

TfrmBillDetailReport::TfrmBillDetailReport(Tdm& dm, const QString& kindCode, QWidget* parent)
    : TfrmBaseQueryLeftManager(dm, parent), report_(BillDetailKinds::of(kindCode))
{
    setObjectName(report_.objectName);
    setWindowTitle(report_.caption);
    btnPrint->hide();
    // "查看" with no row names the report rather than the general text.
    disconnect(btnView, &QPushButton::clicked, this, nullptr);
    connect(btnView, &QPushButton::clicked, this, [this] { ViewRecord(); });
    // A database error while building leaves the screen open with a message; any other exception
    // leaves the constructor.
    try {
        build();
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("初始化失败。") + e.message());
    }
}

void TfrmBillDetailReport::build()
{
    QFormLayout* form = filterForm();

    // Changing the state refreshes the list at once through the callback.
    states = new ReportStateOptions(leftPage(), form, [this] { RefreshRecord(); });

    std::vector<ReportFilters::Filter> rows;
    for (const FilterField& f : report_.filters)
        rows.push_back(ReportFilters::fromInput(f.field, dm_.GetFieldInfoOnlyOne(f.caption, report_.captionOf(f)).trimmed(),
                                                f.input, f.listKind));
    filters = new ReportFilters(dm_, leftPage(), form, std::move(rows));

    std::vector<GridColumn> columns;
    for (const BillDetailKinds::Column& c : report_.columns)
        columns.push_back({c.field, c.title, 100, true, gridFormatOf(c.format), c.sum});
    grid->setColumns(std::move(columns));
    grid->setFooterVisible(report_.hasFooter());
    grid->model()->setBoolTexts(QStringLiteral("ISSH"), QStringLiteral("已审核"), QStringLiteral("未审核"));
    grid->model()->setBoolTexts(QStringLiteral("ISPRINT"), QStringLiteral("已打印"), QStringLiteral("未打印"));
    grid->model()->setBoolTexts(QStringLiteral("ISOVER"), QStringLiteral("已结算"), QStringLiteral("未结算"));
    setDataSet(&data_);

    // Without its entry screen "查看" does not pretend.
    const BillScreens::EntryScreen* entry = BillScreens::entry(report_.kind->code);
    // Disabled when the kind has no entry screen or that screen has no view function.
    btnView->setEnabled(entry && entry->view);

    // The first refresh runs before the saved grid columns and the user's captions are applied and
    // before the rights module is checked.
    RefreshRecord();
    GetDBGridCol(dm_, objectName(), *grid);
    GetFieldInfo(dm_, *grid, BillDetailKinds::Report::goodsCaptions());
    GetFieldInfo(dm_, *grid, report_.headCaptions());
    ModuleIfTrue(dm_, report_.module, this);
}

BillDetailKinds::Values TfrmBillDetailReport::values() const
{
    BillDetailKinds::Values out;
    // filters stays null until build has made it, and then no condition is applied.
    if (!filters)
        return out;
    for (const FilterField& f : report_.filters) {
        const QString v = filters->value(f.field);
        // Blank values are left out here; query also trims each value and drops blank ones.
        if (!v.isEmpty())
            out[f.filter] = v;
    }
    return out;
}

void TfrmBillDetailReport::RefreshRecord()
{
    const BillQueries::BoundQuery q =
        BillDetailKinds::query(report_, dtpBegin->date(), dtpEnd->date(), values(), states->state());
    ResetPage();
    data_.close();
    data_.setSql(q.sql);
    data_.setParams(q.params);
    try {
        WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
        // Only the current page is opened, which is why the query's ORDER BY has to be stable.
        dm_.openPage(data_, pager().pageIndex());
    } catch (const fb::Error& e) {
        // On failure the grid and the count are still refreshed against the closed data set, and
        // then the report's own error prefix is shown.
        grid->refresh();
        ShowRowCount();
        ShowError(report_.failed + e.message());
        return;
    }
    grid->refresh();
    ShowRowCount();
}

void TfrmBillDetailReport::ViewRecord()
{
    const int row = grid->currentRow();
    // A current row outside the loaded rows, such as -1 with an empty grid, shows the report's
    // nothing-to-view text.
    if (row < 0 || row >= data_.rowCount()) {
        ShowWarning(report_.nothingToView);
        return;
    }
    const BillScreens::EntryScreen* entry = BillScreens::entry(report_.kind->code);
    // Without an entry screen or a view function nothing happens, matching the disabled button.
    if (!entry || !entry->view)
        return;
    // Head and line carry the same BILLCODE through the join, so the column gives the bill either
    // way.
    const QString code = data_.row(row)[u"BILLCODE"].toString().trimmed();
    try {
        entry->view(dm_, this, code);
    } catch (const std::exception& e) {
        // A database error shows its own message(); any other std::exception shows what().
        const auto* db = dynamic_cast<const fb::Error*>(&e);
        ShowError(QStringLiteral("打开窗体失败。") + (db ? db->message() : QString::fromUtf8(e.what())));
    }
}
