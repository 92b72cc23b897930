/*
 * Builds and runs one trade statistic screen from its entry in the TradeStats table. The
 * constructor looks the report up, hides the view button, shows the print button only when the
 * report has a print kind, and calls build. build fills the left form with the grouping combo, the
 * filter rows, the state options and the note, then runs the report once. RefreshRecord collects
 * the filter values, state and grouping, has TradeStats::query produce a bound statement and opens
 * it into data_. PrintRecord hands that same data set to the print engine.
 */
#include "reports/stats/Unit_TradeStat.h"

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
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// TradeStats::of throws std::out_of_range for an unknown entry, so a bad menuItem fails here,
// before any widget is touched.
TfrmTradeStatReport::TfrmTradeStatReport(Tdm& dm, const QString& menuItem, QWidget* parent)
    : TfrmBaseQueryLeftManager(dm, parent), report_(TradeStats::of(menuItem))
{
    setObjectName(report_.objectName);
    setWindowTitle(report_.caption);
    btnView->hide();
    btnView->setEnabled(false);
    btnPrint->setVisible(report_.print.has_value());
    // Only engine errors are caught: the screen stays open with whatever build had made before the
    // failure.
    try {
        build();
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("初始化失败。") + e.message());
    }
}

void TfrmTradeStatReport::build()
{
    QFormLayout* form = filterForm();
    const QStringList choices = TradeStats::groupingChoices(report_);
    if (!choices.isEmpty()) {
        cbbGrouping = new QComboBox(leftPage());
        cbbGrouping->setObjectName(QStringLiteral("cbbGrouping"));
        cbbGrouping->setAccessibleName(QStringLiteral("统计类型"));
        cbbGrouping->addItems(choices);
        cbbGrouping->setCurrentIndex(0);
        form->addRow(QStringLiteral("统计类型"), cbbGrouping);
    }

    std::vector<ReportFilters::Filter> rows;
    for (const TradeStats::FilterField& f : report_.filters) {
        // With a captionFilter, the caption is looked up through the data module from
        // captionDefault and captionFilter, then trimmed; otherwise the table's caption stays.
        const QString caption = f.captionFilter.isEmpty()
                                    ? f.caption
                                    : dm_.GetFieldInfoOnlyOne(f.captionDefault, f.captionFilter).trimmed();
        rows.push_back(ReportFilters::fromInput(f.key, caption, f.input, f.listKind));
    }
    filters = new ReportFilters(dm_, leftPage(), form, std::move(rows));

    // Confirmed is checked so the first run matches query's default; the callback given reruns the
    // report.
    if (report_.states) {
        states = new ReportStateOptions(leftPage(), form, [this] { RefreshRecord(); });
        states->rbConfirmed->setChecked(true);
    }
    if (!report_.note.isEmpty()) {
        lblNote = new QLabel(report_.note, leftPage());
        lblNote->setObjectName(QStringLiteral("lblNote"));
        form->addRow(lblNote);
    }

    // Partner columns are shown first; a movement's columns for the chosen grouping replace them
    // once a run succeeds.
    showColumns(TradeStats::Grouping::Partner);
    grid->setFooterVisible(true);
    grid->setCaption(windowTitle());
    setDataSet(&data_);

    // The saved layout and captions are applied after the first run, so they act on the columns
    // that run leaves; a later grouping change rebuilds the columns without reapplying them.
    RefreshRecord();
    GetDBGridCol(dm_, objectName(), *grid);
    if (!report_.columnCaptions.isEmpty())
        GetFieldInfo(dm_, *grid, report_.columnCaptions);
    ModuleIfTrue(dm_, report_.module, this);
}

void TfrmTradeStatReport::showColumns(TradeStats::Grouping g)
{
    std::vector<GridColumn> columns;
    for (const TradeStats::Column& c : TradeStats::columns(report_, g))
        columns.push_back({c.field, c.title, c.format == TradeStats::Format::Auto ? 90 : 110, true,
                           gridFormatOf(c.format), c.sum});
    grid->setColumns(std::move(columns));
}

void TfrmTradeStatReport::RefreshRecord()
{
    // Before build creates them, or on reports without them, empty values and Confirmed are used,
    // and Partner where there is no grouping combo.
    const QHash<QString, QString> values = filters ? filters->values() : QHash<QString, QString>();
    const BillQueries::ConfirmState state = states ? states->state() : BillQueries::ConfirmState::Confirmed;
    const TradeStats::Grouping g =
        cbbGrouping ? TradeStats::grouping(report_, cbbGrouping->currentText()) : TradeStats::Grouping::Partner;
    const BillQueries::BoundQuery query =
        TradeStats::query(report_, dtpBegin->date(), dtpEnd->date(), values, state, g);
    // A movement's columns follow the grouping it was run with.
    const bool opened = openReport(data_, query, QStringLiteral("正在生成报表，请稍后......"),
                                   [this](const QString& message) {
                                       // failed is a prefix, and the engine's message follows it
                                       // directly.
                                       if (report_.failedIsError)
                                           ShowError(report_.failed + message);
                                       else
                                           ShowWarning(report_.failed + message);
                                   });
    // Columns are rebuilt only for movements and only when the open succeeded, so a failed run
    // keeps the previous columns.
    if (opened && cbbGrouping) {
        showColumns(g);
        grid->AutoFitColumns();
    }
}

void TfrmTradeStatReport::PrintRecord()
{
    // The print button is also hidden in the constructor for reports with no print kind.
    if (!report_.print)
        return;
    PrintReports::ShowReport(dm_, this, *report_.print, reportDataFromDataSets(nullptr, -1, &data_), QString(),
                             dtpBegin->date(), dtpEnd->date());
}
