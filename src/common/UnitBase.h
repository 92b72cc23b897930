#pragma once

#include <QDialog>

// The base of every window of the program: screens, dialogs, the message box
// and the wait window. Enter walks to the next control, so the fields of any
// form can be filled from the keyboard alone; buttons show the hand cursor.
// A window that gives Enter its own meaning handles it before this does
// (override enterPressed()).
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Return true when Enter was used; the base then does nothing more.
    virtual bool enterPressed() { return false; }

private:
    bool cursorsSet_ = false;
};
