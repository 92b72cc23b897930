#pragma once

#include "common/BillKinds.h"
#include "data/DataSet.h"
#include "framework/UnitBaseDataManager.h"

class QRadioButton;

// The list of one kind of trade bill: headers of the chosen period with the
// lines of the current bill below, and the commands that open, delete,
// confirm and reverse bills.
class TfrmTradeBillList : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    TfrmTradeBillList(Tdm& dm, const QString& kind, QWidget* parent = nullptr);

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
    DataSet bills_;
    DataSet lines_;
    QString linesOf_; // the bill whose lines the line grid shows
    Settled settled_ = Settled::Any;
};

// The four lists by their screen names.
class TfrmSXCH : public TfrmTradeBillList {
public:
    explicit TfrmSXCH(Tdm& dm, QWidget* parent = nullptr) : TfrmTradeBillList(dm, QStringLiteral("XS"), parent) {}
};
class TfrmSXTH : public TfrmTradeBillList {
public:
    explicit TfrmSXTH(Tdm& dm, QWidget* parent = nullptr) : TfrmTradeBillList(dm, QStringLiteral("XT"), parent) {}
};
class TfrmCKJH : public TfrmTradeBillList {
public:
    explicit TfrmCKJH(Tdm& dm, QWidget* parent = nullptr) : TfrmTradeBillList(dm, QStringLiteral("JH"), parent) {}
};
class TfrmCKTH : public TfrmTradeBillList {
public:
    explicit TfrmCKTH(Tdm& dm, QWidget* parent = nullptr) : TfrmTradeBillList(dm, QStringLiteral("TH"), parent) {}
};
