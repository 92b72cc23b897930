#include "common/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Excel's limits for one worksheet; a reference beyond them means a
// damaged file, and refusing it keeps a bad "XFD1048576" from making us
// allocate a million rows.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

enum class FileKind { Xlsx, Xls };

// ---------------------------------------------------------------------------
// Numbers as decimal digits. Stored values are rounded and shown from their
// digits, never through a double, so "0.0005999999999999999" shows as
// "0.0006" under General and 2.675 as "2.68" under "0.00", as in Excel.

struct Digits {
    bool negative = false;
    QString digits;        // significant digits, no leading or trailing zeros
    int integerDigits = 0; // value = 0.<digits> x 10^integerDigits

    bool isZero() const { return digits.isEmpty(); }
};

std::optional<Digits> ParseNumber(QStringView text)
{
    static const QRegularExpression shape(
        QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,6}))?$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed().toString());
    if (!match.hasMatch() || (match.capturedLength(2) == 0 && match.capturedLength(3) == 0))
        return std::nullopt;
    Digits result;
    result.negative = match.capturedView(1) == u"-";
    result.digits = match.captured(2) + match.captured(3);
    result.integerDigits = static_cast<int>(match.capturedLength(2)) + match.captured(4).toInt();
    while (result.digits.startsWith(QLatin1Char('0'))) {
        result.digits.remove(0, 1);
        --result.integerDigits;
    }
    while (result.digits.endsWith(QLatin1Char('0')))
        result.digits.chop(1);
    if (result.digits.isEmpty())
        result.integerDigits = 0;
    // Far beyond any double: not a number a spreadsheet could hold, and
    // showing it in full would take megabytes.
    if (std::abs(result.integerDigits) > 400)
        return std::nullopt;
    return result;
}

// Keeps the first `keep` digits, rounding half away from zero.
void KeepDigits(Digits& value, int keep)
{
    if (keep >= value.digits.size())
        return;
    if (keep < 0) {
        value.digits.clear();
        value.integerDigits = 0;
        return;
    }
    const bool up = value.digits.at(keep) >= QLatin1Char('5');
    value.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && value.digits.at(i) == QLatin1Char('9')) {
            value.digits[i] = QLatin1Char('0');
            --i;
        }
        if (i >= 0) {
            value.digits[i] = QChar(value.digits.at(i).unicode() + 1);
        } else {
            value.digits.prepend(QLatin1Char('1'));
            ++value.integerDigits;
        }
    }
    while (value.digits.endsWith(QLatin1Char('0')))
        value.digits.chop(1);
    if (value.digits.isEmpty())
        value.integerDigits = 0;
}

QString Fixed(const Digits& value, int decimals, bool grouping)
{
    QString whole;
    if (value.integerDigits <= 0) {
        whole = QStringLiteral("0");
    } else {
        whole = value.digits.left(value.integerDigits);
        whole += QString(value.integerDigits - whole.size(), QLatin1Char('0'));
    }
    if (grouping) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString fraction;
    if (decimals > 0) {
        if (value.integerDigits < 0)
            fraction = QString(-value.integerDigits, QLatin1Char('0')) + value.digits;
        else
            fraction = value.digits.mid(value.integerDigits);
        fraction = fraction.left(decimals);
        fraction += QString(decimals - fraction.size(), QLatin1Char('0'));
    }
    QString text = (value.negative && !value.isZero()) ? QStringLiteral("-") : QString();
    text += whole;
    if (decimals > 0)
        text += QLatin1Char('.') + fraction;
    return text;
}

QString General(Digits value)
{
    KeepDigits(value, 15);
    if (value.isZero())
        return QStringLiteral("0");
    if (value.integerDigits > 21 || value.integerDigits < -9) {
        const int exponent = value.integerDigits - 1;
        QString text = value.negative ? QStringLiteral("-") : QString();
        text += value.digits.at(0);
        if (value.digits.size() > 1)
            text += QLatin1Char('.') + value.digits.mid(1);
        text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        text += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
        return text;
    }
    const int decimals = std::max(0, static_cast<int>(value.digits.size()) - value.integerDigits);
    return Fixed(value, decimals, false);
}

// The shown text of a stored number under `format`. Only the plain formats
// a price list or stock list uses are rendered; anything else shows the
// value as General would, which is what an import needs from it anyway.
QString ShownNumber(const Digits& value, const QString& format)
{
    static const QRegularExpression plain(QStringLiteral("^(#,##)?0(?:\\.(0+))?(%?)$"));
    const QRegularExpressionMatch match = plain.match(format);
    if (!match.hasMatch())
        return General(value);
    Digits shown = value;
    const bool percent = match.capturedLength(3) > 0;
    if (percent && !shown.isZero())
        shown.integerDigits += 2;
    const int decimals = static_cast<int>(match.capturedLength(2));
    KeepDigits(shown, shown.integerDigits + decimals);
    QString text = Fixed(shown, decimals, match.capturedLength(1) > 0);
    if (percent)
        text += QLatin1Char('%');
    return text;
}

SheetCell NumberCell(const QString& stored, const QString& format)
{
    SheetCell cell;
    const std::optional<Digits> value = ParseNumber(stored);
    if (!value) {
        // Not a number after all: keep what is there rather than lose it.
        cell.kind = SheetCellKind::Text;
        cell.text = stored;
        return cell;
    }
    cell.kind = SheetCellKind::Number;
    cell.number = stored.trimmed();
    cell.format = format;
    cell.text = ShownNumber(*value, format);
    return cell;
}

// ---------------------------------------------------------------------------

void PutCell(SheetData& sheet, int row, int column, SheetCell cell)
{
    if (cell.kind == SheetCellKind::Empty)
        return;
    if (sheet.rows.size() <= static_cast<std::size_t>(row))
        sheet.rows.resize(row + 1);
    auto& cells = sheet.rows[row];
    if (cells.size() <= static_cast<std::size_t>(column))
        cells.resize(column + 1);
    cells[column] = std::move(cell);
}

QString Damaged(const QString& detail)
{
    return QStringLiteral("文件已损坏（%1）。").arg(detail);
}

// ---------------------------------------------------------------------------
// The zip container of .xlsx files, read with zlib. (QuaZip cannot be used:
// it exports its own minizip under the standard names, and libxlsxwriter,
// which writes through the system minizip, would call those and crash.)
//
// Entries are found through the central directory, so data descriptors and
// junk before the archive do not matter. Only what spreadsheets use is
// supported: stored and deflated entries, ZIP64 sizes, no encryption, one
// disk. Every offset and size is checked against the file before use.

// A part larger than this is not a spreadsheet anyone imports; refusing it
// keeps a damaged or hostile size field from making us allocate it.
constexpr quint64 kMaxPartSize = quint64(1) << 30;

quint16 Le16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<quint16>(static_cast<uchar>(bytes[at]) | static_cast<uchar>(bytes[at + 1]) << 8);
}

quint32 Le32(const QByteArray& bytes, qsizetype at)
{
    return static_cast<quint32>(Le16(bytes, at)) | static_cast<quint32>(Le16(bytes, at + 2)) << 16;
}

quint64 Le64(const QByteArray& bytes, qsizetype at)
{
    return static_cast<quint64>(Le32(bytes, at)) | static_cast<quint64>(Le32(bytes, at + 4)) << 32;
}

class ZipArchive {
public:
    bool open(const QString& file, QString* reason)
    {
        m_file.setFileName(file);
        if (!m_file.open(QIODevice::ReadOnly)) {
            *reason = QStringLiteral("无法打开文件（%1）。").arg(m_file.errorString());
            return false;
        }
        m_size = static_cast<quint64>(m_file.size());
        const QString broken = Damaged(QStringLiteral("不是完整的 .xlsx 压缩包"));

        // The end record is in the last 22 bytes plus a comment of up to
        // 65535 bytes.
        const quint64 tailSize = std::min<quint64>(m_size, 22 + 65535);
        const QByteArray tail = readAt(m_size - tailSize, tailSize);
        qsizetype end = -1;
        for (qsizetype i = tail.size() - 22; i >= 0; --i) {
            if (Le32(tail, i) == 0x06054b50) {
                end = i;
                break;
            }
        }
        if (end < 0 || Le16(tail, end + 4) != 0 || Le16(tail, end + 6) != 0) {
            *reason = broken;
            return false;
        }
        quint64 count = Le16(tail, end + 10);
        quint64 directorySize = Le32(tail, end + 12);
        quint64 directoryOffset = Le32(tail, end + 16);
        if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
            // ZIP64: a locator right before the end record points to the
            // ZIP64 end record.
            const quint64 endPosition = m_size - tailSize + static_cast<quint64>(end);
            if (endPosition < 20) {
                *reason = broken;
                return false;
            }
            const QByteArray locator = readAt(endPosition - 20, 20);
            if (locator.size() != 20 || Le32(locator, 0) != 0x07064b50) {
                *reason = broken;
                return false;
            }
            const QByteArray record = readAt(Le64(locator, 8), 56);
            if (record.size() != 56 || Le32(record, 0) != 0x06064b50) {
                *reason = broken;
                return false;
            }
            count = Le64(record, 32);
            directorySize = Le64(record, 40);
            directoryOffset = Le64(record, 48);
        }
        if (directoryOffset > m_size || directorySize > m_size - directoryOffset || directorySize > kMaxPartSize) {
            *reason = broken;
            return false;
        }

        const QByteArray directory = readAt(directoryOffset, directorySize);
        qsizetype at = 0;
        for (quint64 i = 0; i < count; ++i) {
            if (at + 46 > directory.size() || Le32(directory, at) != 0x02014b50) {
                *reason = broken;
                return false;
            }
            Entry entry;
            entry.flags = Le16(directory, at + 8);
            entry.method = Le16(directory, at + 10);
            entry.crc = Le32(directory, at + 16);
            entry.packedSize = Le32(directory, at + 20);
            entry.size = Le32(directory, at + 24);
            const qsizetype nameLength = Le16(directory, at + 28);
            const qsizetype extraLength = Le16(directory, at + 30);
            const qsizetype commentLength = Le16(directory, at + 32);
            entry.headerOffset = Le32(directory, at + 42);
            if (at + 46 + nameLength + extraLength + commentLength > directory.size()) {
                *reason = broken;
                return false;
            }
            const QString name = QString::fromUtf8(directory.mid(at + 46, nameLength));
            readZip64Sizes(directory.mid(at + 46 + nameLength, extraLength), &entry);
            m_entries.insert(name.toLower(), entry);
            at += 46 + nameLength + extraLength + commentLength;
        }
        return true;
    }

    // Part names in a package are case-insensitive.
    bool contains(const QString& name) const { return !name.isEmpty() && m_entries.contains(name.toLower()); }

    std::optional<QByteArray> read(const QString& name, QString* reason)
    {
        const auto found = m_entries.constFind(name.toLower());
        if (name.isEmpty() || found == m_entries.cend()) {
            *reason = Damaged(QStringLiteral("找不到 %1").arg(name));
            return std::nullopt;
        }
        const Entry& entry = *found;
        const QString broken = Damaged(QStringLiteral("%1 解压出错").arg(name));
        if (entry.flags & 1) {
            *reason = QStringLiteral("工作簿内容已加密，请在 Excel 里去掉密码后再试。");
            return std::nullopt;
        }
        if (entry.size > kMaxPartSize || entry.packedSize > m_size) {
            *reason = broken;
            return std::nullopt;
        }
        const QByteArray header = readAt(entry.headerOffset, 30);
        if (header.size() != 30 || Le32(header, 0) != 0x04034b50) {
            *reason = broken;
            return std::nullopt;
        }
        const quint64 dataOffset = entry.headerOffset + 30 + Le16(header, 26) + Le16(header, 28);
        if (dataOffset > m_size || entry.packedSize > m_size - dataOffset) {
            *reason = broken;
            return std::nullopt;
        }
        const QByteArray packed = readAt(dataOffset, entry.packedSize);
        if (static_cast<quint64>(packed.size()) != entry.packedSize) {
            *reason = broken;
            return std::nullopt;
        }

        QByteArray data;
        if (entry.method == 0) {
            data = packed;
        } else if (entry.method == Z_DEFLATED) {
            if (!Inflate(packed, entry.size, &data)) {
                *reason = broken;
                return std::nullopt;
            }
        } else {
            *reason = Damaged(QStringLiteral("%1 的压缩方式 %2 不受支持").arg(name).arg(entry.method));
            return std::nullopt;
        }
        if (static_cast<quint64>(data.size()) != entry.size
            || crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()))
                   != entry.crc) {
            *reason = broken;
            return std::nullopt;
        }
        return data;
    }

private:
    struct Entry {
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint64 packedSize = 0;
        quint64 size = 0;
        quint64 headerOffset = 0;
    };

    QByteArray readAt(quint64 offset, quint64 length)
    {
        if (offset > m_size || length > m_size - offset || !m_file.seek(static_cast<qint64>(offset)))
            return {};
        return m_file.read(static_cast<qint64>(length));
    }

    // The ZIP64 extra field holds, in this order, those of the sizes and
    // the offset whose 32-bit fields are all ones.
    static void readZip64Sizes(const QByteArray& extra, Entry* entry)
    {
        qsizetype at = 0;
        while (at + 4 <= extra.size()) {
            const quint16 id = Le16(extra, at);
            const qsizetype length = Le16(extra, at + 2);
            if (at + 4 + length > extra.size())
                return;
            if (id == 0x0001) {
                qsizetype field = at + 4;
                const qsizetype fieldsEnd = at + 4 + length;
                for (quint64* value : {&entry->size, &entry->packedSize, &entry->headerOffset}) {
                    if (*value != 0xFFFFFFFF)
                        continue;
                    if (field + 8 > fieldsEnd)
                        return;
                    *value = Le64(extra, field);
                    field += 8;
                }
                return;
            }
            at += 4 + length;
        }
    }

    // Raw deflate data that must come to exactly `size` bytes.
    static bool Inflate(const QByteArray& packed, quint64 size, QByteArray* data)
    {
        data->resize(static_cast<qsizetype>(size));
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        stream.avail_in = static_cast<uInt>(packed.size());
        stream.next_out = reinterpret_cast<Bytef*>(data->data());
        stream.avail_out = static_cast<uInt>(data->size());
        const int result = inflate(&stream, Z_FINISH);
        const bool complete = result == Z_STREAM_END && stream.total_out == size;
        inflateEnd(&stream);
        return complete;
    }

    QFile m_file;
    quint64 m_size = 0;
    QHash<QString, Entry> m_entries;
};

// ---------------------------------------------------------------------------
// .xlsx

// Built-in number formats every Excel shares (ECMA-376 part 1, 18.8.30).
// The ones Excel fills in from its display language (the Chinese dates 27
// to 36 and 50 to 58) have no fixed code and count as General.
QString BuiltInFormat(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

// Characters XML cannot carry are written as "_xHHHH_" in spreadsheet text
// (and a literal "_x" sequence as "_x005F_x...").
QString DecodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x')
            && text.at(i + 6) == QLatin1Char('_')) {
            const QStringView hex = QStringView(text).mid(i + 2, 4);
            const bool isHex = std::all_of(hex.begin(), hex.end(), [](QChar c) {
                const char16_t u = c.unicode();
                return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
            });
            if (isHex) {
                decoded += QChar(hex.toUShort(nullptr, 16));
                i += 6;
                continue;
            }
        }
        decoded += text.at(i);
    }
    return decoded;
}

// The text of a shared string item or inline string, the reader standing on
// its start element: plain <t>, or rich-text runs <r><t>, without the
// phonetic guides <rPh> that Japanese files carry.
QString ReadStringItem(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else if (xml.name() == u"t")
                text += xml.readElementText();
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return DecodeEscapes(text);
}

// "C12" -> row 11, column 2.
bool ParseCellReference(QStringView reference, int* row, int* column)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < reference.size() && i < 3; ++i) {
        const char16_t ch = reference.at(i).toUpper().unicode();
        if (ch < u'A' || ch > u'Z')
            break;
        c = c * 26 + (ch - u'A' + 1);
    }
    if (i == 0 || i == reference.size())
        return false;
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > kMaxRows || c > kMaxColumns || !reference.at(i).isDigit())
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

class XlsxPackage {
public:
    explicit XlsxPackage(const QString& file) : m_file(file) {}

    bool open(QString* reason)
    {
        if (!m_zip.open(m_file, reason))
            return false;
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        QHash<QString, QString> rootRels;
        if (hasPart(QStringLiteral("_rels/.rels"))) {
            if (!readRelationships(QStringLiteral("_rels/.rels"), &rootRels, reason))
                return false;
            for (auto it = rootRels.cbegin(); it != rootRels.cend(); ++it) {
                if (it.key().endsWith(QLatin1String("/officeDocument")))
                    workbookPart = it.value();
            }
        }
        if (!hasPart(workbookPart)) {
            *reason = QStringLiteral("这不是 Excel 工作簿（压缩包里没有工作簿内容）。");
            return false;
        }

        const QString workbookRelsPart = RelationshipsPartOf(workbookPart);
        QHash<QString, QString> byId;
        if (hasPart(workbookRelsPart) && !readRelationships(workbookRelsPart, &m_workbookRelsByType, reason, &byId))
            return false;
        m_sharedStringsPart = partOfType(QStringLiteral("/sharedStrings"), QStringLiteral("xl/sharedStrings.xml"));
        m_stylesPart = partOfType(QStringLiteral("/styles"), QStringLiteral("xl/styles.xml"));

        return parsePart(workbookPart, reason, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != u"sheet")
                    continue;
                Sheet sheet;
                const auto attributes = xml.attributes();
                sheet.name = attributes.value(QLatin1String("name")).toString();
                for (const QXmlStreamAttribute& attribute : attributes) {
                    if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                        sheet.part = byId.value(attribute.value().toString());
                }
                m_sheets.push_back(sheet);
            }
        });
    }

    QStringList sheetNames() const
    {
        QStringList names;
        for (const Sheet& sheet : m_sheets)
            names << sheet.name;
        return names;
    }

    std::optional<SheetData> readSheet(int index, QString* reason)
    {
        const Sheet& wanted = m_sheets.at(index);
        if (wanted.part.isEmpty() || !hasPart(wanted.part)) {
            *reason = Damaged(QStringLiteral("找不到工作表“%1”的内容").arg(wanted.name));
            return std::nullopt;
        }
        if (!readSharedStrings(reason) || !readStyles(reason))
            return std::nullopt;

        SheetData sheet;
        sheet.name = wanted.name;
        QString cellError;
        const bool parsed = parsePart(wanted.part, reason, [&](QXmlStreamReader& xml) {
            bool inData = false;
            int row = -1;
            int column = -1;
            while (!xml.atEnd() && cellError.isEmpty()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"sheetData")
                    inData = false;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"sheetData") {
                    inData = true;
                } else if (inData && xml.name() == u"row") {
                    const QStringView r = xml.attributes().value(QLatin1String("r"));
                    bool ok = true;
                    row = r.isEmpty() ? row + 1 : r.toInt(&ok) - 1;
                    if (!ok || row < 0 || row >= kMaxRows)
                        cellError = QStringLiteral("行号“%1”无效").arg(r.toString());
                    column = -1;
                } else if (inData && xml.name() == u"c") {
                    const QStringView reference = xml.attributes().value(QLatin1String("r"));
                    if (reference.isEmpty()) {
                        row = std::max(row, 0);
                        ++column;
                        if (column >= kMaxColumns)
                            cellError = QStringLiteral("第 %1 行的列太多").arg(row + 1);
                    } else if (!ParseCellReference(reference, &row, &column)) {
                        cellError = QStringLiteral("单元格位置“%1”无效").arg(reference.toString());
                    }
                    if (cellError.isEmpty()) {
                        SheetCell cell = readCell(xml, &cellError);
                        PutCell(sheet, row, column, std::move(cell));
                    }
                }
            }
        });
        if (!parsed)
            return std::nullopt;
        if (!cellError.isEmpty()) {
            *reason = Damaged(QStringLiteral("%1：%2").arg(wanted.part, cellError));
            return std::nullopt;
        }
        return sheet;
    }

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }

private:
    struct Sheet {
        QString name;
        QString part;
    };

    static QString RelationshipsPartOf(const QString& part)
    {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    }

    // A relationship target as a part name: relative to the folder of the
    // part the relationships belong to, or absolute from the package root.
    static QString ResolveTarget(const QString& relsPart, const QString& target)
    {
        if (target.startsWith(QLatin1Char('/')))
            return QDir::cleanPath(target.mid(1));
        // "xl/_rels/workbook.xml.rels" belongs to a part in "xl/".
        QString folder = relsPart.left(relsPart.lastIndexOf(QLatin1String("_rels/")));
        return QDir::cleanPath(folder + target);
    }

    bool hasPart(const QString& part) const { return m_zip.contains(part); }

    QString partOfType(const QString& typeEnd, const QString& usual)
    {
        for (auto it = m_workbookRelsByType.cbegin(); it != m_workbookRelsByType.cend(); ++it) {
            if (it.key().endsWith(typeEnd))
                return it.value();
        }
        // A package without relationships for it may still hold the part
        // under its usual name.
        return hasPart(usual) ? usual : QString();
    }

    bool readRelationships(const QString& part, QHash<QString, QString>* byType, QString* reason,
                           QHash<QString, QString>* byId = nullptr)
    {
        return parsePart(part, reason, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != u"Relationship")
                    continue;
                const auto attributes = xml.attributes();
                if (attributes.value(QLatin1String("TargetMode")) == u"External")
                    continue;
                const QString target = ResolveTarget(part, attributes.value(QLatin1String("Target")).toString());
                const QString type = attributes.value(QLatin1String("Type")).toString();
                if (!byType->contains(type))
                    byType->insert(type, target);
                if (byId)
                    byId->insert(attributes.value(QLatin1String("Id")).toString(), target);
            }
        });
    }

    bool readSharedStrings(QString* reason)
    {
        if (m_sharedStringsPart.isEmpty() || m_sharedStringsRead)
            return true;
        m_sharedStringsRead = true;
        if (!hasPart(m_sharedStringsPart)) {
            *reason = Damaged(QStringLiteral("找不到 %1").arg(m_sharedStringsPart));
            return false;
        }
        return parsePart(m_sharedStringsPart, reason, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"si")
                    m_sharedStrings.push_back(ReadStringItem(xml));
            }
        });
    }

    bool readStyles(QString* reason)
    {
        if (m_stylesPart.isEmpty() || m_stylesRead)
            return true;
        m_stylesRead = true;
        if (!hasPart(m_stylesPart))
            return true; // without styles every cell is General
        QHash<int, QString> custom;
        std::vector<int> cellFormatIds;
        const bool parsed = parsePart(m_stylesPart, reason, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"numFmt") {
                    const auto attributes = xml.attributes();
                    custom.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                  attributes.value(QLatin1String("formatCode")).toString());
                } else if (xml.name() == u"cellXfs") {
                    // Only the direct <xf> children are cell formats; the
                    // ones under <cellStyleXfs> are styles.
                    while (xml.readNextStartElement()) {
                        if (xml.name() == u"xf")
                            cellFormatIds.push_back(xml.attributes().value(QLatin1String("numFmtId")).toInt());
                        xml.skipCurrentElement();
                    }
                }
            }
        });
        if (!parsed)
            return false;
        for (int id : cellFormatIds)
            m_cellFormats.push_back(custom.contains(id) ? custom.value(id) : BuiltInFormat(id));
        return true;
    }

    // The reader stands on a <c> start element; reads through its end.
    SheetCell readCell(QXmlStreamReader& xml, QString* cellError)
    {
        const auto attributes = xml.attributes();
        const QString type = attributes.value(QLatin1String("t")).toString();
        const QStringView style = attributes.value(QLatin1String("s"));
        QString value;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"is") {
                inlineText = ReadStringItem(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement(); // the formula and extensions
            }
        }

        SheetCell cell;
        if (type == u"inlineStr") {
            if (hasInline) {
                cell.kind = SheetCellKind::Text;
                cell.text = inlineText;
            }
        } else if (!hasValue) {
            // A formatted but empty cell.
        } else if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= static_cast<qsizetype>(m_sharedStrings.size())) {
                *cellError = QStringLiteral("文本编号“%1”无效").arg(value);
                return cell;
            }
            cell.kind = SheetCellKind::Text;
            cell.text = m_sharedStrings[index];
        } else if (type == u"str" || type == u"d") {
            cell.kind = SheetCellKind::Text;
            cell.text = DecodeEscapes(value);
        } else if (type == u"b") {
            cell.kind = SheetCellKind::Boolean;
            cell.text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"e") {
            cell.kind = SheetCellKind::Error;
            cell.text = value;
        } else {
            QString format;
            bool ok = false;
            const int styleIndex = style.toInt(&ok);
            if (ok && styleIndex >= 0 && styleIndex < static_cast<int>(m_cellFormats.size()))
                format = m_cellFormats[styleIndex];
            cell = NumberCell(value, format);
        }
        return cell;
    }

    // Runs `parse` over one part. A part whose bytes fail the zip checksum
    // or that is not well-formed XML is a damaged file.
    bool parsePart(const QString& part, QString* reason, const std::function<void(QXmlStreamReader&)>& parse)
    {
        const std::optional<QByteArray> bytes = m_zip.read(part, reason);
        if (!bytes)
            return false;
        QXmlStreamReader xml(*bytes);
        parse(xml);
        if (xml.hasError()) {
            *reason = Damaged(QStringLiteral("%1 第 %2 行：%3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
            return false;
        }
        return true;
    }

    QString m_file;
    ZipArchive m_zip;
    std::vector<Sheet> m_sheets;
    QHash<QString, QString> m_workbookRelsByType;
    QString m_sharedStringsPart;
    QString m_stylesPart;
    bool m_sharedStringsRead = false;
    bool m_stylesRead = false;
    std::vector<QString> m_sharedStrings;
    std::vector<QString> m_cellFormats;
};

// ---------------------------------------------------------------------------
// .xls

QString FreeXlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("无法打开文件。");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("内存不足。");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        // What an .xlsx with an opening password looks like: an OLE2 file
        // holding an encrypted package instead of a workbook.
        return QStringLiteral("文件里没有可读的工作簿内容（设有打开密码的工作簿就是这样），"
                              "请在 Excel 里去掉密码后再试。");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        // Also what random bytes in the sheet directory give.
        return QStringLiteral("文件已损坏，或其中文字的编码无法识别（.xls 格式错误 %1）。").arg(code);
    default: return Damaged(QStringLiteral(".xls 格式错误 %1").arg(code));
    }
}

class XlsHandle {
public:
    XlsHandle() = default;
    ~XlsHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;

    bool open(const QString& file, bool cells, QString* reason)
    {
        const QByteArray path = QFile::encodeName(file);
        const int result =
            cells ? freexl_open(path.constData(), &m_handle) : freexl_open_info(path.constData(), &m_handle);
        if (result != FREEXL_OK) {
            *reason = FreeXlReason(result);
            return false;
        }
        unsigned int password = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
            && password == FREEXL_BIFF_OBFUSCATED) {
            *reason = QStringLiteral("工作簿设有密码，请先在 Excel 里去掉密码再导入。");
            return false;
        }
        return true;
    }

    std::optional<QStringList> sheetNames(QString* reason) const
    {
        unsigned int count = 0;
        int result = freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        if (result != FREEXL_OK) {
            *reason = FreeXlReason(result);
            return std::nullopt;
        }
        QStringList names;
        for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
            const char* name = nullptr;
            result = freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name);
            if (result != FREEXL_OK) {
                *reason = FreeXlReason(result);
                return std::nullopt;
            }
            names << QString::fromUtf8(name ? name : "");
        }
        return names;
    }

    std::optional<SheetData> readSheet(int index, const QString& name, QString* reason) const
    {
        int result = freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (result == FREEXL_OK)
            result = freexl_worksheet_dimensions(m_handle, &rows, &columns);
        if (result != FREEXL_OK) {
            *reason = FreeXlReason(result);
            return std::nullopt;
        }
        SheetData sheet;
        sheet.name = name;
        for (unsigned int r = 0; r < rows && r < static_cast<unsigned int>(kMaxRows); ++r) {
            for (unsigned short c = 0; c < columns && c < kMaxColumns; ++c) {
                FreeXL_CellValue value;
                result = freexl_get_cell_value(m_handle, r, c, &value);
                if (result != FREEXL_OK) {
                    *reason = FreeXlReason(result);
                    return std::nullopt;
                }
                PutCell(sheet, static_cast<int>(r), c, Cell(value));
            }
        }
        return sheet;
    }

private:
    static SheetCell Cell(const FreeXL_CellValue& value)
    {
        SheetCell cell;
        switch (value.type) {
        case FREEXL_CELL_INT: cell = NumberCell(QString::number(value.value.int_value), QString()); break;
        case FREEXL_CELL_DOUBLE:
            if (std::isfinite(value.value.double_value)) {
                cell = NumberCell(QString::number(value.value.double_value, 'g', 15), QString());
            } else {
                cell.kind = SheetCellKind::Error;
                cell.text = QStringLiteral("#NUM!");
            }
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            if (value.value.text_value && *value.value.text_value) {
                cell.kind = SheetCellKind::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
            }
            break;
        default: break;
        }
        return cell;
    }

    const void* m_handle = nullptr;
};

// ---------------------------------------------------------------------------

bool Fail(QString* error, const QString& file, const QString& reason)
{
    if (error) {
        *error = QStringLiteral("无法读取“%1”：%2")
                     .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()), reason);
    }
    return false;
}

std::optional<FileKind> Sniff(const QString& file, QString* reason)
{
    QFile device(file);
    if (!QFileInfo(file).isFile()) {
        *reason = QFileInfo::exists(file) ? QStringLiteral("这不是一个文件。") : QStringLiteral("文件不存在。");
        return std::nullopt;
    }
    if (!device.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("无法打开文件（%1）。").arg(device.errorString());
        return std::nullopt;
    }
    const QByteArray head = device.read(8);
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return FileKind::Xlsx;
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return FileKind::Xls;
    if (head.isEmpty())
        *reason = QStringLiteral("文件是空的。");
    else
        *reason = QStringLiteral("这不是 Excel 工作簿（.xlsx 或 .xls）。");
    return std::nullopt;
}

// The sheet index `pick` chooses among the names, or -1 with a reason.
using SheetPicker = std::function<int(const QStringList& names, QString* reason)>;

std::optional<SheetData> ReadPickedSheet(const QString& file, const SheetPicker& pick, QString* error)
{
    QString reason;
    const std::optional<FileKind> kind = Sniff(file, &reason);
    if (!kind) {
        Fail(error, file, reason);
        return std::nullopt;
    }
    std::optional<SheetData> sheet;
    if (*kind == FileKind::Xlsx) {
        XlsxPackage package(file);
        if (package.open(&reason)) {
            const int index = pick(package.sheetNames(), &reason);
            if (index >= 0)
                sheet = package.readSheet(index, &reason);
        }
    } else {
        XlsHandle handle;
        if (handle.open(file, true, &reason)) {
            if (const std::optional<QStringList> names = handle.sheetNames(&reason)) {
                const int index = pick(*names, &reason);
                if (index >= 0)
                    sheet = handle.readSheet(index, names->at(index), &reason);
            }
        }
    }
    if (!sheet) {
        Fail(error, file, reason);
        return std::nullopt;
    }
    // Formatted cells may leave empty rows after the data.
    while (!sheet->rows.empty() && sheet->rows.back().empty())
        sheet->rows.pop_back();
    return sheet;
}

} // namespace

const SheetCell& SheetData::cell(std::size_t row, std::size_t column) const
{
    static const SheetCell empty;
    if (row >= rows.size() || column >= rows[row].size())
        return empty;
    return rows[row][column];
}

std::optional<Workbook> ReadWorkbook(const QString& file, QString* error)
{
    QString reason;
    const std::optional<FileKind> kind = Sniff(file, &reason);
    if (!kind) {
        Fail(error, file, reason);
        return std::nullopt;
    }
    Workbook workbook;
    if (*kind == FileKind::Xlsx) {
        XlsxPackage package(file);
        if (!package.open(&reason)) {
            Fail(error, file, reason);
            return std::nullopt;
        }
        workbook.sheetNames = package.sheetNames();
    } else {
        XlsHandle handle;
        std::optional<QStringList> names;
        if (handle.open(file, false, &reason))
            names = handle.sheetNames(&reason);
        if (!names) {
            Fail(error, file, reason);
            return std::nullopt;
        }
        workbook.sheetNames = *names;
    }
    return workbook;
}

std::optional<SheetData> ReadSheet(const QString& file, int index, QString* error)
{
    return ReadPickedSheet(
        file,
        [index](const QStringList& names, QString* reason) {
            if (index >= 0 && index < names.size())
                return index;
            *reason = names.isEmpty()
                          ? QStringLiteral("工作簿里没有工作表。")
                          : QStringLiteral("工作簿只有 %1 个工作表，没有第 %2 个。").arg(names.size()).arg(index + 1);
            return -1;
        },
        error);
}

std::optional<SheetData> ReadSheet(const QString& file, const QString& name, QString* error)
{
    return ReadPickedSheet(
        file,
        [&name](const QStringList& names, QString* reason) {
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    return static_cast<int>(i);
            }
            *reason = QStringLiteral("工作簿里没有名为“%1”的工作表。").arg(name);
            return -1;
        },
        error);
}

std::optional<SheetData> ReadFirstSheet(const QString& file, QString* error)
{
    return ReadSheet(file, 0, error);
}
