#pragma once

// Small routines the screens share: text shown as "code)name", the fixed
// date and time texts stored in the database, amounts in words on printed
// bills and the quoting of values put into composed search conditions.

#include "data/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Combo boxes show partners, classes and the like as "12)Drinks": the code
// is TextBefore(text, ")"), the name TextAfter(text, ")"). Only the first
// separator counts, so a name may itself contain it. When the separator is
// missing (or empty) both give an empty string: a bare "Drinks" has no code,
// and returning the whole text as a code would look one up that is not there.
QString TextBefore(const QString& text, const QString& separator);
QString TextAfter(const QString& text, const QString& separator);

// The part of a screen's query before its condition, used to put a new
// condition on the same SELECT. Behaviour the screens were written against,
// kept as it is:
//  - the search is for the first "WHERE" in any letter case, anywhere, so a
//    column named NOWHERE is cut inside its name;
//  - the part returned is upper-cased (ASCII letters only; Chinese and other
//    text is left alone, so its length and meaning stay the same);
//  - a query without WHERE comes back exactly as given, not upper-cased.
QString SqlBeforeWhere(const QString& sql);

// Last day of the month `date` lies in. An invalid date gives an invalid one.
QDate LastDayOfMonth(const QDate& date);

// Whether typed text (blanks around it ignored) is a real calendar date in
// the program's format "yyyy-MM-dd". Month and day may also be written with
// one digit ("2024-3-5"), as people type them; the year needs four ASCII
// digits.
bool IsValidDate(const QString& text);

// The text stored in INPUTDATE/LASTDATE columns: "yyyy-MM-dd hh:mm:ss", or
// just "yyyy-MM-dd" when the time shows as 00:00:00 (milliseconds are not
// part of the text, so they do not count), which is how a date entered
// without a time has always been shown. An invalid value gives "".
QString FormatDateTime(const QDateTime& dateTime);
// FormatDateTime of the current local time.
QString NowText();

// Amount in Chinese capital numerals for printed bills, e.g. 100 →
// 壹佰零拾零元零角零分, -3 → 负叁元零角零分. The amount is first rounded to
// fen (half to even, as Decimal rounds everywhere); every digit is written
// with its unit and zeros are not merged, which is what the bill layouts
// expect. A value that rounds to 0.00 has no 负. The units reach 仟亿, i.e.
// twelve digits before the point; a larger amount gives an empty string,
// which a bill shows as a blank rather than a wrong number.
QString AmountInWords(const Decimal& amount);

// A value as an SQL string literal: 'O''Brien'. Every condition the screens
// compose from typed text goes through this, never through concatenation.
QString QuotedStr(const QString& value);
// The literal '%value%' for "contains" searches with LIKE. % and _ typed by
// the user stay wildcards, as users of the program expect.
QString QuotedLike(const QString& value);
