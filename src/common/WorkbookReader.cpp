/*
 * Reads .xlsx and .xls workbooks into sheet names and rows of cells, refusing files that cross
 * size limits instead of allocating for them. Sniff() picks the kind from the first bytes. An
 * .xlsx goes through ZipArchive, which indexes the zip's central directory and hands out each part
 * as a PartDevice that inflates on demand, and then through XlsxPackage, which parses the
 * relationships, the workbook, the shared strings, the styles and one sheet with QXmlStreamReader.
 * An .xls goes through FreeXL via XlsHandle. Both paths pass finished rows one at a time to a
 * SheetRowSink and record only the first failure as a Refusal, which ReadPickedRows turns into the
 * caller's error text.
 */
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
#include <memory>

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
    // The sign is kept apart from the digits so that a value which rounds to zero can drop it:
    // Fixed() writes no minus when digits is empty.
    bool negative = false;
    QString digits;        // significant digits, no leading or trailing zeros
    int integerDigits = 0; // value = 0.<digits> x 10^integerDigits

    bool isZero() const { return digits.isEmpty(); }
};

// Takes an optional sign, digits, an optional fraction and an exponent of at most six digits, and
// needs at least one digit before or after the point. "-.5" and "3." pass; "." and "e5" do not.
std::optional<Digits> ParseNumber(QStringView text)
{
    static const QRegularExpression shape(
        QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,6}))?$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed().toString());
    if (!match.hasMatch() || (match.capturedLength(2) == 0 && match.capturedLength(3) == 0))
        return std::nullopt;
    Digits result;
    result.negative = match.capturedView(1) == u"-";
    // The integer and fraction digits are joined, and integerDigits records where the point falls,
    // shifted by the exponent. Example: "0.0025e2" gives digits "00025" and integerDigits 1+2=3;
    // removing three leading zeros leaves "25" with integerDigits 0, which is 0.25.
    result.digits = match.captured(2) + match.captured(3);
    result.integerDigits = static_cast<int>(match.capturedLength(2)) + match.captured(4).toInt();
    // Each leading zero removed moves the point one place left, so the value is unchanged.
    while (result.digits.startsWith(QLatin1Char('0'))) {
        result.digits.remove(0, 1);
        --result.integerDigits;
    }
    while (result.digits.endsWith(QLatin1Char('0')))
        result.digits.chop(1);
    // An all-zero input ends in the zero form, so isZero() holds and the sign is ignored later.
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
    // Nothing to drop when the value already has no more than keep digits.
    if (keep >= value.digits.size())
        return;
    // A negative keep means every digit lies beyond the last kept place, so the value becomes
    // zero. Example: 0.0004 shown with two decimals gives keep −3+2 = −1.
    if (keep < 0) {
        value.digits.clear();
        value.integerDigits = 0;
        return;
    }
    // Only the first dropped digit decides the rounding. Because the sign is kept separately,
    // rounding the magnitude up is rounding half away from zero.
    const bool up = value.digits.at(keep) >= QLatin1Char('5');
    value.digits.truncate(keep);
    if (up) {
        // Carry: trailing 9s become 0 and the first other digit goes up by one. If every digit was
        // 9, a leading 1 is added and the point moves. Example: "999" with integerDigits 1 (9.99)
        // kept to 2 becomes "1" with integerDigits 2 once the zeros are removed, which is 10.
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
    // Trailing zeros are removed again so the Digits rule of no trailing zeros still holds after a
    // carry.
    while (value.digits.endsWith(QLatin1Char('0')))
        value.digits.chop(1);
    if (value.digits.isEmpty())
        value.integerDigits = 0;
}

// Writes exactly `decimals` places. Extra digits are cut off, not rounded, so callers round first
// with KeepDigits; missing ones are padded with zeros.
QString Fixed(const Digits& value, int decimals, bool grouping)
{
    QString whole;
    if (value.integerDigits <= 0) {
        whole = QStringLiteral("0");
    } else {
        whole = value.digits.left(value.integerDigits);
        // Pads with zeros when the digits end before the point. Example: digits "12" with
        // integerDigits 4 gives "1200".
        whole += QString(value.integerDigits - whole.size(), QLatin1Char('0'));
    }
    if (grouping) {
        // Commas are inserted from the right, so indices further left stay valid. Example:
        // "1234567" gets commas at 4 and then 1, giving "1,234,567".
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString fraction;
    if (decimals > 0) {
        // A value below 0.1 first gets the zeros between the point and its first digit. Example:
        // digits "5" with integerDigits −2 gives "005", which is 0.005.
        if (value.integerDigits < 0)
            fraction = QString(-value.integerDigits, QLatin1Char('0')) + value.digits;
        else
            fraction = value.digits.mid(value.integerDigits);
        fraction = fraction.left(decimals);
        fraction += QString(decimals - fraction.size(), QLatin1Char('0'));
    }
    // No minus for zero, so a negative value that rounded away shows as "0.00" and not "-0.00".
    QString text = (value.negative && !value.isZero()) ? QStringLiteral("-") : QString();
    text += whole;
    if (decimals > 0)
        text += QLatin1Char('.') + fraction;
    return text;
}

// Like Excel's General: at most 15 significant digits, plain notation for magnitudes from 1E-10 up
// to just below 1E21, and scientific notation outside that range.
QString General(Digits value)
{
    KeepDigits(value, 15);
    if (value.isZero())
        return QStringLiteral("0");
    if (value.integerDigits > 21 || value.integerDigits < -9) {
        // The exponent is one less than integerDigits because the digits are written as d.ddd.
        // Example: digits "123" with integerDigits 25 give 1.23E+24.
        const int exponent = value.integerDigits - 1;
        QString text = value.negative ? QStringLiteral("-") : QString();
        text += value.digits.at(0);
        if (value.digits.size() > 1)
            text += QLatin1Char('.') + value.digits.mid(1);
        text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        // The exponent always has at least two digits, as in E+05 or E-12.
        text += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
        return text;
    }
    // Every digit left after rounding is shown. Example: digits "12345" with integerDigits 2 give
    // 5−2 = 3 decimals, "12.345".
    const int decimals = std::max(0, static_cast<int>(value.digits.size()) - value.integerDigits);
    return Fixed(value, decimals, false);
}

// The shown text of a stored number under `format`. Only the plain formats
// a price list or stock list uses are rendered; anything else shows the
// value as General would, which is what an import needs from it anyway.
QString ShownNumber(const Digits& value, const QString& format)
{
    // Matches only 0, #,##0, either of them with a run of zero decimals, and each of these
    // followed by %. Sectioned formats, such as built-ins 37 to 40, and any other code fall back
    // to General.
    static const QRegularExpression plain(QStringLiteral("^(#,##)?0(?:\\.(0+))?(%?)$"));
    const QRegularExpressionMatch match = plain.match(format);
    if (!match.hasMatch())
        return General(value);
    Digits shown = value;
    const bool percent = match.capturedLength(3) > 0;
    // A percentage shows the value times 100, which in digit form moves the point two places
    // right; zero stays in its zero form.
    if (percent && !shown.isZero())
        shown.integerDigits += 2;
    const int decimals = static_cast<int>(match.capturedLength(2));
    // Rounds at the last place shown: keep is the integer digits plus the decimals. Example:
    // 0.1234 under "0.0%" becomes integerDigits 2 (12.34), keeps 3 digits "123", and shows
    // "12.3%".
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
    // number holds the stored text, trimmed, for callers that need the exact value; text is what
    // the format shows.
    cell.number = stored.trimmed();
    cell.format = format;
    cell.text = ShownNumber(*value, format);
    return cell;
}

// ---------------------------------------------------------------------------

void PutCell(SheetData& sheet, int row, int column, SheetCell cell)
{
    // Empty cells are not stored, so each row vector ends at its last non-empty cell and rows with
    // no cells stay empty; SheetData::cell() reads every gap as empty.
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

QString TooManyCells(qint64 limit)
{
    return QStringLiteral("工作表的单元格太多（超过 %1 个）。").arg(limit);
}

// ---------------------------------------------------------------------------
// The zip container of .xlsx files, read with zlib. (QuaZip cannot be used:
// it exports its own minizip under the standard names, and libxlsxwriter,
// which writes through the system minizip, would call those and crash.)
//
// Entries are found through the central directory, so data descriptors and
// junk before the archive do not matter. Only what spreadsheets use is
// supported: stored and deflated entries, ZIP64 sizes, no encryption, one
// disk. Every offset and size is checked against the file before use, and a
// part is unpacked as the XML reader asks for it, never held whole.

// A workbook's directory lists a handful of parts; a bigger one is damage.
constexpr quint64 kMaxDirectorySize = quint64(16) << 20;
// Deflate codes a 258-byte match in as little as two bits, so no entry can
// unpack to more than 1032 times its packed size; the slack covers the fixed
// overhead of tiny entries.
constexpr quint64 kMaxRatio = 1032;
constexpr quint64 kRatioSlack = 1024;
// Unpacked bytes allowed on top of the file's size times `expansion`.
constexpr quint64 kExpansionSlack = quint64(16) << 20;
// The most the XML reader may take in for one item (a cell, a shared
// string, a tag, the blanks between tags): a cell's 32,767 characters with
// every one escaped and rich-text runs around them stay far below it. What
// QXmlStreamReader buffers for one token is held to this.
constexpr qint64 kMaxItemBytes = qint64(8) << 20;
// Packed bytes are read from the file this many at a time; pull() also caps one call's unpacked
// output at 16 of these, 1 MB.
constexpr qint64 kPackedChunk = qint64(64) << 10;

quint16 Le16(const QByteArray& bytes, qsizetype at)
{
    // The bytes at `at` and after must exist; there is no range check here, so callers check
    // bounds first.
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

// "12 MB", or "40 KB" below a megabyte; rounded up.
QString SizeText(quint64 bytes)
{
    // Rounds up, so 1 byte shows as 1 KB and 1,048,577 bytes as 2 MB.
    if (bytes >= (quint64(1) << 20))
        return QStringLiteral("%1 MB").arg((bytes + (quint64(1) << 20) - 1) >> 20);
    return QStringLiteral("%1 KB").arg((bytes + 1023) >> 10);
}

// Why the reading stopped: a message for the user and, when a limit was
// crossed, which one.
struct Refusal {
    QString reason;
    WorkbookLimit crossed = WorkbookLimit::None;

    bool isSet() const { return !reason.isEmpty(); }
    // Keeps only the first reason, so later failures that follow from it cannot replace it. It
    // returns false so callers can write `return refusal.set(...)`.
    bool set(const QString& why, WorkbookLimit limit = WorkbookLimit::None)
    {
        if (reason.isEmpty()) {
            reason = why;
            crossed = limit;
        }
        return false;
    }
};

// One part of the archive as a sequential device, unpacked in small pieces
// as it is read. Its length and checksum are checked once its end is reached
// (finish()); anything wrong before that ends the reading with a refusal.
class PartDevice : public QIODevice {
public:
    // Where an entry's data starts in the file, its packed and unpacked sizes, its CRC and whether
    // it is deflated, as openPart() worked them out from the directory and the local header.
    struct Place {
        quint64 dataOffset = 0;
        quint64 packedSize = 0;
        quint64 size = 0;
        quint32 crc = 0;
        bool deflated = false;
    };

    // Holds a reference to the archive's QFile, so the ZipArchive must outlive the device. Each
    // read seeks to its own offset first, so the shared file position does not matter.
    PartDevice(QFile& file, const Place& place, const QString& name) : m_file(file), m_place(place), m_name(name) {}
    ~PartDevice() override
    {
        // inflateEnd only after a successful inflateInit2, which m_inflating records.
        if (m_inflating)
            inflateEnd(&m_stream);
    }

    bool start()
    {
        if (m_place.deflated) {
            // Negative window bits select raw deflate, since zip entries carry no zlib header.
            if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
                return false;
            m_inflating = true;
        }
        // Unbuffered so QIODevice keeps no buffer of its own and every byte the XML reader gets
        // passes through readData() and its item limit.
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    // Once the data ran out or was refused there is no more: the XML reader
    // asks this after a premature end and would otherwise ask for more.
    bool atEnd() const override { return m_exhausted || m_refusal.isSet(); }
    qint64 bytesAvailable() const override
    {
        if (atEnd())
            return 0;
        // The unpacked bytes still due according to the directory, clamped at zero if more were
        // produced.
        return static_cast<qint64>(m_place.size - std::min(m_place.size, m_produced)) + QIODevice::bytesAvailable();
    }

    // A new item begins: its bytes are counted from here.
    void markItem() { m_sinceItem = 0; }
    const Refusal& refusal() const { return m_refusal; }

    // Reads what the XML reader left and checks length and checksum.
    bool finish()
    {
        char scratch[16384];
        qint64 n = 0;
        // The loop body is empty: pull() does the work, including updating the CRC, until it
        // returns 0 at the end or −1 on damage.
        while (m_refusal.reason.isEmpty() && (n = pull(scratch, sizeof scratch)) > 0) {
        }
        if (n < 0 || m_refusal.isSet())
            return m_refusal.set(broken());
        // A part counts as complete only if its length and CRC match the directory and, for
        // deflate, the stream's end marker was reached.
        if (m_produced != m_place.size || m_crc != m_place.crc || (m_place.deflated && !m_ended))
            return m_refusal.set(broken());
        return true;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_refusal.isSet())
            return -1;
        // Once one item has taken kMaxItemBytes, the next read fails. QXmlStreamReader then stops
        // with an error, and parsePart() reports this refusal instead of that error.
        if (m_sinceItem >= kMaxItemBytes) {
            m_refusal.set(QStringLiteral("%1 里有一项内容超过 %2，不像是一张资料表。")
                              .arg(m_name, SizeText(kMaxItemBytes)),
                          WorkbookLimit::Size);
            return -1;
        }
        // Never hands over more than the current item's remaining allowance, so one read cannot
        // take the reader past the limit.
        const qint64 n = pull(data, std::min(maxSize, kMaxItemBytes - m_sinceItem));
        if (n < 0) {
            m_refusal.set(broken());
            return -1;
        }
        // A zero read marks the device exhausted, so atEnd() turns true and the reader stops
        // asking for more.
        if (n == 0)
            m_exhausted = true;
        m_sinceItem += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString broken() const { return Damaged(QStringLiteral("%1 解压出错").arg(m_name)); }

    bool readPacked(char* into, qint64 length)
    {
        return m_file.seek(static_cast<qint64>(m_place.dataOffset + m_packedRead))
               && m_file.read(into, length) == length;
    }

    // Up to `maxSize` unpacked bytes: 0 at the end, -1 when the data is
    // damaged or runs past the length the directory gives.
    qint64 pull(char* data, qint64 maxSize)
    {
        qint64 produced = 0;
        if (!m_place.deflated) {
            // Stored data is copied as it is, up to the packed size; past that, n is 0 and the
            // part ends.
            const qint64 n = static_cast<qint64>(
                std::min<quint64>(static_cast<quint64>(maxSize), m_place.packedSize - m_packedRead));
            if (n > 0 && !readPacked(data, n))
                return -1;
            m_packedRead += static_cast<quint64>(n);
            produced = n;
        } else {
            if (m_ended)
                return 0;
            m_stream.next_out = reinterpret_cast<Bytef*>(data);
            // A single call produces at most 1 MB (16 × kPackedChunk), however large maxSize is.
            m_stream.avail_out = static_cast<uInt>(std::min<qint64>(maxSize, kPackedChunk * 16));
            const uInt room = m_stream.avail_out;
            // Repeats until inflate has produced at least one byte or the stream has ended. Input
            // is refilled, 64 KB at a time, only when the previous chunk is used up.
            while (m_stream.avail_out == room) {
                if (m_stream.avail_in == 0 && m_packedRead < m_place.packedSize) {
                    const qint64 n = static_cast<qint64>(
                        std::min<quint64>(kPackedChunk, m_place.packedSize - m_packedRead));
                    m_packed.resize(n);
                    if (!readPacked(m_packed.data(), n))
                        return -1;
                    m_packedRead += static_cast<quint64>(n);
                    m_stream.next_in = reinterpret_cast<Bytef*>(m_packed.data());
                    m_stream.avail_in = static_cast<uInt>(n);
                }
                const int result = inflate(&m_stream, Z_NO_FLUSH);
                if (result == Z_STREAM_END) {
                    m_ended = true;
                    break;
                }
                // Z_BUF_ERROR with nothing left to give: the data ends early.
                if (result != Z_OK)
                    return -1;
            }
            produced = static_cast<qint64>(room - m_stream.avail_out);
        }
        m_produced += static_cast<quint64>(produced);
        // Producing more than the directory's size counts as damage, caught before the CRC is
        // updated.
        if (m_produced > m_place.size)
            return -1;
        // The CRC runs over every byte produced, whether the XML reader or finish() pulled it.
        m_crc = static_cast<quint32>(crc32(m_crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(produced)));
        return produced;
    }

    QFile& m_file;
    Place m_place;
    QString m_name;
    Refusal m_refusal;
    // Value-initialised, so zalloc, zfree and opaque are null, and zlib then uses its default
    // allocator.
    z_stream m_stream{};
    bool m_inflating = false;
    bool m_ended = false;
    QByteArray m_packed;
    quint64 m_packedRead = 0;
    quint64 m_produced = 0;
    quint32 m_crc = 0;
    qint64 m_sinceItem = 0;
    bool m_exhausted = false;
};

// Index of an .xlsx file's zip entries, built once by open() from the central directory and keyed
// by lower-cased name. openPart() then checks one entry and hands out a PartDevice reading from
// the same QFile.
class ZipArchive {
public:
    bool open(const QString& file, const WorkbookLimits& limits, QString* reason)
    {
        m_limits = limits;
        m_file.setFileName(file);
        if (!m_file.open(QIODevice::ReadOnly)) {
            *reason = QStringLiteral("无法打开文件（%1）。").arg(m_file.errorString());
            return false;
        }
        m_size = static_cast<quint64>(m_file.size());
        // Total unpacked bytes allowed across all parts: the file size times limits.expansion (at
        // least 1), plus 16 MB. Example: a 1 MB file with expansion 100 may unpack to 116 MB in
        // all.
        m_budget = m_size * static_cast<quint64>(std::max(1, limits.expansion)) + kExpansionSlack;
        const QString broken = Damaged(QStringLiteral("不是完整的 .xlsx 压缩包"));

        // The end record is in the last 22 bytes plus a comment of up to
        // 65535 bytes.
        const quint64 tailSize = std::min<quint64>(m_size, 22 + 65535);
        // For a file shorter than 22 bytes the tail is shorter than one record, and the search
        // below finds nothing.
        const QByteArray tail = readAt(m_size - tailSize, tailSize);
        qsizetype end = -1;
        // Searches backwards from the last position where a 22-byte record still fits, so the
        // signature nearest the end of the file is found first.
        for (qsizetype i = tail.size() - 22; i >= 0; --i) {
            if (Le32(tail, i) == 0x06054b50) {
                end = i;
                break;
            }
        }
        // The two fields at offsets 4 and 6 must both be zero; any other value is refused, which
        // keeps the reading to single-disk archives.
        if (end < 0 || Le16(tail, end + 4) != 0 || Le16(tail, end + 6) != 0) {
            *reason = broken;
            return false;
        }
        quint64 count = Le16(tail, end + 10);
        quint64 directorySize = Le32(tail, end + 12);
        quint64 directoryOffset = Le32(tail, end + 16);
        // A value with every bit set in any of the three fields means the real value is in the
        // ZIP64 record.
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
            // The locator gives the ZIP64 record's offset at byte 8; the record holds the 64-bit
            // count, size and offset at bytes 32, 40 and 48.
            const QByteArray record = readAt(Le64(locator, 8), 56);
            if (record.size() != 56 || Le32(record, 0) != 0x06064b50) {
                *reason = broken;
                return false;
            }
            count = Le64(record, 32);
            directorySize = Le64(record, 40);
            directoryOffset = Le64(record, 48);
        }
        // Tested by subtraction, so a huge offset plus size cannot overflow.
        if (directoryOffset > m_size || directorySize > m_size - directoryOffset
            || directorySize > kMaxDirectorySize) {
            *reason = broken;
            return false;
        }

        const QByteArray directory = readAt(directoryOffset, directorySize);
        qsizetype at = 0;
        // count comes from the file, but each entry needs at least 46 directory bytes, so an
        // inflated count fails the bounds check below instead of looping long.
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
            // The name, extra field and comment must also lie inside the directory before they are
            // read.
            if (at + 46 + nameLength + extraLength + commentLength > directory.size()) {
                *reason = broken;
                return false;
            }
            const QString name = QString::fromUtf8(directory.mid(at + 46, nameLength));
            // Replaces any 32-bit size or offset that was all ones with its 64-bit value from the
            // extra field.
            readZip64Sizes(directory.mid(at + 46 + nameLength, extraLength), &entry);
            // The key is lower-cased, so a later entry whose name differs only in case replaces
            // the earlier one.
            m_entries.insert(name.toLower(), entry);
            at += 46 + nameLength + extraLength + commentLength;
        }
        return true;
    }

    // Part names in a package are case-insensitive.
    bool contains(const QString& name) const { return !name.isEmpty() && m_entries.contains(name.toLower()); }

    // The part as a device to read it through, or null with the refusal.
    // Sizes are checked before anything is unpacked: what the entry claims
    // against what its packed bytes can hold, against the limit for one
    // part, and against what is left of the file's allowance.
    std::unique_ptr<PartDevice> openPart(const QString& name, Refusal* refusal)
    {
        const auto found = m_entries.constFind(name.toLower());
        if (name.isEmpty() || found == m_entries.cend()) {
            refusal->set(Damaged(QStringLiteral("找不到 %1").arg(name)));
            return nullptr;
        }
        const Entry& entry = *found;
        const QString broken = Damaged(QStringLiteral("%1 解压出错").arg(name));
        // Bit 0 of the entry's flags marks it as encrypted.
        if (entry.flags & 1) {
            refusal->set(QStringLiteral("工作簿内容已加密，请在 Excel 里去掉密码后再试。"));
            return nullptr;
        }
        // Only method 0, stored, and deflate are supported.
        if (entry.method != 0 && entry.method != Z_DEFLATED) {
            refusal->set(Damaged(QStringLiteral("%1 的压缩方式 %2 不受支持").arg(name).arg(entry.method)));
            return nullptr;
        }
        const bool deflated = entry.method == Z_DEFLATED;
        // A stored entry must unpack to exactly its packed size; a deflated one to at most
        // kMaxRatio times its packed size plus kRatioSlack.
        if (entry.packedSize > m_size || (!deflated && entry.size != entry.packedSize)
            || (deflated && entry.size > entry.packedSize * kMaxRatio + kRatioSlack)) {
            refusal->set(broken);
            return nullptr;
        }
        // A negative partBytes limit is treated as 0, which refuses every part that is not empty.
        if (entry.size > static_cast<quint64>(std::max<qint64>(0, m_limits.partBytes))) {
            refusal->set(QStringLiteral("工作簿里的 %1 解压后有 %2，超过了 %3，不像是一张资料表。")
                             .arg(name, SizeText(entry.size), SizeText(static_cast<quint64>(m_limits.partBytes))),
                         WorkbookLimit::Size);
            return nullptr;
        }
        if (entry.size > m_budget) {
            refusal->set(QStringLiteral("工作簿解压后的内容超过文件本身的 %1 倍，不像是正常的工作簿。")
                             .arg(m_limits.expansion),
                         WorkbookLimit::Size);
            return nullptr;
        }
        // The budget is charged as soon as the sizes pass, before the local header is read, and
        // stays charged even if a later check refuses the part.
        m_budget -= entry.size;
        const QByteArray header = readAt(entry.headerOffset, 30);
        if (header.size() != 30 || Le32(header, 0) != 0x04034b50) {
            refusal->set(broken);
            return nullptr;
        }
        // The data starts after the 30-byte local header and that header's own name and extra
        // fields, whose lengths can differ from those in the directory; that is why they are read
        // here.
        const quint64 dataOffset = entry.headerOffset + 30 + Le16(header, 26) + Le16(header, 28);
        if (dataOffset > m_size || entry.packedSize > m_size - dataOffset) {
            refusal->set(broken);
            return nullptr;
        }
        auto device = std::make_unique<PartDevice>(
            m_file, PartDevice::Place{dataOffset, entry.packedSize, entry.size, entry.crc, deflated}, name);
        if (!device->start()) {
            refusal->set(broken);
            return nullptr;
        }
        return device;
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
        // Returns an empty array for any range outside the file or a failed seek; callers catch
        // this through the size or signature check that follows.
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
            // Only the ZIP64 field, id 1, is used; other fields are skipped by their stated
            // length.
            if (id == 0x0001) {
                qsizetype field = at + 4;
                const qsizetype fieldsEnd = at + 4 + length;
                // The fields come in this order: size, packed size, header offset. Only those
                // whose 32-bit value was all ones take 8 bytes each. Example: when only the packed
                // size overflowed, it comes from the first 8 bytes.
                for (quint64* value : {&entry->size, &entry->packedSize, &entry->headerOffset}) {
                    if (*value != 0xFFFFFFFF)
                        continue;
                    // A field too short for the next value leaves it and all later ones unchanged.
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

    WorkbookLimits m_limits;
    QFile m_file;
    quint64 m_size = 0;
    quint64 m_budget = 0; // unpacked bytes still allowed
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
    // Unknown ids give an empty code, which ShownNumber() does not match and so shows as General.
    default: return QString();
    }
}

// Characters XML cannot carry are written as "_xHHHH_" in spreadsheet text
// (and a literal "_x" sequence as "_x005F_x...").
QString DecodeEscapes(const QString& text)
{
    // Text without "_x" is returned unchanged, which is the common case.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Needs exactly four hex digits between "_x" and "_"; anything else is kept literally.
        // Example: "a_x0009_b" becomes a, tab, b. "_x005F_x0041_" becomes "_x0041_", because
        // scanning resumes after the decoded "_" and does not decode again.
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
    // depth counts the open elements below the item's own start. readElementText() and
    // skipCurrentElement() consume their own end tags, so only other elements, such as run
    // properties, change depth.
    int depth = 1;
    // Runs without mark(), so the whole item, runs and all, counts as one item against
    // kMaxItemBytes.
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
    // Letters count in base 26 with A as 1: "AB" is 1×26+2 = 28. At most three letters are read; a
    // fourth stays in front of the number and makes it fail.
    for (; i < reference.size() && i < 3; ++i) {
        const char16_t ch = reference.at(i).toUpper().unicode();
        if (ch < u'A' || ch > u'Z')
            break;
        c = c * 26 + (ch - u'A' + 1);
    }
    // Fails when there are no letters or nothing follows them.
    if (i == 0 || i == reference.size())
        return false;
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    // The check that the first remaining character is a digit rejects a sign, as in "A+1", which
    // toInt() would accept.
    if (!ok || r < 1 || r > kMaxRows || c > kMaxColumns || !reference.at(i).isDigit())
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

// Reads one .xlsx file. open() indexes the zip and lists the sheets; readRows() then loads the
// shared strings and styles on first use and streams one sheet. Every failure is recorded in
// m_refusal, where the first one wins, and the bool results only tell callers whether to go on.
class XlsxPackage {
public:
    XlsxPackage(const QString& file, const WorkbookLimits& limits) : m_file(file), m_limits(limits) {}

    const Refusal& refusal() const { return m_refusal; }

    bool open()
    {
        QString reason;
        if (!m_zip.open(m_file, m_limits, &reason))
            return m_refusal.set(reason);
        // The usual name, used when _rels/.rels is missing or names no officeDocument
        // relationship.
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        QHash<QString, QString> rootRels;
        if (hasPart(QStringLiteral("_rels/.rels"))) {
            if (!readRelationships(QStringLiteral("_rels/.rels"), &rootRels))
                return false;
            for (auto it = rootRels.cbegin(); it != rootRels.cend(); ++it) {
                // Matched on the end of the type URI only, so whatever namespace comes before it
                // does not matter.
                if (it.key().endsWith(QLatin1String("/officeDocument")))
                    workbookPart = it.value();
            }
        }
        if (!hasPart(workbookPart))
            return m_refusal.set(QStringLiteral("这不是 Excel 工作簿（压缩包里没有工作簿内容）。"));

        const QString workbookRelsPart = RelationshipsPartOf(workbookPart);
        QHash<QString, QString> byId;
        // Without workbook relationships, no sheet gets a part, and readRows() refuses them; the
        // styles and shared strings fall back to their usual names.
        if (hasPart(workbookRelsPart) && !readRelationships(workbookRelsPart, &m_workbookRelsByType, &byId))
            return false;
        m_sharedStringsPart = partOfType(QStringLiteral("/sharedStrings"), QStringLiteral("xl/sharedStrings.xml"));
        m_stylesPart = partOfType(QStringLiteral("/styles"), QStringLiteral("xl/styles.xml"));

        return parsePart(workbookPart, [&](QXmlStreamReader& xml) {
            while (next(xml)) {
                if (!xml.isStartElement() || xml.name() != u"sheet")
                    continue;
                // A stop like this ends the parse callback; parsePart() then returns false because
                // m_refusal is set.
                if (m_sheets.size() >= kMaxEntries) {
                    m_refusal.set(Damaged(QStringLiteral("%1 列出的工作表太多").arg(workbookPart)));
                    return;
                }
                Sheet sheet;
                const auto attributes = xml.attributes();
                sheet.name = attributes.value(QLatin1String("name")).toString();
                // Only an "id" attribute with a namespace counts, which sets the relationship id
                // apart from any plain attribute of that name.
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

    // The rows of the sheet at `index` to `sink`, in the order of the file.
    bool readRows(int index, const SheetRowSink& sink)
    {
        // index must be valid for sheetNames(); at() throws on anything else.
        const Sheet& wanted = m_sheets.at(index);
        if (wanted.part.isEmpty() || !hasPart(wanted.part))
            return m_refusal.set(Damaged(QStringLiteral("找不到工作表“%1”的内容").arg(wanted.name)));
        // Both are read at most once per package, on the first readRows() call.
        if (!readSharedStrings() || !readStyles())
            return false;

        const QString part = wanted.part;
        std::vector<SheetCell> cells; // the row being read
        int current = 0;              // its index
        qint64 kept = 0;              // cell places handed on so far
        const auto damaged = [&](const QString& detail) {
            return m_refusal.set(Damaged(QStringLiteral("%1：%2").arg(part, detail)));
        };
        // Passes the finished row to the sink. The row limit is tested only for rows that have
        // cells, so empty row elements beyond the limit do not refuse the sheet.
        const auto flush = [&]() {
            if (cells.empty())
                return true;
            // current is zero-based, so rows 0 to rows−1 are allowed.
            if (current >= m_limits.rows)
                return m_refusal.set(QStringLiteral("工作表超过 %1 行。").arg(m_limits.rows), WorkbookLimit::Rows);
            // kept counts cell places, gaps included: each row adds its width up to its last
            // non-empty cell.
            kept += static_cast<qint64>(cells.size());
            QString why;
            WorkbookLimit crossed = WorkbookLimit::None;
            // The sink may stop the reading. Its reason and limit become the refusal, with a
            // general text when it gives no reason.
            if (!sink(current, cells, &why, &crossed))
                return m_refusal.set(why.isEmpty() ? QStringLiteral("读取已停止。") : why, crossed);
            cells.clear();
            return true;
        };
        // Staying on the same row does nothing; moving to another row first flushes the cells
        // gathered so far. The sink gets rows in file order, not sorted.
        const auto moveTo = [&](int row) { return row == current || (flush() && (current = row, true)); };
        const auto put = [&](int row, int column, SheetCell cell) {
            if (cell.kind == SheetCellKind::Empty)
                return true;
            if (column >= m_limits.columns)
                return m_refusal.set(QStringLiteral("工作表超过 %1 列。").arg(m_limits.columns),
                                     WorkbookLimit::Columns);
            if (cell.text.size() > m_limits.cellChars)
                return m_refusal.set(QStringLiteral("第 %1 行第 %2 列的文字超过 %3 个字。")
                                         .arg(row + 1)
                                         .arg(column + 1)
                                         .arg(m_limits.cellChars),
                                     WorkbookLimit::CellChars);
            if (cells.size() <= static_cast<std::size_t>(column)) {
                // The cell limit is tested only when the row widens: what was already kept plus
                // the new width. Example: with cells 1000 and kept 990, a cell at column 9 gives
                // 1000 and passes; column 10 gives 1001 and is refused.
                if (kept + column + 1 > m_limits.cells)
                    return m_refusal.set(TooManyCells(m_limits.cells), WorkbookLimit::Cells);
                cells.resize(column + 1);
            }
            cells[column] = std::move(cell);
            return true;
        };

        const bool parsed = parsePart(part, [&](QXmlStreamReader& xml) {
            // Rows and cells count only inside <sheetData>; elements with the same names elsewhere
            // in the sheet are ignored.
            bool inData = false;
            int row = -1;
            int column = -1;
            while (next(xml)) {
                if (xml.isEndElement() && xml.name() == u"sheetData") {
                    inData = false;
                    if (!flush())
                        return;
                }
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"sheetData") {
                    inData = true;
                } else if (inData && xml.name() == u"row") {
                    const QStringView r = xml.attributes().value(QLatin1String("r"));
                    bool ok = true;
                    // A row without r follows the one before; since row starts at −1, the first
                    // such row is row 0.
                    row = r.isEmpty() ? row + 1 : r.toInt(&ok) - 1;
                    if (!ok || row < 0 || row >= kMaxRows) {
                        damaged(QStringLiteral("行号“%1”无效").arg(r.toString()));
                        return;
                    }
                    // Reset so that cells without r start again at column 0 in each row.
                    column = -1;
                    if (!moveTo(row))
                        return;
                } else if (inData && xml.name() == u"c") {
                    const QStringView reference = xml.attributes().value(QLatin1String("r"));
                    if (reference.isEmpty()) {
                        // A cell without r takes the next column; one that comes before any row
                        // goes to row 0.
                        row = std::max(row, 0);
                        if (++column >= kMaxColumns) {
                            damaged(QStringLiteral("第 %1 行的列太多").arg(row + 1));
                            return;
                        }
                    } else if (!ParseCellReference(reference, &row, &column)) {
                        damaged(QStringLiteral("单元格位置“%1”无效").arg(reference.toString()));
                        return;
                    }
                    if (!moveTo(row))
                        return;
                    QString cellError;
                    // readCell() reads through the cell's end tag, so the loop continues after
                    // </c>.
                    SheetCell cell = readCell(xml, &cellError);
                    if (!cellError.isEmpty()) {
                        damaged(cellError);
                        return;
                    }
                    if (!put(row, column, std::move(cell)))
                        return;
                }
            }
        });
        // After a normal </sheetData> the final flush finds no cells and does nothing. If the part
        // ended without that tag, it sends the last row. Nothing is flushed when parsing failed.
        return parsed && flush();
    }

private:
    struct Sheet {
        QString name;
        // Left empty when the sheet's id has no matching relationship.
        QString part;
    };

    // More sheets, relationships or formats than any workbook has.
    static constexpr std::size_t kMaxEntries = 65536;

    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the root, "a.xml",
    // gives "_rels/a.xml.rels".
    static QString RelationshipsPartOf(const QString& part)
    {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    }

    // A relationship target as a part name: relative to the folder of the
    // part the relationships belong to, or absolute from the package root.
    static QString ResolveTarget(const QString& relsPart, const QString& target)
    {
        // The leading slash is removed, so the name matches the zip's entry names, which have
        // none.
        if (target.startsWith(QLatin1Char('/')))
            return QDir::cleanPath(target.mid(1));
        // "xl/_rels/workbook.xml.rels" belongs to a part in "xl/".
        QString folder = relsPart.left(relsPart.lastIndexOf(QLatin1String("_rels/")));
        // For "_rels/.rels" the folder is empty. cleanPath resolves "..": "../docProps/x.xml" from
        // "xl/" becomes "docProps/x.xml".
        return QDir::cleanPath(folder + target);
    }

    bool hasPart(const QString& part) const { return m_zip.contains(part); }

    QString partOfType(const QString& typeEnd, const QString& usual)
    {
        for (auto it = m_workbookRelsByType.cbegin(); it != m_workbookRelsByType.cend(); ++it) {
            // Matched on the end of the type URI, as in open().
            if (it.key().endsWith(typeEnd))
                return it.value();
        }
        // A package without relationships for it may still hold the part
        // under its usual name.
        return hasPart(usual) ? usual : QString();
    }

    bool readRelationships(const QString& part, QHash<QString, QString>* byType,
                           QHash<QString, QString>* byId = nullptr)
    {
        return parsePart(part, [&](QXmlStreamReader& xml) {
            std::size_t count = 0;
            while (next(xml)) {
                if (!xml.isStartElement() || xml.name() != u"Relationship")
                    continue;
                if (++count > kMaxEntries) {
                    m_refusal.set(Damaged(QStringLiteral("%1 的条目太多").arg(part)));
                    return;
                }
                const auto attributes = xml.attributes();
                // External targets are not parts of the package.
                if (attributes.value(QLatin1String("TargetMode")) == u"External")
                    continue;
                const QString target = ResolveTarget(part, attributes.value(QLatin1String("Target")).toString());
                const QString type = attributes.value(QLatin1String("Type")).toString();
                // Only the first target of each type is kept; every id is recorded.
                if (!byType->contains(type))
                    byType->insert(type, target);
                if (byId)
                    byId->insert(attributes.value(QLatin1String("Id")).toString(), target);
            }
        });
    }

    bool readSharedStrings()
    {
        // A workbook without a shared-strings part is accepted; any cell of type s is then refused
        // in readCell() as an invalid index.
        if (m_sharedStringsPart.isEmpty() || m_sharedStringsRead)
            return true;
        // Set before reading, so a failed read is not tried again; m_refusal already holds its
        // reason.
        m_sharedStringsRead = true;
        if (!hasPart(m_sharedStringsPart))
            return m_refusal.set(Damaged(QStringLiteral("找不到 %1").arg(m_sharedStringsPart)));
        const auto tooMany = [this] {
            return m_refusal.set(QStringLiteral("工作簿里的文字条目太多（超过 %1 条）。").arg(m_limits.sharedStrings),
                                 WorkbookLimit::SharedStrings);
        };
        qint64 chars = 0;
        return parsePart(m_sharedStringsPart, [&](QXmlStreamReader& xml) {
            while (next(xml)) {
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"sst") {
                    // The count the file states lets it be refused before it is read.
                    bool ok = false;
                    const qint64 stated = xml.attributes().value(QLatin1String("uniqueCount")).toLongLong(&ok);
                    // A stated count above the limit is refused before any item is read. A missing
                    // or smaller count is checked again item by item below.
                    if (ok && stated > m_limits.sharedStrings) {
                        tooMany();
                        return;
                    }
                } else if (xml.name() == u"si") {
                    if (static_cast<qint64>(m_sharedStrings.size()) >= m_limits.sharedStrings) {
                        tooMany();
                        return;
                    }
                    QString text = ReadStringItem(xml);
                    if (text.size() > m_limits.cellChars) {
                        m_refusal.set(QStringLiteral("工作簿里第 %1 条文字超过 %2 个字。")
                                          .arg(m_sharedStrings.size() + 1)
                                          .arg(m_limits.cellChars),
                                      WorkbookLimit::CellChars);
                        return;
                    }
                    // A running total of characters over all items, checked against
                    // sharedStringChars.
                    chars += text.size();
                    if (chars > m_limits.sharedStringChars) {
                        m_refusal.set(QStringLiteral("工作簿里的文字太多（超过 %1 个字）。")
                                          .arg(m_limits.sharedStringChars),
                                      WorkbookLimit::SharedStringChars);
                        return;
                    }
                    m_sharedStrings.push_back(std::move(text));
                }
            }
        });
    }

    bool readStyles()
    {
        if (m_stylesPart.isEmpty() || m_stylesRead)
            return true;
        m_stylesRead = true;
        if (!hasPart(m_stylesPart))
            return true; // without styles every cell is General
        QHash<int, QString> custom;
        std::vector<int> cellFormatIds;
        // Checked before each element, so neither the custom codes nor the cell formats can grow
        // past kMaxEntries.
        const auto tooMany = [&] {
            return custom.size() >= static_cast<qsizetype>(kMaxEntries) || cellFormatIds.size() >= kMaxEntries;
        };
        const bool parsed = parsePart(m_stylesPart, [&](QXmlStreamReader& xml) {
            while (next(xml)) {
                if (!xml.isStartElement())
                    continue;
                if (tooMany()) {
                    m_refusal.set(Damaged(QStringLiteral("%1 的格式太多").arg(m_stylesPart)));
                    return;
                }
                if (xml.name() == u"numFmt") {
                    const auto attributes = xml.attributes();
                    // A later numFmt with the same id replaces the earlier one.
                    custom.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                  attributes.value(QLatin1String("formatCode")).toString());
                } else if (xml.name() == u"cellXfs") {
                    // Only the direct <xf> children are cell formats; the
                    // ones under <cellStyleXfs> are styles.
                    while (!tooMany() && mark() && xml.readNextStartElement()) {
                        // mark() runs before each child of cellXfs, so every <xf> counts as its
                        // own item; skipCurrentElement() passes over whatever the xf contains.
                        if (xml.name() == u"xf")
                            cellFormatIds.push_back(xml.attributes().value(QLatin1String("numFmtId")).toInt());
                        xml.skipCurrentElement();
                    }
                }
            }
        });
        if (!parsed)
            return false;
        // Resolved after parsing, when every custom code is known. Index i of m_cellFormats
        // belongs to cells with s=i; a custom id wins over a built-in one.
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
        // readNextStartElement() walks the cell's children and returns false at </c>, leaving the
        // reader on the cell's end tag.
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
            // An inlineStr cell without <is> stays Empty, and put() drops it.
            if (hasInline) {
                cell.kind = SheetCellKind::Text;
                cell.text = inlineText;
            }
        } else if (!hasValue) {
            // A formatted but empty cell.
        } else if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.trimmed().toLongLong(&ok);
            // The index must lie inside the shared strings already read.
            if (!ok || index < 0 || index >= static_cast<qsizetype>(m_sharedStrings.size())) {
                *cellError = QStringLiteral("文本编号“%1”无效").arg(value.left(40));
                return cell;
            }
            cell.kind = SheetCellKind::Text;
            cell.text = m_sharedStrings[index];
        } else if (type == u"str" || type == u"d") {
            // String results of formulas, and dates stored as text (type d), are kept as that text
            // after unescaping.
            cell.kind = SheetCellKind::Text;
            cell.text = DecodeEscapes(value);
        } else if (type == u"b") {
            cell.kind = SheetCellKind::Boolean;
            // Only "1" gives TRUE; any other value gives FALSE.
            cell.text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"e") {
            cell.kind = SheetCellKind::Error;
            cell.text = value;
        } else {
            // No type, "n" or any other type: the value is a number, shown in the format its s
            // index selects. A missing or out-of-range s means General.
            QString format;
            bool ok = false;
            const int styleIndex = style.toInt(&ok);
            if (ok && styleIndex >= 0 && styleIndex < static_cast<int>(m_cellFormats.size()))
                format = m_cellFormats[styleIndex];
            cell = NumberCell(value, format);
        }
        return cell;
    }

    // Starts a new item of the part being read; false once the reading stopped.
    bool mark()
    {
        if (m_refusal.isSet())
            return false;
        // m_part is null outside parsePart(); the check still succeeds then.
        if (m_part)
            m_part->markItem();
        return true;
    }

    // The next token of a part's top level, unless the reading stopped.
    bool next(QXmlStreamReader& xml)
    {
        // Every top-level token starts a new item, so the space and tags between cells never add
        // up against kMaxItemBytes.
        if (xml.atEnd() || !mark())
            return false;
        xml.readNext();
        return true;
    }

    // Runs `parse` over one part, read in small pieces. A part whose bytes
    // fail the zip checksum or that is not well-formed XML is a damaged file;
    // a limit crossed or a refusal of `parse` ends it early.
    bool parsePart(const QString& part, const std::function<void(QXmlStreamReader&)>& parse)
    {
        // On failure, openPart() has already stored the reason in m_refusal.
        std::unique_ptr<PartDevice> device = m_zip.openPart(part, &m_refusal);
        if (!device)
            return false;
        // Lets mark() reach the device while the callback runs; cleared before the device is
        // destroyed at the end of this call.
        m_part = device.get();
        QXmlStreamReader xml(device.get());
        parse(xml);
        m_part = nullptr;
        // Device refusals are checked first: a limit crossed in readData() also shows up as an XML
        // error, and the device's message is the more exact one.
        if (device->refusal().isSet())
            return m_refusal.set(device->refusal().reason, device->refusal().crossed);
        if (m_refusal.isSet())
            return false;
        if (xml.hasError())
            return m_refusal.set(Damaged(
                QStringLiteral("%1 第 %2 行：%3").arg(part).arg(xml.lineNumber()).arg(xml.errorString())));
        // Only a part that parsed without any error is drained and checksummed.
        if (!device->finish())
            return m_refusal.set(device->refusal().reason);
        return true;
    }

    QString m_file;
    WorkbookLimits m_limits;
    Refusal m_refusal;
    ZipArchive m_zip;
    PartDevice* m_part = nullptr; // the part being parsed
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
    // Any other code is shown by its number inside the damaged-file message.
    default: return Damaged(QStringLiteral(".xls 格式错误 %1").arg(code));
    }
}

// Owns a FreeXL handle and closes it on destruction. It cannot be copied, so the handle is closed
// once.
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
        // With cells true, freexl_open loads cell values; otherwise freexl_open_info reads only
        // the workbook information, which is enough for the sheet names.
        const int result =
            cells ? freexl_open(path.constData(), &m_handle) : freexl_open_info(path.constData(), &m_handle);
        if (result != FREEXL_OK) {
            *reason = FreeXlReason(result);
            return false;
        }
        unsigned int password = 0;
        // If the password query itself fails, the workbook is treated as having no password.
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
        // Indices above 0xFFFF cannot be passed as unsigned short, so the list stops there.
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

    bool readRows(int index, const WorkbookLimits& limits, const SheetRowSink& sink, Refusal* refusal) const
    {
        int result = freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (result == FREEXL_OK)
            result = freexl_worksheet_dimensions(m_handle, &rows, &columns);
        if (result != FREEXL_OK)
            return refusal->set(FreeXlReason(result));
        qint64 kept = 0;
        std::vector<SheetCell> cells;
        // Every cell within the stated dimensions is asked for, empty or not; rows and columns
        // beyond the worksheet limits are not read.
        for (unsigned int r = 0; r < rows && r < static_cast<unsigned int>(kMaxRows); ++r) {
            cells.clear();
            for (unsigned short c = 0; c < columns && c < kMaxColumns; ++c) {
                FreeXL_CellValue value;
                result = freexl_get_cell_value(m_handle, r, c, &value);
                if (result != FREEXL_OK)
                    return refusal->set(FreeXlReason(result));
                SheetCell cell = Cell(value);
                if (cell.kind == SheetCellKind::Empty)
                    continue;
                if (c >= limits.columns)
                    return refusal->set(QStringLiteral("工作表超过 %1 列。").arg(limits.columns),
                                        WorkbookLimit::Columns);
                if (cell.text.size() > limits.cellChars)
                    return refusal->set(QStringLiteral("第 %1 行第 %2 列的文字超过 %3 个字。")
                                            .arg(r + 1)
                                            .arg(c + 1)
                                            .arg(limits.cellChars),
                                        WorkbookLimit::CellChars);
                // Columns come in increasing order, so each non-empty cell widens the row to c +
                // 1, and this covers the whole width.
                if (kept + c + 1 > limits.cells)
                    return refusal->set(TooManyCells(limits.cells), WorkbookLimit::Cells);
                if (cells.size() <= c)
                    cells.resize(c + 1);
                cells[c] = std::move(cell);
            }
            if (cells.empty())
                continue;
            // As in the .xlsx path, only rows with cells count against the row limit.
            if (r >= static_cast<unsigned int>(limits.rows))
                return refusal->set(QStringLiteral("工作表超过 %1 行。").arg(limits.rows), WorkbookLimit::Rows);
            kept += static_cast<qint64>(cells.size());
            QString why;
            WorkbookLimit crossed = WorkbookLimit::None;
            if (!sink(static_cast<int>(r), cells, &why, &crossed))
                return refusal->set(why.isEmpty() ? QStringLiteral("读取已停止。") : why, crossed);
        }
        return true;
    }

private:
    // Ints and doubles become number cells without a format, so they show as General. Doubles pass
    // through 15 significant digits: 0.30000000000000004 becomes "0.3". An infinite or NaN double
    // becomes #NUM!.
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
            // FreeXL gives dates and times as text. A null or empty text leaves the cell Empty.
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
    // Returns false so callers can return its result directly; the message shows the absolute path
    // with native separators.
    if (error) {
        *error = QStringLiteral("无法读取“%1”：%2")
                     .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()), reason);
    }
    return false;
}

std::optional<FileKind> Sniff(const QString& file, QString* reason)
{
    QFile device(file);
    // Tested before opening, so a folder or a missing path gets its own message.
    if (!QFileInfo(file).isFile()) {
        *reason = QFileInfo::exists(file) ? QStringLiteral("这不是一个文件。") : QStringLiteral("文件不存在。");
        return std::nullopt;
    }
    if (!device.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("无法打开文件（%1）。").arg(device.errorString());
        return std::nullopt;
    }
    const QByteArray head = device.read(8);
    // Either of two zip signatures means .xlsx, and one fixed eight-byte header means .xls;
    // nothing else in the file is checked here.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return FileKind::Xlsx;
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return FileKind::Xls;
    // A file shorter than eight bytes that is not empty falls to the second message.
    if (head.isEmpty())
        *reason = QStringLiteral("文件是空的。");
    else
        *reason = QStringLiteral("这不是 Excel 工作簿（.xlsx 或 .xls）。");
    return std::nullopt;
}

// The sheet index `pick` chooses among the names, or -1 with a reason.
using SheetPicker = std::function<int(const QStringList& names, QString* reason)>;

bool ReadPickedRows(const QString& file, const SheetPicker& pick, const WorkbookLimits& limits,
                    const SheetRowSink& sink, QString* error, WorkbookLimit* crossed)
{
    // Reset first, so on success the caller sees None.
    if (crossed)
        *crossed = WorkbookLimit::None;
    QString reason;
    const std::optional<FileKind> kind = Sniff(file, &reason);
    if (!kind)
        return Fail(error, file, reason);
    Refusal refusal;
    if (*kind == FileKind::Xlsx) {
        XlsxPackage package(file, limits);
        if (package.open()) {
            const int index = pick(package.sheetNames(), &reason);
            // A negative index stops the reading with the picker's reason.
            if (index < 0)
                refusal.set(reason);
            else
                package.readRows(index, sink);
        }
        // The package's refusal covers open(), readRows() and any stop the sink asked for; it
        // replaces the picker's when set.
        if (package.refusal().isSet())
            refusal = package.refusal();
    } else {
        XlsHandle handle;
        // Opened with cells, since rows are read next.
        if (!handle.open(file, true, &reason)) {
            refusal.set(reason);
        } else if (const std::optional<QStringList> names = handle.sheetNames(&reason)) {
            const int index = pick(*names, &reason);
            if (index < 0)
                refusal.set(reason);
            else
                handle.readRows(index, limits, sink, &refusal);
        } else {
            refusal.set(reason);
        }
    }
    if (!refusal.isSet())
        return true;
    if (crossed)
        *crossed = refusal.crossed;
    // The limit that was crossed, if any, is passed out together with the message.
    return Fail(error, file, refusal.reason);
}

std::optional<SheetData> ReadPickedSheet(const QString& file, const SheetPicker& pick, const WorkbookLimits& limits,
                                         QString* error)
{
    SheetData sheet;
    // Wraps the picker so the chosen sheet's name is stored in the result.
    const SheetPicker named = [&](const QStringList& names, QString* reason) {
        const int index = pick(names, reason);
        if (index >= 0)
            sheet.name = names.at(index);
        return index;
    };
    // Collects every row into the SheetData; PutCell() drops empty cells and grows the row vectors
    // as needed. Always returns true, so it never stops the reading.
    const SheetRowSink put = [&sheet](int row, std::vector<SheetCell>& cells, QString*, WorkbookLimit*) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            PutCell(sheet, row, static_cast<int>(c), std::move(cells[c]));
        return true;
    };
    if (!ReadPickedRows(file, named, limits, put, error, nullptr))
        return std::nullopt;
    return sheet;
}

SheetPicker ByIndex(int index)
{
    return [index](const QStringList& names, QString* reason) {
        // Any index outside the list gives −1 with a reason that states the count and the
        // one-based number asked for.
        if (index >= 0 && index < names.size())
            return index;
        *reason = names.isEmpty()
                      ? QStringLiteral("工作簿里没有工作表。")
                      : QStringLiteral("工作簿只有 %1 个工作表，没有第 %2 个。").arg(names.size()).arg(index + 1);
        return -1;
    };
}

} // namespace

const SheetCell& SheetData::cell(std::size_t row, std::size_t column) const
{
    // Positions outside the data return one shared static empty cell, so callers can read any row
    // and column without checking sizes first.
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
        // Only the sheet list is read, under default limits; no sheet and no shared strings are
        // loaded.
        XlsxPackage package(file, WorkbookLimits{});
        if (!package.open()) {
            Fail(error, file, package.refusal().reason);
            return std::nullopt;
        }
        workbook.sheetNames = package.sheetNames();
    } else {
        XlsHandle handle;
        std::optional<QStringList> names;
        // An info-only open is enough for the names.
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

bool ReadSheetRows(const QString& file, int index, const WorkbookLimits& limits, const SheetRowSink& sink,
                   QString* error, WorkbookLimit* crossed)
{
    return ReadPickedRows(file, ByIndex(index), limits, sink, error, crossed);
}

std::optional<SheetData> ReadSheet(const QString& file, int index, QString* error, const WorkbookLimits& limits)
{
    return ReadPickedSheet(file, ByIndex(index), limits, error);
}

std::optional<SheetData> ReadSheet(const QString& file, const QString& name, QString* error)
{
    return ReadPickedSheet(
        file,
        [&name](const QStringList& names, QString* reason) {
            for (qsizetype i = 0; i < names.size(); ++i) {
                // Case-insensitive; the first match wins.
                if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    return static_cast<int>(i);
            }
            *reason = QStringLiteral("工作簿里没有名为“%1”的工作表。").arg(name);
            return -1;
        },
        WorkbookLimits{}, error);
}

std::optional<SheetData> ReadFirstSheet(const QString& file, QString* error)
{
    // The first sheet, under ReadSheet's default limits.
    return ReadSheet(file, 0, error);
}
