#pragma once

// The pinyin short code (拼音简码) stored as IMCODE of goods, partners and
// employees and used to name exported worksheets: "商品资料" -> "SPZL".
// The screens all pass flags 2 and maxLen 255; the other bits give codes
// of whole syllables or with punctuation kept.

#include <QByteArray>
#include <QString>

// Bit values of the flags argument.
enum PinyinCodeFlag : int {
    // Whole syllables ("BEIJING") instead of initials ("BJ").
    kPinyinWholeSyllables = 1,
    // "?" for a character that has no mapping, so the code still shows
    // where it was; without this bit such characters leave nothing.
    kPinyinMarkUnmapped = 2,
    // Keep single-byte characters other than letters and digits
    // (punctuation, blanks) instead of dropping them.
    kPinyinKeepOther = 4,
};

// The code of `text`, at most maxLen characters (none for maxLen <= 0).
//
// The text is taken in its GBK (code page 936) form, as glibc's iconv makes
// it, and scanned as MakePinyinCodeFromGbk does. A character GBK cannot
// encode (an emoji, an ideograph added to Unicode after GBK) counts as a
// character without a mapping: "?" with kPinyinMarkUnmapped, nothing
// otherwise. That is one "?" per Unicode character, so an emoji stored as
// a surrogate pair gives a single "?".
QString MakePinyinCode(const QString& text, int flags, int maxLen);

// The same scan over bytes already in GBK form, malformed ones included:
//  - a byte below 0x81, or one followed by a byte below 0x40 or by nothing,
//    is a single-byte character: ASCII letters and digits upper-cased, the
//    rest dropped unless kPinyinKeepOther (0x80, GBK's euro sign, is kept
//    as "€"; a stray byte from 0x81 up is no character and is kept as
//    U+FFFD);
//  - 0xA2xx numbered forms give the digits of their number;
//  - 0xA3xx full-width ASCII letters and digits give themselves, letters in
//    the case they have;
//  - 0xA6xx Greek letters give their Latin transliteration (θ -> "TH");
//  - every other pair gives the upper-cased pinyin initial (or syllable) of
//    the one fixed reading the character has in PinyinTable.inc.
QString MakePinyinCodeFromGbk(const QByteArray& gbk, int flags, int maxLen);
