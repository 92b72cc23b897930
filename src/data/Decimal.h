#pragma once

// Money, quantities, prices and rates. The database keeps all of them as
// NUMERIC(18,4), i.e. a 64-bit integer count of ten-thousandths, so this class
// holds exactly that integer: a value read from a column, edited and written
// back can never pick up binary floating-point noise on the way.
//
// Rounding inside the program is half to even (multiplication, division,
// reading columns of a finer scale, parsing extra digits, roundedTo). Summing
// many rounded line amounts then does not drift upwards the way half-up does.
// Display at the program's formats rounds half away from zero instead, the
// way a shop calculator shows 0.125 as 0.13: that is what users check the
// screen and the printed bill against.
//
// Overflow is an error, never a wrap-around: a wrapped total would be a
// plausible-looking wrong number on an invoice.

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

class DecimalError : public std::runtime_error {
public:
    // The message is shown to the user as it is, so it is written in Chinese.
    explicit DecimalError(const QString& message);

    QString message() const;
};

class Decimal {
public:
    static constexpr int kScale = 4;
    static constexpr std::int64_t kOne = 10000;

    constexpr Decimal() noexcept = default;

    static constexpr Decimal fromRaw(std::int64_t units) noexcept { return Decimal(units); }
    static Decimal fromInt(std::int64_t whole);
    // value × 10^-scale, for 0 <= scale <= 18. Finer scales (a product of two
    // NUMERIC(18,4) columns comes back with scale 8) are rounded half to even;
    // a scale outside 0..18 or a result outside the range throws.
    static Decimal fromScaled(std::int64_t value, int scale);

    constexpr std::int64_t raw() const noexcept { return m_units; }

    Decimal operator+(Decimal rhs) const;
    Decimal operator-(Decimal rhs) const;
    Decimal operator-() const;
    Decimal operator*(Decimal rhs) const;
    Decimal operator/(Decimal rhs) const;

    // On a throw the left operand keeps its old value.
    Decimal& operator+=(Decimal rhs);
    Decimal& operator-=(Decimal rhs);
    Decimal& operator*=(Decimal rhs);
    Decimal& operator/=(Decimal rhs);

    constexpr std::strong_ordering operator<=>(const Decimal&) const noexcept = default;
    constexpr bool operator==(const Decimal&) const noexcept = default;

    constexpr bool isZero() const noexcept { return m_units == 0; }
    constexpr int sign() const noexcept { return (m_units > 0) - (m_units < 0); }
    Decimal abs() const;

    // Half to even at `decimals` places. Values above 4 change nothing (the
    // value has no more digits); values below 0 are treated as 0.
    Decimal roundedTo(int decimals) const;
    // The same, but half away from zero: the value format() shows, for a
    // caller that needs the number at display precision rather than the text.
    Decimal roundedHalfAway(int decimals) const;

    // Text typed by a user or read from an import. Blanks around the number,
    // a leading sign, thousands separators in correct groups of three and the
    // full-width forms Chinese input methods produce are accepted; more than
    // four decimals are rounded half to even. Anything else, including values
    // out of range, is rejected rather than guessed at.
    static std::optional<Decimal> tryParse(QStringView text);
    // As tryParse, but throws a DecimalError naming the text.
    static Decimal parse(QStringView text);

    // Shortest exact text: "12.5", "12", "-0.0001", "0".
    QString toString() const;
    // Exactly `decimals` (clamped to 0..4) fraction digits, no grouping,
    // rounded half to even. A value that rounds to zero is shown without a
    // minus sign.
    QString toFixed(int decimals) const;
    // Display in one of the program's formats "0.", "0.0" ... "0.0000",
    // rounded half away from zero; no minus sign on a shown zero.
    QString format(QStringView displayFormat) const;

    // Decimals shown by a display format: "0" or "0." → 0, "0.00" → 2, and so
    // on; more than four zeros after the dot still show 4. Text that is not
    // of this shape (a damaged setting, an empty string) shows 2, the usual
    // precision for money, rather than hiding or inventing digits.
    static int decimalsOf(QStringView displayFormat);

private:
    constexpr explicit Decimal(std::int64_t units) noexcept : m_units(units) {}

    std::int64_t m_units = 0;
};
