/*
 * All message, question, chooser and wait calls go through one process-wide host pointer. It
 * starts at a silent host that shows nothing, answers no and cancels everything, and installUiHost
 * swaps it.
 */
#include "common/UiHost.h"

#include <QDialog>

UiHost::~UiHost() = default;

namespace {

class SilentHost final : public UiHost {
public:
    void showMessage(MessageKind, const QString&, const QString&) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    Choice askYesNoCancel(const QString&, const QString&) override { return Choice::Cancel; }
    std::optional<QString> askText(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString askSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString askFolder(const QString&, const QString&) override { return {}; }
    int runModal(QDialog&) override { return QDialog::Rejected; }
    void beginWait(const QString&) override {}
    void endWait() override {}
};

SilentHost silentHost;
// Never null, because installUiHost puts the silent host back when given nullptr.
UiHost* current = &silentHost;

} // namespace

UiHost& uiHost()
{
    return *current;
}

UiHost* installUiHost(UiHost* host)
{
    // The silent host is reported as nullptr, so passing the result back to installUiHost restores
    // exactly the earlier state.
    UiHost* previous = current == &silentHost ? nullptr : current;
    current = host ? host : &silentHost;
    return previous;
}

void ShowInfo(const QString& message, const QString& title)
{
    // These wrappers take the message first and the title second, while the host takes them the
    // other way round.
    uiHost().showMessage(MessageKind::Info, title, message);
}

void ShowWarning(const QString& message, const QString& title)
{
    uiHost().showMessage(MessageKind::Warning, title, message);
}

void ShowError(const QString& message, const QString& title)
{
    uiHost().showMessage(MessageKind::Error, title, message);
}

bool AskYesNo(const QString& message, const QString& title)
{
    return uiHost().askYesNo(title, message);
}

Choice AskYesNoCancel(const QString& message, const QString& title)
{
    return uiHost().askYesNoCancel(title, message);
}
