/*
 * Turns report field values into display text. reportNumber brings integer, decimal and finite
 * floating values into Decimal, the floating ones by way of fixed text with Decimal::kScale
 * decimals. reportValueText then formats numbers through formatReportNumber when the element's
 * format passes isNumberFormat. Otherwise it formats dates and times with the format as a Qt
 * pattern, and gives fixed text for booleans, NULL and the other kinds.
 */
#include "reports/engine/ReportValueText.h"

#include <algorithm>
#include <cmath>

std::optional<Decimal> reportNumber(const fb::Value& value)
{
    switch (value.kind()) {
    case fb::Value::Kind::Int:
    case fb::Value::Kind::Decimal: return value.toDecimal();
    case fb::Value::Kind::Double: {
        const double d = value.toDouble();
        // NaN and infinities have no Decimal, so they count as not a number, and reportValueText
        // shows them through the value's own toString.
        if (!std::isfinite(d))
            return std::nullopt;
        return Decimal::tryParse(QString::number(d, 'f', Decimal::kScale));
    }
    default: return std::nullopt;
    }
}

bool isNumberFormat(QStringView format)
{
    // "0.00" and "#,##0" pass. "." has no digit and fails, as do "yyyy" and "0.0.0".
    if (format.isEmpty() || format.count(u'.') > 1)
        return false;
    bool digit = false;
    for (const QChar c : format) {
        if (c == u'0' || c == u'#')
            digit = true;
        else if (c != u',' && c != u'.')
            return false;
    }
    return digit;
}

QString formatReportNumber(const Decimal& value, QStringView format)
{
    if (!isNumberFormat(format))
        return value.toString();
    const qsizetype dot = format.indexOf(u'.');
    // Every character after the dot counts as a decimal: "#,##0.00" gives 2 and "0.#" gives 1.
    const int decimals = dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
    // Rounded as the screens show the figure (half away from zero), at most
    // four places, the values' own precision.
    const QString display = QStringLiteral("0.") + QString(std::min(decimals, Decimal::kScale), u'0');
    QString text = value.format(display);
    if (!format.contains(u','))
        return text;
    // Commas go only into the integer part, every three digits back from the dot, so "1234567.89"
    // becomes "1,234,567.89". The sign is taken off first and put back afterwards, so "-123" does
    // not become "-,123".
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    qsizetype end = text.indexOf(u'.');
    if (end < 0)
        end = text.size();
    for (qsizetype at = end - 3; at > 0; at -= 3)
        text.insert(at, u',');
    return negative ? QStringLiteral("-") + text : text;
}

QString reportValueText(const fb::Value& value, QStringView format)
{
    if (const std::optional<Decimal> number = reportNumber(value))
        return isNumberFormat(format) ? formatReportNumber(*number, format) : number->toString();
    // A number format on a date or time is ignored, and the default pattern is used instead.
    const bool dateFormat = !format.isEmpty() && !isNumberFormat(format);
    switch (value.kind()) {
    case fb::Value::Kind::Null: return {};
    case fb::Value::Kind::Bool: return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case fb::Value::Kind::Date:
        return value.toDate().toString(dateFormat ? format.toString() : QStringLiteral("yyyy-MM-dd"));
    case fb::Value::Kind::Time:
        return value.toTime().toString(dateFormat ? format.toString() : QStringLiteral("hh:mm:ss"));
    case fb::Value::Kind::Timestamp:
        return value.toDateTime().toString(dateFormat ? format.toString() : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case fb::Value::Kind::Bytes: return {};
    default: return value.toString();
    }
}
