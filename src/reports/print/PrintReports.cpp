/*
 * Opens the bill print screen in one of two ways: for a bill read here by its code, or for data
 * the caller already holds. Both end in show, which builds a TfrmBillReport, sets the bill code
 * and period, loads its template list and runs it modally. A database error at either loading
 * stage is shown as a message and nothing opens.
 */
#include "reports/print/PrintReports.h"

#include "common/UiHost.h"
#include "data/DataSet.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "reports/print/Unit_BillReport.h"

namespace PrintReports {

namespace {

// If loadList fails, the screen is never shown modally.
void show(Tdm& dm, QWidget* parent, TBillType type, ReportData data, const QString& billCode, const QDate& begin,
          const QDate& end)
{
    TfrmBillReport screen(dm, type, std::move(data), parent);
    screen.billCode = billCode;
    screen.FBeginDate = begin;
    screen.FEndDate = end;
    try {
        screen.loadList();
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("载入报表数据出错：") + e.message());
        return;
    }
    uiHost().runModal(screen);
}

} // namespace

void ShowReport(Tdm& dm, QWidget* parent, TBillType type, const QString& billCode)
{
    const auto source = BillTypes::billSource(type);
    // Types with no bill table are refused before any query runs.
    if (!source) {
        ShowError(QStringLiteral("载入报表数据出错：") + QStringLiteral("该类报表不能按单据打印。"));
        return;
    }
    // The trimmed code is used both in the queries and as the screen's billCode.
    const QString code = billCode.trimmed();
    ReportData data;
    try {
        DataSet header(QStringLiteral("SELECT * FROM %1 WHERE BILLCODE=:sCode").arg(source->headerTable),
                       {{QStringLiteral("sCode"), code}});
        // CalcFields is attached before open and only for BUSBILL headers.
        if (source->headerTable == QLatin1String("BUSBILL"))
            dm.CalcFields(header); // the trade bills print what is still open, as their list shows it
        header.open(dm.db());
        if (source->linesSql.isEmpty()) {
            // The header data set is passed as both the master and the lines when the type has no
            // separate lines query.
            data = reportDataFromDataSets(&header, 0, &header);
        } else {
            DataSet lines(source->linesSql, {{QStringLiteral("sCode"), code}});
            lines.open(dm.db());
            data = reportDataFromDataSets(&header, 0, &lines);
        }
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("载入报表数据出错：") + e.message());
        return;
    }
    show(dm, parent, type, std::move(data), code, {}, {});
}

// Caller-supplied data skips all database reading here.
void ShowReport(Tdm& dm, QWidget* parent, TBillType type, ReportData data, const QString& billCode, const QDate& begin,
                const QDate& end)
{
    show(dm, parent, type, std::move(data), billCode, begin, end);
}

} // namespace PrintReports
