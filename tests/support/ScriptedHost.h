#pragma once

#include "common/UiHost.h"
#include "support/QtPrinters.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The test host: records every message as (kind, title, text) and answers
// questions, input boxes, file choosers and modal screens from a queue.
// Installed for the life of the object.
//
//   ScriptedHost ui;
//   ui.queueYes();                          // the next AskYesNo answers 是
//   ... run the action ...
//   ui.expectInfo("建立账套成功。");          // the next message, with its standard title
//   ui.expectNothingMore();
//
// Anything shown without a queued answer, and any message left unchecked
// when the host is destroyed, fails the running test.
class ScriptedHost final : public UiHost {
public:
    struct Message {
        MessageKind kind;
        QString title;
        QString text;
        bool operator==(const Message&) const = default;
    };
    // Fills in a modal screen; returns true to accept it, false to cancel.
    using ModalScript = std::function<bool(QDialog&)>;

    ScriptedHost();
    ~ScriptedHost() override;

    // --- answers, consumed in order by the next matching request
    ScriptedHost& queueYes();
    ScriptedHost& queueNo();
    ScriptedHost& queueText(const QString& text); // an input box answered with text
    ScriptedHost& queueCancel();                  // an input box or chooser cancelled
    ScriptedHost& queueFile(const QString& path); // an open/save/folder chooser
    ScriptedHost& queueModal(ModalScript script); // a modal screen
    // The user presses 取消 on a wait window once it shows `text`.
    ScriptedHost& cancelWaitAt(const QString& text);

    // --- checks: each consumes the oldest unchecked message
    void expectInfo(const QString& text, const QString& title = kInfoTitle);
    void expectWarning(const QString& text, const QString& title = kWarningTitle);
    void expectError(const QString& text, const QString& title = kErrorTitle);
    void expectQuestion(const QString& text, const QString& title = kQuestionTitle);
    // For messages that end with an engine's own text: only the prefix is fixed.
    void expectErrorStartingWith(const QString& prefix, const QString& title = kErrorTitle);
    void expectNothingMore();

    // Raw access for unusual checks.
    std::optional<Message> takeMessage();
    const std::vector<Message>& allMessages() const { return all_; }
    const std::vector<QString>& waitTexts() const { return waitTexts_; }
    int waitDepth() const { return waitDepth_; }
    // Requests asked of the host so far, e.g. "askText:账套密码|输入账套密码:(默认为 958)".
    const std::vector<QString>& requests() const { return requests_; }

    // UiHost
    void showMessage(MessageKind kind, const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    // Answered by queueYes, queueNo or queueCancel.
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

private:
    enum class AnswerKind { Yes, No, Text, Cancel, File, Modal };
    struct Answer {
        AnswerKind kind;
        QString text;
        ModalScript modal;
    };
    std::optional<Answer> nextAnswer(const QString& request);
    void expectMessage(const Message& expected, bool prefixOnly);

    UiHost* previous_ = nullptr;
    std::deque<Answer> answers_;
    std::deque<Message> unchecked_;
    std::vector<Message> all_;
    std::vector<QString> waitTexts_;
    std::vector<QString> requests_;
    int waitDepth_ = 0;
    QString cancelAt_;
    bool cancelOffered_ = false;
    bool cancelPressed_ = false;
};

const char* toString(MessageKind kind);
