/*
 * Stands in for the program's UI host during tests. The constructor installs it in place of the
 * previous host, and the destructor puts that host back. Tests queue answers in order with the
 * queue* methods. Each ask* call or runModal takes the next answer, records a request string, and
 * reports a gtest failure when nothing is queued or the answer is of the wrong kind. Every message
 * shown, questions included, goes into a list that the test drains with the expect* methods. The
 * destructor fails the test for unchecked messages, unused answers and wait windows left open.
 */
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

namespace {

// Formats a message as, for example, "Error [title] text" for failure output.
std::string describe(const ScriptedHost::Message& m)
{
    return std::string(toString(m.kind)) + " [" + m.title.toStdString() + "] " + m.text.toStdString();
}

// The names are indexed by the AnswerKind value through the casts at the call sites. A new kind
// needs a name added at the matching position.
const char* answerName(int kind)
{
    static const char* const names[] = {"yes", "no", "text", "cancel", "file", "modal"};
    return names[kind];
}

} // namespace

const char* toString(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Info: return "Info";
    case MessageKind::Warning: return "Warning";
    case MessageKind::Error: return "Error";
    case MessageKind::Question: return "Question";
    }
    // Reached only for a value outside the four listed kinds.
    return "?";
}

ScriptedHost::ScriptedHost()
{
    // Keeps the host that was installed before, so the destructor can restore it; nested
    // ScriptedHosts unwind in reverse order.
    previous_ = installUiHost(this);
}

ScriptedHost::~ScriptedHost()
{
    // Restores the previous host before reporting anything, so the checks below run with the
    // earlier host in place again.
    installUiHost(previous_);
    for (const Message& m : unchecked_)
        ADD_FAILURE() << "message never checked: " << describe(m);
    for (const Answer& a : answers_)
        ADD_FAILURE() << "queued answer never used: " << answerName(static_cast<int>(a.kind)) << " "
                      << a.text.toStdString();
    if (waitDepth_ != 0)
        ADD_FAILURE() << "wait window left open (" << waitDepth_ << ")";
}

ScriptedHost& ScriptedHost::queueYes()
{
    // The modal script stays empty for answers that are not modal. Every queue* method returns
    // *this so calls can be chained, for example host.queueYes().queueText("3").
    answers_.push_back({AnswerKind::Yes, {}, {}});
    return *this;
}

ScriptedHost& ScriptedHost::queueNo()
{
    answers_.push_back({AnswerKind::No, {}, {}});
    return *this;
}

ScriptedHost& ScriptedHost::queueText(const QString& text)
{
    answers_.push_back({AnswerKind::Text, text, {}});
    return *this;
}

ScriptedHost& ScriptedHost::queueCancel()
{
    answers_.push_back({AnswerKind::Cancel, {}, {}});
    return *this;
}

ScriptedHost& ScriptedHost::queueFile(const QString& path)
{
    answers_.push_back({AnswerKind::File, path, {}});
    return *this;
}

ScriptedHost& ScriptedHost::queueModal(ModalScript script)
{
    answers_.push_back({AnswerKind::Modal, {}, std::move(script)});
    return *this;
}

// The request is recorded even when nothing is queued, so requests_ lists every prompt in order.
// Answers are used first in, first out.
std::optional<ScriptedHost::Answer> ScriptedHost::nextAnswer(const QString& request)
{
    requests_.push_back(request);
    if (answers_.empty()) {
        ADD_FAILURE() << "no answer queued for " << request.toStdString();
        return std::nullopt;
    }
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

void ScriptedHost::showMessage(MessageKind kind, const QString& title, const QString& text)
{
    // Each message is stored twice: all_ keeps every one, while unchecked_ loses them as expect*
    // and takeMessage take them.
    const Message m{kind, title, text};
    all_.push_back(m);
    unchecked_.push_back(m);
}

bool ScriptedHost::askYesNo(const QString& title, const QString& text)
{
    // A question also counts as a shown message, so the test must check it with expectQuestion as
    // well as queue its answer.
    showMessage(MessageKind::Question, title, text);
    const auto a = nextAnswer(QStringLiteral("askYesNo:") + text);
    if (a && a->kind != AnswerKind::Yes && a->kind != AnswerKind::No)
        ADD_FAILURE() << "a question was answered with " << answerName(static_cast<int>(a->kind));
    // A missing answer and a wrong kind both come out as false.
    return a && a->kind == AnswerKind::Yes;
}

Choice ScriptedHost::askYesNoCancel(const QString& title, const QString& text)
{
    showMessage(MessageKind::Question, title, text);
    const auto a = nextAnswer(QStringLiteral("askYesNoCancel:") + text);
    // With nothing queued, the result is Cancel, as if the box had been closed.
    if (!a)
        return Choice::Cancel;
    switch (a->kind) {
    case AnswerKind::Yes: return Choice::Yes;
    case AnswerKind::No: return Choice::No;
    case AnswerKind::Cancel: return Choice::Cancel;
    default: ADD_FAILURE() << "a question was answered with " << answerName(static_cast<int>(a->kind));
    }
    return Choice::Cancel;
}

std::optional<QString> ScriptedHost::askText(const QString& caption, const QString& prompt, const QString& initial,
                                             bool masked)
{
    // initial and masked are ignored; the queued text is returned as it is.
    Q_UNUSED(initial);
    Q_UNUSED(masked);
    const auto a = nextAnswer(QStringLiteral("askText:%1|%2").arg(caption, prompt));
    // Cancel, or no answer at all, gives nullopt. Any other kind that is not Text is reported, and
    // its text member is returned; that member is empty for Yes and No.
    if (!a || a->kind == AnswerKind::Cancel)
        return std::nullopt;
    if (a->kind != AnswerKind::Text)
        ADD_FAILURE() << "an input box was answered with " << answerName(static_cast<int>(a->kind));
    return a->text;
}

QString ScriptedHost::askOpenFile(const QString& title, const QString& folder, const QString& filter)
{
    Q_UNUSED(folder);
    const auto a = nextAnswer(QStringLiteral("askOpenFile:%1|%2").arg(title, filter));
    // Any answer other than File gives an empty path.
    return a && a->kind == AnswerKind::File ? a->text : QString();
}

QString ScriptedHost::askSaveFile(const QString& title, const QString& folder, const QString& filter)
{
    Q_UNUSED(folder);
    const auto a = nextAnswer(QStringLiteral("askSaveFile:%1|%2").arg(title, filter));
    return a && a->kind == AnswerKind::File ? a->text : QString();
}

QString ScriptedHost::askFolder(const QString& title, const QString& folder)
{
    Q_UNUSED(folder);
    const auto a = nextAnswer(QStringLiteral("askFolder:") + title);
    return a && a->kind == AnswerKind::File ? a->text : QString();
}

int ScriptedHost::runModal(QDialog& dialog)
{
    // The request is keyed by the dialog's window title.
    const auto a = nextAnswer(QStringLiteral("runModal:") + dialog.windowTitle());
    if (!a || a->kind != AnswerKind::Modal) {
        if (a)
            ADD_FAILURE() << "a modal screen was answered with " << answerName(static_cast<int>(a->kind));
        return QDialog::Rejected;
    }
    // The screen is filled in as an object; its own buttons decide the result
    // when the script presses them, otherwise the script's answer does.
    dialog.setResult(-1);
    const bool accept = a->modal(dialog);
    if (dialog.result() == QDialog::Accepted || dialog.result() == QDialog::Rejected)
        return dialog.result();
    return accept ? QDialog::Accepted : QDialog::Rejected;
}

void ScriptedHost::beginWait(const QString& text)
{
    // waitDepth_ counts nested waits. A cancel counts as pressed once a wait begins whose text
    // exactly matches the scripted one.
    ++waitDepth_;
    waitTexts_.push_back(text);
    if (!cancelAt_.isEmpty() && text == cancelAt_)
        cancelPressed_ = true;
}

void ScriptedHost::endWait()
{
    if (waitDepth_ == 0)
        ADD_FAILURE() << "endWait without beginWait";
    else if (--waitDepth_ == 0)
        cancelOffered_ = cancelPressed_ = false;
}

ScriptedHost& ScriptedHost::cancelWaitAt(const QString& text)
{
    cancelAt_ = text;
    return *this;
}

void ScriptedHost::offerWaitCancel()
{
    // An offer made outside any wait is ignored.
    if (waitDepth_ > 0)
        cancelOffered_ = true;
}

bool ScriptedHost::waitCancelled() const
{
    // Both conditions are needed: a scripted cancel was pressed, and the code offered a cancel
    // button during the same wait.
    return cancelOffered_ && cancelPressed_;
}

std::optional<ScriptedHost::Message> ScriptedHost::takeMessage()
{
    if (unchecked_.empty())
        return std::nullopt;
    // Messages are taken oldest first.
    Message m = unchecked_.front();
    unchecked_.pop_front();
    return m;
}

void ScriptedHost::expectMessage(const Message& expected, bool prefixOnly)
{
    const auto got = takeMessage();
    if (!got) {
        ADD_FAILURE() << "expected " << describe(expected) << (prefixOnly ? "..." : "") << ", but nothing was shown";
        return;
    }
    // Only the text can be compared by prefix; the kind and title must match exactly.
    const bool same = got->kind == expected.kind && got->title == expected.title
                      && (prefixOnly ? got->text.startsWith(expected.text) : got->text == expected.text);
    if (!same)
        ADD_FAILURE() << "expected " << describe(expected) << (prefixOnly ? "..." : "") << "\n     got "
                      << describe(*got);
}

void ScriptedHost::expectInfo(const QString& text, const QString& title)
{
    expectMessage({MessageKind::Info, title, text}, false);
}

void ScriptedHost::expectWarning(const QString& text, const QString& title)
{
    expectMessage({MessageKind::Warning, title, text}, false);
}

void ScriptedHost::expectError(const QString& text, const QString& title)
{
    expectMessage({MessageKind::Error, title, text}, false);
}

void ScriptedHost::expectQuestion(const QString& text, const QString& title)
{
    expectMessage({MessageKind::Question, title, text}, false);
}

void ScriptedHost::expectErrorStartingWith(const QString& prefix, const QString& title)
{
    expectMessage({MessageKind::Error, title, prefix}, true);
}

void ScriptedHost::expectNothingMore()
{
    // Reports each leftover message separately. Draining them here also keeps the destructor from
    // reporting them a second time.
    while (const auto m = takeMessage())
        ADD_FAILURE() << "unexpected message: " << describe(*m);
}
