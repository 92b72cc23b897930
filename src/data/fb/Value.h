#pragma once

#include "data/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace fb {

// One field or parameter value. NUMERIC columns arrive as Decimal, exactly;
// doubles exist only for FLOAT/DOUBLE PRECISION results, never for money.
class Value {
public:
    enum class Kind { Null, Int, Decimal, Bool, Date, Time, Timestamp, Text, Bytes, Double };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : data_(static_cast<int64_t>(v)) {}
    Value(long v) : data_(static_cast<int64_t>(v)) {}
    Value(long long v) : data_(static_cast<int64_t>(v)) {}
    Value(::Decimal v) : data_(v) {}
    Value(bool v) : data_(v) {}
    Value(const QDate& v) : data_(v) {}
    Value(const QTime& v) : data_(v) {}
    Value(const QDateTime& v) : data_(v) {}
    Value(const QString& v) : data_(v) {}
    Value(const char* utf8) : data_(QString::fromUtf8(utf8)) {}
    Value(const QByteArray& bytes) : data_(bytes) {}
    Value(double v) : data_(v) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Conversions used by readers. NULL reads as 0, false, an invalid date or
    // empty text, as the screens expect; a value that cannot be converted
    // (text that is no number, say) throws fb::Error.
    int64_t toInt() const;
    ::Decimal toDecimal() const;
    bool toBool() const;
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    QString toString() const;
    QByteArray toBytes() const;
    double toDouble() const;

    bool operator==(const Value& other) const = default;

private:
    std::variant<std::monostate, int64_t, ::Decimal, bool, QDate, QTime, QDateTime, QString, QByteArray, double> data_;
};

} // namespace fb
