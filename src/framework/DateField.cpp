#include "framework/DateField.h"

#include "common/Common.h"
#include "common/UiHost.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

DateField::DateField(QWidget* parent) : DateField(QDate::currentDate(), parent) {}

DateField::DateField(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    before_ = date;
}

const QString DateField::kRefusal = QStringLiteral("输入的日期无效，请重新输入。");

QValidator::State DateField::validate(QString& input, int& pos) const
{
    const QValidator::State state = QDateEdit::validate(input, pos);
    // A digit the field cannot take means the typed date is none (day 30 of
    // February, month 13); a later digit it takes starts over.
    static const QRegularExpression dateLike(QStringLiteral("^[0-9-]+$"));
    if (state == QValidator::Invalid && dateLike.match(input.trimmed()).hasMatch())
        refused_ = true;
    else if (state == QValidator::Acceptable && input.trimmed() != text().trimmed())
        refused_ = false;
    return state;
}

void DateField::showFree(const QString& text)
{
    // Out of the field's sight: it would complete or undo the text at once.
    const QSignalBlocker quiet(lineEdit());
    const QValidator* check = lineEdit()->validator();
    lineEdit()->setValidator(nullptr);
    lineEdit()->setText(text);
    lineEdit()->setValidator(check);
}

bool DateField::takeFreeText()
{
    if (!free_)
        return false;
    free_ = false;
    const QString text = lineEdit()->text().trimmed();
    static const QRegularExpression compact(QStringLiteral("^[0-9]{8}$"));
    static const QRegularExpression dashed(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    QDate typed;
    if (compact.match(text).hasMatch())
        typed = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    else if (dashed.match(text).hasMatch())
        typed = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (typed.isValid() && typed >= minimumDate() && typed <= maximumDate()) {
        setDate(typed);
        refused_ = false;
    } else {
        refused_ = true;
    }
    return true;
}

bool DateField::refuseTypedText()
{
    takeFreeText();
    if (!refused_ || telling_)
        return false;
    refused_ = false;
    telling_ = true;
    setDate(before_);
    ShowWarning(kRefusal);
    telling_ = false;
    return true;
}

void DateField::focusInEvent(QFocusEvent* event)
{
    before_ = date();
    refused_ = false;
    free_ = false;
    QDateEdit::focusInEvent(event);
}

void DateField::focusOutEvent(QFocusEvent* event)
{
    refuseTypedText();
    QDateEdit::focusOutEvent(event);
    before_ = date();
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    // A digit over the whole text starts the date anew as plain text, so that
    // it may be typed with or without its dashes (2026-12-31, 20261231); it
    // is read when the field is left or Enter is pressed.
    const QString typed = event->text();
    const bool dateChar = typed.size() == 1 && (typed.at(0).isDigit() || typed.at(0) == QLatin1Char('-'));
    if (!free_ && dateChar && typed.at(0).isDigit() && lineEdit()->hasSelectedText()
        && lineEdit()->selectedText() == lineEdit()->text()) {
        free_ = true;
        showFree(QString());
    }
    if (free_ && (dateChar || event->key() == Qt::Key_Backspace)) {
        QString text = lineEdit()->text();
        if (event->key() == Qt::Key_Backspace)
            text.chop(1);
        else if (text.size() < 10)
            text += typed;
        showFree(text);
        event->accept();
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && refuseTypedText()) {
        selectAll();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}
