#include "common/Common.h"

#include <QRegularExpression>
#include <QTime>

#include <array>

QString TextBefore(const QString& text, const QString& separator)
{
    if (separator.isEmpty())
        return QString();
    const qsizetype pos = text.indexOf(separator);
    return pos < 0 ? QString() : text.left(pos);
}

QString TextAfter(const QString& text, const QString& separator)
{
    if (separator.isEmpty())
        return QString();
    const qsizetype pos = text.indexOf(separator);
    return pos < 0 ? QString() : text.mid(pos + separator.size());
}

QString SqlBeforeWhere(const QString& sql)
{
    // QString::toUpper would also change letters such as ß into two, which
    // would move the position found below away from the text it belongs to.
    QString upper = sql;
    for (QChar& c : upper) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - (u'a' - u'A')));
    }
    const qsizetype pos = upper.indexOf(QLatin1String("WHERE"));
    if (pos < 0)
        return sql;
    upper.truncate(pos);
    return upper;
}

QDate LastDayOfMonth(const QDate& date)
{
    if (!date.isValid())
        return QDate();
    return QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1);
}

bool IsValidDate(const QString& text)
{
    // [0-9] rather than \d: Qt matches \d against every Unicode digit, and
    // full-width digits would then pass here but not where the text is used.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()).isValid();
}

QString FormatDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QTime time = dateTime.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return dateTime.toString(QStringLiteral("yyyy-MM-dd"));
    return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString NowText()
{
    return FormatDateTime(QDateTime::currentDateTime());
}

QString AmountInWords(const Decimal& amount)
{
    static const std::array<QString, 10> kDigits = {
        QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"), QStringLiteral("叁"), QStringLiteral("肆"),
        QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"), QStringLiteral("捌"), QStringLiteral("玖"),
    };
    // From the right: two for the fraction, 元, then eleven more integer places.
    static const std::array<QString, 14> kUnits = {
        QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"), QStringLiteral("拾"), QStringLiteral("佰"),
        QStringLiteral("仟"), QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
        QStringLiteral("亿"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
    };

    // Rounded to fen as the figure beside the words is shown (half away from
    // zero). Through the text rather than abs(): abs() of the most negative
    // value throws, and format() already drops the minus of a shown zero.
    QString fixed = amount.format(u"0.00");
    const bool negative = fixed.startsWith(u'-');
    if (negative)
        fixed.remove(0, 1);
    fixed.remove(u'.');
    if (fixed.size() > qsizetype(kUnits.size()))
        return QString();

    QString words;
    qsizetype unit = 0;
    for (qsizetype i = fixed.size() - 1; i >= 0; --i, ++unit)
        words.prepend(kDigits[fixed[i].digitValue()] + kUnits[unit]);
    if (negative)
        words.prepend(QStringLiteral("负"));
    return words;
}

QString QuotedStr(const QString& value)
{
    QString quoted = value;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString QuotedLike(const QString& value)
{
    return QuotedStr(u'%' + value + u'%');
}
