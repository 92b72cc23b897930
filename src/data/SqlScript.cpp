/*
 * Turns a script into statements and runs them. split() walks the text once, copying quoted
 * literals, quoted names and comments whole so that a ";" inside them never ends a statement, and
 * passes each piece to hasCode() so pieces holding only blanks and comments are dropped; run()
 * then executes the statements in order.
 */
#include "data/SqlScript.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace SqlScript {

namespace {

// True when the piece holds something besides blanks and comments.
bool hasCode(const QString& piece)
{
    const qsizetype n = piece.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = piece[i];
        if (c.isSpace())
            continue;
        // A "--" comment runs to the line end; this loop stops on the newline, which the for
        // loop's ++i then steps past.
        if (c == QLatin1Char('-') && i + 1 < n && piece[i + 1] == QLatin1Char('-')) {
            while (i < n && piece[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && piece[i + 1] == QLatin1Char('*')) {
            const qsizetype end = piece.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 1;
            continue;
        }
        return true;
    }
    return false;
}

} // namespace

QStringList split(const QString& script)
{
    QStringList out;
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto flush = [&] {
        if (hasCode(current))
            out << current.trimmed();
        current.clear();
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < n) {
                if (script[i] == c) {
                    // A doubled quote stands for one quote inside the literal, so 'it''s' stays
                    // one literal; an unclosed literal runs to the end of the script.
                    if (i + 1 < n && script[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            current += script.mid(start, i - start);
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const qsizetype start = i;
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            current += script.mid(start, i - start);
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment takes the rest of the script.
            const qsizetype stop = end < 0 ? n : end + 2;
            current += script.mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char(';')) {
            flush();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    // The text after the last ";" is a statement too, so a script need not end with ";".
    flush();
    return out;
}

void run(fb::Database& db, const QString& script)
{
    for (const QString& statement : split(script)) {
        // Each statement gets its own transaction; if one throws, the statements before it stay
        // committed.
        fb::Transaction tr(db);
        fb::execute(tr, statement);
        tr.commit();
    }
}

} // namespace SqlScript
