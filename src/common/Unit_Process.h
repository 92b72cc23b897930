#pragma once

#include "common/UnitBase.h"

class QLabel;

// The wait window: a small borderless window with one centred text, shown
// (not modal) around every long step so the user sees the program working.
class TfrmProcess : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmProcess(QWidget* parent = nullptr);

    // A blank text keeps the current one.
    void beginWait(const QString& waitText);
    void EndWait();

    QString text() const;

    static const QString kDefaultText;

private:
    QLabel* label_ = nullptr;
};
