#pragma once

#include "common/BillQueries.h"

#include <QDate>
#include <QString>

// The stock movement reports: every bill line that moved stock in a period
// ("库存出入明细报表"), the trade and other stock bills with their
// counterparties ("往来单位出入库明细"), and the period totals per goods and
// warehouse beside the stock on hand ("进出存汇总"). Set-based statements
// with every filter bound.
namespace InOutReports {

// The filters of the three reports; an empty value is no filter.
struct Filter {
    QString code;
    QString name;
    QString spec;
    QString colour;
    QString brand;
    QString barcode;
    QString warehouse;
    QString employee; // BILLMAN (not in the summary)
    QString partner;  // CUSNAME (by counterparty only)
};

using State = BillQueries::ConfirmState;

// Columns CKNAME, BILLCODE, DDATE, BILLMAN, STYPE, ISSH, SPQTY (signed),
// SPCODE, SPNAME, SPKG, SPDW, SPCOLOR, SPPINPAI, SPSN. A transfer line shows
// twice: + for the destination, - for the source.
BillQueries::BoundQuery detail(const QDate& from, const QDate& to, const Filter& filter, State state);

// Columns CKNAME, BILLCODE, CUSCODE, CUSNAME, DBILLCODE, MYBILLCODE, DDATE,
// BILLMAN, STYPE, ISSH, SHMAN, SPQTY, SPCODE, SPNAME, SPPRICE, JK, JKPRICE,
// SPMONEY, SPNOTE, SPKG, SPDW, SPCOLOR, SPPINPAI, SPSN; quantity and amount
// signed. Other stock bills have no order number, a discount of 1 and their
// unit price as the discounted one.
BillQueries::BoundQuery detailByUnit(const QDate& from, const QDate& to, const Filter& filter, State state);

// Confirmed bills only. Per goods and warehouse (SPCODE, CKNAME, with the
// descriptions SPNAME, SPKG, SPDW, SPCOLOR, SPPINPAI, SPSN of the stock row):
// <part>QTY and <part>MONEY of every part as stored (unsigned), RKQTY,
// RKMONEY, CKQTY, CKMONEY, THISQTY (the period's net movement) and NOWQTY
// (the stock on hand now). Pairs without a stock row are left out.
BillQueries::BoundQuery summary(const QDate& from, const QDate& to, const Filter& filter);

// The summary's columns in their order, with the captions the grid shows.
struct SummaryColumn {
    QString field;
    QString caption;
};
const std::vector<SummaryColumn>& summaryColumns();

} // namespace InOutReports
