#include "app/SqlTool.h"

#include "data/DataSet.h"
#include "data/UnitDm.h"
#include "data/fb/Statement.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <optional>
#include <stdexcept>

#include <iconv.h>

namespace SqlTool {

namespace {

// GB18030 covers GBK and every code point, so the conversion only fails on
// bytes that are not text at all.
std::optional<QString> fromGb18030(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray out(bytes.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    char* dst = out.data();
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    const std::size_t result = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return QString::fromUtf8(out);
}

} // namespace

QString updateCommand(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& line : text.split(lineBreak))
        if (!line.trimmed().isEmpty())
            lines << line;
    // Line breaks, not spaces, between the lines: a "--" comment then ends
    // where it ended in the text box instead of swallowing the rest.
    return lines.join(QLatin1Char('\n'));
}

void runQuery(Tdm& dm, const QString& sql, DataSet& result)
{
    DataSet query(sql);
    query.open(dm.db());
    result = std::move(query);
}

void runUpdate(Tdm& dm, const QString& sql)
{
    fb::Transaction tr(dm.db());
    fb::execute(tr, sql);
    tr.commit();
}

QString readScriptFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    if (const auto gb = fromGb18030(bytes))
        return *gb;
    return text; // what can be read, with replacement marks where it cannot
}

} // namespace SqlTool
