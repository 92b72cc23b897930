#pragma once

#include "common/UiHost.h"

#include <memory>

class QWidget;
class TfrmProcess;

// The host the program installs: real, modal windows — the program's own
// message window and wait window, Qt's input boxes and file choosers.
//
// The wait window stays on top of everything, so it is closed before any
// message, question, input box or chooser appears; otherwise it would hide
// the very result the user waited for. A wait still running when the
// message has been answered shows it again at its next step.
class WidgetUiHost final : public UiHost {
public:
    WidgetUiHost();
    ~WidgetUiHost() override;

    void showMessage(MessageKind kind, const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    Choice askYesNoCancel(const QString& title, const QString& text) override;
    std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& initial,
                                   bool masked) override;
    QString askOpenFile(const QString& title, const QString& folder, const QString& filter) override;
    QString askSaveFile(const QString& title, const QString& folder, const QString& filter) override;
    QString askFolder(const QString& title, const QString& folder) override;
    int runModal(QDialog& dialog) override;
    void beginWait(const QString& text) override;
    void endWait() override;
    void offerWaitCancel() override;
    bool waitCancelled() const override;

    // "描述|*.a;*.b" as Qt's file dialogs spell it: "描述 (*.a *.b)".
    static QString qtFilter(const QString& filter);

private:
    QWidget* parentWindow() const;
    // Closes the wait window and drops its wait cursor, before the host
    // shows anything the user must read or answer.
    void closeWaitWindow();

    std::unique_ptr<TfrmProcess> waitWindow_;
    int waitDepth_ = 0;
    int waitCursors_ = 0; // wait cursors this host has set and not yet restored
};
