#pragma once

#include "common/BillQueries.h"
#include "common/ReportInputs.h"
#include "common/PrintKind.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The trade statistics of the "统计报表" menu: three movement statistics
// (a movement beside its opposite per goods item), two profit reports over
// confirmed deliveries and two sums of delivery bills. One table describes
// the seven; one statement builder serves them all, every value bound.
namespace TradeStats {

enum class Shape {
    Movement,     // forward kind beside opposite kind, per goods
    LineProfit,   // one row per line of a confirmed delivery
    BillProfit,   // one row per confirmed delivery
    CustomerSums, // delivery headers per customer
    EmployeeSums, // delivery headers per employee
};

// The row key of a movement statistic ("统计类型").
enum class Grouping { Partner, Employee, Goods };

// What a filter's combo box offers.
using Input = ReportInputs::Input;

struct FilterField {
    QString key; // CUSNAME, BILLMAN, SPCODE, ... CKNAME, OUTTYPE, INTYPE
    QString caption;
    Input input = Input::Partner;
    int listKind = 0;
    // Where the user's own caption is looked up; empty: the caption stays.
    QString captionFilter;
    QString captionDefault;
};

using Format = ReportInputs::Format;

struct Column {
    QString field;
    QString title;
    Format format = Format::Auto;
    bool sum = false; // footer total
};

// The bill pair and kinds a movement statistic sets side by side.
struct Movement {
    QString headTable;
    QString lineTable;
    QString forwardKind;
    QString oppositeKind;
    QStringList sumTitles; // forward qty, forward money, opposite qty, opposite money
    QString partnerCodeTitle;
    QString partnerNameTitle;
    QString partnerOption; // "按客户统计" ...
};

struct Report {
    QString menuItem;   // the main window's entry, e.g. "mmXSCount"
    QString objectName; // saved column layout
    QString caption;
    Shape shape = Shape::Movement;
    QString module; // rights module
    std::optional<TBillType> print;
    bool failedIsError = true; // ShowError; else ShowWarning
    QString failed;            // what a failed run says before the engine's message
    QString note;              // shown on the left page; empty: none
    QString columnCaptions;    // where the grid's own column captions are looked up; empty: none
    bool states = false;       // "统计已审核单据" / "统计未审核单据" / "统计全部单据"
    Movement movement;         // Shape::Movement only
    std::vector<Column> columns; // fixed shapes; movement: see columns()
    std::vector<FilterField> filters;
};

const std::vector<Report>& all();
// Throws std::out_of_range for an unknown entry.
const Report& of(const QString& menuItem);

// The choices of "统计类型", the first preselected; empty but on movements.
QStringList groupingChoices(const Report& report);
// The grouping of a choice; Goods for anything else.
Grouping grouping(const Report& report, const QString& choice);

// The grid's columns: the fixed ones, or a movement's for `g`. A movement
// gives the key (CUSCODE, CUSNAME / BILLMAN / none), SPCODE, SPNAME, SPKG,
// SPDW, SPCOLOR, SPPINPAI, SPSN, SPQTY, SPMONEY, TSPQTY, TSPMONEY.
std::vector<Column> columns(const Report& report, Grouping g = Grouping::Partner);

// `values` by filter key, empty ones ignored; a class id that is not a
// number is ignored. `state` is ignored where the report has no states (the
// profit reports count confirmed bills only).
BillQueries::BoundQuery query(const Report& report, const QDate& from, const QDate& to,
                              const QHash<QString, QString>& values,
                              BillQueries::ConfirmState state = BillQueries::ConfirmState::Confirmed,
                              Grouping g = Grouping::Partner);

} // namespace TradeStats
