#pragma once

#include "common/BillKinds.h"
#include "common/BillQueries.h"
#include "common/ReportInputs.h"

#include <QDate>
#include <QString>
#include <map>
#include <vector>

// The bill detail reports ("明细报表"): one row per bill line of a kind,
// joined with its bill header and the goods' class, over a period. The eight
// reports are one table of descriptors and one query; the screen only shows
// what a descriptor says.
namespace BillDetailKinds {

// The filters of the left page, in the order their conditions are added.
enum class Filter {
    Partner,    // a.CUSNAME
    Employee,   // a.BILLMAN
    MoneyType,  // a.MONEYTYPE (trade bills)
    ShType,     // a.SHTYPE (trade bills)
    InOutType,  // a.INOUTTYPE (other stock-in and stock-out)
    SpCode,     // b.SPCODE
    SpName,     // b.SPNAME
    SpKg,       // b.SPKG
    SpPinPai,   // b.SPPINPAI
    SpColor,    // b.SPCOLOR
    SpSn,       // b.SPSN
    GoodsClass, // c.CLASSID, the exact class (no sub-classes)
    Warehouse,  // a.CKNAME
    InCk,       // a.INCK (transfer)
    OutCk,      // a.OUTCK (transfer)
};

// "统计全部单据", "统计已审核单据", "统计未审核单据".
using State = BillQueries::ConfirmState;

// How a numeric column is shown; Auto leaves it to the grid's rule by name.
using Format = ReportInputs::Format;

struct Column {
    QString field;
    QString title;
    Format format = Format::Auto;
    bool sum = false; // total in the footer
};

// What the user chooses a filter's value with.
using Input = ReportInputs::Input;

struct FilterField {
    Filter filter;
    QString caption; // of the check box, unless the user renamed the field
    Input input;
    int listKind = 0;
    bool goodsField = false; // the user's caption is kept for ZLSPINFO, else for the head table
    QString field;           // whose caption that is; also the filter's key on the screen
};

struct Report {
    const BillKinds::Kind* kind = nullptr;
    QString objectName;           // "frmSXCHDetail"
    QString className;            // "TfrmSXCHDetail"
    QString caption;              // "销售送货明细表"
    QString module;               // rights and menu item: "mmSXCHDetail"
    bool flaggedCaptions = false; // the head table's custom captions carry the kind's flag
    std::vector<Column> columns;  // header columns, then line columns
    std::vector<FilterField> filters;
    QString failed;        // before the engine's message: "生成销售送货单明细报表出错："
    QString nothingToView; // "查看" without a row

    bool hasFilter(Filter f) const;
    bool hasFooter() const;
    // Filters of the user's captions: the head table's (with the kind's flag
    // where it has one), the goods', and the one of a filter's field.
    QString headCaptions() const;
    static QString goodsCaptions();
    QString captionOf(const FilterField& f) const;
};

// The eight reports in menu order: XS, XT, JH, TH, RK, CK, PD, DB.
const std::vector<Report>& all();
// The report of a bill kind ("XS", ...); throws std::out_of_range for none.
const Report& of(const QString& kindCode);

// The chosen filter values; blank ones and filters the report has not got
// add no condition. The class is its id ("12"), as the class combo shows it
// before ")".
using Values = std::map<Filter, QString>;

// The report's statement for the period (both days included): the header
// columns, the line columns and the goods' CLASSID of every line, every value
// bound. Lines whose goods are no longer on file are left out, as the join
// with the goods requires.
BillQueries::BoundQuery query(const Report& report, const QDate& from, const QDate& to, const Values& values,
                              State state);

} // namespace BillDetailKinds
