#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;

// Everything the program asks or tells the user goes through one host: the
// four message boxes, input boxes, file and folder choosers, modal screens
// and the wait window. The program installs a host that shows real windows;
// tests install a scripted one that records what was shown and answers from
// a queue, so no test needs a nested event loop.
enum class MessageKind { Info, Warning, Error, Question };
// The answer to a question with 是 / 否 / 取消.
enum class Choice { Yes, No, Cancel };

class UiHost {
public:
    virtual ~UiHost();

    // Info, Warning and Error boxes; Question is asked through askYesNo.
    virtual void showMessage(MessageKind kind, const QString& title, const QString& text) = 0;
    // True only for "是".
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // 是 / 否 / 取消; closing the box is 取消.
    virtual Choice askYesNoCancel(const QString& title, const QString& text) = 0;

    // An input box; nothing when cancelled.
    virtual std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& initial = {},
                                           bool masked = false) = 0;
    // File and folder choosers; an empty text when cancelled. `filter` is in
    // the usual "描述|*.a;*.b" form.
    virtual QString askOpenFile(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString askSaveFile(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString askFolder(const QString& title, const QString& folder) = 0;

    // Shows a modal screen; returns QDialog::Accepted or QDialog::Rejected.
    virtual int runModal(QDialog& dialog) = 0;

    // The wait window around long steps; calls nest.
    virtual void beginWait(const QString& text) = 0;
    virtual void endWait() = 0;
    // Puts a 取消 button on the wait window that is open now; waitCancelled()
    // tells whether the user has pressed it since. A host without one never
    // cancels.
    virtual void offerWaitCancel() {}
    virtual bool waitCancelled() const { return false; }
};

// The installed host. Before one is installed a host that shows nothing,
// answers "no" and cancels everything is in place, so code run outside the
// program (tools) never blocks.
UiHost& uiHost();
// Installs `host` (not owned) and returns the one it replaces; nullptr puts
// back the silent host.
UiHost* installUiHost(UiHost* host);

// Standard titles of the four boxes.
inline const QString kInfoTitle = QStringLiteral("友情提示");
inline const QString kWarningTitle = QStringLiteral("系统警告");
inline const QString kErrorTitle = QStringLiteral("错误提示");
inline const QString kQuestionTitle = QStringLiteral("系统询问");

void ShowInfo(const QString& message, const QString& title = kInfoTitle);
void ShowWarning(const QString& message, const QString& title = kWarningTitle);
void ShowError(const QString& message, const QString& title = kErrorTitle);
bool AskYesNo(const QString& message, const QString& title = kQuestionTitle);
Choice AskYesNoCancel(const QString& message, const QString& title = kQuestionTitle);

// Shows the wait window for the life of the object.
class WaitWindow {
public:
    enum class Cancel { No, Offered };
    explicit WaitWindow(const QString& text, Cancel cancel = Cancel::No)
    {
        uiHost().beginWait(text);
        if (cancel == Cancel::Offered)
            uiHost().offerWaitCancel();
    }
    ~WaitWindow() { uiHost().endWait(); }
    // The user pressed 取消 (a wait that offers it).
    bool cancelled() const { return uiHost().waitCancelled(); }
    // A new text for the next step of the same wait.
    void update(const QString& text)
    {
        uiHost().beginWait(text);
        uiHost().endWait();
    }
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;
};
