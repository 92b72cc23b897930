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

// The sales deliveries ("XS") summed per day, month or year: three reports
// per goods item and period, three per period alone. One table describes the
// six; one statement builder serves them all, every value bound.
namespace PeriodSales {

enum class Period { Day, Month, Year };

// What a filter's combo box offers.
using Input = ReportInputs::Input;

struct FilterField {
    QString key;     // CUSNAME, BILLMAN, ... ISSH
    QString caption; // the check box as designed
    Input input = Input::Partner;
    int listKind = 0;
    // Where the user's own caption for the check box is looked up; empty:
    // the designed caption stays.
    QString captionFilter;
    QString captionDefault;
};

struct Column {
    QString field;
    QString title;
    bool money = false; // shown in the money format
    bool sum = false;   // footer total
};

struct Report {
    QString menuItem;   // the main window's entry, e.g. "mmDaySale"
    QString objectName; // saved column layout
    QString caption;
    Period period = Period::Day;
    bool perGoods = false;
    QString module; // rights module; empty: none
    std::optional<TBillType> print;
    QString failed; // what a failed run says before the engine's message
    std::vector<Column> columns;
    std::vector<FilterField> filters;
    // Customer and employee may be typed, not only picked.
    bool typedParties = true;
};

const std::vector<Report>& all();
// Throws std::out_of_range for an unknown entry.
const Report& of(const QString& menuItem);

// The values of the state filter.
inline const QString kUnconfirmed = QStringLiteral("未审核");
inline const QString kConfirmed = QStringLiteral("已审核");

// Columns DDATE (the date, or "yyyy-mm" / "yyyy" as text), then per goods
// SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN (the goods' text as the
// goods table has it now), SPQTY, SPMONEY; per period BILLMONEY, YHMONEY,
// YSMONEY, GETEDMONEY. `values` by filter key,
// empty ones ignored; a class id that is not a number is ignored.
BillQueries::BoundQuery query(const Report& report, const QDate& from, const QDate& to,
                              const QHash<QString, QString>& values);

struct Range {
    QDate begin;
    QDate end;
    bool operator==(const Range&) const = default;
};

// The range a screen opens on: the current month, on year screens the year.
Range initialRange(Period period, const QDate& today);

// The period selector: its caption ("月份选择" / "年份选择"), its choices
// (the first shown at first); none on day screens.
QString selectorCaption(Period period);
QStringList selectorChoices(Period period);

// The dates a month choice gives; `shownEnd` is the end date now shown
// ("上月" / "下月" step from its month). Nothing for an unknown choice.
std::optional<Range> monthChoice(const QString& choice, const QDate& today, const QDate& shownEnd);
// The dates a year choice gives.
std::optional<Range> yearChoice(const QString& choice, const QDate& today);

} // namespace PeriodSales
