// Exported workbooks are written with libxlsxwriter and read back with our
// own reader, so every test here checks both ends on real files. The .xls
// side can only be checked on files that are not valid .xls here (FreeXL
// reads but cannot write the format and no spreadsheet program is at hand);
// reading real .xls files is left to the import's tests, which bring one.

#include "common/WorkbookReader.h"
#include "common/WorkbookWriter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <zlib.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives gtest a std::string, so failures print the Chinese text readably.
std::string S(const QString& text)
{
    return text.toStdString();
}

// A cell with no number, which the writer stores as text.
SnapshotCell Text(const char* utf8)
{
    return SnapshotCell{QString::fromUtf8(utf8), std::nullopt};
}

// A cell with the text shown in the list and its exact decimal value. The value is what gets
// stored as the number.
SnapshotCell Number(const char* shown, const char* value)
{
    return SnapshotCell{QString::fromUtf8(shown), Decimal::parse(QString::fromUtf8(value))};
}

// Returns an empty array when the file cannot be opened, so comparisons against expected bytes
// fail instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// True only when the file opens and every byte is written.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Zip archives made and taken apart here with zlib directly, so the reader
// is checked against code of its own.
using Parts = std::vector<std::pair<QString, QByteArray>>;

// Negative window bits give a raw deflate stream without the zlib wrapper, as zip entries hold. A
// buffer of deflateBound bytes lets one Z_FINISH call finish. Any other result than Z_STREAM_END
// gives an empty array.
QByteArray RawDeflate(const QByteArray& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cuts the buffer down from the bound to the bytes actually produced.
    packed.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? packed : QByteArray();
}

// `size` must be the uncompressed size from the zip directory. The buffer is exactly that long,
// and the result is empty unless the stream ends within it.
QByteArray RawInflate(const QByteArray& packed, qsizetype size)
{
    QByteArray data(size, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(data.data());
    stream.avail_out = static_cast<uInt>(data.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? data : QByteArray();
}

// With `zip64`, the central directory states sizes and offsets in ZIP64
// records, as archivers do for large files.
QByteArray MakeZip(const Parts& parts, bool deflate = true, bool zip64 = false)
{
    // Entries go to `zip` as they are made, and their directory records collect in `directory`
    // until every entry offset is known.
    QByteArray zip;
    QByteArray directory;
    QDataStream out(&zip, QIODevice::WriteOnly);
    QDataStream dir(&directory, QIODevice::WriteOnly);
    // Zip fields are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    dir.setByteOrder(QDataStream::LittleEndian);
    for (const auto& [name, data] : parts) {
        const QByteArray fileName = name.toUtf8();
        // With `deflate` false each part is stored as it is, so its bytes appear unchanged in the
        // archive.
        const QByteArray packed = deflate ? RawDeflate(data) : data;
        // The CRC covers the uncompressed data.
        const quint32 crc = static_cast<quint32>(
            crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
        const quint16 method = deflate ? Z_DEFLATED : 0;
        // Each local header offset is kept for the directory. It is 32 bits wide, as the plain
        // records need.
        const auto offset = static_cast<quint32>(zip.size());
        // Local header: signature, version, flags, method, a fixed time and date, CRC, both sizes,
        // the name length and no extra field. The name and the data follow.
        out << quint32(0x04034b50) << quint16(20) << quint16(0x0800) << method << quint16(0) << quint16(0x21) << crc
            << quint32(packed.size()) << quint32(data.size()) << quint16(fileName.size()) << quint16(0);
        out.writeRawData(fileName.constData(), static_cast<int>(fileName.size()));
        out.writeRawData(packed.constData(), static_cast<int>(packed.size()));
        // In ZIP64 mode the 32-bit sizes and offset hold this marker, which sends a reader to the
        // ZIP64 extra field.
        const quint32 all = 0xFFFFFFFF;
        // The extra length of 28 is 2 bytes of id, 2 of size and three 8-byte values.
        dir << quint32(0x02014b50) << quint16(45) << quint16(45) << quint16(0x0800) << method << quint16(0)
            << quint16(0x21) << crc << (zip64 ? all : quint32(packed.size())) << (zip64 ? all : quint32(data.size()))
            << quint16(fileName.size()) << quint16(zip64 ? 28 : 0) << quint16(0) << quint16(0) << quint16(0)
            << quint32(0) << (zip64 ? all : offset);
        dir.writeRawData(fileName.constData(), static_cast<int>(fileName.size()));
        // The ZIP64 extra field lists the uncompressed size, the compressed size and the offset,
        // in the order the format gives them when all three are marked.
        if (zip64)
            dir << quint16(1) << quint16(24) << quint64(data.size()) << quint64(packed.size()) << quint64(offset);
    }
    // The directory begins right after the last entry, which is where it is copied next.
    const auto directoryOffset = static_cast<quint32>(zip.size());
    out.writeRawData(directory.constData(), static_cast<int>(directory.size()));
    if (zip64) {
        const auto recordOffset = static_cast<quint64>(zip.size());
        // ZIP64 end record, then a locator pointing at it. The size 44 counts the bytes after the
        // size field itself.
        out << quint32(0x06064b50) << quint64(44) << quint16(45) << quint16(45) << quint32(0) << quint32(0)
            << quint64(parts.size()) << quint64(parts.size()) << quint64(directory.size()) << quint64(directoryOffset);
        out << quint32(0x07064b50) << quint32(0) << recordOffset << quint32(1);
        // The plain end record that follows has its counts, size and offset all set to the marker,
        // so a reader has to follow the locator.
        out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(0xFFFF) << quint16(0xFFFF)
            << quint32(0xFFFFFFFF) << quint32(0xFFFFFFFF) << quint16(0);
    } else {
        // The plain end record gives the entry count twice, then the directory size and offset,
        // and an empty comment.
        out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(parts.size()) << quint16(parts.size())
            << quint32(directory.size()) << directoryOffset << quint16(0);
    }
    return zip;
}

bool WriteZip(const QString& file, const Parts& parts, bool deflate = true)
{
    return WriteAll(file, MakeZip(parts, deflate));
}

// One part of an archive without a comment, as libxlsxwriter writes them.
QByteArray PartOf(const QByteArray& zip, const QString& name)
{
    // Little-endian readers of the archive bytes. u32 is built from two u16 reads.
    const auto u16 = [&](qsizetype at) { return quint16(uchar(zip[at]) | uchar(zip[at + 1]) << 8); };
    const auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    // Without a comment the 22-byte end record fills the last 22 bytes, so any other archive gives
    // an empty result.
    const qsizetype end = zip.size() - 22;
    if (end < 0 || u32(end) != 0x06054b50)
        return {};
    // The directory offset is at byte 16 of the end record, and the entry count is at byte 10.
    qsizetype at = u32(end + 16);
    for (int i = 0; i < u16(end + 10); ++i) {
        // In a directory record the name length is at byte 28 and the name starts at byte 46.
        const qsizetype nameLength = u16(at + 28);
        if (zip.mid(at + 46, nameLength) == name.toUtf8()) {
            const qsizetype local = u32(at + 42);
            // The data follows the 30-byte local header plus that header's own name and extra
            // lengths, which are read from it rather than taken from the directory.
            const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
            const QByteArray packed = zip.mid(data, u32(at + 20));
            // Method 0 means stored, so the bytes are returned as they are. Otherwise they are
            // inflated to the uncompressed size found at byte 24.
            return u16(at + 10) == 0 ? packed : RawInflate(packed, u32(at + 24));
        }
        // Moves past the fixed 46 bytes, the name, the extra field (length at byte 30) and the
        // comment (length at byte 32).
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return {};
}

QStringList FilesIn(const QString& folder)
{
    // Hidden files count too, so the checks for an otherwise empty folder also see dot-named
    // files.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Each test gets its own temporary directory, which QTemporaryDir removes when the fixture is
// destroyed.
class WorkbookFiles : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------------------
// What comes back of each kind of cell

struct CellCase {
    const char* what;
    SnapshotCell cell;
    SheetCellKind kind;
    // `text` is what the reader shows for the cell, `number` the stored digits, and `format` the
    // number format the reader reports.
    const char* text;   // as the reader shows it
    const char* number; // as stored
    const char* format;
};

// Names a failing parameter by its description instead of its bytes.
void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.what;
}

const std::vector<CellCase>& CellCases()
{
    using K = SheetCellKind;
    // The expected format follows the decimals of the shown text: 12.50 gives 0.00, -0.5 gives
    // 0.0, and 0.00 for a zero value still gives 0.00. A cell shown as 12.35 keeps 12.3456 as its
    // number. With no shown text, 7.25 is shown from its value. Empty text reads back as an Empty
    // cell.
    static const std::vector<CellCase> cases = {
        {"Chinese text", Text("可口可乐 330ml"), K::Text, "可口可乐 330ml", "", ""},
        {"whole number", Number("12", "12"), K::Number, "12", "12", "0"},
        {"two decimals", Number("12.50", "12.5"), K::Number, "12.50", "12.5", "0.00"},
        {"four decimals", Number("12.3456", "12.3456"), K::Number, "12.3456", "12.3456", "0.0000"},
        {"negative half", Number("-0.5", "-0.5"), K::Number, "-0.5", "-0.5", "0.0"},
        {"negative four decimals", Number("-12.3456", "-12.3456"), K::Number, "-12.3456", "-12.3456", "0.0000"},
        {"zero with decimals", Number("0.00", "0"), K::Number, "0.00", "0", "0.00"},
        {"smallest unit", Number("-0.0001", "-0.0001"), K::Number, "-0.0001", "-0.0001", "0.0000"},
        {"large amount", Number("99999999.9999", "99999999.9999"), K::Number, "99999999.9999", "99999999.9999",
         "0.0000"},
        {"grouped", Number("1,234,567.80", "1234567.8"), K::Number, "1,234,567.80", "1234567.8", "#,##0.00"},
        {"shown rounded, value exact", Number("12.35", "12.3456"), K::Number, "12.35", "12.3456", "0.00"},
        {"number without shown text", Number("", "7.25"), K::Number, "7.25", "7.25", "0.00"},
        {"digits kept as text", Text("0012"), K::Text, "0012", "", ""},
        {"markup characters", Text("A&B <C> \"D\" 'E'"), K::Text, "A&B <C> \"D\" 'E'", "", ""},
        {"blanks around", Text("  带空格 "), K::Text, "  带空格 ", "", ""},
        {"two lines", Text("第一行\n第二行"), K::Text, "第一行\n第二行", "", ""},
        {"control character", Text("a\x01z"), K::Text, "a\x01z", "", ""},
        {"empty text", Text(""), K::Empty, "", "", ""},
    };
    return cases;
}

class WorkbookCells : public WorkbookFiles, public testing::WithParamInterface<CellCase> {};

TEST_P(WorkbookCells, ComeBackAsWritten)
{
    const CellCase& c = GetParam();
    TableSnapshot table;
    table.sheetName = QStringLiteral("商品资料");
    table.headers = {QStringLiteral("说明"), QStringLiteral("值"), QStringLiteral("之后")};
    // The header row is row 0, so the cell under test is at row 1, column 1, with a known cell on
    // each side.
    table.rows.push_back({Text(c.what), c.cell, Text("尾")});
    const QString file = path(QStringLiteral("单元格.xlsx"));
    QString error;
    ASSERT_TRUE(WriteWorkbook(file, table, &error)) << S(error);

    const std::optional<SheetData> sheet = ReadFirstSheet(file, &error);
    ASSERT_TRUE(sheet) << S(error);
    const SheetCell& cell = sheet->cell(1, 1);
    EXPECT_EQ(cell.kind, c.kind);
    EXPECT_EQ(S(cell.text), c.text);
    EXPECT_EQ(S(cell.number), c.number);
    EXPECT_EQ(S(cell.format), c.format);
    // The cell after it is still in its own column.
    EXPECT_EQ(S(sheet->cell(1, 2).text), "尾");
}

INSTANTIATE_TEST_SUITE_P(WorkbookKinds, WorkbookCells, testing::ValuesIn(CellCases()));

// ---------------------------------------------------------------------------
// A whole list

TEST_F(WorkbookFiles, ThousandRowsComeBackExactly)
{
    TableSnapshot table;
    table.sheetName = QStringLiteral("销售送货管理");
    table.headers = {QStringLiteral("单据编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                     QStringLiteral("单价"),     QStringLiteral("金额"),     QStringLiteral("备注")};
    struct Expected {
        Decimal quantity, price, amount;
    };
    std::vector<Expected> expected;
    // A fixed seed keeps the thousand rows the same on every run.
    QRandomGenerator random(20240305);
    for (int i = 0; i < 1000; ++i) {
        // bounded(2001) gives 0 to 2000, so quantities run from -1000 to 1000. Prices run from 0
        // to 99999.99, and amounts from -100000.0000 to 99999.9999.
        const Decimal quantity = Decimal::fromInt(static_cast<int>(random.bounded(2001)) - 1000);
        const Decimal price = Decimal::fromScaled(random.bounded(10000000), 2);
        const Decimal amount =
            Decimal::fromScaled(static_cast<std::int64_t>(random.bounded(2000000000)) - 1000000000, 4);
        expected.push_back({quantity, price, amount});
        // Every third row has an empty remark, so Empty cells are checked beside Text cells.
        table.rows.push_back({
            SnapshotCell{QStringLiteral("XS%1").arg(i + 1, 6, 10, QLatin1Char('0')), std::nullopt},
            SnapshotCell{QStringLiteral("商品%1号（红色）").arg(i), std::nullopt},
            SnapshotCell{quantity.toFixed(0), quantity},
            SnapshotCell{price.toFixed(2), price},
            SnapshotCell{amount.toFixed(4), amount},
            SnapshotCell{i % 3 == 0 ? QString() : QStringLiteral("备注 %1").arg(i), std::nullopt},
        });
    }
    const QString file = path(QStringLiteral("销售送货.xlsx"));
    QString error;
    ASSERT_TRUE(WriteWorkbook(file, table, &error)) << S(error);

    const std::optional<Workbook> workbook = ReadWorkbook(file, &error);
    ASSERT_TRUE(workbook) << S(error);
    // The tab is named by the pinyin code of the caption.
    EXPECT_EQ(workbook->sheetNames, QStringList{QStringLiteral("XSSHGL")});

    // The lowercase lookup still finds the tab, and the sheet keeps the spelling from the
    // workbook.
    const std::optional<SheetData> sheet = ReadSheet(file, QStringLiteral("xsshgl"), &error);
    ASSERT_TRUE(sheet) << S(error);
    EXPECT_EQ(S(sheet->name), "XSSHGL");
    // 1001 rows are the header plus the thousand written.
    ASSERT_EQ(sheet->rows.size(), 1001u);
    for (qsizetype c = 0; c < table.headers.size(); ++c) {
        EXPECT_EQ(sheet->cell(0, c).kind, SheetCellKind::Text);
        EXPECT_EQ(sheet->cell(0, c).text, table.headers.at(c));
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 2));
        const auto& written = table.rows[r];
        for (std::size_t c = 0; c < written.size(); ++c) {
            // r + 1 skips the header row.
            const SheetCell& cell = sheet->cell(r + 1, c);
            EXPECT_EQ(cell.text, written[c].text) << "column " << c;
            if (written[c].number) {
                ASSERT_EQ(cell.kind, SheetCellKind::Number) << "column " << c;
                // The stored double, read at the program's four decimals,
                // is the value written.
                EXPECT_EQ(Decimal::tryParse(cell.number), written[c].number)
                    << "column " << c << " stored " << S(cell.number);
            } else {
                EXPECT_EQ(cell.kind, written[c].text.isEmpty() ? SheetCellKind::Empty : SheetCellKind::Text);
            }
        }
        // Each number column takes the format of its decimals: 0, 0.00 and 0.0000.
        EXPECT_EQ(sheet->cell(r + 1, 2).format, QStringLiteral("0"));
        EXPECT_EQ(sheet->cell(r + 1, 3).format, QStringLiteral("0.00"));
        EXPECT_EQ(sheet->cell(r + 1, 4).format, QStringLiteral("0.0000"));
    }
}

TEST_F(WorkbookFiles, ColumnsAreAsWideAsTheirLongestText)
{
    TableSnapshot table;
    table.sheetName = QStringLiteral("商品资料");
    table.headers = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("备注")};
    table.rows.push_back({Text("SP0001"), Text("商品名称很长很长"), Text("x")});
    // The second row holds the longest code and a 300-character remark.
    table.rows.push_back({Text("SP00000000000000000001"), Text("短"), SnapshotCell{QString(300, u'y'), {}}});
    const QString file = path(QStringLiteral("宽度.xlsx"));
    QString error;
    ASSERT_TRUE(WriteWorkbook(file, table, &error)) << S(error);

    // The sheet XML is taken straight from the archive, because the reader reports no column
    // widths.
    const QString xml = QString::fromUtf8(PartOf(ReadAll(file), QStringLiteral("xl/worksheets/sheet1.xml")));
    ASSERT_FALSE(xml.isEmpty());
    // 22 characters + 2; 8 Chinese characters count 16, + 2; a 300
    // character remark stops at 100.
    EXPECT_TRUE(xml.contains(QStringLiteral("<col min=\"1\" max=\"1\" width=\"24.7109375\""))) << S(xml.left(600));
    EXPECT_TRUE(xml.contains(QStringLiteral("<col min=\"2\" max=\"2\" width=\"18.7109375\""))) << S(xml.left(600));
    EXPECT_TRUE(xml.contains(QStringLiteral("<col min=\"3\" max=\"3\" width=\"100.7109375\""))) << S(xml.left(600));
}

// ---------------------------------------------------------------------------
// Worksheet names

struct NameCase {
    const char* given;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.given << '"';
}

// Every name made must also be one libxlsxwriter (and so Excel) accepts.
void ExpectAcceptedByLibrary(const QString& name, const QString& folder)
{
    // The workbook object exists only for the library's name check. It is freed without being
    // closed.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(folder + QStringLiteral("/names.xlsx")).constData());
    ASSERT_NE(workbook, nullptr);
    EXPECT_EQ(workbook_validate_sheet_name(workbook, name.toUtf8().constData()), LXW_NO_ERROR) << S(name);
    lxw_workbook_free(workbook);
}

class WorkbookCaptionNames : public WorkbookFiles, public testing::WithParamInterface<NameCase> {};

// The caption's pinyin code is then made valid. In "😀商品" the emoji's "?" is a forbidden character
// and becomes "_", giving "_SP". The forty-character caption is cut to 31. "History" is a name
// Excel keeps for itself, so it gets a trailing "_".
TEST_P(WorkbookCaptionNames, AreThePinyinCodeMadeValid)
{
    const QString name = WorksheetNameFor(QString::fromUtf8(GetParam().given));
    EXPECT_EQ(S(name), GetParam().expected);
    ExpectAcceptedByLibrary(name, folder());
}

INSTANTIATE_TEST_SUITE_P(
    WorkbookCaptions, WorkbookCaptionNames,
    testing::Values(NameCase{"销售送货管理", "XSSHGL"}, NameCase{"商品资料", "SPZL"}, NameCase{"往来单位", "WLDW"},
                    NameCase{"", "Sheet1"}, NameCase{"😀商品", "_SP"},
                    NameCase{"库存查询库存查询库存查询库存查询库存查询库存查询库存查询库存查询库存查询库存查询",
                             "KCCXKCCXKCCXKCCXKCCXKCCXKCCXKCC"},
                    NameCase{"History", "HISTORY_"}));

class WorkbookSheetNames : public WorkbookFiles, public testing::WithParamInterface<NameCase> {};

// Forbidden characters become "_". Enclosing apostrophes are dropped, and a name left empty
// becomes Sheet1. Names are cut to 31 characters. In the 32-character name ending "1234'5", the
// cut leaves a trailing apostrophe, which is dropped too, giving 30 characters. The two characters
// outside the BMP take two units each and are dropped whole, not split.
TEST_P(WorkbookSheetNames, AreMadeValid)
{
    const QString name = ValidWorksheetName(QString::fromUtf8(GetParam().given));
    EXPECT_EQ(S(name), GetParam().expected);
    ExpectAcceptedByLibrary(name, folder());
}

INSTANTIATE_TEST_SUITE_P(WorkbookNames, WorkbookSheetNames,
                         testing::Values(NameCase{"SPZL", "SPZL"}, NameCase{"a[b]c:d*e?f/g\\h", "a_b_c_d_e_f_g_h"},
                                         NameCase{"'quoted'", "quoted"}, NameCase{"''", "Sheet1"},
                                         NameCase{"", "Sheet1"}, NameCase{"history", "history_"},
                                         NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345"},
                                         NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789",
                                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345"},
                                         NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234'5", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"},
                                         NameCase{"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十𠀀𠀀",
                                                  "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"}));

TEST_F(WorkbookFiles, LongAndForbiddenCaptionsGiveAValidSheet)
{
    TableSnapshot table;
    table.sheetName = QStringLiteral("😀库存查询库存查询库存查询库存查询库存查询库存查询库存查询库存查询");
    table.headers = {QStringLiteral("编号")};
    const QString file = path(QStringLiteral("名称.xlsx"));
    QString error;
    ASSERT_TRUE(WriteWorkbook(file, table, &error)) << S(error);
    const std::optional<Workbook> workbook = ReadWorkbook(file, &error);
    ASSERT_TRUE(workbook) << S(error);
    // The emoji gives "_" and the 32 characters give 32 letters. Together that is 33, cut to "_"
    // plus 30 letters.
    EXPECT_EQ(workbook->sheetNames, QStringList{QStringLiteral("_KCCXKCCXKCCXKCCXKCCXKCCXKCCXKC")});
}

// ---------------------------------------------------------------------------
// The target file

TEST_F(WorkbookFiles, MissingFolderGivesAMessageAndNoFile)
{
    TableSnapshot table;
    table.sheetName = QStringLiteral("商品资料");
    table.headers = {QStringLiteral("编号")};
    const QString missing = path(QStringLiteral("没有的文件夹"));
    QString error;
    // The missing folder is reported by name and is not created.
    EXPECT_FALSE(WriteWorkbook(missing + QStringLiteral("/商品.xlsx"), table, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不存在"))) << S(error);
    EXPECT_TRUE(error.contains(QStringLiteral("没有的文件夹"))) << S(error);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(FilesIn(folder()).isEmpty());
}

TEST_F(WorkbookFiles, FolderAsTargetGivesAMessage)
{
    TableSnapshot table;
    table.headers = {QStringLiteral("编号")};
    // A folder already holds the target name. FilesIn lists only files, so an empty list also
    // means no file appeared beside it.
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("已有.xlsx")));
    QString error;
    EXPECT_FALSE(WriteWorkbook(path(QStringLiteral("已有.xlsx")), table, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("文件夹"))) << S(error);
    EXPECT_TRUE(FilesIn(folder()).isEmpty());
}

TEST_F(WorkbookFiles, ExistingFileIsReplacedOnSuccess)
{
    const QString file = path(QStringLiteral("商品.xlsx"));
    ASSERT_TRUE(WriteAll(file, "an older export"));
    // Only the owner may read the old file. The check below expects the new file to keep that.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    TableSnapshot table;
    table.sheetName = QStringLiteral("商品资料");
    table.headers = {QStringLiteral("编号")};
    table.rows.push_back({Text("SP0001")});
    QString error;
    ASSERT_TRUE(WriteWorkbook(file, table, &error)) << S(error);

    const std::optional<SheetData> sheet = ReadFirstSheet(file, &error);
    ASSERT_TRUE(sheet) << S(error);
    EXPECT_EQ(S(sheet->cell(1, 0).text), "SP0001");
    // The old file is replaced in place and no other file is left in the folder.
    EXPECT_EQ(FilesIn(folder()), QStringList{QStringLiteral("商品.xlsx")});
    // Whoever could not read the old export cannot read the new one.
    EXPECT_FALSE(QFile::permissions(file) & QFile::ReadOther);
}

TEST_F(WorkbookFiles, NewFileIsReadableLikeADocument)
{
    TableSnapshot table;
    table.headers = {QStringLiteral("编号")};
    const QString file = path(QStringLiteral("新.xlsx"));
    QString error;
    ASSERT_TRUE(WriteWorkbook(file, table, &error)) << S(error);
    // A file made fresh can be read by other users.
    EXPECT_TRUE(QFile::permissions(file) & QFile::ReadOther);
}

struct FailureCase {
    const char* what;
    TableSnapshot table;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.what;
}

class WorkbookFailures : public WorkbookFiles, public testing::WithParamInterface<FailureCase> {};

TEST_P(WorkbookFailures, LeaveTheExistingFileAlone)
{
    const QString file = path(QStringLiteral("商品.xlsx"));
    ASSERT_TRUE(WriteAll(file, "the export from yesterday"));
    QString error;
    EXPECT_FALSE(WriteWorkbook(file, GetParam().table, &error));
    // The message names both the cause and the target file.
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().message))) << S(error);
    EXPECT_TRUE(error.contains(QStringLiteral("商品.xlsx"))) << S(error);
    // A failed write leaves yesterday's bytes untouched and no extra file beside them.
    EXPECT_EQ(ReadAll(file), QByteArray("the export from yesterday"));
    EXPECT_EQ(FilesIn(folder()), QStringList{QStringLiteral("商品.xlsx")});
}

TableSnapshot TooLongText()
{
    TableSnapshot table;
    table.headers = {QStringLiteral("备注")};
    // 40000 characters are more than the 32767 an Excel cell holds. The header is row 1, so this
    // cell is reported as row 2, column 1.
    table.rows.push_back({SnapshotCell{QString(40000, u'长'), std::nullopt}});
    return table;
}

TableSnapshot TooManyColumns()
{
    TableSnapshot table;
    // 16385 columns is one more than an Excel sheet has.
    for (int i = 0; i < 16385; ++i)
        table.headers << QStringLiteral("列%1").arg(i);
    return table;
}

INSTANTIATE_TEST_SUITE_P(WorkbookTables, WorkbookFailures,
                         testing::Values(FailureCase{"text longer than a cell holds", TooLongText(),
                                                     "第 2 行第 1 列无法写入"},
                                         FailureCase{"more columns than a sheet has", TooManyColumns(),
                                                     "超过了 Excel 工作表的上限 16384 列"}));

// libxlsxwriter prints numbers with the C library's number format; a
// program running in a language with a decimal comma must still write
// "12.5". The comma locale is built for the test with localedef.
TEST_F(WorkbookFiles, NumbersAreWrittenWithAPointInACommaLocale)
{
    // The test is skipped rather than failed where the comma locale cannot be built.
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        GTEST_SKIP() << "localedef is not installed";
    const QString locales = path(QStringLiteral("locales"));
    ASSERT_TRUE(QDir().mkpath(locales));
    // The locale is compiled into the temporary folder, so nothing outside it changes.
    const int built = QProcess::execute(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                                    QStringLiteral("UTF-8"), locales + QStringLiteral("/de_DE.UTF-8")});
    if (built != 0)
        GTEST_SKIP() << "the de_DE locale sources are not installed";

    const std::string before = std::setlocale(LC_ALL, nullptr);
    // A null value means LOCPATH was unset, and it is unset again afterwards instead of set to
    // empty.
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    // LOCPATH makes the C library look for the locale in the temporary folder.
    qputenv("LOCPATH", QFile::encodeName(locales));
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 12.5);
    EXPECT_STREQ(buffer, "12,5"); // the locale is really in effect

    TableSnapshot table;
    table.headers = {QStringLiteral("单价")};
    table.rows.push_back({Number("12.50", "12.5")});
    const QString file = path(QStringLiteral("逗号.xlsx"));
    QString error;
    // The result is kept so the locale and LOCPATH are restored before any assertion, because a
    // failing ASSERT returns early.
    const bool written = WriteWorkbook(file, table, &error);

    std::setlocale(LC_ALL, before.c_str());
    if (oldLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldLocPath);

    ASSERT_TRUE(written) << S(error);
    const std::optional<SheetData> sheet = ReadFirstSheet(file, &error);
    ASSERT_TRUE(sheet) << S(error);
    // The stored number uses a point even though the program ran in a comma locale.
    EXPECT_EQ(S(sheet->cell(1, 0).number), "12.5");
    EXPECT_EQ(S(sheet->cell(1, 0).text), "12.50");
}

// ---------------------------------------------------------------------------
// Reading .xlsx files other programs made. The parts are written by hand
// into a real zip, each showing one thing Excel and others do.

const QByteArray kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
    " Target=\"xl/workbook.xml\"/></Relationships>";

// The first tab points at rId2 and the second at rId1, so the reader must follow the ids and not
// their order.
const QByteArray kWorkbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
                             " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                             "<sheet name=\"商品\" sheetId=\"1\" r:id=\"rId2\"/>"
                             "<sheet name=\"客户\" sheetId=\"2\" r:id=\"rId1\"/>"
                             "</sheets></workbook>";

// Absolute and relative targets, and ids in a different order from the tabs.
const QByteArray kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\""
    " Target=\"/xl/worksheets/customers.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\""
    " Target=\"worksheets/goods.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\""
    " Target=\"strings.xml\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""
    " Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\""
    " Target=\"http://example.invalid/\" TargetMode=\"External\"/>"
    "</Relationships>";

// Entry 1 is two runs joined into one text. Entry 2 drops its phonetic run. In entry 3,
// _x000D__x000A_ becomes a carriage return and line feed, while _x005F_ escapes an underscore, so
// _x005F_x0041_ reads as the literal "_x0041_".
const QByteArray kStrings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"4\" uniqueCount=\"4\">"
    "<si><t>编号</t></si>"
    "<si><r><rPr><b/></rPr><t>红色</t></r><r><t xml:space=\"preserve\"> T恤</t></r></si>"
    "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"
    "<si><t>第一行_x000D__x000A_第二行 _x005F_x0041_</t></si>"
    "</sst>";

// Style 0 General, 1 the custom "0.0%", 2 built-in 4 "#,##0.00", 3 a
// built-in Chinese date; the <xf> under cellStyleXfs are not cell formats.
const QByteArray kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/></numFmts>"
    "<cellStyleXfs count=\"2\"><xf numFmtId=\"164\"/><xf numFmtId=\"2\"/></cellStyleXfs>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"164\" xfId=\"0\" applyNumberFormat=\"1\"><alignment horizontal=\"left\"/></xf>"
    "<xf numFmtId=\"4\" xfId=\"0\"/><xf numFmtId=\"31\" xfId=\"0\"/></cellXfs>"
    "</styleSheet>";

// Row 6 has no r attributes, so its cells follow the previous row in order. Row 12 skips ahead.
// Row 13 holds only a styled empty cell. The merge of A1:B1 does not blank B1.
const QByteArray kGoods =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
    "<c r=\"D1\" t=\"s\"><v>3</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>0.0005999999999999999</v></c><c r=\"B2\"><v>6901234567890</v></c>"
    "<c r=\"C2\"><v>1.5E-3</v></c><c r=\"D2\"><v>-2.5E+22</v></c></row>"
    "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>0.1234</v></c><c r=\"B3\" s=\"2\"><v>-1234567.895</v></c>"
    "<c r=\"C3\" s=\"2\"><v>-0.001</v></c><c r=\"D3\" s=\"3\"><v>45000</v></c></row>"
    "<row r=\"4\"><c r=\"A4\" t=\"b\"><v>1</v></c><c r=\"B4\" t=\"b\"><v>0</v></c>"
    "<c r=\"C4\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D4\" t=\"str\"><f>A1&amp;\"x\"</f><v>编号x</v></c></row>"
    "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>行内</t></is></c>"
    "<c r=\"B5\" t=\"inlineStr\"><is><r><t>富</t></r><r><t>文本</t></r></is></c><c r=\"C5\" s=\"2\"/></row>"
    "<row><c><v>7</v></c><c t=\"s\"><v>0</v></c></row>"
    "<row r=\"12\"><c r=\"C12\"><v>3</v></c></row>"
    "<row r=\"13\"><c r=\"A13\" s=\"2\"/></row>"
    "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells></worksheet>";

// Only B1 is filled, so A1 of this sheet reads as Empty.
const QByteArray kCustomers =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"1\"><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
    "</sheetData></worksheet>";

// The parts of a workbook written by hand. The damage and limit tests swap single parts of it
// through WithPart.
Parts HandMadeParts()
{
    return {
        {QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>"},
        {QStringLiteral("_rels/.rels"), kRootRels},
        {QStringLiteral("xl/workbook.xml"), kWorkbook},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
        {QStringLiteral("xl/strings.xml"), kStrings},
        {QStringLiteral("xl/styles.xml"), kStyles},
        {QStringLiteral("xl/worksheets/goods.xml"), kGoods},
        {QStringLiteral("xl/worksheets/customers.xml"), kCustomers},
    };
}

struct ReadCase {
    int row, column;
    SheetCellKind kind;
    const char* text;
    const char* number;
    const char* format;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << "row " << c.row + 1 << " column " << c.column + 1;
}

class WorkbookHandMade : public WorkbookFiles, public testing::WithParamInterface<ReadCase> {};

TEST_P(WorkbookHandMade, CellReadsAsExcelShowsIt)
{
    const QString file = path(QStringLiteral("手工.xlsx"));
    ASSERT_TRUE(WriteZip(file, HandMadeParts()));
    QString error;
    const std::optional<SheetData> sheet = ReadFirstSheet(file, &error);
    ASSERT_TRUE(sheet) << S(error);
    const ReadCase& c = GetParam();
    // Row and column are counted from 0.
    const SheetCell& cell = sheet->cell(c.row, c.column);
    EXPECT_EQ(cell.kind, c.kind);
    EXPECT_EQ(S(cell.text), c.text);
    EXPECT_EQ(S(cell.number), c.number);
    EXPECT_EQ(S(cell.format), c.format);
}

using K = SheetCellKind;
INSTANTIATE_TEST_SUITE_P(
    WorkbookCells, WorkbookHandMade,
    testing::Values(
        ReadCase{0, 0, K::Text, "编号", "", ""}, ReadCase{0, 1, K::Text, "红色 T恤", "", ""},
        ReadCase{0, 2, K::Text, "東京", "", ""}, ReadCase{0, 3, K::Text, "第一行\r\n第二行 _x0041_", "", ""},
        ReadCase{1, 0, K::Number, "0.0006", "0.0005999999999999999", ""},
        ReadCase{1, 1, K::Number, "6901234567890", "6901234567890", ""},
        ReadCase{1, 2, K::Number, "0.0015", "1.5E-3", ""}, ReadCase{1, 3, K::Number, "-2.5E+22", "-2.5E+22", ""},
        ReadCase{2, 0, K::Number, "12.3%", "0.1234", "0.0%"},
        ReadCase{2, 1, K::Number, "-1,234,567.90", "-1234567.895", "#,##0.00"},
        ReadCase{2, 2, K::Number, "0.00", "-0.001", "#,##0.00"}, ReadCase{2, 3, K::Number, "45000", "45000", ""},
        ReadCase{3, 0, K::Boolean, "TRUE", "", ""}, ReadCase{3, 1, K::Boolean, "FALSE", "", ""},
        ReadCase{3, 2, K::Error, "#DIV/0!", "", ""}, ReadCase{3, 3, K::Text, "编号x", "", ""},
        ReadCase{4, 0, K::Text, "行内", "", ""}, ReadCase{4, 1, K::Text, "富文本", "", ""},
        ReadCase{4, 2, K::Empty, "", "", ""}, ReadCase{5, 0, K::Number, "7", "7", ""},
        ReadCase{5, 1, K::Text, "编号", "", ""}, ReadCase{6, 0, K::Empty, "", "", ""},
        ReadCase{11, 2, K::Number, "3", "3", ""}, ReadCase{11, 0, K::Empty, "", "", ""}));

TEST_F(WorkbookFiles, HandMadeWorkbookHasItsTabsInOrder)
{
    const QString file = path(QStringLiteral("手工.xlsx"));
    ASSERT_TRUE(WriteZip(file, HandMadeParts()));
    QString error;
    const std::optional<Workbook> workbook = ReadWorkbook(file, &error);
    ASSERT_TRUE(workbook) << S(error);
    // Tabs come in the order of workbook.xml, not of the relationship ids.
    EXPECT_EQ(workbook->sheetNames, (QStringList{QStringLiteral("商品"), QStringLiteral("客户")}));

    const std::optional<SheetData> goods = ReadFirstSheet(file, &error);
    ASSERT_TRUE(goods) << S(error);
    // Row 13 holds only a formatted empty cell: the data ends at row 12.
    EXPECT_EQ(goods->rows.size(), 12u);
    // Row 12 ends at its last filled cell, C12, so it has three cells.
    EXPECT_EQ(goods->rows[11].size(), 3u);

    // Index 1 reaches the second tab through an absolute target.
    const std::optional<SheetData> customers = ReadSheet(file, 1, &error);
    ASSERT_TRUE(customers) << S(error);
    EXPECT_EQ(S(customers->name), "客户");
    ASSERT_EQ(customers->rows.size(), 1u);
    EXPECT_EQ(customers->cell(0, 0).kind, SheetCellKind::Empty);
    EXPECT_EQ(S(customers->cell(0, 1).text), "编号");

    // Asking for a third tab, or for a name no tab has, fails with a message giving the count or
    // the name.
    EXPECT_FALSE(ReadSheet(file, 2, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("只有 2 个工作表"))) << S(error);
    EXPECT_FALSE(ReadSheet(file, QStringLiteral("供应商"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("供应商"))) << S(error);
}

TEST_F(WorkbookFiles, Zip64RecordsAreFollowed)
{
    const QString file = path(QStringLiteral("大文件格式.xlsx"));
    // The same parts, with their sizes and offsets found only through the ZIP64 records.
    ASSERT_TRUE(WriteAll(file, MakeZip(HandMadeParts(), true, true)));
    QString error;
    const std::optional<SheetData> sheet = ReadSheet(file, QStringLiteral("客户"), &error);
    ASSERT_TRUE(sheet) << S(error);
    EXPECT_EQ(S(sheet->cell(0, 1).text), "编号");
}

// What libxlsxwriter writes with its other options: strings inline instead
// of shared (constant memory) and ZIP64 local headers.
TEST_F(WorkbookFiles, LibraryOptionsAreRead)
{
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "zip64" : "plain");
        const QString file = path(zip64 ? QStringLiteral("zip64.xlsx") : QStringLiteral("inline.xlsx"));
        lxw_workbook_options options{};
        // constant_memory writes strings inline rather than shared.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = zip64 ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        ASSERT_NE(workbook, nullptr);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "库存");
        ASSERT_NE(sheet, nullptr);
        worksheet_write_string(sheet, 0, 0, "商品 & 规格", nullptr);
        worksheet_write_number(sheet, 0, 1, 2.5, nullptr);
        worksheet_write_boolean(sheet, 1, 0, 1, nullptr);
        // The formula carries a cached result of 5, and that result is what the reader gives.
        worksheet_write_formula_num(sheet, 1, 1, "=B1*2", nullptr, 5);
        worksheet_write_string(sheet, 3, 3, "末", nullptr);
        ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

        QString error;
        const std::optional<SheetData> read = ReadFirstSheet(file, &error);
        ASSERT_TRUE(read) << S(error);
        EXPECT_EQ(S(read->name), "库存");
        EXPECT_EQ(S(read->cell(0, 0).text), "商品 & 规格");
        EXPECT_EQ(S(read->cell(0, 1).number), "2.5");
        EXPECT_EQ(read->cell(1, 0).kind, SheetCellKind::Boolean);
        EXPECT_EQ(S(read->cell(1, 0).text), "TRUE");
        EXPECT_EQ(S(read->cell(1, 1).number), "5");
        EXPECT_EQ(S(read->cell(3, 3).text), "末");
        // Four rows, because the last cell is at row index 3.
        EXPECT_EQ(read->rows.size(), 4u);
    }
}

// Which reader runs follows from the content: our own export named .xls
// is still read as .xlsx.
TEST_F(WorkbookFiles, FormatFollowsContentNotName)
{
    TableSnapshot table;
    table.sheetName = QStringLiteral("商品资料");
    table.headers = {QStringLiteral("编号")};
    table.rows.push_back({Text("SP0001")});
    // The .xls name does not change how the file is read.
    const QString file = path(QStringLiteral("其实是新格式.xls"));
    QString error;
    ASSERT_TRUE(WriteWorkbook(file, table, &error)) << S(error);
    const std::optional<SheetData> sheet = ReadFirstSheet(file, &error);
    ASSERT_TRUE(sheet) << S(error);
    EXPECT_EQ(S(sheet->name), "SPZL");
    EXPECT_EQ(S(sheet->cell(1, 0).text), "SP0001");
}

// ---------------------------------------------------------------------------
// Files that are not (whole) workbooks: an error, never a crash.

QByteArray ExportedWorkbook(const QString& folder)
{
    TableSnapshot table;
    table.sheetName = QStringLiteral("商品资料");
    table.headers = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单价")};
    // 200 rows give the archive enough bytes to cut at many points.
    for (int i = 0; i < 200; ++i)
        table.rows.push_back({Text("SP"), Text("商品"), Number("1.50", "1.5")});
    const QString file = folder + QStringLiteral("/whole.xlsx");
    if (!WriteWorkbook(file, table))
        return {};
    const QByteArray bytes = ReadAll(file);
    // The whole file is removed so the test folder holds only what the caller writes. An empty
    // result means the write failed.
    QFile::remove(file);
    return bytes;
}

Parts WithPart(Parts parts, const QString& name, const QByteArray& bytes)
{
    // Every part with the name gets the new bytes. A name that is missing leaves the parts as they
    // were.
    for (auto& part : parts) {
        if (part.first == name)
            part.second = bytes;
    }
    return parts;
}

struct DamagedCase {
    const char* what;
    const char* fileName;
    std::function<QByteArray()> bytes;
    const char* message;
};

void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.what;
}

class WorkbookDamagedFiles : public WorkbookFiles, public testing::WithParamInterface<DamagedCase> {};

TEST_P(WorkbookDamagedFiles, GiveAnError)
{
    const DamagedCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    const QString file = path(QString::fromUtf8(c.fileName));
    ASSERT_TRUE(WriteAll(file, bytes));

    QString error;
    EXPECT_FALSE(ReadFirstSheet(file, &error));
    // Every error names both the file and the cause.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.fileName))) << S(error);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << S(error);
    // Opening it for its list of sheets does not crash either.
    QString listError;
    // Listing the sheets may still succeed when only a sheet part is damaged, so a message is
    // required only when it fails.
    if (!ReadWorkbook(file, &listError)) {
        EXPECT_FALSE(listError.isEmpty());
    }
}

QByteArray RandomBytes(int size, quint32 seed)
{
    // The same seed always gives the same bytes, so a failure can be repeated.
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random.bounded(256));
    return bytes;
}

// A well-formed compound file header (512-byte sectors, one FAT sector,
// the directory in sector 1) in front of sectors of random bytes, so FreeXL
// gets past the header into the damage.
QByteArray OleHeaderWithRandomSectors()
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The compound file signature the damaged .xls cases also begin with.
    out.writeRawData(QByteArray::fromHex("D0CF11E0A1B11AE1").constData(), 8);
    out.writeRawData(QByteArray(16, '\0').constData(), 16);
    out << quint16(0x3E) << quint16(3) << quint16(0xFFFE) << quint16(9) << quint16(6);
    out.writeRawData(QByteArray(6, '\0').constData(), 6);
    out << quint32(0) << quint32(1) << quint32(1) << quint32(0) << quint32(4096) << quint32(0xFFFFFFFE) << quint32(0)
        << quint32(0xFFFFFFFE) << quint32(0) << quint32(0);
    // The rest of the 512-byte header is filled with 0xFFFFFFFF words.
    while (header.size() < 512)
        out << quint32(0xFFFFFFFF);
    // Seven 512-byte sectors of random bytes follow the header.
    return header + RandomBytes(512 * 7, 17);
}

// The stored-part case flips one digit of 6901234567890 only if the digits are found. Because the
// part is stored, only the CRC can catch the change.
INSTANTIATE_TEST_SUITE_P(
    WorkbookKinds, WorkbookDamagedFiles,
    testing::Values(
        DamagedCase{"empty file", "空.xlsx", [] { return QByteArray(); }, "文件是空的"},
        DamagedCase{"random bytes", "乱码.xlsx", [] { return RandomBytes(5000, 7); }, "不是 Excel 工作簿"},
        DamagedCase{"text named .xlsx", "文本.xlsx", [] { return QByteArray("编号,名称\nSP0001,可乐\n"); },
                    "不是 Excel 工作簿"},
        DamagedCase{"zip signature then random bytes", "假压缩包.xlsx",
                    [] { return QByteArray("PK\x03\x04") + RandomBytes(5000, 11); }, "已损坏"},
        DamagedCase{"a zip that is no workbook", "压缩包.xlsx",
                    [] {
                        return MakeZip({{QStringLiteral("readme.txt"), "hello"}});
                    },
                    "不是 Excel 工作簿"},
        DamagedCase{"sheet that is not XML", "坏表.xlsx",
                    [] {
                        return MakeZip(WithPart(HandMadeParts(), QStringLiteral("xl/worksheets/goods.xml"),
                                                "<worksheet><sheetData><row><c><v>1</v></row>"));
                    },
                    "goods.xml"},
        DamagedCase{"cell reference beyond the sheet", "越界.xlsx",
                    [] {
                        return MakeZip(WithPart(HandMadeParts(), QStringLiteral("xl/worksheets/goods.xml"),
                                                "<worksheet><sheetData><row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c>"
                                                "</row></sheetData></worksheet>"));
                    },
                    "ZZZZ1"},
        DamagedCase{"shared string that is not there", "缺字.xlsx",
                    [] {
                        return MakeZip(WithPart(HandMadeParts(), QStringLiteral("xl/worksheets/goods.xml"),
                                                "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>4</v>"
                                                "</c></row></sheetData></worksheet>"));
                    },
                    "文本编号“4”无效"},
        DamagedCase{"sheet part missing", "缺表.xlsx",
                    [] {
                        Parts parts = HandMadeParts();
                        std::erase_if(parts,
                                      [](const auto& p) { return p.first.endsWith(QLatin1String("goods.xml")); });
                        return MakeZip(parts);
                    },
                    "找不到工作表“商品”的内容"},
        DamagedCase{"bytes changed inside a stored part", "校验.xlsx",
                    [] {
                        // Stored, not deflated: the XML stays well-formed and
                        // only the checksum can tell.
                        QByteArray zip = MakeZip(HandMadeParts(), false);
                        const qsizetype at = zip.indexOf("6901234567890");
                        if (at >= 0)
                            zip[at] = '7';
                        return zip;
                    },
                    "解压出错"},
        DamagedCase{"OLE2 signature then random bytes", "旧格式.xls",
                    [] { return QByteArray::fromHex("D0CF11E0A1B11AE1") + RandomBytes(4096, 13); }, "已损坏"},
        DamagedCase{"OLE2 signature and zeros", "半截.xls",
                    [] { return QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'); }, "已损坏"},
        DamagedCase{"OLE2 header with random sectors", "乱扇区.xls", OleHeaderWithRandomSectors, "已损坏"}));

TEST_F(WorkbookFiles, TruncatedExportGivesAnErrorAtEveryLength)
{
    const QByteArray whole = ExportedWorkbook(folder());
    ASSERT_FALSE(whole.isEmpty());
    const QString file = path(QStringLiteral("截断.xlsx"));
    // Lengths start at 4 so the zip signature is always present, and rise by about a 97th of the
    // file each time.
    for (qsizetype length = 4; length < whole.size(); length += std::max<qsizetype>(1, whole.size() / 97)) {
        SCOPED_TRACE("first " + std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes");
        ASSERT_TRUE(WriteAll(file, whole.left(length)));
        QString error;
        EXPECT_FALSE(ReadFirstSheet(file, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    ASSERT_TRUE(WriteAll(file, whole));
    // The whole file reads, so each failure above comes from the cut alone.
    EXPECT_TRUE(ReadFirstSheet(file));
}

TEST_F(WorkbookFiles, MissingFileGivesAnError)
{
    QString error;
    EXPECT_FALSE(ReadFirstSheet(path(QStringLiteral("没有.xlsx")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("文件不存在"))) << S(error);
    // A folder given as the workbook is refused as not a file.
    EXPECT_FALSE(ReadWorkbook(folder(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不是一个文件"))) << S(error);
}

} // namespace

// ---------------------------------------------------------------------------
// Limits, checked while the file is read. Each is lowered to show it on a
// small file; the big crafted files are measured in bench_import.

namespace {

QByteArray SheetXml(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           + rows + "</sheetData></worksheet>";
}

// `rows` rows of `columns` numbers each.
QByteArray NumberRows(int rows, int columns)
{
    QByteArray xml;
    for (int r = 1; r <= rows; ++r) {
        xml += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < columns; ++c)
            xml += "<c><v>" + QByteArray::number(c) + "</v></c>";
        xml += "</row>";
    }
    return xml;
}

// With `stateCount` the part states uniqueCount. Without it the entries must be counted as they
// are read.
QByteArray Strings(const QList<QByteArray>& items, bool stateCount)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    if (stateCount)
        xml += " uniqueCount=\"" + QByteArray::number(items.size()) + "\"";
    xml += ">";
    for (const QByteArray& item : items)
        xml += "<si><t>" + item + "</t></si>";
    return xml + "</sst>";
}

struct LimitCase {
    const char* what;
    // `lower` changes the default limits. `crossed` is the limit the reader must report.
    std::function<void(WorkbookLimits&)> lower;
    std::function<Parts()> parts;
    WorkbookLimit crossed;
    const char* message;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.what;
}

Parts WithSheet(const QByteArray& rows)
{
    return WithPart(HandMadeParts(), QStringLiteral("xl/worksheets/goods.xml"), SheetXml(rows));
}

const std::vector<LimitCase>& LimitCases()
{
    using L = WorkbookLimit;
    // XFD1 is column 16384, so one cell there counts as a whole row of 16384 cells, over 1000. The
    // hand-made strings state 4 entries, over 3. The text limit adds 2 + 5 + 5 = 12 characters,
    // over 10. Strings are numbered from 1 and cells name row then column. 17 MiB of blanks pack
    // small enough that the unpacked part exceeds the file size itself. The 9 MiB case lowers
    // nothing, so the default 8 MB limit is the one crossed.
    static const std::vector<LimitCase> cases = {
        {"a cell right of the last column", [](WorkbookLimits& l) { l.columns = 10; },
         [] { return WithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"K1\"><v>2</v></c></row>"); }, L::Columns,
         "工作表超过 10 列。"},
        {"a cell below the last row", [](WorkbookLimits& l) { l.rows = 20; },
         [] { return WithSheet("<row r=\"21\"><c r=\"A21\"><v>1</v></c></row>"); }, L::Rows, "工作表超过 20 行。"},
        {"more cells than allowed", [](WorkbookLimits& l) { l.cells = 50; }, [] { return WithSheet(NumberRows(10, 10)); },
         L::Cells, "工作表的单元格太多（超过 50 个）。"},
        {"one far cell counts its whole row", [](WorkbookLimits& l) { l.cells = 1000; },
         [] { return WithSheet("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>"); }, L::Cells,
         "工作表的单元格太多（超过 1000 个）。"},
        {"more shared strings than stated allowed", [](WorkbookLimits& l) { l.sharedStrings = 3; },
         [] { return HandMadeParts(); }, L::SharedStrings, "工作簿里的文字条目太多（超过 3 条）。"},
        {"more shared strings than allowed, no count stated", [](WorkbookLimits& l) { l.sharedStrings = 3; },
         [] {
             return WithPart(HandMadeParts(), QStringLiteral("xl/strings.xml"),
                             Strings({"a", "b", "c", "d", "e"}, false));
         },
         L::SharedStrings, "工作簿里的文字条目太多（超过 3 条）。"},
        {"more shared text than allowed", [](WorkbookLimits& l) { l.sharedStringChars = 10; },
         [] {
             return WithPart(HandMadeParts(), QStringLiteral("xl/strings.xml"),
                             Strings({"编号", "一二三四五", "六七八九十"}, true));
         },
         L::SharedStringChars, "工作簿里的文字太多（超过 10 个字）。"},
        {"a shared string longer than a cell holds", [](WorkbookLimits& l) { l.cellChars = 5; },
         [] { return WithPart(HandMadeParts(), QStringLiteral("xl/strings.xml"), Strings({"编号", "一二三四五六"}, true)); },
         L::CellChars, "工作簿里第 2 条文字超过 5 个字。"},
        {"an inline string longer than a cell holds", [](WorkbookLimits& l) { l.cellChars = 5; },
         [] {
             return WithPart(
                 WithSheet("<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>一二三四五六</t></is></c></row>"),
                 QStringLiteral("xl/strings.xml"), Strings({"编号"}, true));
         },
         L::CellChars, "第 3 行第 2 列的文字超过 5 个字。"},
        {"a part larger than allowed", [](WorkbookLimits& l) { l.partBytes = 1000; },
         [] { return WithSheet(NumberRows(20, 10)); }, L::Size, "超过了 1 KB，不像是一张资料表。"},
        {"a part unpacking to many times the file", [](WorkbookLimits& l) { l.expansion = 1; },
         [] { return WithSheet(QByteArray(17 << 20, ' ')); }, L::Size, "工作簿解压后的内容超过文件本身的 1 倍"},
        {"blanks of 9 MB between two tags", [](WorkbookLimits&) {},
         [] { return WithSheet("<row r=\"1\">" + QByteArray(9 << 20, ' ') + "</row>"); }, L::Size,
         "goods.xml 里有一项内容超过 8 MB"},
    };
    return cases;
}

class WorkbookLimitsCrossed : public WorkbookFiles, public testing::WithParamInterface<LimitCase> {};

TEST_P(WorkbookLimitsCrossed, RefuseTheFileNamingTheLimit)
{
    const LimitCase& c = GetParam();
    const QString file = path(QStringLiteral("limit.xlsx"));
    ASSERT_TRUE(WriteZip(file, c.parts()));
    // Within the defaults the file reads (or is refused by the default itself).
    WorkbookLimits limits;
    c.lower(limits);
    QString error;
    WorkbookLimit crossed = WorkbookLimit::None;
    int rowsSeen = 0;
    // The callback accepts each row and only counts it, so any refusal comes from the limits.
    const bool read = ReadSheetRows(
        file, 0, limits, [&](int, std::vector<SheetCell>&, QString*, WorkbookLimit*) { return ++rowsSeen, true; },
        &error, &crossed);
    EXPECT_FALSE(read);
    EXPECT_EQ(crossed, c.crossed);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << S(error);
    EXPECT_TRUE(error.contains(QStringLiteral("limit.xlsx"))) << S(error);
    // ReadSheet with the same limits refuses the file as well.
    EXPECT_FALSE(ReadSheet(file, 0, &error, limits));
}

INSTANTIATE_TEST_SUITE_P(WorkbookKinds, WorkbookLimitsCrossed, testing::ValuesIn(LimitCases()));

TEST_F(WorkbookFiles, RowsComeOneByOneAndTheReaderStopsWhenTold)
{
    const QString file = path(QStringLiteral("rows.xlsx"));
    ASSERT_TRUE(WriteZip(file, WithSheet(NumberRows(100, 3))));
    std::vector<int> seen;
    QString error;
    // Starting at Rows shows that the reader resets the limit to None when the callback, not a
    // limit, stops the read.
    WorkbookLimit crossed = WorkbookLimit::Rows;
    const bool read = ReadSheetRows(
        file, 0, WorkbookLimits{},
        [&](int row, std::vector<SheetCell>& cells, QString* reason, WorkbookLimit*) {
            seen.push_back(row);
            EXPECT_EQ(cells.size(), 3u);
            EXPECT_EQ(S(cells[2].text), "2");
            // Rows are counted from 0. The fifth row returns false with a reason, so no row after
            // it reaches the callback.
            if (row < 4)
                return true;
            *reason = QStringLiteral("够了。");
            return false;
        },
        &error, &crossed);
    EXPECT_FALSE(read);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    // The callback's reason is the end of the reader's error.
    EXPECT_TRUE(error.endsWith(QStringLiteral("够了。"))) << S(error);
    EXPECT_EQ(crossed, WorkbookLimit::None);
}

} // namespace
