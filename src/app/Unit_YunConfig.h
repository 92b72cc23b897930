#pragma once

#include "common/UnitBase.h"

class QPlainTextEdit;
class QPushButton;

// "云端服务器配置": the cloud key, kept in SysSet.ini for the next start.
class TfrmYunConfig : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmYunConfig(const QString& programDir, QWidget* parent = nullptr);

    QPlainTextEdit* memKey = nullptr;
    QPushButton* btnSave = nullptr;

    void saveClicked();

private:
    QString programDir_;
};
