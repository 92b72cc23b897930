#pragma once

// The preview's exports of a prepared report. Each writes its file whole or
// not at all (a failure leaves no half-written file and never replaces an
// older file of that name) and throws ReportError with a message for the
// user when it cannot.

#include "common/TableSnapshot.h"
#include "reports/engine/ReportLayout.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>

class QIODevice;

// The paper of the report, without margins (the pages carry their own).
QPageLayout reportPageLayout(const PreparedReport& report);

void exportReportPdf(const PreparedReport& report, const QString& file);
void writeReportPdf(const PreparedReport& report, QIODevice& device);

// One image per page: `file` for the first, then "name_2.png", "name_3.png"
// ... beside it. The suffix chooses the format (".jpg"/".jpeg": JPEG,
// anything else PNG). Returns the files written.
QStringList exportReportImages(const PreparedReport& report, const QString& file, double dpi = 150);

// One HTML file: every page a box of the paper's size, the texts as text,
// lines, frames and barcodes as SVG, images inline.
void exportReportHtml(const PreparedReport& report, const QString& file);
QString reportHtml(const PreparedReport& report);

// The texts of the report in a grid: one row per band printed, one column
// per distinct left edge. The page header counts once, page footers not at
// all; numbers stay numbers.
void exportReportXlsx(const PreparedReport& report, const QString& file);
TableSnapshot reportTable(const PreparedReport& report);
