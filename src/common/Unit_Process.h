#pragma once

#include "common/UnitBase.h"

class QLabel;
class QPushButton;

// The wait window: a small borderless window with one centred text, shown
// (not modal) around every long step so the user sees the program working.
class TfrmProcess : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmProcess(QWidget* parent = nullptr);

    // A blank text keeps the current one.
    void beginWait(const QString& waitText);
    void EndWait();
    // Shows 取消 and lets the user press it (the window turns modal, so
    // nothing else takes a click meanwhile).
    void offerCancel();
    bool cancelled() const { return cancelled_; }

    QString text() const;

    static const QString kDefaultText;

private:
    QLabel* label_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool cancelled_ = false;
};
