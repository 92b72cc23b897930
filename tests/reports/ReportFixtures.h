#pragma once

// A sales-bill template with every band and element kind, and the bill it
// prints: a header row and as many lines as a test asks for.

#include "reports/engine/ReportData.h"
#include "reports/engine/ReportModel.h"

#include <QByteArray>
#include <QString>

// The template document. Pages are A4 with 10 mm margins; 200 lines take
// five pages (36 on the first, 42 on each further one, 38 on the last).
QByteArray billTemplateXml();
ReportTemplate billTemplate();

// Line i (from 1): SPNAME "商品i", QTY i, AMOUNT 12345678.9 + i × 0.0001;
// the header's DEPOTID is 3, which the depot lookup names "门市部".
ReportData billData(int lines);

// A small PNG, for image elements.
QByteArray smallPng();

// The text of the first element named `name` on page `page` (from 0);
// empty when there is none.
struct PreparedReport;
QString textNamed(const PreparedReport& report, int page, const QString& name);
// How many elements named `name` page `page` has.
int countNamed(const PreparedReport& report, int page, const QString& name);

// Every file's bytes, "" when it cannot be read.
QByteArray readFile(const QString& path);
