#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseBaseInfoManager.h"
#include "money/MoneyRecordKinds.h"

class QRadioButton;

// The list of one kind of simple money record (TfrmInitGetMoney,
// TfrmInitPayMoney, TfrmYsMoney, TfrmYfMoney, TfrmSZMoney): its columns,
// footer sums and texts are the kind's; advances and income / expenses add
// "审核" and "去审".
class TfrmMoneyRecordList : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    TfrmMoneyRecordList(Tdm& dm, const MoneyRecordKinds::Kind& kind, QWidget* parent = nullptr);

    const MoneyRecordKinds::Kind& kind() const { return kind_; }
    DataSet& records() { return data_; }
    QPushButton* btnConfirm = nullptr; // "审核"
    QPushButton* btnCancel = nullptr;  // "去审"
    QRadioButton* rbAll = nullptr;     // income and expenses: "全部", "收入单据", "支出单据"
    QRadioButton* rbIncome = nullptr;
    QRadioButton* rbExpense = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void RefreshRecord(const QString& AWhere) override;
    void ConfirRecord();
    void CancelRecord();

private:
    QString currentCode() const;
    bool currentConfirmed() const;
    void post(bool confirm);
    void buildColumns();

    const MoneyRecordKinds::Kind& kind_;
    DataSet data_;
    QString condition_; // income and expenses: the chosen type
};
