#include "data/Decimal.h"

#include <QByteArray>

#include <algorithm>
#include <limits>

namespace {

// Products of two raw values need up to 126 bits, and the dividend of a
// division is scaled by kOne before dividing; 128 bits hold both exactly.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

constexpr std::int64_t kPow10[] = {
    1LL,
    10LL,
    100LL,
    1000LL,
    10000LL,
    100000LL,
    1000000LL,
    10000000LL,
    100000000LL,
    1000000000LL,
    10000000000LL,
    100000000000LL,
    1000000000000LL,
    10000000000000LL,
    100000000000000LL,
    1000000000000000LL,
    10000000000000000LL,
    100000000000000000LL,
    1000000000000000000LL,
};
constexpr int kMaxScale = 18;

// n / d rounded half to even; d must be positive. |2r| < 2d stays far inside
// 128 bits for every divisor used here (at most 2^64).
Wide divideHalfEven(Wide n, Wide d)
{
    Wide q = n / d;
    const Wide r = n % d;
    if (r == 0)
        return q;
    const Wide twiceRemainder = (r < 0 ? -r : r) * 2;
    if (twiceRemainder > d || (twiceRemainder == d && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return q;
}

// n / d rounded half away from zero; d must be positive.
Wide divideHalfAway(Wide n, Wide d)
{
    Wide q = n / d;
    const Wide r = n % d;
    if ((r < 0 ? -r : r) * 2 >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

bool fitsInt64(Wide v)
{
    return v >= kMin && v <= kMax;
}

// Plain text of v × 10^-decimals. Rounded display values can lie just beyond
// the int64 range (the largest value shown with no decimals), hence Wide.
QString scaledToText(Wide v, int decimals)
{
    const bool negative = v < 0;
    UWide magnitude = negative ? UWide(0) - UWide(v) : UWide(v);

    // 39 digits cover 2^128; one for the dot, one for the sign.
    char buffer[48];
    char* out = buffer + sizeof buffer;
    int written = 0;
    do {
        *--out = char('0' + int(magnitude % 10));
        magnitude /= 10;
        ++written;
        if (written == decimals)
            *--out = '.';
    } while (magnitude != 0 || written <= decimals);
    if (negative)
        *--out = '-';
    return QString::fromLatin1(out, buffer + sizeof buffer - out);
}

enum class Rounding { HalfEven, HalfAway };

// raw rounded to `decimals` (clamped to 0..4), counted in units of 10^-decimals.
Wide roundedUnits(std::int64_t raw, int decimals, Rounding rounding = Rounding::HalfEven)
{
    decimals = std::clamp(decimals, 0, Decimal::kScale);
    const Wide divisor = kPow10[Decimal::kScale - decimals];
    return rounding == Rounding::HalfEven ? divideHalfEven(raw, divisor) : divideHalfAway(raw, divisor);
}

Decimal roundedValue(Decimal value, int decimals, Rounding rounding)
{
    decimals = std::clamp(decimals, 0, Decimal::kScale);
    const Wide units = roundedUnits(value.raw(), decimals, rounding) * kPow10[Decimal::kScale - decimals];
    if (!fitsInt64(units))
        throw DecimalError(QStringLiteral("数值 %1 保留 %2 位小数后超出范围。").arg(value.toString()).arg(decimals));
    return Decimal::fromRaw(std::int64_t(units));
}

[[noreturn]] void throwOverflow(Decimal a, QStringView op, Decimal b)
{
    throw DecimalError(QStringLiteral("计算结果超出范围：%1 %2 %3。").arg(a.toString(), op.toString(), b.toString()));
}

// Chinese input methods in full-width mode produce these for digits and
// number punctuation; users rarely notice, so they count as the ASCII ones.
char16_t normalized(QChar qc)
{
    const char16_t c = qc.unicode();
    if (c >= u'０' && c <= u'９')
        return char16_t(u'0' + (c - u'０'));
    switch (c) {
    case u'．': return u'.';
    case u'，': return u',';
    case u'－': return u'-';
    case u'＋': return u'+';
    default: return c;
    }
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

enum class ParseStatus { Ok, Blank, Invalid, OutOfRange };

struct ParseResult {
    ParseStatus status;
    std::int64_t units;
};

ParseResult parseUnits(QStringView text)
{
    qsizetype pos = 0;
    qsizetype end = text.size();
    while (pos < end && text[pos].isSpace())
        ++pos;
    while (end > pos && text[end - 1].isSpace())
        --end;
    if (pos == end)
        return {ParseStatus::Blank, 0};

    bool negative = false;
    if (const char16_t c = normalized(text[pos]); c == u'+' || c == u'-') {
        negative = c == u'-';
        ++pos;
    }

    // Once the whole part passes this bound the value is out of range
    // whatever follows; accumulation stops there so it cannot overflow.
    constexpr Wide kWholeLimit = Wide(kMax / Decimal::kOne) + 1;
    Wide whole = 0;
    bool wholeTooLarge = false;
    int wholeDigits = 0;
    bool grouped = false;
    int groupDigits = 0;
    bool groupLeadingZero = false;
    for (; pos < end; ++pos) {
        const char16_t c = normalized(text[pos]);
        if (isDigit(c)) {
            if (groupDigits == 0 && wholeDigits == 0)
                groupLeadingZero = c == u'0';
            ++wholeDigits;
            ++groupDigits;
            if (!wholeTooLarge) {
                whole = whole * 10 + (c - u'0');
                wholeTooLarge = whole > kWholeLimit;
            }
        } else if (c == u',') {
            // The first group holds 1 to 3 digits and every later one exactly
            // 3. "0,5" or "1,5" is more likely a decimal comma than a
            // thousands separator, and reading it as 5 or 15 would silently
            // multiply the amount, so such text is refused.
            const bool badGroup = grouped ? groupDigits != 3 : groupDigits == 0 || groupDigits > 3 || groupLeadingZero;
            if (badGroup)
                return {ParseStatus::Invalid, 0};
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    if (grouped && groupDigits != 3)
        return {ParseStatus::Invalid, 0};

    // The first four fraction digits are kept; the rest only decide the
    // rounding: the fifth digit, and whether anything non-zero follows it.
    Wide fraction = 0;
    int fractionDigits = 0;
    int roundingDigit = 0;
    bool nonZeroAfterRoundingDigit = false;
    if (pos < end && normalized(text[pos]) == u'.') {
        for (++pos; pos < end; ++pos) {
            const char16_t c = normalized(text[pos]);
            if (!isDigit(c))
                return {ParseStatus::Invalid, 0};
            const int digit = c - u'0';
            if (fractionDigits < Decimal::kScale)
                fraction = fraction * 10 + digit;
            else if (fractionDigits == Decimal::kScale)
                roundingDigit = digit;
            else if (digit != 0)
                nonZeroAfterRoundingDigit = true;
            ++fractionDigits;
        }
    }
    if (pos != end || (wholeDigits == 0 && fractionDigits == 0))
        return {ParseStatus::Invalid, 0};
    if (wholeTooLarge)
        return {ParseStatus::OutOfRange, 0};

    for (int i = fractionDigits; i < Decimal::kScale; ++i)
        fraction *= 10;
    Wide units = whole * Decimal::kOne + fraction;
    if (roundingDigit > 5 || (roundingDigit == 5 && (nonZeroAfterRoundingDigit || units % 2 != 0)))
        ++units;
    if (negative)
        units = -units;
    if (!fitsInt64(units))
        return {ParseStatus::OutOfRange, 0};
    return {ParseStatus::Ok, std::int64_t(units)};
}

} // namespace

DecimalError::DecimalError(const QString& message) : std::runtime_error(message.toUtf8().toStdString()) {}

QString DecimalError::message() const
{
    return QString::fromUtf8(what());
}

Decimal Decimal::fromInt(std::int64_t whole)
{
    std::int64_t units = 0;
    if (__builtin_mul_overflow(whole, kOne, &units))
        throw DecimalError(QStringLiteral("整数 %1 超出了金额和数量能表示的范围。").arg(whole));
    return Decimal(units);
}

Decimal Decimal::fromScaled(std::int64_t value, int scale)
{
    if (scale < 0 || scale > kMaxScale)
        throw DecimalError(QStringLiteral("不支持 %1 位小数的数值（只支持 0 到 %2 位）。").arg(scale).arg(kMaxScale));
    if (scale > kScale)
        return Decimal(std::int64_t(divideHalfEven(value, kPow10[scale - kScale])));
    std::int64_t units = 0;
    if (__builtin_mul_overflow(value, kPow10[kScale - scale], &units))
        throw DecimalError(QStringLiteral("数值 %1（%2 位小数）超出了能表示的范围。").arg(value).arg(scale));
    return Decimal(units);
}

Decimal Decimal::operator+(Decimal rhs) const
{
    std::int64_t units = 0;
    if (__builtin_add_overflow(m_units, rhs.m_units, &units))
        throwOverflow(*this, u"+", rhs);
    return Decimal(units);
}

Decimal Decimal::operator-(Decimal rhs) const
{
    std::int64_t units = 0;
    if (__builtin_sub_overflow(m_units, rhs.m_units, &units))
        throwOverflow(*this, u"-", rhs);
    return Decimal(units);
}

Decimal Decimal::operator-() const
{
    if (m_units == kMin)
        throw DecimalError(QStringLiteral("数值 %1 取负后超出范围。").arg(toString()));
    return Decimal(-m_units);
}

Decimal Decimal::operator*(Decimal rhs) const
{
    const Wide units = divideHalfEven(Wide(m_units) * rhs.m_units, kOne);
    if (!fitsInt64(units))
        throwOverflow(*this, u"×", rhs);
    return Decimal(std::int64_t(units));
}

Decimal Decimal::operator/(Decimal rhs) const
{
    if (rhs.m_units == 0)
        throw DecimalError(QStringLiteral("不能除以零：%1 ÷ 0。").arg(toString()));
    Wide dividend = Wide(m_units) * kOne;
    Wide divisor = rhs.m_units;
    if (divisor < 0) {
        dividend = -dividend;
        divisor = -divisor;
    }
    const Wide units = divideHalfEven(dividend, divisor);
    if (!fitsInt64(units))
        throwOverflow(*this, u"÷", rhs);
    return Decimal(std::int64_t(units));
}

Decimal& Decimal::operator+=(Decimal rhs)
{
    return *this = *this + rhs;
}

Decimal& Decimal::operator-=(Decimal rhs)
{
    return *this = *this - rhs;
}

Decimal& Decimal::operator*=(Decimal rhs)
{
    return *this = *this * rhs;
}

Decimal& Decimal::operator/=(Decimal rhs)
{
    return *this = *this / rhs;
}

Decimal Decimal::abs() const
{
    return m_units < 0 ? -*this : *this;
}

Decimal Decimal::roundedTo(int decimals) const
{
    return roundedValue(*this, decimals, Rounding::HalfEven);
}

Decimal Decimal::roundedHalfAway(int decimals) const
{
    return roundedValue(*this, decimals, Rounding::HalfAway);
}

std::optional<Decimal> Decimal::tryParse(QStringView text)
{
    const ParseResult result = parseUnits(text);
    if (result.status != ParseStatus::Ok)
        return std::nullopt;
    return Decimal(result.units);
}

Decimal Decimal::parse(QStringView text)
{
    const ParseResult result = parseUnits(text);
    switch (result.status) {
    case ParseStatus::Ok: return Decimal(result.units);
    case ParseStatus::Blank: throw DecimalError(QStringLiteral("请输入数字。"));
    case ParseStatus::OutOfRange: throw DecimalError(QStringLiteral("“%1”超出了能表示的范围。").arg(text));
    case ParseStatus::Invalid: break;
    }
    throw DecimalError(QStringLiteral("“%1”不是有效的数字。").arg(text));
}

QString Decimal::toString() const
{
    int decimals = kScale;
    std::int64_t units = m_units;
    while (decimals > 0 && units % 10 == 0) {
        units /= 10;
        --decimals;
    }
    return scaledToText(units, decimals);
}

QString Decimal::toFixed(int decimals) const
{
    decimals = std::clamp(decimals, 0, kScale);
    return scaledToText(roundedUnits(m_units, decimals), decimals);
}

QString Decimal::format(QStringView displayFormat) const
{
    // Not through roundedHalfAway: the largest values round to just beyond
    // the range, and display must still show them.
    const int decimals = decimalsOf(displayFormat);
    return scaledToText(roundedUnits(m_units, decimals, Rounding::HalfAway), decimals);
}

int Decimal::decimalsOf(QStringView displayFormat)
{
    constexpr int kFallback = 2;
    const QStringView f = displayFormat.trimmed();
    qsizetype pos = 0;
    while (pos < f.size() && f[pos] == u'0')
        ++pos;
    if (pos == 0)
        return kFallback;
    if (pos == f.size())
        return 0;
    if (f[pos] != u'.')
        return kFallback;
    int zeros = 0;
    for (++pos; pos < f.size() && f[pos] == u'0'; ++pos)
        ++zeros;
    if (pos != f.size())
        return kFallback;
    return std::min(zeros, kScale);
}
