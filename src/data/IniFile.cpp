#include "data/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>
#include <utility>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

bool isComment(QStringView trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

[[noreturn]] void reject(const char* what, QStringView text)
{
    throw std::invalid_argument(std::string(what) + ": " + text.toString().toStdString());
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

IniFile::Line IniFile::parseLine(QByteArray raw)
{
    Line line;
    const QString text = QString::fromUtf8(raw);
    line.raw = std::move(raw);
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty() || isComment(trimmed))
        return line;
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        if (close > 0) {
            line.kind = Line::Section;
            line.name = trimmed.mid(1, close - 1).trimmed().toString();
        }
        return line;
    }
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq > 0) {
        const QStringView key = trimmed.left(eq).trimmed();
        if (!key.isEmpty()) {
            line.kind = Line::Entry;
            line.name = key.toString();
            line.value = trimmed.mid(eq + 1).trimmed().toString();
        }
    }
    return line;
}

bool IniFile::load()
{
    m_lines.clear();
    m_bom = false;
    m_crlf = false;

    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    if (data.startsWith(kBom)) {
        m_bom = true;
        data.remove(0, kBom.size());
    }
    const qsizetype firstBreak = data.indexOf('\n');
    m_crlf = firstBreak > 0 && data.at(firstBreak - 1) == '\r';

    QList<QByteArray> parts = data.split('\n');
    // The piece after the last line break is empty for a file that ends with
    // one; it is not a line of its own.
    if (!parts.isEmpty() && parts.constLast().isEmpty())
        parts.removeLast();
    m_lines.reserve(parts.size());
    for (QByteArray& part : parts) {
        if (part.endsWith('\r'))
            part.chop(1);
        m_lines.push_back(parseLine(std::move(part)));
    }
    return true;
}

std::optional<std::size_t> IniFile::findEntry(QStringView section, QStringView key) const
{
    // Entries above the first header belong to the nameless section.
    bool inSection = section.isEmpty();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Line::Section)
            inSection = sameName(line.name, section);
        else if (inSection && line.kind == Line::Entry && sameName(line.name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::insertPosition(QStringView section) const
{
    std::size_t begin = 0;
    if (!section.isEmpty()) {
        std::size_t header = 0;
        while (header < m_lines.size()
               && !(m_lines[header].kind == Line::Section && sameName(m_lines[header].name, section)))
            ++header;
        if (header == m_lines.size())
            return std::nullopt;
        begin = header + 1;
    }
    // Right after the section's last entry: blank lines and comments that
    // follow it usually separate or introduce the next section.
    std::size_t pos = begin;
    for (std::size_t i = begin; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i) {
        if (m_lines[i].kind != Line::Other)
            pos = i + 1;
    }
    return pos;
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    if (const auto i = findEntry(section, key))
        return m_lines[*i].value;
    return std::nullopt;
}

void IniFile::setValue(QStringView section, QStringView key, const QString& value)
{
    // Anything the reader would trim, split or take for another kind of line
    // would not be found again under the same name.
    if (hasLineBreak(section) || section.contains(u']') || section.trimmed() != section)
        reject("invalid INI section name", section);
    if (key.isEmpty() || hasLineBreak(key) || key.contains(u'=') || key.trimmed() != key || isComment(key)
        || key.startsWith(u'['))
        reject("invalid INI key", key);
    if (hasLineBreak(value))
        reject("INI value with a line break", value);

    const QByteArray encoded = value.toUtf8();
    if (const auto i = findEntry(section, key)) {
        // Keep the line's own spelling of the key and its spacing around '='.
        const QByteArray& old = m_lines[*i].raw;
        qsizetype cut = old.indexOf('=') + 1;
        while (cut < old.size() && (old.at(cut) == ' ' || old.at(cut) == '\t'))
            ++cut;
        m_lines[*i] = parseLine(old.left(cut) + encoded);
        return;
    }

    const QByteArray entry = key.toUtf8() + '=' + encoded;
    if (const auto pos = insertPosition(section)) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(*pos), parseLine(entry));
        return;
    }
    m_lines.push_back(parseLine('[' + section.toUtf8() + ']'));
    m_lines.push_back(parseLine(entry));
}

void IniFile::save()
{
    const QByteArray lineEnd = m_crlf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray out;
    if (m_bom)
        out += kBom;
    for (const Line& line : m_lines)
        out += line.raw + lineEnd;

    const QString shownPath = QDir::toNativeSeparators(m_path);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("无法保存设置文件 %1：%2").arg(shownPath, file.errorString()));
    // Set on the temporary file before it replaces the old one, so the
    // password is never readable by others, not even for a moment, and an
    // older file that was readable by everyone is tightened as well.
    if (file.write(out) != out.size() || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !file.commit())
        fail(QStringLiteral("无法保存设置文件 %1：%2").arg(shownPath, file.errorString()));
}

void IniFile::writeValue(const QString& path, QStringView section, QStringView key, const QString& value)
{
    IniFile ini(path);
    if (!ini.load())
        fail(QStringLiteral("无法读取设置文件 %1").arg(QDir::toNativeSeparators(path)));
    ini.setValue(section, key, value);
    ini.save();
}
