/*
 * Implements the host with real windows: TfrmMsgDialog for messages and questions, Qt's static
 * dialogs for text input and file choosers, and one shared TfrmProcess for waits. Each method that
 * shows something to read or answer first calls closeWaitWindow(). beginWait() and endWait() nest:
 * waitDepth_ counts the open waits, and the window is closed only when the count returns to zero.
 * waitCursors_ tracks the override cursors this host pushed, so closing early and later endWait()
 * calls never restore more cursors than were set.
 */
#include "common/WidgetUiHost.h"

#include "common/Unit_MsgDialog.h"
#include "common/Unit_Process.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

WidgetUiHost::WidgetUiHost() = default;
WidgetUiHost::~WidgetUiHost() = default;

QWidget* WidgetUiHost::parentWindow() const
{
    // Dialogs are parented to the active window, which is null when none is active.
    return QApplication::activeWindow();
}

void WidgetUiHost::closeWaitWindow()
{
    if (waitWindow_) {
        waitWindow_->EndWait();
        waitWindow_.reset();
    }
    // Qt stacks override cursors, so each one this host pushed is restored here. waitDepth_ is
    // left unchanged: pending endWait() calls still balance, and a later beginWait() creates the
    // window again.
    for (; waitCursors_ > 0; --waitCursors_)
        QApplication::restoreOverrideCursor();
}

void WidgetUiHost::showMessage(MessageKind kind, const QString& title, const QString& text)
{
    closeWaitWindow();
    TfrmMsgDialog box(parentWindow());
    box.prepare(kind, title, text);
    // The result is ignored: message kinds have only the one button.
    box.ShowMessage(title, text);
}

bool WidgetUiHost::askYesNo(const QString& title, const QString& text)
{
    closeWaitWindow();
    TfrmMsgDialog box(parentWindow());
    box.prepare(MessageKind::Question, title, text);
    return box.ShowMessage(title, text);
}

Choice WidgetUiHost::askYesNoCancel(const QString& title, const QString& text)
{
    closeWaitWindow();
    TfrmMsgDialog box(parentWindow());
    // Must come before prepare(), which reads the flag to decide whether 取消 shows.
    box.offerCancel();
    box.prepare(MessageKind::Question, title, text);
    box.ShowMessage(title, text);
    return box.choice();
}

std::optional<QString> WidgetUiHost::askText(const QString& caption, const QString& prompt, const QString& initial,
                                             bool masked)
{
    closeWaitWindow();
    bool ok = false;
    const QString text = QInputDialog::getText(parentWindow(), caption, prompt,
                                               masked ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // Cancelling gives nullopt, so an accepted empty text can still be told apart from a cancelled
    // box.
    if (!ok)
        return std::nullopt;
    return text;
}

QString WidgetUiHost::qtFilter(const QString& filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in description–pattern pairs, and an unpaired last part is dropped. Example:
    // "Text|*.txt;*.csv|All|*.*" becomes "Text (*.txt *.csv);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

QString WidgetUiHost::askOpenFile(const QString& title, const QString& folder, const QString& filter)
{
    closeWaitWindow();
    return QFileDialog::getOpenFileName(parentWindow(), title, folder, qtFilter(filter));
}

QString WidgetUiHost::askSaveFile(const QString& title, const QString& folder, const QString& filter)
{
    closeWaitWindow();
    return QFileDialog::getSaveFileName(parentWindow(), title, folder, qtFilter(filter));
}

QString WidgetUiHost::askFolder(const QString& title, const QString& folder)
{
    closeWaitWindow();
    return QFileDialog::getExistingDirectory(parentWindow(), title, folder);
}

int WidgetUiHost::runModal(QDialog& dialog)
{
    closeWaitWindow();
    return dialog.exec();
}

void WidgetUiHost::beginWait(const QString& text)
{
    ++waitDepth_;
    // One wait window serves all nested waits. It is created on demand, so it comes back at the
    // next step after closeWaitWindow() destroyed it.
    if (!waitWindow_)
        waitWindow_ = std::make_unique<TfrmProcess>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++waitCursors_;
    waitWindow_->beginWait(text);
}

void WidgetUiHost::offerWaitCancel()
{
    if (waitWindow_)
        waitWindow_->offerCancel();
}

bool WidgetUiHost::waitCancelled() const
{
    return waitWindow_ && waitWindow_->cancelled();
}

void WidgetUiHost::endWait()
{
    // An endWait() without a matching beginWait() is ignored, so the depth never goes below zero.
    if (waitDepth_ == 0)
        return;
    // A cursor is restored only if one is still outstanding, since closeWaitWindow() may already
    // have restored them all.
    if (waitCursors_ > 0) {
        QApplication::restoreOverrideCursor();
        --waitCursors_;
    }
    if (--waitDepth_ == 0 && waitWindow_) {
        waitWindow_->EndWait();
        waitWindow_.reset();
    }
}
