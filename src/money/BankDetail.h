#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseBaseInfoManager.h"

class QComboBox;
class QDateEdit;

// "帐户余额明细表" (TfrmBankDetail): the opening amounts and the confirmed
// movements of the accounts in a period, for every account or one.
class TfrmBankDetail : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmBankDetail(Tdm& dm, QWidget* parent = nullptr);

    QDateEdit* dtpBegin = nullptr;   // "开始日期 "
    QDateEdit* dtpEnd = nullptr;     // "结束日期 "
    QComboBox* cbbBank = nullptr;    // "帐户": code)name
    QPushButton* btnQuery = nullptr; // "查询(&S)"
    DataSet& rows() { return data_; }

    void RefreshRecord(const QString& AWhere) override;
    void queryClicked();

private:
    void load();

    DataSet data_;
    QString bank_; // the account of the last query
};
