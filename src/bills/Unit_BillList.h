#pragma once

#include "bills/BillStoreOutcome.h"
#include "common/BillKinds.h"
#include "data/DataSet.h"
#include "framework/DataGridModel.h"
#include "framework/UnitBaseDataManager.h"

#include <functional>

class QRadioButton;

// The list of one kind of goods bill (trade or stock): headers of the chosen
// period with the lines of the current bill below, and the commands that
// open, delete, confirm and reverse bills. The kind decides the columns, the
// search fields, the filters and where bills are stored and posted.
class TfrmBillList : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    // What a kind kept outside the goods bills brings to the list; a hook
    // left empty keeps the goods bills' own way.
    struct Backend {
        std::function<std::vector<GridColumn>()> columns;
        std::function<std::vector<GridColumn>()> lineColumns;
        // Adds the kind's own condition to a search.
        std::function<void(QString& where, fb::Params& params)> condition;
        std::function<BillStore::Removal(Tdm& dm, const QString& code)> remove;
        // Confirms or cancels the current bill and tells the user how it went.
        std::function<void(Tdm& dm, bool confirm, const QString& code)> post;
    };

    TfrmBillList(Tdm& dm, const QString& kind, QWidget* parent = nullptr, Backend backend = {});

    const BillKinds::Kind& kind() const { return kind_; }
    DataSet& bills() { return bills_; }
    DataSet& lines() { return lines_; }

    QRadioButton* rbSettled = nullptr;    // "已结算单据" (XS and JH)
    QRadioButton* rbUnsettled = nullptr;  // "未结算单据"
    QRadioButton* rbAnySettled = nullptr; // "全部结算状态"

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void RefreshRecord() override;
    void PrintRecord() override;
    void ConfirRecord() override;
    void CancelRecord() override;
    // "复制新增"
    void N11Click();

protected:
    void FillComboBoxField(std::vector<TFieldObj>& fields) override;
    void SearchRecord(const QDate& ABeginDate, const QDate& AEndDate, const QString& AFieldName,
                      const QString& AFieldValue, bool ALike, TBillState ABs) override;
    void loadLines(int row) override;

private:
    enum class Settled { Any, Yes, No };
    bool trades() const { return kind_.headTable == u"BUSBILL"; }
    std::vector<GridColumn> tradeColumns() const;
    std::vector<GridColumn> stockColumns() const;
    std::vector<GridColumn> lineColumns() const;
    void buildColumns();
    // Widens the bill-number column until a whole number shows.
    void fitBillCodeColumn();
    void applyAvailability();
    // The current bill's number; empty when there is no current row.
    bool hasCurrent() const;
    QString currentCode() const;
    bool currentConfirmed() const;
    // Runs an entry screen and reloads what it may have changed.
    void openEntry(const std::function<void()>& open);
    void reloadKeepingRow();
    void post(bool confirm);

    const BillKinds::Kind& kind_;
    Backend backend_;
    DataSet bills_;
    DataSet lines_;
    QString linesOf_; // the bill whose lines the line grid shows
    Settled settled_ = Settled::Any;
};

// The four lists by their screen names.
class TfrmSXCH : public TfrmBillList {
public:
    explicit TfrmSXCH(Tdm& dm, QWidget* parent = nullptr) : TfrmBillList(dm, QStringLiteral("XS"), parent) {}
};
class TfrmSXTH : public TfrmBillList {
public:
    explicit TfrmSXTH(Tdm& dm, QWidget* parent = nullptr) : TfrmBillList(dm, QStringLiteral("XT"), parent) {}
};
class TfrmCKJH : public TfrmBillList {
public:
    explicit TfrmCKJH(Tdm& dm, QWidget* parent = nullptr) : TfrmBillList(dm, QStringLiteral("JH"), parent) {}
};
class TfrmCKTH : public TfrmBillList {
public:
    explicit TfrmCKTH(Tdm& dm, QWidget* parent = nullptr) : TfrmBillList(dm, QStringLiteral("TH"), parent) {}
};
class TfrmSPRK : public TfrmBillList {
public:
    explicit TfrmSPRK(Tdm& dm, QWidget* parent = nullptr) : TfrmBillList(dm, QStringLiteral("RK"), parent) {}
};
class TfrmSPCK : public TfrmBillList {
public:
    explicit TfrmSPCK(Tdm& dm, QWidget* parent = nullptr) : TfrmBillList(dm, QStringLiteral("CK"), parent) {}
};
class TfrmCKDB : public TfrmBillList {
public:
    explicit TfrmCKDB(Tdm& dm, QWidget* parent = nullptr) : TfrmBillList(dm, QStringLiteral("DB"), parent) {}
};
class TfrmKCPD : public TfrmBillList {
public:
    explicit TfrmKCPD(Tdm& dm, QWidget* parent = nullptr) : TfrmBillList(dm, QStringLiteral("PD"), parent) {}
};
