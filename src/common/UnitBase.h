#pragma once

#include <QDialog>

// The base of every window of the program: screens, dialogs, the message box
// and the wait window. Enter walks to the next control, so the fields of any
// form can be filled from the keyboard alone; buttons show the hand cursor.
// A window that gives Enter its own meaning handles it before this does
// (override enterPressed()).
//
// Esc closes a pop-up (a picker, a small dialog) as in any dialog, but never
// a screen shown as a tab page of the main window nor an entry screen that
// holds typed work (keepOpenOnEscape()): there Esc only cancels what is open
// inside — a cell edit, a drop-down — and a stray second Esc loses nothing.
// Their 关闭 buttons close them as before.
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Return true when Enter was used; the base then does nothing more.
    virtual bool enterPressed() { return false; }
    // For entry screens: Esc leaves the window open.
    void keepOpenOnEscape() { escapeCloses_ = false; }

private:
    bool cursorsSet_ = false;
    bool escapeCloses_ = true;
};
