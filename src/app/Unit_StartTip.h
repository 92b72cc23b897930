#pragma once

#include "common/UnitBase.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The start tip "提示": the four steps of working with the program, a link to
// the manual and "以后不再提示这个窗口".
class TfrmStartTip : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmStartTip(const QString& programDir, QWidget* parent = nullptr);

    QCheckBox* chkNoMore = nullptr;
    QLabel* lblManual = nullptr;
    QPushButton* btnOK = nullptr;

    // The four steps: heading and explanation.
    static const QList<QPair<QString, QString>>& steps();

protected:
    void done(int result) override;

private:
    QString programDir_;
};
