#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseBaseInfoManager.h"

#include <QPointer>

// "结算帐户管理": the settlement accounts with their current balance
// (opening balance plus every movement of the money bills).
class TfrmZlBank : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlBank(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmZlBank() override;

    static TfrmZlBank* instance();

    static const QString kListSql;
    DataSet data;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void RefreshRecord(const QString& AWhere) override;

private:
    static QPointer<TfrmZlBank>& current();
};
