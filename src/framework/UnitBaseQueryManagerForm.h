#pragma once

#include "common/BillQueries.h"
#include "framework/UnitBaseManagerForm.h"

#include <functional>

class QDateEdit;
class QFormLayout;

// A report: one grid, view / refresh / export / print, paging.
class TfrmBaseQueryManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryManager(Tdm& dm, QWidget* parent = nullptr);

    QPushButton* btnView = nullptr;    // "    查看    "
    QPushButton* btnRefresh = nullptr; // "    刷新    "
    QPushButton* btnExport = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnMore = nullptr;
    QPushButton* btnExit = nullptr;

    virtual void ViewRecord() {}
    virtual void RefreshRecord() {}
    virtual void PrintRecord() {}

    // The toolbar buttons: 查看, 导出 and 打印 need rows to work on.
    void viewClicked();
    void exportClicked();
    void printClicked();

    // Runs `query` from its first page into `data` (the screen's data set)
    // behind the wait window `waitText`. On failure `failed` tells the user
    // (with the engine's message) and the rows shown before stay.
    bool openReport(DataSet& data, const BillQueries::BoundQuery& query, const QString& waitText,
                    const std::function<void(const QString& message)>& failed);

protected:
    // Reports offer no renaming of their columns.
    bool columnRenaming() const override { return false; }

private:
    bool hasRows(const QString& warning);
};

// A report with a date range and "生成报表" on a left page.
class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryLeftManager(Tdm& dm, QWidget* parent = nullptr);

    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QPushButton* btnCount = nullptr; // "生成报表"

protected:
    // "生成报表": the report for the chosen range (by default a refresh).
    virtual void CountRecord() { RefreshRecord(); }
    // The left page, and the rows of filters and options a report adds to
    // it between the dates and "生成报表".
    QWidget* leftPage() const { return left_; }
    QFormLayout* filterForm() const { return filters_; }

private:
    QWidget* left_ = nullptr;
    QFormLayout* filters_ = nullptr;
};

// A report without left page.
class TfrmBaseQueryNotLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryNotLeftManager(Tdm& dm, QWidget* parent = nullptr);
};
