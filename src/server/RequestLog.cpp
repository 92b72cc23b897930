/*
 * Builds request and event lines and escapes control characters in them. Each line gets a
 * timestamp and is written and flushed under the mutex, so lines from different threads never
 * interleave.
 */
#include "server/RequestLog.h"

#include <QDateTime>
#include <QMutexLocker>

void RequestLog::request(const QString& peer, const QString& kind, const QString& accountSet, const QString& result)
{
    write(QStringLiteral("%1 %2 [%3] %4").arg(peer, kind, printable(accountSet), printable(result)));
}

void RequestLog::note(const QString& text)
{
    write(printable(text));
}

QString RequestLog::printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Only the Other_Control category is escaped. A newline (U+000A) becomes \x0a, so a
        // network-supplied name cannot start a new log line.
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void RequestLog::write(const QString& line)
{
    const QByteArray bytes =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line + u'\n').toUtf8();
    QMutexLocker lock(&mutex_);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out_);
    std::fflush(out_);
}
