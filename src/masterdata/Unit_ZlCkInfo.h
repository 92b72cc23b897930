#pragma once

#include "data/DataSet.h"
#include "framework/UnitBaseBaseInfoManager.h"

#include <QPointer>

// "仓库设置": the warehouses. A warehouse that bills or stock name cannot be
// deleted.
class TfrmZlCkInfo : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlCkInfo(Tdm& dm, QWidget* parent = nullptr);
    ~TfrmZlCkInfo() override;

    // The list open now; null while none is open.
    static TfrmZlCkInfo* instance();

    DataSet data;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void RefreshRecord(const QString& AWhere) override;

private:
    static QPointer<TfrmZlCkInfo>& current();
};
