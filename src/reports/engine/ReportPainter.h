#pragma once

// Draws prepared pages. One routine serves the screen, images, PDF files and
// printers: the caller gives the painter on the page and the number of
// device dots per millimetre, and the page's top-left corner is at (0, 0).

#include "reports/engine/ReportLayout.h"

#include <QColor>
#include <QImage>

class QPainter;

void paintReportPage(QPainter& painter, const PreparedPage& page, double dotsPerMm);

// One element alone, at its place; the designer draws with it too.
void paintReportElement(QPainter& painter, const PlacedElement& element, double dotsPerMm);

// Page `index` (from 0) as an image at `dpi` dots per inch on `background`.
QImage renderReportPage(const PreparedReport& report, int index, double dpi, const QColor& background = Qt::white);
