#include "framework/DateField.h"

#include "common/Common.h"
#include "common/UiHost.h"

#include <QKeyEvent>
#include <QRegularExpression>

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

bool DateField::refuseTypedText()
{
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
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && refuseTypedText()) {
        selectAll();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}
