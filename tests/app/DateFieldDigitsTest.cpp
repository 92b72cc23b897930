// A date typed as eight digits, the short way many users write it.

#include "framework/DateField.h"
#include "support/ScriptedHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Drives the field as a user would: focus arrives by Tab and selectAll makes the typing replace
// the shown date. Each character is sent as its own key press carrying only text, with key code 0.
// Losing focus ends the entry when leaving is FocusOut; any other value ends it with Return.
void typeAndLeave(DateField& edit, const QString& text, QEvent::Type leaving)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &in);
    edit.selectAll();
    for (const QChar ch : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&edit, &key);
    }
    if (leaving == QEvent::FocusOut) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
    } else {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
    }
}

TEST(DateFieldDigits, EightDigitsAreTheDateTheyNameAndNoDateIsRefused)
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
        // Each case gets a fresh field starting on 2026-01-15, so a refused entry can be checked
        // against that known date and no case inherits another's state.
        DateField edit(QDate(2026, 1, 15));
        typeAndLeave(edit, QString::fromLatin1(c.typed), c.leaving);
        if (c.expected.isValid()) {
            EXPECT_EQ(edit.date(), c.expected) << c.typed;
            // An accepted date is shown rewritten as yyyy-MM-dd, e.g. typed "20240229" must read
            // "2024-02-29".
            EXPECT_EQ(edit.text(), c.expected.toString(QStringLiteral("yyyy-MM-dd"))) << c.typed;
        } else {
            // A refused date must raise the field's refusal warning, and the field's date and text
            // must stay as they were.
            ui.expectWarning(DateField::kRefusal);
            EXPECT_EQ(edit.date(), QDate(2026, 1, 15)) << c.typed;
            EXPECT_EQ(edit.text(), QStringLiteral("2026-01-15")) << c.typed;
        }
        // Checked after every case, so an accepted date that still warns, or a second message,
        // fails the case.
        ui.expectNothingMore();
    }
}

} // namespace
