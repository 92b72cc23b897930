#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseQueryManagerForm.h"
#include "reports/stats/TradeStats.h"

class QComboBox;
class QLabel;
class ReportFilters;
class ReportStateOptions;

// The trade statistics and profit reports: one screen over the table of the
// seven. The movement statistics choose their row key in "统计类型"; a
// change shows on the next run.
class TfrmTradeStatReport : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    // `menuItem`: the report's entry, e.g. "mmXSCount".
    TfrmTradeStatReport(Tdm& dm, const QString& menuItem, QWidget* parent = nullptr);

    const TradeStats::Report& report() const { return report_; }
    DataSet& rows() { return data_; }

    ReportFilters* filters = nullptr;
    ReportStateOptions* states = nullptr; // none on the profit reports
    QComboBox* cbbGrouping = nullptr;     // "统计类型"; movements only
    QLabel* lblNote = nullptr;            // profit reports only

    void RefreshRecord() override;
    void PrintRecord() override;

private:
    void build();
    void showColumns(TradeStats::Grouping g);

    const TradeStats::Report& report_;
    DataSet data_;
};

class TfrmXSCount : public TfrmTradeStatReport {
public:
    explicit TfrmXSCount(Tdm& dm, QWidget* p = nullptr) : TfrmTradeStatReport(dm, QStringLiteral("mmXSCount"), p) {}
};
class TfrmCKCount : public TfrmTradeStatReport {
public:
    explicit TfrmCKCount(Tdm& dm, QWidget* p = nullptr) : TfrmTradeStatReport(dm, QStringLiteral("mmCKCount"), p) {}
};
class TfrmOtherCount : public TfrmTradeStatReport {
public:
    explicit TfrmOtherCount(Tdm& dm, QWidget* p = nullptr)
        : TfrmTradeStatReport(dm, QStringLiteral("mmOtherCount"), p) {}
};
class TfrmSpLR : public TfrmTradeStatReport {
public:
    explicit TfrmSpLR(Tdm& dm, QWidget* p = nullptr) : TfrmTradeStatReport(dm, QStringLiteral("mmSpLR"), p) {}
};
class TfrmBillLRSum : public TfrmTradeStatReport {
public:
    explicit TfrmBillLRSum(Tdm& dm, QWidget* p = nullptr) : TfrmTradeStatReport(dm, QStringLiteral("mmBillLR"), p) {}
};
class TfrmKhSum : public TfrmTradeStatReport {
public:
    explicit TfrmKhSum(Tdm& dm, QWidget* p = nullptr) : TfrmTradeStatReport(dm, QStringLiteral("mmkhsum"), p) {}
};
class TfrmEmpSum : public TfrmTradeStatReport {
public:
    explicit TfrmEmpSum(Tdm& dm, QWidget* p = nullptr) : TfrmTradeStatReport(dm, QStringLiteral("mmEmpSum"), p) {}
};
