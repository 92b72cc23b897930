#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseQueryManagerForm.h"
#include "reports/sales/PeriodSales.h"

class QComboBox;
class ReportFilters;

// The sales deliveries summed per day, month or year, per goods or per
// period: one screen over the table of the six reports. The month and year
// screens have a period selector that sets the dates only.
class TfrmPeriodSaleReport : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    // `menuItem`: the report's entry, e.g. "mmDaySale".
    TfrmPeriodSaleReport(Tdm& dm, const QString& menuItem, QWidget* parent = nullptr);

    const PeriodSales::Report& report() const { return report_; }
    DataSet& rows() { return data_; }

    ReportFilters* filters = nullptr;
    QComboBox* cbbPeriod = nullptr; // "月份选择" / "年份选择"; none per day

    void RefreshRecord() override;
    void PrintRecord() override;

private:
    void build();
    void periodChosen(const QString& choice);

    const PeriodSales::Report& report_;
    DataSet data_;
};

class TfrmDaySale : public TfrmPeriodSaleReport {
public:
    explicit TfrmDaySale(Tdm& dm, QWidget* p = nullptr) : TfrmPeriodSaleReport(dm, QStringLiteral("mmDaySale"), p) {}
};
class TfrmMonthSale : public TfrmPeriodSaleReport {
public:
    explicit TfrmMonthSale(Tdm& dm, QWidget* p = nullptr) : TfrmPeriodSaleReport(dm, QStringLiteral("mmMonthSale"), p) {}
};
class TfrmYearSale : public TfrmPeriodSaleReport {
public:
    explicit TfrmYearSale(Tdm& dm, QWidget* p = nullptr) : TfrmPeriodSaleReport(dm, QStringLiteral("mmYearSale"), p) {}
};
class TfrmDaySaleBill : public TfrmPeriodSaleReport {
public:
    explicit TfrmDaySaleBill(Tdm& dm, QWidget* p = nullptr)
        : TfrmPeriodSaleReport(dm, QStringLiteral("mmDaySaleBill"), p) {}
};
class TfrmMonthSaleBill : public TfrmPeriodSaleReport {
public:
    explicit TfrmMonthSaleBill(Tdm& dm, QWidget* p = nullptr)
        : TfrmPeriodSaleReport(dm, QStringLiteral("mmMonthSaleBill"), p) {}
};
class TfrmYearSaleBill : public TfrmPeriodSaleReport {
public:
    explicit TfrmYearSaleBill(Tdm& dm, QWidget* p = nullptr)
        : TfrmPeriodSaleReport(dm, QStringLiteral("mmYearSaleBill"), p) {}
};
