#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseQueryManagerForm.h"
#include "reports/detail/BillDetailKinds.h"

class ReportFilters;
class ReportStateOptions;

// A bill detail report: one row per bill line of one kind over the period,
// narrowed by the filters and the confirmation state on the left page. "查看"
// and a double click open the row's bill read-only in its entry screen.
class TfrmBillDetailReport : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    TfrmBillDetailReport(Tdm& dm, const QString& kindCode, QWidget* parent = nullptr);

    const BillDetailKinds::Report& report() const { return report_; }
    DataSet& rows() { return data_; }

    ReportStateOptions* states = nullptr;
    // The filter rows, keyed by their field (FilterField::field).
    ReportFilters* filters = nullptr;

    BillDetailKinds::Values values() const;

    void RefreshRecord() override;
    void ViewRecord() override;

private:
    void build();

    const BillDetailKinds::Report& report_;
    DataSet data_;
};

// The eight reports by their screen names.
class TfrmSXCHDetail : public TfrmBillDetailReport {
public:
    explicit TfrmSXCHDetail(Tdm& dm, QWidget* p = nullptr) : TfrmBillDetailReport(dm, QStringLiteral("XS"), p) {}
};
class TfrmSXTHDetail : public TfrmBillDetailReport {
public:
    explicit TfrmSXTHDetail(Tdm& dm, QWidget* p = nullptr) : TfrmBillDetailReport(dm, QStringLiteral("XT"), p) {}
};
class TfrmCKJHDetail : public TfrmBillDetailReport {
public:
    explicit TfrmCKJHDetail(Tdm& dm, QWidget* p = nullptr) : TfrmBillDetailReport(dm, QStringLiteral("JH"), p) {}
};
class TfrmCKTHDetail : public TfrmBillDetailReport {
public:
    explicit TfrmCKTHDetail(Tdm& dm, QWidget* p = nullptr) : TfrmBillDetailReport(dm, QStringLiteral("TH"), p) {}
};
class TfrmSPRKDetail : public TfrmBillDetailReport {
public:
    explicit TfrmSPRKDetail(Tdm& dm, QWidget* p = nullptr) : TfrmBillDetailReport(dm, QStringLiteral("RK"), p) {}
};
class TfrmSPCKDetail : public TfrmBillDetailReport {
public:
    explicit TfrmSPCKDetail(Tdm& dm, QWidget* p = nullptr) : TfrmBillDetailReport(dm, QStringLiteral("CK"), p) {}
};
class TfrmKCPDDetail : public TfrmBillDetailReport {
public:
    explicit TfrmKCPDDetail(Tdm& dm, QWidget* p = nullptr) : TfrmBillDetailReport(dm, QStringLiteral("PD"), p) {}
};
class TfrmCKDBDetail : public TfrmBillDetailReport {
public:
    explicit TfrmCKDBDetail(Tdm& dm, QWidget* p = nullptr) : TfrmBillDetailReport(dm, QStringLiteral("DB"), p) {}
};
