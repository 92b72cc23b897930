/*
 * Rewrites SQL with ":name" parameters into positional "?" form in one left-to-right pass, copying
 * string literals, quoted identifiers and both comment styles unchanged so that colons and markers
 * inside them are never taken as parameters.
 */
#include "data/fb/NamedParams.h"

namespace fb {

namespace {
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
} // namespace

NamedParams NamedParams::parse(const QString& sql)
{
    NamedParams out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Starts at the opening quote; a doubled quote is copied and the literal goes on, and a
    // literal that never closes runs to the end of the text.
    auto copyQuoted = [&](QChar quote) {
        // copy through the closing quote; a doubled quote is an escaped one
        out.sql += sql[i++];
        while (i < n) {
            const QChar c = sql[i++];
            out.sql += c;
            if (c == quote) {
                if (i < n && sql[i] == quote) {
                    out.sql += sql[i++];
                    continue;
                }
                break;
            }
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            copyQuoted(c);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The newline itself is left for the main loop to copy.
            while (i < n && sql[i] != QLatin1Char('\n'))
                out.sql += sql[i++];
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // A block comment that never closes is copied to the end of the text.
            const qsizetype stop = end < 0 ? n : end + 2;
            out.sql += sql.mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])
                   && (i == 0 || !isNamePart(sql[i - 1]))) {
            // A colon counts only after a non-name character: "WHERE C = :sCode" becomes "WHERE C
            // = ?" with name SCODE, while "x:y" is copied as it stands.
            qsizetype j = i + 1;
            while (j < n && isNamePart(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // A plain marker gets an empty name, so names keeps one entry per "?".
            out.names << QString();
            out.sql += c;
            ++i;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace fb
