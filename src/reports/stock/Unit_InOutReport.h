#pragma once

#include "common/PrintKind.h"
#include "data/DataSet.h"
#include "framework/UnitBaseQueryManagerForm.h"
#include "reports/stock/InOutReports.h"

#include <optional>

class QLabel;
class ReportFilters;
class ReportStateOptions;

// The stock movement reports as one screen over a table of the three:
// "库存出入明细报表", "往来单位出入库明细" and "进出存汇总". Each has its
// filters on the left page; the two detail reports also the confirmation
// state and printing.
class TfrmInOutReport : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    enum class Report { Detail, DetailByUnit, Summary };
    TfrmInOutReport(Tdm& dm, Report report, QWidget* parent = nullptr);

    DataSet& rows() { return data_; }
    ReportFilters* filters = nullptr;
    ReportStateOptions* states = nullptr; // the detail reports only
    QLabel* lblNote = nullptr;            // the summary's "未审核单据不在汇总范围"

    InOutReports::Filter filter() const;
    void RefreshRecord() override;
    void PrintRecord() override;

    struct Kind;

private:
    const Kind& kind_;
    DataSet data_;
};

class TfrmInOutDetail : public TfrmInOutReport {
public:
    explicit TfrmInOutDetail(Tdm& dm, QWidget* p = nullptr) : TfrmInOutReport(dm, Report::Detail, p) {}
};
class TfrmInOutDetailByUnit : public TfrmInOutReport {
public:
    explicit TfrmInOutDetailByUnit(Tdm& dm, QWidget* p = nullptr) : TfrmInOutReport(dm, Report::DetailByUnit, p) {}
};
class TfrmInOutSum : public TfrmInOutReport {
public:
    explicit TfrmInOutSum(Tdm& dm, QWidget* p = nullptr) : TfrmInOutReport(dm, Report::Summary, p) {}
};
