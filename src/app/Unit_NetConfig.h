#pragma once

#include "common/UnitBase.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "服务器配置程序": address, port, user and password of the LAN database
// server, kept in SysSet.ini for the next start.
class TfrmNetConfig : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmNetConfig(const QString& programDir, QWidget* parent = nullptr);

    QRadioButton* rbLan = nullptr;
    QLineEdit* edtServer = nullptr;
    QLineEdit* edtPort = nullptr;
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnMore = nullptr;
    QGroupBox* grpMore = nullptr; // user and password, shown by 更多

    void saveClicked();
    void moreClicked();

    static constexpr int kShortHeight = 285;
    static constexpr int kTallHeight = 446;

private:
    QString programDir_;
};
