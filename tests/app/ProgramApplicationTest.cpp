// What escapes an event handler is shown and logged, and the program goes on.

#include "app/ProgramApplication.h"
#include "data/fb/Error.h"
#include "framework/DateField.h"
#include "support/ScriptedHost.h"

#include <QDateEdit>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void click(QPushButton& button)
{
    const QPointF at(button.width() / 2.0, button.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QApplication::sendEvent(&button, &release);
}

TEST(ProgramApplication, AnErrorEscapingAClickIsShownAndLoggedAndTheProgramGoesOn)
{
    // The tests depend on the running application object being a ProgramApplication; with a plain
    // QApplication the error handling they check would not be in place, so stop here rather than
    // fail every case.
    ASSERT_NE(dynamic_cast<ProgramApplication*>(QCoreApplication::instance()), nullptr);
    struct Case {
        const char* what;
        std::function<void()> fail;
        QString shown;
    };
    // Three kinds are thrown: an fb::Error, a std::exception subclass and a bare int, which
    // carries no message and so is expected to be shown as a fixed unknown-error text.
    const Case cases[] = {
        {"database", [] { throw fb::Error(QStringLiteral("Unable to complete network request")); },
         QStringLiteral("错误信息：Unable to complete network request")},
        {"other", [] { throw std::runtime_error("bad state"); }, QStringLiteral("错误信息：bad state")},
        {"unknown", [] { throw 42; }, QStringLiteral("错误信息：未知错误。")},
    };
    for (const Case& c : cases) {
        ScriptedHost ui;
        QStringList log;
        // The log sink writes into this case's local list and is cleared before the second click,
        // so nothing writes to the list after this iteration ends and only the first click's line
        // is checked.
        ProgramApplication::setLog([&](const QString& text) { log << text; });
        QPushButton button(QStringLiteral("保存(&S)"));
        button.resize(80, 24);
        button.show();
        int clicks = 0;
        // The slot counts before it throws, so the count shows whether a click reached the slot
        // even though the slot never returns normally.
        QObject::connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            c.fail();
        });
        click(button);
        ui.expectError(c.shown);
        // The log line swaps the shown prefix for a log prefix: mid(5) drops the five characters
        // of "错误信息：", so "错误信息：bad state" is expected to be logged as "未处理的错误：bad state".
        EXPECT_EQ(log, QStringList{QStringLiteral("未处理的错误：") + c.shown.mid(5)}) << c.what;
        ProgramApplication::setLog({});
        // A second click must still reach the slot and raise the same error, proving the first
        // exception did not stop event handling for this widget.
        click(button); // still alive and answering
        ui.expectError(c.shown);
        EXPECT_EQ(clicks, 2) << c.what;
        // No dialog may be left unconsumed, so each failing click raised exactly one error.
        ui.expectNothingMore();
    }
}

// Tool-tips stay ten seconds however long their text: a widget's own through
// its duration (one the widget sets itself is kept), a grid cell's shown by
// the application.
TEST(ProgramApplication, ToolTipsStayTenSeconds)
{
    const QString longText(300, QChar(u'长')); // Qt alone would keep this one 18 s
    struct Case {
        const char* what;
        QString tip;
        int ownDuration; // -1: none set
        int duration;    // after the tool-tip event
    };
    const Case cases[] = {
        {"short", QStringLiteral("建立演示账套"), -1, ProgramApplication::kToolTipMs},
        {"long", longText, -1, ProgramApplication::kToolTipMs},
        {"own", QStringLiteral("自定"), 3000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton button(QStringLiteral("演示"));
        button.setToolTip(c.tip);
        // Passing -1 leaves the widget with Qt's default of no duration of its own; 3000 is one
        // the widget set for itself.
        button.setToolTipDuration(c.ownDuration);
        button.resize(80, 24);
        button.show();
        const QPoint at(10, 10);
        QHelpEvent help(QEvent::ToolTip, at, button.mapToGlobal(at));
        QApplication::sendEvent(&button, &help);
        // The duration is checked after the tool-tip event, so the handling of that event sets it:
        // kToolTipMs for both short and long text, but 3000 when the widget already had it.
        EXPECT_EQ(button.toolTipDuration(), c.duration);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), c.tip);
        // Hiding between cases keeps a tip left over from the previous case from passing the next
        // isVisible check.
        QToolTip::hideText();
    }

    QStandardItemModel model(2, 1);
    model.setData(model.index(1, 0), QStringLiteral("可乐"));
    // Only row 1 carries the long tip, and it is given in the tool-tip role, so any tip shown must
    // come from the model through the view.
    model.setData(model.index(1, 0), longText, Qt::ToolTipRole);
    QTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    const QPoint cell = view.visualRect(model.index(1, 0)).center();
    // Item views receive mouse and help events on their viewport, so both the position and the
    // target are the viewport's, at the centre of row 1's cell.
    QHelpEvent help(QEvent::ToolTip, cell, view.viewport()->mapToGlobal(cell));
    QApplication::sendEvent(view.viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), longText);
    QToolTip::hideText();
}

} // namespace

namespace {

// A date field typed over key by key, as a user does, then left.
void typeAndLeave(DateField& edit, const QString& text, QEvent::Type leaving)
{
    // Focus comes first, then selectAll, so the typed keys replace the whole current date rather
    // than being inserted into it.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &in);
    edit.selectAll();
    for (const QChar ch : text) {
        // Key code 0 with text makes each character arrive as plain typed text, one event per
        // character.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&edit, &key);
    }
    // Any leaving type other than FocusOut is taken to mean pressing Return.
    if (leaving == QEvent::FocusOut) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
    } else {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
    }
}

} // namespace

TEST(DateField, ADateThatIsNoCalendarDateIsRefusedNotChanged)
{
    ScriptedHost ui;
    struct Case {
        const char* typed;
        QEvent::Type leaving;
        bool refused;
    };
    const Case cases[] = {
        {"2026-02-30", QEvent::FocusOut, true},
        {"2026-02-30", QEvent::KeyPress, true},
        {"2026-03-31", QEvent::KeyPress, false},
        {"2026-03-31", QEvent::FocusOut, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh field on 2026-01-15, so a refusal can be checked as
        // leaving that date untouched.
        DateField edit(QDate(2026, 1, 15));
        typeAndLeave(edit, QString::fromLatin1(c.typed), c.leaving);
        if (!c.refused)
            EXPECT_EQ(edit.date(), QDate::fromString(QString::fromLatin1(c.typed), QStringLiteral("yyyy-MM-dd")))
                << c.typed;
        if (c.refused) {
            // For 2026-02-30 the field warns with kRefusal and keeps both its date and its shown
            // text at 2026-01-15, by either way of leaving.
            ui.expectWarning(DateField::kRefusal);
            EXPECT_EQ(edit.date(), QDate(2026, 1, 15)) << c.typed;
            EXPECT_EQ(edit.text(), QStringLiteral("2026-01-15")) << c.typed;
        }
        // Nothing else may remain in the host, so a refused date warns exactly once and an
        // accepted one not at all.
        ui.expectNothingMore();
    }
}

// A date typed as eight digits, the short way many users write it.
TEST(DateField, EightDigitsAreTheDateTheyNameAndNoDateIsRefused)
{
    ScriptedHost ui;
    struct Case {
        const char* typed;
        QEvent::Type leaving;
        QDate expected; // invalid: refused, the field keeps its date
    };
    const Case cases[] = {
        {"20261231", QEvent::KeyPress, QDate(2026, 12, 31)},
        {"20261231", QEvent::FocusOut, QDate(2026, 12, 31)},
        {"20240229", QEvent::FocusOut, QDate(2024, 2, 29)},
        {"20260230", QEvent::FocusOut, QDate()}, // no 30 February
        {"20261301", QEvent::KeyPress, QDate()}, // no month 13
        {"20260101", QEvent::KeyPress, QDate(2026, 1, 1)},
    };
    for (const Case& c : cases) {
        DateField edit(QDate(2026, 1, 15));
        typeAndLeave(edit, QString::fromLatin1(c.typed), c.leaving);
        if (c.expected.isValid()) {
            EXPECT_EQ(edit.date(), c.expected) << c.typed;
            // Accepted digits are shown back in the dashed form, e.g. "20261231" becomes
            // "2026-12-31"; the leap day 20240229 is accepted while 20260230 and 20261301 are
            // refused.
            EXPECT_EQ(edit.text(), c.expected.toString(QStringLiteral("yyyy-MM-dd"))) << c.typed;
        } else {
            ui.expectWarning(DateField::kRefusal);
            EXPECT_EQ(edit.date(), QDate(2026, 1, 15)) << c.typed;
            EXPECT_EQ(edit.text(), QStringLiteral("2026-01-15")) << c.typed;
        }
        ui.expectNothingMore();
    }
}
