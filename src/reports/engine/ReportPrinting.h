#pragma once

// Printing a prepared report: on a named printer without asking, or after
// the print dialog. The installed printers, how a printer is chosen by name
// and the print dialog are hooks, so tests can stand a PDF file in for a
// printer and answer the dialog.

#include "reports/engine/ReportLayout.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

struct PrintHooks {
    // Names of the installed printers (default: the system's list).
    std::function<QStringList()> installedPrinters;
    // Points `printer` at the installed printer `name` (default: setPrinterName).
    std::function<void(QPrinter& printer, const QString& name)> selectPrinter;
    // Lets the user choose printer and pages; false when cancelled. The
    // default shows QPrintDialog through uiHost().runModal.
    std::function<bool(QPrinter& printer, QWidget* parent)> askPrinter;
};

// Installs `hooks` (members left empty keep the default) and returns the
// ones they replace.
PrintHooks installPrintHooks(PrintHooks hooks);

QStringList installedPrinters();

// Prints every page, or the range chosen on `printer`, full page (the
// template carries its own margins). Throws ReportError when the printer
// cannot start.
void printPreparedReport(const PreparedReport& report, QPrinter& printer);

// The outcome of a print request.
enum class [[nodiscard]] PrintResult{Printed, Cancelled};

// On `printerName` without a dialog when it is installed, otherwise through
// the print dialog (with that name preselected when it makes sense).
// Throws ReportError when printing fails.
PrintResult printReport(const PreparedReport& report, const QString& printerName, QWidget* parent = nullptr);
// Always through the print dialog.
PrintResult printReportWithDialog(const PreparedReport& report, const QString& printerName = {},
                                  QWidget* parent = nullptr);
