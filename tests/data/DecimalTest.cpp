/*
 * Tests Decimal, a fixed-point number stored as a signed 64-bit count of 0.0001 units, so
 * Decimal::kOne is 10000 raw. The tests cover construction, the four operators with half-to-even
 * rounding, overflow and division by zero (both raise DecimalError), ordering, the two rounding
 * modes, parsing of typed input, formatting, and the error text. Most tables are written as
 * decimal text and go through dec(), so those tests also depend on Decimal::parse. The parsing
 * tests check raw units directly, so a fault in parse shows up there first.
 */
#include "data/Decimal.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

// Failure messages show the value as text instead of the object's bytes.
void PrintTo(const Decimal& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}

namespace {

// The two ends of the raw range. kMaxText and kMinText are these raw values with the last four
// digits moved after the point, for example 9223372036854775807 becomes 922337203685477.5807.
constexpr std::int64_t kMaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinRaw = std::numeric_limits<std::int64_t>::min();
const char* const kMaxText = "922337203685477.5807";
const char* const kMinText = "-922337203685477.5808";

// Tables are written as text for readability; parsing has its own tables
// below, with raw-unit expectations that do not depend on anything else.
Decimal dec(const char* text)
{
    // Uses the throwing parse, so a mistyped table entry raises DecimalError and fails the test
    // instead of quietly becoming some other value.
    return Decimal::parse(QString::fromUtf8(text));
}

// Converts to std::string so EXPECT_EQ can compare against string literals and print both sides
// readably.
std::string str(const QString& s)
{
    return s.toStdString();
}

// --- construction ----------------------------------------------------------

TEST(DecimalConstruction, DefaultIsZeroAndRawRoundTrips)
{
    // A default-constructed value is zero. fromRaw must keep every raw value unchanged, including
    // both ends of the range.
    EXPECT_EQ(Decimal().raw(), 0);
    for (std::int64_t raw : {std::int64_t(0), std::int64_t(1), std::int64_t(-1), kMaxRaw, kMinRaw})
        EXPECT_EQ(Decimal::fromRaw(raw).raw(), raw);
}

TEST(DecimalConstruction, FromInt)
{
    struct Case {
        std::int64_t whole;
        std::int64_t raw;
    };
    // fromInt multiplies the whole number by kOne (10000). For example, 123 becomes 1230000. The
    // largest accepted whole number, 922337203685477, becomes 9223372036854770000, which is just
    // under kMaxRaw.
    const Case cases[] = {
        {0, 0},
        {1, Decimal::kOne},
        {-1, -Decimal::kOne},
        {123, 1230000},
        {922337203685477, 9223372036854770000},
        {-922337203685477, -9223372036854770000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whole);
        EXPECT_EQ(Decimal::fromInt(c.whole).raw(), c.raw);
    }
}

TEST(DecimalConstruction, FromIntOutOfRangeThrows)
{
    // 922337203685478 × 10000 = 9223372036854780000, which is above kMaxRaw (9223372036854775807),
    // so fromInt throws instead of wrapping. The extreme int64 values fail the same way.
    for (std::int64_t whole : {std::int64_t(922337203685478), std::int64_t(-922337203685478), kMaxRaw, kMinRaw}) {
        SCOPED_TRACE(whole);
        EXPECT_THROW(Decimal::fromInt(whole), DecimalError);
    }
}

TEST(DecimalConstruction, FromScaled)
{
    struct Case {
        std::int64_t value;
        int scale;
        std::int64_t raw;
    };
    // fromScaled reads value × 10^-scale. Below scale 4 it multiplies by 10^(4-scale): 1234 at
    // scale 2 is 1234 × 100 = 123400. Above scale 4 it divides by 10^(scale-4) and rounds half to
    // even: 15000 at scale 8 is 1.5 units, which rounds to 2. kMaxRaw at scale 18 is 92233.72…
    // units, which rounds to 92234.
    const Case cases[] = {
        {12, 0, 120000},
        {-12, 0, -120000},
        {1234, 2, 123400},
        {-1234, 2, -123400},
        {5, 1, 5000},
        {12345, 4, 12345},
        {922337203685477580, 3, 9223372036854775800},
        // Scale 8 is what a product of two NUMERIC(18,4) columns comes back as.
        {123450000, 8, 12345},
        {5000, 8, 0},  // 0.00005: tie, to the even 0
        {15000, 8, 2}, // 0.00015: tie, up to the even 2
        {25000, 8, 2}, // 0.00025: tie, down to the even 2
        {35000, 8, 4},
        {-15000, 8, -2},
        {-5000, 8, 0},
        {5001, 8, 1}, // just above the tie
        {4999, 8, 0}, // just below it
        {12345678, 8, 1235},
        {5, 5, 0},
        {15, 5, 2},
        {kMaxRaw, 18, 92234},
        {kMinRaw, 18, -92234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " scale " << c.scale);
        EXPECT_EQ(Decimal::fromScaled(c.value, c.scale).raw(), c.raw);
    }
}

TEST(DecimalConstruction, FromScaledRejectsOutOfRangeValuesAndScales)
{
    struct Case {
        std::int64_t value;
        int scale;
    };
    // 922337203685477581 at scale 3 would need 9223372036854775810 raw, ten past the maximum.
    // Scales below 0 or above 18 are rejected whatever the value.
    const Case cases[] = {
        {kMaxRaw, 0}, {kMinRaw, 0}, {922337203685478, 0}, {922337203685477581, 3}, {-922337203685477581, 3},
        {1, -1},      {1, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " scale " << c.scale);
        EXPECT_THROW(Decimal::fromScaled(c.value, c.scale), DecimalError);
    }
}

// --- addition, subtraction, negation ---------------------------------------

TEST(DecimalAddSub, ExactResults)
{
    struct Case {
        const char* a;
        const char* b;
        const char* sum;
        const char* difference;
    };
    // Exact decimal units make 0.1 + 0.2 equal 0.3. The difference of max and min is given as
    // nullptr because it overflows; that case is covered in OverflowThrows.
    const Case cases[] = {
        {"1.2345", "2.0001", "3.2346", "-0.7656"},
        {"-5", "3", "-2", "-8"},
        {"0.0001", "-0.0001", "0", "0.0002"},
        {"0.1", "0.2", "0.3", "-0.1"},
        {kMaxText, "0", kMaxText, kMaxText},
        {kMaxText, kMinText, "-0.0001", nullptr},
        {"-0.0001", kMaxText, "922337203685477.5806", kMinText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(dec(c.a) + dec(c.b), dec(c.sum));
        // Only the difference column may be nullptr; every row has a sum.
        if (c.difference) {
            EXPECT_EQ(dec(c.a) - dec(c.b), dec(c.difference));
        }
    }
}

TEST(DecimalAddSub, OverflowThrows)
{
    struct Case {
        const char* a;
        char op;
        const char* b;
    };
    // Each case moves the result one unit or more past an end of the range. Subtracting kMinText
    // from 0 fails because +922337203685477.5808 has no raw form.
    const Case cases[] = {
        {kMaxText, '+', "0.0001"},  {kMinText, '+', "-0.0001"}, {kMaxText, '+', kMaxText}, {kMinText, '-', "0.0001"},
        {kMaxText, '-', "-0.0001"}, {"0", '-', kMinText},       {kMaxText, '-', kMinText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ' ' << c.op << ' ' << c.b);
        if (c.op == '+')
            EXPECT_THROW(dec(c.a) + dec(c.b), DecimalError);
        else
            EXPECT_THROW(dec(c.a) - dec(c.b), DecimalError);
    }
}

TEST(DecimalAddSub, NegationAndAbs)
{
    struct Case {
        const char* value;
        const char* negated;
        const char* abs;
        int sign;
    };
    // The sign column also gives isZero: only the row with sign 0 is zero.
    const Case cases[] = {
        {"0", "0", "0", 0},
        {"1.5", "-1.5", "1.5", 1},
        {"-0.0001", "0.0001", "0.0001", -1},
        {kMaxText, "-922337203685477.5807", kMaxText, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Decimal v = dec(c.value);
        EXPECT_EQ(-v, dec(c.negated));
        EXPECT_EQ(v.abs(), dec(c.abs));
        EXPECT_EQ(v.sign(), c.sign);
        EXPECT_EQ(v.isZero(), c.sign == 0);
    }

    // The one value whose negation does not fit.
    const Decimal min = Decimal::fromRaw(kMinRaw);
    // Negating kMinRaw would give 9223372036854775808, one more than kMaxRaw. So both unary minus
    // and abs throw, but sign still reports -1.
    EXPECT_THROW(-min, DecimalError);
    EXPECT_THROW(min.abs(), DecimalError);
    EXPECT_EQ(min.sign(), -1);
}

// --- multiplication and division -------------------------------------------

struct ArithmeticCase {
    const char* a;
    const char* b;
    const char* expected;
};

TEST(DecimalMultiply, RoundsHalfToEven)
{
    // The product of the raw values is divided by 10000 and rounded half to even. For example,
    // 0.0003 × 0.5 gives 3 × 5000 = 15000, which is 1.5 units and rounds to 2. Likewise 1.2345 ×
    // 1.2345 = 1.52399025 rounds to 1.5240.
    const ArithmeticCase cases[] = {
        {"0.0001", "0.5", "0"},      // 0.00005 → even 0
        {"0.0003", "0.5", "0.0002"}, // 0.00015 → even 2
        {"0.0005", "0.5", "0.0002"}, // 0.00025 → even 2
        {"0.0007", "0.5", "0.0004"},
        {"-0.0003", "0.5", "-0.0002"},
        {"-0.0001", "0.5", "0"},
        {"0.0001", "0.5001", "0.0001"}, // just above the tie
        {"0.0001", "0.4999", "0"},      // just below it
        {"0.1234", "0.0001", "0"},
        {"19.99", "3", "59.97"},
        {"1.2345", "1.2345", "1.524"}, // 1.52399025
        {"-1.5", "-2", "3"},
        {"12.5", "0", "0"},
        {"123456789.1234", "1000", "123456789123.4"},
        // The raw product (10^22) is far beyond 64 bits; the result is not.
        {"1000000", "100000000", "100000000000000"},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " × " << c.b);
        EXPECT_EQ(dec(c.a) * dec(c.b), dec(c.expected));
        // Swapping the operands must give the same result, so rounding cannot depend on operand
        // order.
        EXPECT_EQ(dec(c.b) * dec(c.a), dec(c.expected));
    }

    // 922337203685477.5807 × 0.5 = 461168601842738.79035, a tie at the
    // largest magnitude there is.
    EXPECT_EQ((Decimal::fromRaw(kMaxRaw) * dec("0.5")).raw(), 4611686018427387904);
}

TEST(DecimalMultiply, OverflowThrows)
{
    // 100000000 × 100000000 = 10^16, above the largest whole value of about 9.22 × 10^14. kMinText
    // × 1.0001 grows the magnitude past the negative end.
    const ArithmeticCase cases[] = {
        {kMaxText, "2", nullptr},
        {kMinText, "-1", nullptr},
        {kMinText, "1.0001", nullptr},
        {"100000000", "100000000", nullptr},
        {"-100000000", "100000000", nullptr},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " × " << c.b);
        EXPECT_THROW(dec(c.a) * dec(c.b), DecimalError);
    }
}

TEST(DecimalDivide, RoundsHalfToEven)
{
    // The result is rounded half to even on the fifth decimal. For example, 2 ÷ 3 = 0.66666…
    // becomes 0.6667, and the sign follows the usual rules. kMaxText ÷ kMaxText = 1 needs the
    // dividend scaled by 10^4 before dividing, which goes beyond 64 bits. kMinText ÷ 2 is exact:
    // raw -4611686018427387904.
    const ArithmeticCase cases[] = {
        {"1", "3", "0.3333"},
        {"2", "3", "0.6667"},
        {"-2", "3", "-0.6667"},
        {"2", "-3", "-0.6667"},
        {"-2", "-3", "0.6667"},
        {"0.0005", "10", "0"},      // 0.00005 → even 0
        {"0.0015", "10", "0.0002"}, // 0.00015 → even 2
        {"0.0025", "10", "0.0002"}, // 0.00025 → even 2
        {"0.0035", "10", "0.0004"},
        {"-0.0015", "10", "-0.0002"},
        {"0.0015", "-10", "-0.0002"},
        {"0.0001", "3", "0"},
        {"0.0002", "3", "0.0001"},
        {"10", "4", "2.5"},
        {"1", "0.0001", "10000"},
        {"100", "7", "14.2857"},
        {"0", "-7", "0"},
        {kMaxText, "1", kMaxText},
        {kMaxText, kMaxText, "1"},
        {kMinText, kMinText, "1"},
        {kMinText, "2", "-461168601842738.7904"},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " ÷ " << c.b);
        EXPECT_EQ(dec(c.a) / dec(c.b), dec(c.expected));
    }
}

TEST(DecimalDivide, OverflowAndDivisionByZeroThrow)
{
    // Dividing by 0.5 doubles the maximum, and dividing 922337203685477 by 0.1 multiplies it by
    // ten; both are out of range. Division by zero throws for every dividend, including 0.
    const ArithmeticCase cases[] = {
        {kMinText, "-1", nullptr}, {kMaxText, "0.5", nullptr}, {"922337203685477", "0.1", nullptr},
        {"1", "0", nullptr},       {"0", "0", nullptr},        {"-5", "0", nullptr},
        {kMinText, "0", nullptr},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " ÷ " << c.b);
        EXPECT_THROW(dec(c.a) / dec(c.b), DecimalError);
    }
}

// A failing compound assignment must throw DecimalError and leave its left operand with the value
// it had before.
TEST(DecimalCompoundAssignment, AppliesOrLeavesTheTargetUntouched)
{
    using Op = void (*)(Decimal&, Decimal);
    struct Case {
        const char* name;
        Op op;
        const char* a;
        const char* b;
        const char* expected;
    };
    // These lambdas capture nothing, so they convert to the plain function pointer Op and can sit
    // in the case table.
    const Op add = [](Decimal& x, Decimal y) { x += y; };
    const Op sub = [](Decimal& x, Decimal y) { x -= y; };
    const Op mul = [](Decimal& x, Decimal y) { x *= y; };
    const Op div = [](Decimal& x, Decimal y) { x /= y; };
    const Case cases[] = {
        {"+=", add, "1.5", "2.25", "3.75"},
        {"-=", sub, "1.5", "2.25", "-0.75"},
        {"*=", mul, "0.0003", "0.5", "0.0002"},
        {"/=", div, "2", "3", "0.6667"},
        // nullptr: the operation must throw and keep the old value.
        {"+=", add, kMaxText, "0.0001", nullptr},
        {"-=", sub, kMinText, "0.0001", nullptr},
        {"*=", mul, kMaxText, "2", nullptr},
        {"/=", div, "7", "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ' ' << c.name << ' ' << c.b);
        Decimal target = dec(c.a);
        if (c.expected) {
            c.op(target, dec(c.b));
            EXPECT_EQ(target, dec(c.expected));
        } else {
            // The cases with a nullptr expected value overflow or divide by zero, so the operation
            // must throw.
            EXPECT_THROW(c.op(target, dec(c.b)), DecimalError);
            // The target must still equal its starting value after the throw.
            EXPECT_EQ(target, dec(c.a));
        }
    }
}

// --- comparison --------------------------------------------------------------

TEST(DecimalCompare, OrdersByValue)
{
    // Listed in strictly increasing order, from the lowest raw value to the highest, with zero in
    // the middle.
    const Decimal ascending[] = {
        Decimal::fromRaw(kMinRaw), dec("-1"), dec("-0.0001"), Decimal(), dec("0.0001"), dec("0.5"), dec("1"),
        Decimal::fromRaw(kMaxRaw),
    };
    const int n = int(std::size(ascending));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            SCOPED_TRACE(testing::Message() << i << " vs " << j);
            // Every pair is checked against the order of its indices. So the three-way comparison,
            // equality and less-than must all agree with numeric order, including at both ends of
            // the range.
            EXPECT_EQ(ascending[i] <=> ascending[j], i <=> j);
            EXPECT_EQ(ascending[i] == ascending[j], i == j);
            EXPECT_EQ(ascending[i] < ascending[j], i < j);
        }
    }
}

// --- rounding ----------------------------------------------------------------

TEST(DecimalRounding, RoundedToIsHalfToEven)
{
    struct Case {
        const char* value;
        int decimals;
        const char* expected;
    };
    // roundedTo keeps the given number of decimals and breaks ties toward the even last digit. For
    // example, 0.125 to two decimals is a tie between 0.12 and 0.13, and it goes to 0.12. A result
    // that rounds to zero compares equal to plain zero.
    const Case cases[] = {
        {"2.5", 0, "2"},
        {"3.5", 0, "4"},
        {"-2.5", 0, "-2"},
        {"-3.5", 0, "-4"},
        {"0.5", 0, "0"},
        {"1.5", 0, "2"},
        {"2.5001", 0, "3"},
        {"-2.4999", 0, "-2"},
        {"0.25", 1, "0.2"},
        {"0.35", 1, "0.4"},
        {"-0.04", 1, "0"},
        {"0.125", 2, "0.12"},
        {"0.135", 2, "0.14"},
        {"0.1251", 2, "0.13"},
        {"-0.125", 2, "-0.12"},
        {"-0.135", 2, "-0.14"},
        {"1.2345", 3, "1.234"},
        {"1.2355", 3, "1.236"},
        {"0.0005", 3, "0"},
        {"-0.0015", 3, "-0.002"},
        {"1.2345", 4, "1.2345"},
        // Out-of-range precisions are clamped to 0..4.
        {"1.2345", 9, "1.2345"},
        {"2.5", -1, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_EQ(dec(c.value).roundedTo(c.decimals), dec(c.expected));
    }
}

TEST(DecimalRounding, RoundedHalfAwayTakesTiesAwayFromZero)
{
    struct Case {
        const char* value;
        int decimals;
        const char* expected;
    };
    // roundedHalfAway breaks ties away from zero whatever the digit before them. For example,
    // 0.995 to two decimals carries into the whole part and gives 1.
    const Case cases[] = {
        {"2.5", 0, "3"},
        {"3.5", 0, "4"},
        {"-2.5", 0, "-3"},
        {"0.5", 0, "1"},
        {"-0.5", 0, "-1"},
        {"2.4999", 0, "2"},
        {"-2.4999", 0, "-2"},
        {"9.5", 0, "10"},
        {"0.25", 1, "0.3"},
        {"-0.04", 1, "0"},
        {"0.125", 2, "0.13"},
        {"0.135", 2, "0.14"},
        {"-0.125", 2, "-0.13"},
        {"0.1249", 2, "0.12"},
        {"0.995", 2, "1"},
        {"1.2345", 3, "1.235"},
        {"-0.0005", 3, "-0.001"},
        {"1.2345", 4, "1.2345"},
        // Out-of-range precisions are clamped to 0..4.
        {"1.2345", 9, "1.2345"},
        {"2.5", -1, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_EQ(dec(c.value).roundedHalfAway(c.decimals), dec(c.expected));
    }
}

TEST(DecimalRounding, RoundingPastTheRangeThrows)
{
    struct Case {
        std::int64_t raw;
        int decimals;
    };
    // Rounding kMaxRaw to 0 decimals gives 922337203685478, which has no raw form. To 3 decimals
    // it gives 922337203685477.581, which needs raw 9223372036854775810. Both rounding modes throw
    // in these cases.
    const Case cases[] = {{kMaxRaw, 0}, {kMinRaw, 0}, {kMaxRaw, 3}, {kMinRaw, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << " to " << c.decimals);
        EXPECT_THROW(Decimal::fromRaw(c.raw).roundedTo(c.decimals), DecimalError);
        EXPECT_THROW(Decimal::fromRaw(c.raw).roundedHalfAway(c.decimals), DecimalError);
    }
    // At four decimals nothing is rounded, so even the maximum comes back unchanged.
    EXPECT_EQ(Decimal::fromRaw(kMaxRaw).roundedTo(4).raw(), kMaxRaw);
}

// --- parsing -----------------------------------------------------------------

TEST(DecimalParse, AcceptsTypedNumbers)
{
    struct Case {
        const char* text;
        std::int64_t raw;
    };
    // Surrounding blanks, a leading sign, a missing whole or fraction part, and leading zeros are
    // all accepted. Past the fourth decimal, every remaining digit decides the rounding. For
    // example, 1.2344999 is above the half and gives 12345. The last case is a tie between raw
    // 5806 and 5807 in the final digits, and it goes to the even one, kMaxRaw - 1.
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {"12", 120000},
        {"-3.5", -35000},
        {"+7", 70000},
        {"1.0000", 10000},
        {"0.0001", 1},
        {"  42  ", 420000},
        {"\t-1.25\n", -12500},
        {".5", 5000},
        {"5.", 50000},
        {"-.5", -5000},
        {"000123", 1230000},
        {"0000000000000000000000000000001.5", 15000},
        // Thousands separators, only in whole groups of three.
        {"1,234.50", 12345000},
        {"12,345,678", 123456780000},
        {"-1,234", -12340000},
        {"999", 9990000},
        {"922,337,203,685,477.5807", kMaxRaw},
        // Beyond four decimals: half to even on the fifth digit and the rest.
        {"1.23455", 12346},
        {"1.23445", 12344},
        {"1.234450000001", 12345},
        {"1.2344999", 12345},
        {"1.23444999", 12344},
        {"-1.23455", -12346},
        {"-0.00005", 0},
        {"0.00015", 2},
        {"0.00005000000000000000000001", 1},
        {"0.00005000000000000000000000", 0},
        // Full-width forms from Chinese input methods, and ideographic blanks.
        {"１２．５", 125000},
        {"－１，２３４．５", -12345000},
        {"＋３", 30000},
        {"\u3000８\u3000", 80000},
        {"1２.5０", 125000},
        // The very ends of the range.
        {"922337203685477.5807", kMaxRaw},
        {"-922337203685477.5808", kMinRaw},
        {"922337203685477.58065", kMaxRaw - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const std::optional<Decimal> parsed = Decimal::tryParse(text);
        // ASSERT ends the test on failure, so the next line never reads an empty optional.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->raw(), c.raw);
        // parse and tryParse must agree on every accepted input.
        EXPECT_EQ(Decimal::parse(text).raw(), c.raw);
    }
}

TEST(DecimalParse, RejectsEverythingElse)
{
    // Thousands separators are accepted only in the whole part, between complete groups of three
    // digits. The first group must not start with 0: 000123 parses, but 0,123 and 01,234 are
    // rejected. Exponents, hex, signs in odd places and blanks inside the number are all refused.
    const char* const rejected[] = {
        // Nothing to read.
        "",
        "   ",
        "\u3000",
        "+",
        "-",
        ".",
        "+.",
        "-.",
        "－",
        // Not numbers, or not plain ones.
        "abc",
        "12abc",
        "abc12",
        "1e5",
        "1E5",
        "0x10",
        "NaN",
        "inf",
        "１２a",
        "1.2.3",
        "1..2",
        "1.2.",
        "+-5",
        "--5",
        "5-",
        "5+",
        "(5)",
        // Blanks inside.
        "1 2",
        "- 5",
        "1. 5",
        "1, 234",
        "1\u30002",
        // Separators that are not thousands groups.
        "1,23",
        ",123",
        "1,,234",
        "1234,567",
        "1,234,56",
        "1,234,",
        "1,2345",
        "0,5",
        "1,5",
        "0,123",
        "01,234",
        "1.234,5",
        ",",
        "1,.5",
        // Out of range: rejected, never wrapped.
        "99999999999999999999",
        "-99999999999999999999",
        "922337203685478",
        "922337203685477.5808",
        "-922337203685477.5809",
        "922337203685477.58075",
        "100000000000000000000000000000000000000000000",
        // 2^124: times 10^4 it is 0 modulo 2^128, so any accumulator that
        // lets the whole part run on unchecked reads it as zero.
        "21267647932558653966460912964485513216",
    };
    for (const char* raw : rejected) {
        SCOPED_TRACE(raw);
        const QString text = QString::fromUtf8(raw);
        EXPECT_FALSE(Decimal::tryParse(text).has_value());
        // Each rejected text must make parse throw DecimalError. Any other exception escapes and
        // fails the test.
        try {
            Decimal::parse(text);
            ADD_FAILURE() << "parse accepted it";
        } catch (const DecimalError& e) {
            // The user must be able to see which entry was wrong.
            if (!text.trimmed().isEmpty()) {
                // The message must contain the text as entered. Inputs that are blank after
                // trimming are exempt, since there is nothing to quote.
                EXPECT_TRUE(e.message().contains(text)) << e.message().toStdString();
            }
        }
    }
}

TEST(DecimalParse, ErrorMessageQuotesTheText)
{
    try {
        Decimal::parse(u"abc");
        FAIL() << "parse accepted it";
    } catch (const DecimalError& e) {
        // message() and what() must carry the same text. The comparison is byte for byte in UTF-8,
        // so this source file must stay UTF-8 encoded.
        EXPECT_EQ(str(e.message()), "“abc”不是有效的数字。");
        EXPECT_EQ(std::string(e.what()), "“abc”不是有效的数字。");
    }
}

// --- formatting --------------------------------------------------------------

TEST(DecimalFormat, ToStringDropsTrailingZeros)
{
    struct Case {
        std::int64_t raw;
        const char* text;
    };
    // Trailing zeros are dropped only after the point. For example, 125000 raw prints as 12.5,
    // while 100000 prints as 10.
    const Case cases[] = {
        {123456, "12.3456"},
        {125000, "12.5"},
        {120000, "12"},
        {100000, "10"},
        {1000, "0.1"},
        {10, "0.001"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {0, "0"},
        {-123450000, "-12345"},
        {kMaxRaw, "922337203685477.5807"},
        {kMinRaw, "-922337203685477.5808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(str(Decimal::fromRaw(c.raw).toString()), c.text);
    }
}

TEST(DecimalFormat, ToFixed)
{
    struct Case {
        std::int64_t raw;
        int decimals;
        const char* text;
    };
    // toFixed rounds half to even. For example, 13.5 shows as 14, and -0.005 at two decimals ties
    // to zero and shows as 0.00 without a sign. Rounding kMaxRaw to 0 decimals gives
    // 922337203685478, beyond the raw range, so the text must be produced without building a
    // Decimal for it.
    const Case cases[] = {
        {125000, 2, "12.50"},
        {125000, 0, "12"},
        {135000, 0, "14"},
        {0, 3, "0.000"},
        {1, 0, "0"},
        {-40, 2, "0.00"}, // -0.004: no minus sign on a shown zero
        {-50, 2, "0.00"}, // -0.005: tie, to the even zero
        {-150, 2, "-0.02"},
        {12345, 4, "1.2345"},
        {12345, 7, "1.2345"}, // precision clamped to 4
        {15000, -2, "2"},     // and to 0
        // Rounded past the int64 range; display must still work.
        {kMaxRaw, 0, "922337203685478"},
        {kMinRaw, 0, "-922337203685478"},
        {kMaxRaw, 4, "922337203685477.5807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << " with " << c.decimals);
        EXPECT_EQ(str(Decimal::fromRaw(c.raw).toFixed(c.decimals)), c.text);
    }
}

TEST(DecimalFormat, DecimalsOfDisplayFormat)
{
    struct Case {
        const char* format;
        int decimals;
    };
    // A readable format is a run of zeros, optionally followed by a point and more zeros, with
    // surrounding blanks ignored. The number of zeros after the point is the precision, capped at
    // 4. Anything else, including a format with no digit before the point, gives 2.
    const Case cases[] = {
        {"0.", 0},
        {"0", 0},
        {"0.0", 1},
        {"0.00", 2},
        {"0.000", 3},
        {"0.0000", 4},
        {"00.000", 3},
        {" 0.00 ", 2},
        {"0.00000", 4},
        {"0.0000000000", 4},
        // Unreadable settings fall back to two decimals.
        {"", 2},
        {"abc", 2},
        {"#,##0.000", 2},
        {"0.0#", 2},
        {".000", 2},
        {"0,000", 2},
        {"0.000x", 2},
        {"0..0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Decimal::decimalsOf(QString::fromUtf8(c.format)), c.decimals);
    }
}

TEST(DecimalFormat, FormatRoundsHalfAwayFromZeroAtTheShownPrecision)
{
    struct Case {
        const char* value;
        const char* format;
        const char* text;
    };
    // format takes its precision from decimalsOf and rounds half away from zero. A garbage or
    // empty format therefore means two decimals: 1.235 shows as 1.24. A value that rounds to a
    // shown zero prints without a minus sign.
    const Case cases[] = {
        {"1234.5678", "0.", "1235"},
        // Ties go away from zero, whatever the digit before them.
        {"2.5", "0.", "3"},
        {"3.5", "0.", "4"},
        {"-2.5", "0.", "-3"},
        {"-3.5", "0.", "-4"},
        {"-0.5", "0.", "-1"},
        {"0.4999", "0.", "0"},
        {"5", "0", "5"},
        {"0.25", "0.0", "0.3"},
        {"0.35", "0.0", "0.4"},
        {"-0.25", "0.0", "-0.3"},
        {"-0.04", "0.0", "0.0"},
        {"12", "0.00", "12.00"},
        {"0.125", "0.00", "0.13"},
        {"-0.125", "0.00", "-0.13"},
        {"1.125", "0.00", "1.13"},
        {"1.135", "0.00", "1.14"},
        {"-1.125", "0.00", "-1.13"},
        {"-1.135", "0.00", "-1.14"},
        {"1.1249", "0.00", "1.12"},
        {"-0.004", "0.00", "0.00"}, // no minus sign on a shown zero
        {"-0.005", "0.00", "-0.01"},
        {"0.0005", "0.000", "0.001"},
        {"0.0015", "0.000", "0.002"},
        {"-0.0025", "0.000", "-0.003"},
        {"-0.0001", "0.0000", "-0.0001"},
        {"7", "0.0000", "7.0000"},
        // A tie that carries into the whole part.
        {"0.995", "0.00", "1.00"},
        {"-0.995", "0.00", "-1.00"},
        {"9.5", "0.", "10"},
        {"99.95", "0.0", "100.0"},
        {"1.2346", "0.00000", "1.2346"},
        {"1.235", "garbage", "1.24"},
        {"1.225", "", "1.23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " as " << c.format);
        EXPECT_EQ(str(dec(c.value).format(QString::fromUtf8(c.format))), c.text);
    }

    // What a bill line shows for 2.25 × 0.5 at two decimals.
    EXPECT_EQ(str((dec("2.25") * dec("0.5")).format(u"0.00")), "1.13");
    // The ends of the range still display, one past the largest whole value.
    EXPECT_EQ(str(Decimal::fromRaw(kMaxRaw).format(u"0.")), "922337203685478");
    // kMinRaw rounds to -922337203685478 for display even though that whole value cannot be
    // stored.
    EXPECT_EQ(str(Decimal::fromRaw(kMinRaw).format(u"0.")), "-922337203685478");
}

TEST(DecimalFormat, FormatShowsTheValueOfRoundedHalfAway)
{
    // For every value and for each precision from 0 to 4, the text that format shows must parse
    // back to what roundedHalfAway returns.
    for (const char* value : {"0.125", "-0.125", "0.995", "9.5", "2.5", "-2.5", "1.2345", "0"}) {
        for (int decimals = 0; decimals <= 4; ++decimals) {
            SCOPED_TRACE(testing::Message() << value << " to " << decimals);
            // "0." for no decimals, otherwise "0." followed by that many zeros. For example, 2
            // decimals gives "0.00".
            const QString fmt = decimals == 0 ? QStringLiteral("0.") : QStringLiteral("0.") + QString(decimals, u'0');
            EXPECT_EQ(dec(value).roundedHalfAway(decimals), Decimal::parse(dec(value).format(fmt)));
        }
    }
}

TEST(DecimalFormat, PrintedTextParsesBackToTheSameValue)
{
    // Each printed form shows all four decimals or drops only zeros, so nothing is rounded and
    // parsing the text must return the exact raw value, including both ends of the range.
    for (std::int64_t raw : {std::int64_t(0), std::int64_t(1), std::int64_t(-1), std::int64_t(125000),
                             std::int64_t(-98765432101234), kMaxRaw, kMinRaw}) {
        SCOPED_TRACE(raw);
        const Decimal value = Decimal::fromRaw(raw);
        EXPECT_EQ(Decimal::parse(value.toString()), value);
        EXPECT_EQ(Decimal::parse(value.toFixed(4)), value);
        EXPECT_EQ(Decimal::parse(value.format(u"0.0000")), value);
    }
}

// --- errors ------------------------------------------------------------------

TEST(DecimalErrorText, WhatIsUtf8OfTheMessage)
{
    // The message mixes full-width and other non-ASCII characters, so what() matches only if it
    // returns the UTF-8 bytes of message().
    const QString message = QStringLiteral("不能除以零：１ ÷ 0。");
    const DecimalError error(message);
    EXPECT_EQ(str(error.message()), str(message));
    EXPECT_EQ(std::string(error.what()), message.toUtf8().toStdString());
}

} // namespace
