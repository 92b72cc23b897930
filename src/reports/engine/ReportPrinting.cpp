/*
 * Sends prepared report pages to a printer, with or without the print dialog. The
 * installed-printer list, choosing a printer by name and the dialog are reached only through one
 * function-local PrintHooks, which installPrintHooks can swap. printReport and
 * printReportWithDialog both set up a high-resolution, full-page QPrinter carrying the template's
 * page layout. They then hand it to printPreparedReport, which opens one QPainter on it and paints
 * each page in range through paintReportPage.
 */
#include "reports/engine/ReportPrinting.h"

#include "common/UiHost.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportExport.h"
#include "reports/engine/ReportPainter.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

PrintHooks defaultHooks()
{
    PrintHooks hooks;
    hooks.installedPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
    hooks.selectPrinter = [](QPrinter& printer, const QString& name) { printer.setPrinterName(name); };
    hooks.askPrinter = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        return uiHost().runModal(dialog) == QDialog::Accepted;
    };
    return hooks;
}

PrintHooks& hooks()
{
    // Built from the defaults on first use. installPrintHooks edits this same object in place, so
    // every later call sees the replacement.
    static PrintHooks current = defaultHooks();
    return current;
}

void preparePrinter(QPrinter& printer, const PreparedReport& report)
{
    printer.setFullPage(true);
    printer.setDocName(report.name.isEmpty() ? QStringLiteral("报表") : report.name);
    printer.setPageLayout(reportPageLayout(report));
    // setFromTo(0, 0) clears any range left on the printer, so printPreparedReport prints all
    // pages unless a dialog sets a range.
    printer.setFromTo(0, 0);
}

} // namespace

PrintHooks installPrintHooks(PrintHooks replacement)
{
    PrintHooks previous = hooks();
    const PrintHooks defaults = defaultHooks();
    hooks().installedPrinters =
        replacement.installedPrinters ? replacement.installedPrinters : defaults.installedPrinters;
    hooks().selectPrinter = replacement.selectPrinter ? replacement.selectPrinter : defaults.selectPrinter;
    hooks().askPrinter = replacement.askPrinter ? replacement.askPrinter : defaults.askPrinter;
    return previous;
}

QStringList installedPrinters()
{
    return hooks().installedPrinters();
}

void printPreparedReport(const PreparedReport& report, QPrinter& printer)
{
    // Page numbers here count from 1, while report.pages counts from 0. On a 5-page report, a
    // range of 3 to 0 gives pages 3 to 5 and 2 to 9 gives 2 to 5. A from page past the end makes
    // first exceed last, and then nothing is printed, not even an empty page.
    int first = 1;
    int last = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    if (first > last)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("打印机“%1”无法开始打印").arg(printer.printerName()));
    // resolution() is in dots per inch; dividing by 25.4 mm per inch gives the dots per millimetre
    // that paintReportPage expects, e.g. 1200 dpi gives about 47.2.
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int page = first; page <= last; ++page) {
        // newPage is called only between pages. The painter is ended before the throw, so the job
        // is not left open.
        if (page > first && !printer.newPage()) {
            painter.end();
            throw ReportError(QStringLiteral("打印机“%1”无法换页").arg(printer.printerName()));
        }
        paintReportPage(painter, report.pages[static_cast<size_t>(page - 1)], dotsPerMm);
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("打印机“%1”打印失败").arg(printer.printerName()));
}

PrintResult printReportWithDialog(const PreparedReport& report, const QString& printerName, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, report);
    // The name is preselected only when that printer is installed; otherwise the dialog starts on
    // whatever printer the fresh QPrinter holds.
    if (!printerName.isEmpty() && installedPrinters().contains(printerName))
        hooks().selectPrinter(printer, printerName);
    // Makes the dialog start with all pages selected rather than a range.
    printer.setPrintRange(QPrinter::AllPages);
    if (!hooks().askPrinter(printer, parent))
        return PrintResult::Cancelled;
    // The dialog may have changed the paper; the template's own wins.
    printer.setFullPage(true);
    printer.setPageLayout(reportPageLayout(report));
    printPreparedReport(report, printer);
    return PrintResult::Printed;
}

PrintResult printReport(const PreparedReport& report, const QString& printerName, QWidget* parent)
{
    // An empty or unknown name falls back to the dialog with no preselection.
    if (printerName.isEmpty() || !installedPrinters().contains(printerName))
        return printReportWithDialog(report, QString(), parent);
    QPrinter printer(QPrinter::HighResolution);
    // The printer is chosen before preparePrinter, so the template's paper and full-page settings
    // are the last ones applied.
    hooks().selectPrinter(printer, printerName);
    preparePrinter(printer, report);
    printPreparedReport(report, printer);
    return PrintResult::Printed;
}
