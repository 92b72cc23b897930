/*
 * Gives every window Enter-to-next-control, Esc filtering and a hand cursor on buttons.
 */
#include "common/UnitBase.h"

#include <QAbstractButton>
#include <QKeyEvent>

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent) {}

void TfrmBase::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter with a modifier, such as Ctrl+Enter, falls through to QDialog.
    if (enter && event->modifiers() == Qt::NoModifier) {
        // Multi-line editors keep Enter for themselves and never pass it here.
        if (!enterPressed())
            focusNextChild();
        event->accept();
        return;
    }
    // Esc is swallowed in a window that is not top-level or that called keepOpenOnEscape;
    // otherwise QDialog rejects.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && (!isWindow() || !escapeCloses_)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmBase::showEvent(QShowEvent* event)
{
    // This runs only on first show, so buttons added later keep their own cursor.
    if (!cursorsSet_) {
        for (QAbstractButton* button : findChildren<QAbstractButton*>())
            button->setCursor(Qt::PointingHandCursor);
        cursorsSet_ = true;
    }
    QDialog::showEvent(event);
}
