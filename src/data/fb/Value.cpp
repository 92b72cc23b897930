/*
 * Implements Value's reading conversions. Each one switches on the variant's kind, returns the
 * neutral value for NULL, and converts the kinds that have a defined mapping. Every other kind
 * goes to cannotConvert, which throws fb::Error naming the value and the target type. toString
 * handles every kind, and cannotConvert uses it to show the offending value.
 */
#include "data/fb/Value.h"

#include "data/fb/Error.h"

namespace fb {

namespace {
// [[noreturn]] lets a switch branch end with this call and needs no return after it.
[[noreturn]] void cannotConvert(const Value& v, const char* target)
{
    throw Error(QStringLiteral("无法把值“%1”转换为%2。").arg(v.toString(), QString::fromUtf8(target)));
}
} // namespace

int64_t Value::toInt() const
{
    // Text is trimmed before parsing, so " 42 " reads as 42. Double, date and byte kinds throw.
    switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Int: return std::get<int64_t>(data_);
    case Kind::Bool: return std::get<bool>(data_) ? 1 : 0;
    case Kind::Decimal: {
        const ::Decimal d = std::get<::Decimal>(data_);
        // A Decimal converts only when it is whole. raw() is scaled by kOne, so any remainder is a
        // fraction: 3.00 gives 3, while 2.50 throws instead of being truncated.
        if (d.raw() % ::Decimal::kOne != 0)
            cannotConvert(*this, "整数");
        return d.raw() / ::Decimal::kOne;
    }
    case Kind::Text: {
        bool ok = false;
        const qlonglong v = std::get<QString>(data_).trimmed().toLongLong(&ok);
        if (!ok)
            cannotConvert(*this, "整数");
        return v;
    }
    default: cannotConvert(*this, "整数");
    }
}

::Decimal Value::toDecimal() const
{
    // Int converts exactly. Bool, Double, date and byte kinds throw here.
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Int: return ::Decimal::fromInt(std::get<int64_t>(data_));
    case Kind::Decimal: return std::get<::Decimal>(data_);
    case Kind::Text: {
        // Text goes through Decimal::tryParse, and an empty optional means the text is not a
        // number.
        const auto parsed = ::Decimal::tryParse(std::get<QString>(data_));
        if (!parsed)
            cannotConvert(*this, "数值");
        return *parsed;
    }
    default: cannotConvert(*this, "数值");
    }
}

bool Value::toBool() const
{
    // Text is not read as a truth value, so the text "true" throws. Only Null, Bool, Int and
    // Decimal are handled.
    switch (kind()) {
    case Kind::Null: return false;
    case Kind::Bool: return std::get<bool>(data_);
    case Kind::Int: return std::get<int64_t>(data_) != 0;
    case Kind::Decimal: return !std::get<::Decimal>(data_).isZero();
    default: cannotConvert(*this, "逻辑值");
    }
}

QDate Value::toDate() const
{
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Date: return std::get<QDate>(data_);
    case Kind::Timestamp: return std::get<QDateTime>(data_).date();
    case Kind::Text: {
        // Only the ISO form yyyy-MM-dd is accepted after trimming; anything else gives an invalid
        // date and throws.
        const QDate d = QDate::fromString(std::get<QString>(data_).trimmed(), Qt::ISODate);
        if (!d.isValid())
            cannotConvert(*this, "日期");
        return d;
    }
    default: cannotConvert(*this, "日期");
    }
}

QTime Value::toTime() const
{
    // A plain Date has no time part and throws here, as Text does.
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Time: return std::get<QTime>(data_);
    case Kind::Timestamp: return std::get<QDateTime>(data_).time();
    default: cannotConvert(*this, "时间");
    }
}

QDateTime Value::toDateTime() const
{
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Timestamp: return std::get<QDateTime>(data_);
    // A date becomes a timestamp at midnight; a plain Time throws.
    case Kind::Date: return QDateTime(std::get<QDate>(data_), QTime(0, 0));
    default: cannotConvert(*this, "时间");
    }
}

QString Value::toString() const
{
    // Every kind has a branch, so this conversion never throws. Dates and times use fixed formats
    // that do not depend on the locale.
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Int: return QString::number(std::get<int64_t>(data_));
    case Kind::Decimal: return std::get<::Decimal>(data_).toString();
    case Kind::Bool: return std::get<bool>(data_) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Date: return std::get<QDate>(data_).toString(QStringLiteral("yyyy-MM-dd"));
    case Kind::Time: return std::get<QTime>(data_).toString(QStringLiteral("hh:mm:ss"));
    case Kind::Timestamp: return std::get<QDateTime>(data_).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case Kind::Text: return std::get<QString>(data_);
    // Bytes are read as UTF-8 text.
    case Kind::Bytes: return QString::fromUtf8(std::get<QByteArray>(data_));
    // Seventeen significant digits are enough to read back the same double.
    case Kind::Double: return QString::number(std::get<double>(data_), 'g', 17);
    }
    return {};
}

QByteArray Value::toBytes() const
{
    // Text converts to its UTF-8 bytes. Numbers, dates and booleans throw.
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Bytes: return std::get<QByteArray>(data_);
    case Kind::Text: return std::get<QString>(data_).toUtf8();
    default: cannotConvert(*this, "二进制数据");
    }
}

double Value::toDouble() const
{
    // Decimal values throw here rather than turning into binary floating point.
    switch (kind()) {
    case Kind::Null: return 0.0;
    case Kind::Double: return std::get<double>(data_);
    case Kind::Int: return static_cast<double>(std::get<int64_t>(data_));
    default: cannotConvert(*this, "浮点数");
    }
}

} // namespace fb
