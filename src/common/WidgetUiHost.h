#pragma once

#include "common/UiHost.h"

#include <memory>

class QWidget;
class TfrmProcess;

// The host the program installs: real, modal windows — the program's own
// message window and wait window, Qt's input boxes and file choosers.
class WidgetUiHost final : public UiHost {
public:
    WidgetUiHost();
    ~WidgetUiHost() override;

    void showMessage(MessageKind kind, const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& initial,
                                   bool masked) override;
    QString askOpenFile(const QString& title, const QString& folder, const QString& filter) override;
    QString askSaveFile(const QString& title, const QString& folder, const QString& filter) override;
    QString askFolder(const QString& title, const QString& folder) override;
    int runModal(QDialog& dialog) override;
    void beginWait(const QString& text) override;
    void endWait() override;

    // "描述|*.a;*.b" as Qt's file dialogs spell it: "描述 (*.a *.b)".
    static QString qtFilter(const QString& filter);

private:
    QWidget* parentWindow() const;

    std::unique_ptr<TfrmProcess> waitWindow_;
    int waitDepth_ = 0;
};
