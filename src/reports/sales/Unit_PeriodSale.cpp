/*
 * Implements the shared period sales screen. The constructor finds the report's table entry by
 * menu item, and build() sets the opening dates, the optional period selector, the filter rows and
 * the grid columns, then runs the first query. RefreshRecord turns the shown dates and filter
 * values into a bound statement and opens it into data_. PrintRecord hands data_ to the print
 * engine when the report has a print kind. The period selector only rewrites the two date edits;
 * the rows change on the next refresh.
 */
#include "reports/sales/Unit_PeriodSale.h"

#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "framework/ReportFilters.h"
#include "reports/engine/ReportData.h"
#include "reports/print/PrintReports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>

// The table lookup runs in the initializer list, before the try block, so anything it throws
// leaves the constructor instead of being shown.
TfrmPeriodSaleReport::TfrmPeriodSaleReport(Tdm& dm, const QString& menuItem, QWidget* parent)
    : TfrmBaseQueryLeftManager(dm, parent), report_(PeriodSales::of(menuItem))
{
    setObjectName(report_.objectName);
    setWindowTitle(report_.caption);
    // Hidden and also disabled, so it stays unusable even if something shows it again.
    btnView->hide();
    btnView->setEnabled(false);
    btnPrint->setVisible(report_.print.has_value());
    // A database error during setup is shown and the screen still opens; if build() stopped early,
    // filters may still be null, which RefreshRecord allows for.
    try {
        build();
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("初始化失败。") + e.message());
    }
}

void TfrmPeriodSaleReport::build()
{
    const PeriodSales::Range range = PeriodSales::initialRange(report_.period, dm_.today());
    dtpBegin->setDate(range.begin);
    dtpEnd->setDate(range.end);

    QFormLayout* form = filterForm();
    const QStringList choices = PeriodSales::selectorChoices(report_.period);
    // Day reports get no choices, so cbbPeriod stays null on them.
    if (!choices.isEmpty()) {
        cbbPeriod = new QComboBox(leftPage());
        cbbPeriod->setObjectName(QStringLiteral("cbbPeriod"));
        cbbPeriod->setAccessibleName(PeriodSales::selectorCaption(report_.period));
        cbbPeriod->addItems(choices);
        cbbPeriod->setCurrentIndex(0);
        connect(cbbPeriod, &QComboBox::textActivated, this, &TfrmPeriodSaleReport::periodChosen);
        form->addRow(PeriodSales::selectorCaption(report_.period), cbbPeriod);
    }

    std::vector<ReportFilters::Filter> rows;
    for (const PeriodSales::FilterField& f : report_.filters) {
        // A filter with a lookup condition takes its caption from the field info, with
        // captionDefault passed alongside; the result is trimmed.
        const QString caption = f.captionFilter.isEmpty()
                                    ? f.caption
                                    : dm_.GetFieldInfoOnlyOne(f.captionDefault, f.captionFilter).trimmed();
        rows.push_back(ReportFilters::fromInput(f.key, caption, f.input, f.listKind,
                                                {PeriodSales::kUnconfirmed, PeriodSales::kConfirmed}));
    }
    filters = new ReportFilters(dm_, leftPage(), form, std::move(rows));
    // Here the parties come from their pickers only.
    if (!report_.typedParties)
        for (const char* key : {"CUSNAME", "BILLMAN"})
            if (QComboBox* combo = filters->comboBox(QString::fromLatin1(key)))
                combo->setEditable(false);

    std::vector<GridColumn> columns;
    for (const PeriodSales::Column& c : report_.columns)
        columns.push_back({c.field, c.title, c.money ? 110 : 90, true, c.money ? GridFormat::Money : GridFormat::Auto,
                           c.sum});
    grid->setColumns(std::move(columns));
    grid->setFooterVisible(true);
    grid->setCaption(windowTitle());
    setDataSet(&data_);

    // The first query runs here, before the saved column layout and, on per-goods reports, the
    // goods field captions are applied to the grid.
    RefreshRecord();
    GetDBGridCol(dm_, objectName(), *grid);
    if (report_.perGoods)
        GetFieldInfo(dm_, *grid, QStringLiteral("FTABLENAME='ZLSPINFO'"));
    if (!report_.module.isEmpty())
        ModuleIfTrue(dm_, report_.module, this);
}

void TfrmPeriodSaleReport::periodChosen(const QString& choice)
{
    // Year reports derive the range from today alone; month reports also pass the shown end date,
    // from whose month the previous and next choices step.
    const auto range = report_.period == PeriodSales::Period::Year
                           ? PeriodSales::yearChoice(choice, dm_.today())
                           : PeriodSales::monthChoice(choice, dm_.today(), dtpEnd->date());
    // An unknown choice leaves both dates as they are.
    if (!range)
        return;
    dtpBegin->setDate(range->begin);
    dtpEnd->setDate(range->end);
}

void TfrmPeriodSaleReport::RefreshRecord()
{
    // With no filter widget an empty hash is passed, so only the date range limits the query.
    const QHash<QString, QString> values = filters ? filters->values() : QHash<QString, QString>();
    const BillQueries::BoundQuery query = PeriodSales::query(report_, dtpBegin->date(), dtpEnd->date(), values);
    // A failed run shows the report's own failed text followed by the engine's message.
    openReport(data_, query, QStringLiteral("正在生成报表，请稍后......"),
               [this](const QString& message) { ShowError(report_.failed + message); });
}

void TfrmPeriodSaleReport::PrintRecord()
{
    if (!report_.print)
        return;
    // Only data_ goes to the print engine, together with the shown begin and end dates.
    PrintReports::ShowReport(dm_, this, *report_.print, reportDataFromDataSets(nullptr, -1, &data_), QString(),
                             dtpBegin->date(), dtpEnd->date());
}
