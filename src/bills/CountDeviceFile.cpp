#include "bills/CountDeviceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace CountDeviceFile {

namespace {

QString tooBigMessage()
{
    return QStringLiteral("文件太大：盘点机数据文件不能超过%1MB，请检查是否选错了文件。")
        .arg(kMaxFileBytes / (1024 * 1024));
}

// A byte order mark decides; else text that is valid UTF-8 is UTF-8, and
// anything else is GBK, which devices set up for Chinese Windows write.
std::optional<QString> decode(const QByteArray& bytes, QString& error)
{
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder(bytes); // the mark itself is skipped
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // GB18030 reads every GBK file the same and more.
    QStringDecoder gbk("GB18030");
    if (!gbk.isValid()) {
        error = QStringLiteral("文件不是UTF-8编码，而本机无法读取GBK编码的文件。请把文件另存为UTF-8编码后再导入。");
        return std::nullopt;
    }
    return gbk(bytes);
}

// Chinese input methods type full-width digits, commas and quotes; a device
// set up by hand may have written them. They read as their ASCII forms.
QString halfWidth(QStringView line)
{
    QString out(line.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            *p++ = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            *p++ = QLatin1Char(' ');
        else
            *p++ = c;
    }
    return out;
}

// Fields of one line. A field ends at the separator or at a blank or control
// character (TAB included), which are skipped; with TAB chosen a comma is
// skipped the same way, so a comma file reads under either choice. Only the
// chosen separator marks an empty field ("A,,5"). A field in double quotes
// keeps its blanks, and a doubled quote inside stands for one.
QStringList splitFields(QStringView line, QChar separator)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    const QChar alsoBlank = separator == QLatin1Char('\t') ? QLatin1Char(',') : QLatin1Char(' ');
    const auto isBlank = [alsoBlank](QChar c) { return c.unicode() <= 0x20 || c == alsoBlank; };
    const auto skipBlanks = [&] {
        while (i < n && isBlank(line[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString field;
        if (line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(line[i]) && line[i] != separator)
                ++i;
            field = line.sliced(start, i - start).toString();
        }
        fields << field;
        skipBlanks();
        if (i < n && line[i] == separator) {
            ++i;
            if (i == n)
                fields << QString(); // "123," has an empty second field
            skipBlanks();
        }
    }
    return fields;
}

// A field as quoted in a message: a whole binary file may be one "field".
QString shown(const QString& field)
{
    constexpr qsizetype kShown = 40;
    return field.size() > kShown ? field.left(kShown) + QStringLiteral("…") : field;
}

bool isBlankLine(QStringView line)
{
    for (QChar c : line)
        if (c.unicode() > 0x20 && c.unicode() != 0x3000)
            return false;
    return true;
}

QString notAPlainFile(const QString& path)
{
    return QStringLiteral("“%1”不是普通文件，请选择盘点机导出的文本文件。").arg(QDir::toNativeSeparators(path));
}

// Opens only a plain file. A pipe or a device would make a blocking open
// wait for a writer for ever, so the file is opened without waiting and
// what was opened is checked (not the name, which may have changed since).
bool openPlainFile(QFile& file, const QString& path, QString& error)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("无法打开文件“%1”：%2")
                    .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = notAPlainFile(path);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
#else
    if (!QFileInfo(path).isFile() && QFileInfo::exists(path)) {
        error = notAPlainFile(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
#endif
}

} // namespace

Result parse(const QByteArray& bytes, Separator separator, int room)
{
    Result result;
    const auto decoded = decode(bytes, result.error);
    if (!decoded)
        return result;
    const QStringView text(*decoded);
    const QChar sep = separator == Separator::Comma ? QLatin1Char(',') : QLatin1Char('\t');

    qsizetype pos = 0;
    int lineNumber = 0;
    while (pos < text.size() && static_cast<int>(result.rows.size()) < room) {
        // CRLF, LF and a lone CR all end a line.
        qsizetype end = pos;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        const QStringView line = text.sliced(pos, end - pos);
        pos = end + 1;
        if (end < text.size() && text[end] == QLatin1Char('\r') && pos < text.size() && text[pos] == QLatin1Char('\n'))
            ++pos;
        ++lineNumber;

        if (isBlankLine(line))
            continue;
        const QStringList fields = splitFields(halfWidth(line), sep);
        if (fields.size() < 2 || fields[0].isEmpty() || fields[1].isEmpty()) {
            result.error = QStringLiteral("第%1行缺少条形码或数量。").arg(lineNumber);
            return result;
        }
        const auto qty = Decimal::tryParse(fields[1]);
        if (!qty) {
            result.error =
                QStringLiteral("第%1行的数量不是合法的数字：%2").arg(QString::number(lineNumber), shown(fields[1]));
            return result;
        }
        result.rows.push_back({fields[0], *qty});
    }
    return result;
}

Result read(const QString& path, Separator separator, int room)
{
    Result result;
    QFile file(path);
    if (!openPlainFile(file, path, result.error))
        return result;
    // The size first, so a huge file is refused without reading it; the
    // capped read catches what reports no size (a pipe, a device).
    if (file.size() > kMaxFileBytes) {
        result.error = tooBigMessage();
        return result;
    }
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("读取文件“%1”失败：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return result;
    }
    if (bytes.size() > kMaxFileBytes) {
        result.error = tooBigMessage();
        return result;
    }
    return parse(bytes, separator, room);
}

} // namespace CountDeviceFile
