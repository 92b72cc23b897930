#pragma once

// Lays a template out over its data: the pages of the printout, each with
// its elements at their place on the paper and their texts worked out. The
// painter, the preview, the exports and the printer all draw from this.
//
// Page breaks: a band that does not fit above the page footer goes to a new
// page, which starts with the page header and, while lines are printing,
// the detail header again. The column titles never stay alone at the foot
// of a page: the detail header moves on with the first line. A band taller
// than a whole page is printed on a page of its own and cut.

#include "data/Decimal.h"
#include "reports/engine/ReportData.h"
#include "reports/engine/ReportModel.h"

#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

struct PlacedElement {
    ReportElement element;         // x, y in mm from the paper's top-left corner;
                                   // font family and size filled in from the template
    QString text;                  // Text: the text shown; Barcode: the data encoded
    std::optional<Decimal> number; // Text: the number, when the text is just one
    BandKind band = BandKind::Detail;
    int bandInstance = 0; // which printing of a band, counted over the report
};

struct PreparedPage {
    std::vector<PlacedElement> elements;
};

struct PreparedReport {
    QString name;
    QSizeF pageSize; // mm, orientation applied
    Orientation orientation = Orientation::Portrait;
    std::vector<PreparedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    // Every text shown on page `index` (from 0), top to bottom, left to right.
    QStringList texts(int index) const;
};

// Throws ReportError for an expression that is wrong or cannot be evaluated
// (naming the text it stands in).
PreparedReport prepareReport(const ReportTemplate& report, const ReportData& data);

// The first step of prepareReport alone: every text of the template is
// parsed, whatever its data. Throws ReportError for the first wrong one.
void checkReportTexts(const ReportTemplate& report);
