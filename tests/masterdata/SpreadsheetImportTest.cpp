// The spreadsheet import of goods, partners and employees on real account
// sets, from real files the tests write: what a file turns into, what is
// refused with which message, and that a refused import writes nothing.

#include "GoodsTestData.h"
#include "masterdata/ImportKinds.h"
#include "masterdata/SheetTable.h"
#include "masterdata/SpreadsheetImport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <functional>

using namespace GoodsTestData;
using ImportKinds::Record;
using Fail = SpreadsheetImport::Failure::Kind;

namespace {

// A cell as a test writes it: text, a number under a format, or a formula
// with its cached result.
struct Cell {
    // Blank cells are skipped when writing, so they do not exist in the file at all.
    enum Type { Blank, Text, Number, Formula } type = Blank;
    QString text;
    double number = 0;
    // The number format for a Number cell. nullptr writes the value with the default format.
    const char* format = nullptr;
};
Cell S(const QString& text)
{
    return {Cell::Text, text, 0, nullptr};
}
Cell N(double value, const char* format = nullptr)
{
    return {Cell::Number, {}, value, format};
}
// Both the formula and its cached result are written. The formula case expects the import to use
// the result, 3 for "=1.5*2".
Cell F(const char* formula, double result)
{
    return {Cell::Formula, QString::fromUtf8(formula), result, nullptr};
}
// A default Cell, which is Blank and writes nothing.
Cell B()
{
    return {};
}

using Rows = std::vector<std::vector<Cell>>;
// A merged range in zero-based rows and columns, together with the text written into it.
struct Merge {
    int firstRow, firstColumn, lastRow, lastColumn;
    QString text;
};

// Writes rows into a single worksheet named "资料". Row 0 of `rows` becomes sheet row 1.
void writeXlsx(const QString& file, const Rows& rows, const std::vector<Merge>& merges = {})
{
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "资料");
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            lxw_format* format = nullptr;
            if (cell.format) {
                // A new format object is added for each formatted cell. Formats are never shared
                // between cells.
                format = workbook_add_format(book);
                format_set_num_format(format, cell.format);
            }
            const QByteArray text = cell.text.toUtf8();
            switch (cell.type) {
            case Cell::Blank: break;
            // Text and formulas are written without a format. Only Number cells take one.
            case Cell::Text: worksheet_write_string(sheet, r, c, text.constData(), nullptr); break;
            case Cell::Number: worksheet_write_number(sheet, r, c, cell.number, format); break;
            case Cell::Formula: worksheet_write_formula_num(sheet, r, c, text.constData(), nullptr, cell.number); break;
            }
        }
    // Merges are written after the cells. The merge text goes into the range's top-left cell, and
    // the rest of the range holds no value. That is how the merged-name case leaves the second
    // row's name empty.
    for (const Merge& m : merges)
        worksheet_merge_range(sheet, m.firstRow, m.firstColumn, m.lastRow, m.lastColumn, m.text.toUtf8().constData(),
                              nullptr);
    // workbook_close is what writes the file. As an ASSERT in a void function, a failure here
    // returns early.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Writes the bytes as given, replacing any existing file.
void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened.
QByteArray readBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the uncompressed size the central directory gives the sheet's entry.
QByteArray withSheetSize(QByteArray zip, quint32 size)
{
    const QByteArray name = "xl/worksheets/sheet1.xml";
    // Walks every central-directory record by its signature. The search resumes four bytes past
    // the last hit, so every entry is checked.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        // The file name starts 46 bytes into the record. Entries with other names are skipped.
        if (zip.mid(at + 46, name.size()) != name)
            continue;
        // Bytes 24 to 27 hold the uncompressed size, little-endian. 0xFFFFFFF0 is written as F0 FF
        // FF FF.
        for (int i = 0; i < 4; ++i)
            zip[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    return zip;
}

const QStringList kGoodsHeader = {"商品编码", "商品名称", "预设出库价", "计量单位"};

// Rows of goods under kGoodsHeader: G01 可乐 ...
Rows goodsRows(int count)
{
    // The header uses the kind's captions for code, name, default out price and unit, so
    // guessColumns maps all four.
    Rows rows{{S("商品编码"), S("商品名称"), S("预设出库价"), S("计量单位")}};
    // Codes are padded to two digits: i = 1 gives G01 and i = 12 gives G12. Every price is 2.5
    // under the format "0.00".
    for (int i = 1; i <= count; ++i)
        rows.push_back({S(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'))), S(QStringLiteral("商品%1").arg(i)),
                        N(2.5, "0.00"), S("瓶")});
    return rows;
}

SpreadsheetImport::Request requestFor(const ImportKinds::Kind& kind, const SheetTable& sheet)
{
    SpreadsheetImport::Request request;
    request.columns = SpreadsheetImport::guessColumns(kind, sheet.columns);
    for (const ImportKinds::Choice& c : kind.choices)
        request.choices.insert(c.key, c.preset);
    // Class 3, which the goods test reads back as CLASSID.
    request.classId = 3;
    request.operatorName = QStringLiteral("系统管理员");
    return request;
}

class SpreadsheetImportTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Loads `file` and imports it as `record`, with the guessed columns.
    SpreadsheetImport::Outcome import(const QString& file, Record record = Record::Goods,
                                      const std::function<void(SpreadsheetImport::Request&)>& adjust = {})
    {
        QString error;
        const std::optional<SheetTable> sheet = SheetFiles::load(file, 0, &error);
        // A file that fails to load becomes a BadCell failure prefixed "load: ". Callers then
        // handle one outcome type, and the message keeps the loader's text.
        if (!sheet)
            return {0, SpreadsheetImport::Failure{Fail::BadCell, QStringLiteral("load: ") + error, {}}};
        const ImportKinds::Kind& kind = ImportKinds::of(record);
        SpreadsheetImport::Request request = requestFor(kind, *sheet);
        // adjust may change the choices or the columns after the guess and before the run.
        if (adjust)
            adjust(request);
        return SpreadsheetImport::run(t.db(), kind, *sheet, request);
    }

    // The temporary directory removes the test's files when the fixture ends.
    QTemporaryDir dir;
    TestDataModule t;
};

// One file per case; what it writes, or which message refuses it.
struct FileCase {
    using Maker = std::function<QString(const QString& folder)>;
    // Refused on loading.
    FileCase(const char* n, Record r, Maker m, QString error) : name(n), record(r), make(std::move(m)), loadError(std::move(error)) {}
    // Refused by the import.
    FileCase(const char* n, Record r, Maker m, Fail f, QString text)
        : name(n), record(r), make(std::move(m)), failure(f), message(std::move(text)) {}
    // Imported.
    FileCase(const char* n, Record r, Maker m, const char* sql, QString value)
        : name(n), record(r), make(std::move(m)), check(sql), expected(std::move(value)) {}

    // The constructor called decides which outcome members are filled: loadError, or failure with
    // message, or check with expected.
    const char* name;
    Record record;
    Maker make; // returns the file
    // Refused on loading: the end of the message. Empty: it loads.
    QString loadError;
    // Set only when the import must refuse, and then the message must match exactly.
    std::optional<Fail> failure;
    QString message;
    // When imported: a statement and the text of its single value.
    const char* check = nullptr;
    QString expected;
};

QString xlsx(const QString& folder, const char* name, const Rows& rows, const std::vector<Merge>& merges = {})
{
    // The file goes in the given folder and its path is returned.
    const QString file = folder + QLatin1Char('/') + QString::fromUtf8(name);
    writeXlsx(file, rows, merges);
    return file;
}

// The kind's duplicate message and the line naming the code found twice.
QString dup(Record record, const QString& code)
{
    // For goods and G01, the result is the kind's duplicate text followed by "重复的", the code
    // field's caption, "：" and G01.
    const ImportKinds::Kind& kind = ImportKinds::of(record);
    return kind.duplicate + QStringLiteral("重复的%1：%2").arg(kind.codeField().caption, code);
}

QString csv(const QString& folder, const char* name, const QByteArray& bytes)
{
    // The bytes are written as they are, so the encoding is up to the caller.
    const QString file = folder + QLatin1Char('/') + QString::fromUtf8(name);
    writeBytes(file, bytes);
    return file;
}

QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    // WriteBom makes the encoder put a byte-order mark first, as the UTF-16 cases need.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

std::vector<FileCase> fileCases()
{
    // The load message for the import's own row limit.
    const QString tooMany = QStringLiteral("工作表的行数超过 200000 行，请分成几个文件后再导入。");
    Rows longName = goodsRows(1);
    // 1001 characters is one more than the name limit of 1000 that the message names.
    longName[1][1] = S(QString(1001, QChar(u'长')));
    Rows tenth = goodsRows(9);
    // A tenth data row with a blank code after nine valid ones, so the empty code is found past
    // the first rows.
    tenth.push_back({B(), S("第十个"), N(1), S("个")});
    Rows twice = goodsRows(3);
    // Row 3 holds G03. It becomes G01, repeating the code on row 1.
    twice[3][0] = S("G01");
    Rows wide = goodsRows(1);
    // Captions are added for indices 4 to 256, making 257 columns, one more than 256.
    for (int c = 4; c < 257; ++c)
        wide[0].push_back(S(QStringLiteral("列%1").arg(c)));
    const QString empHeader[] = {"工号", "姓名", "入职日期"};
    // Builds an employee sheet with one data row whose hire-date cell is the one given.
    auto emp = [empHeader](Cell date) {
        return Rows{{S(empHeader[0]), S(empHeader[1]), S(empHeader[2])}, {S("E1"), S("张三"), date}};
    };
    return {
        {"not a workbook", Record::Goods,
         [](const QString& d) {
             // CSV text saved under an .xlsx name must be refused by its content.
             writeBytes(d + "/text.xlsx", "商品编码,商品名称\nA1,可乐\n");
             return d + "/text.xlsx";
         },
         "这不是 Excel 工作簿（.xlsx 或 .xls）。"},
        {"empty file", Record::Goods,
         [](const QString& d) {
             // A file of zero length.
             writeBytes(d + "/empty.xls", {});
             return d + "/empty.xls";
         },
         "文件是空的。"},
        {"truncated", Record::Goods,
         [](const QString& d) {
             // The xlsx is cut to its first half, so the archive is incomplete.
             const QString f = xlsx(d, "cut.xlsx", goodsRows(50));
             writeBytes(f, readBytes(f).left(readBytes(f).size() / 2));
             return f;
         },
         "文件已损坏（不是完整的 .xlsx 压缩包）。"},
        {"a sheet entry claiming 4 GB", Record::Goods,
         [](const QString& d) {
             const QString f = xlsx(d, "bomb.xlsx", goodsRows(5));
             // The sheet entry now claims 0xFFFFFFF0 bytes. The load must end with a decompression
             // error instead of trusting that size.
             writeBytes(f, withSheetSize(readBytes(f), 0xFFFFFFF0u));
             return f;
         },
         "文件已损坏（xl/worksheets/sheet1.xml 解压出错）。"},
        {"a sheet entry larger than it claims", Record::Goods,
         [](const QString& d) {
             const QString f = xlsx(d, "liar.xlsx", goodsRows(5));
             // The sheet entry claims 10 bytes, although the sheet is longer.
             writeBytes(f, withSheetSize(readBytes(f), 10));
             return f;
         },
         "文件已损坏（xl/worksheets/sheet1.xml 解压出错）。"},
        {"garbled compound file", Record::Goods,
         [](const QString& d) {
             // Eight fixed leading bytes followed by 4096 filler bytes. Only a fragment of the
             // .xls error is matched.
             QByteArray bytes = QByteArray::fromHex("D0CF11E0A1B11AE1");
             bytes += QByteArray(4096, '\x5A');
             writeBytes(d + "/old.xls", bytes);
             return d + "/old.xls";
         },
         "（.xls 格式错误"},
        {"too many rows", Record::Goods,
         [](const QString& d) {
             QByteArray csv = "商品编码,商品名称\n";
             // i runs from 0 to 200000, giving 200001 data lines plus the header: one data line
             // more than the limit.
             for (int i = 0; i <= 200000; ++i)
                 csv += "C" + QByteArray::number(i) + ",名称\n";
             writeBytes(d + "/big.csv", csv);
             return d + "/big.csv";
         },
         tooMany},
        {"too many columns", Record::Goods, [=](const QString& d) { return xlsx(d, "wide.xlsx", wide); },
         "工作表的列数超过 256 列，请删去不用的列后再导入。"},
        {"a name merged over two rows", Record::Goods,
         [](const QString& d) {
             Rows rows = goodsRows(2);
             // The second row's own name cell is blanked, so only the merge supplies text, and
             // that text lands on row 1 only.
             rows[2][1] = B();
             return xlsx(d, "merged.xlsx", rows, {{1, 1, 2, 1, "合并的名称"}});
         },
         Fail::EmptyName, ImportKinds::of(Record::Goods).emptyName},
        {"a price formula gives its result", Record::Goods,
         [](const QString& d) {
             Rows rows = goodsRows(1);
             // The cell is a formula. The stored price must be its cached result, 3.
             rows[1][2] = F("=1.5*2", 3);
             return xlsx(d, "formula.xlsx", rows);
         },
         "SELECT SPOUTPRICE FROM ZLSPINFO WHERE SPCODE='G01'", "3"},
        {"a price as text", Record::Goods,
         [](const QString& d) {
             Rows rows = goodsRows(1);
             // A price written as text is still read as a number.
             rows[1][2] = S("12.5");
             return xlsx(d, "pricetext.xlsx", rows);
         },
         "SELECT SPOUTPRICE FROM ZLSPINFO WHERE SPCODE='G01'", "12.5"},
        {"full-width digits and a thousands separator", Record::Goods,
         [](const QString& d) {
             Rows rows = goodsRows(1);
             rows[1][2] = S("１,２３４.５");
             return xlsx(d, "fullwidth.xlsx", rows);
         },
         "SELECT SPOUTPRICE FROM ZLSPINFO WHERE SPCODE='G01'", "1234.5"},
        {"the price the file holds, not the one its format shows", Record::Goods,
         [](const QString& d) {
             Rows rows = goodsRows(1);
             // The format "0" shows 3, but the stored 3.456 is used and rounded to 3.46.
             rows[1][2] = N(3.456, "0");
             return xlsx(d, "hidden.xlsx", rows);
         },
         "SELECT SPOUTPRICE FROM ZLSPINFO WHERE SPCODE='G01'", "3.46"},
        {"a code column of numbers", Record::Goods,
         [](const QString& d) {
             Rows rows = goodsRows(1);
             // A 13-digit code stored as a number must come back as plain digits, with no decimal
             // part or exponent.
             rows[1][0] = N(6901234567890.0);
             return xlsx(d, "numcode.xlsx", rows);
         },
         "SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='6901234567890'", "商品1"},
        {"trailing blanks", Record::Goods,
         [](const QString& d) {
             Rows rows = goodsRows(1);
             // The blanks and the tab around code and name are trimmed. IMCODE is derived from the
             // trimmed name.
             rows[1][0] = S("  G01  ");
             rows[1][1] = S(" 可乐 \t");
             return xlsx(d, "blanks.xlsx", rows);
         },
         "SELECT SPNAME || '|' || IMCODE FROM ZLSPINFO WHERE SPCODE='G01'", "可乐|KL"},
        {"a price that is no number", Record::Goods,
         [](const QString& d) {
             Rows rows = goodsRows(3);
             // Row index 2 is sheet row 3, the row the message names.
             rows[2][2] = S("十元");
             return xlsx(d, "badprice.xlsx", rows);
         },
         Fail::BadCell, "导入资料失败：第3行“预设出库价”列的“十元”不是数字。"},
        {"a name too long", Record::Goods, [=](const QString& d) { return xlsx(d, "long.xlsx", longName); },
         Fail::BadCell, "导入资料失败：第2行“商品名称”列的内容有1001个字符，超过了“商品名称”最多1000个字符的长度。"},
        {"a code twice in the sheet", Record::Goods, [=](const QString& d) { return xlsx(d, "twice.xlsx", twice); },
         Fail::Duplicate, dup(Record::Goods, "G01")},
        {"a code already in the table", Record::Goods,
         [](const QString& d) { return xlsx(d, "taken.xlsx", goodsRows(12)); }, Fail::Duplicate,
         dup(Record::Goods, "G12")},
        {"an empty code on the tenth row", Record::Goods, [=](const QString& d) { return xlsx(d, "tenth.xlsx", tenth); },
         Fail::EmptyCode, ImportKinds::kEmptyCode},
        {"an employee code already in the table", Record::Employee,
         [=](const QString& d) {
             // OLD is seeded in the table before each case, so the third row clashes.
             return xlsx(d, "emptaken.xlsx", {{S("工号"), S("姓名")}, {S("E2"), S("李四")}, {S("OLD"), S("王五")}});
         },
         Fail::Duplicate, dup(Record::Employee, "OLD")},
        {"a date cell", Record::Employee, [=](const QString& d) { return xlsx(d, "d1.xlsx", emp(N(45356, "yyyy-mm-dd"))); },
         "SELECT EMPINDATE FROM ZLEMPLOYEE WHERE EMPCODE='E1'", "2024-03-05"},
        {"a date as text", Record::Employee, [=](const QString& d) { return xlsx(d, "d2.xlsx", emp(S("2024/3/5"))); },
         "SELECT EMPINDATE FROM ZLEMPLOYEE WHERE EMPCODE='E1'", "2024-03-05"},
        {"a date that is none", Record::Employee, [=](const QString& d) { return xlsx(d, "d3.xlsx", emp(S("明天"))); },
         Fail::BadCell, "导入资料失败：第2行“入职日期”列的“明天”不是日期。"},
        {"a date of February 30th", Record::Employee,
         [=](const QString& d) { return xlsx(d, "d4.xlsx", emp(S("2024-02-30"))); }, Fail::BadCell,
         "导入资料失败：第2行“入职日期”列的“2024-02-30”不是日期。"},
        {"csv in GBK with quoted commas, quotes and line breaks", Record::Goods,
         [](const QString& d) {
             // The quoted note keeps its CRLF line break and turns doubled quotes into single
             // ones. A line break in a name is refused further down.
             QStringEncoder gbk("GB18030");
             const QByteArray bytes =
                 gbk.encode(QStringLiteral("商品编码,商品名称,备注说明\r\nA1,\"可乐, 大瓶\",\"说\"\"明\"\"\r\n第二行\"\r\n"));
             writeBytes(d + "/gbk.csv", bytes);
             return d + "/gbk.csv";
         },
         "SELECT SPNAME || '|' || SPNOTE FROM ZLSPINFO WHERE SPCODE='A1'", "可乐, 大瓶|说\"明\"\r\n第二行"},
        {"csv in UTF-16 with a BOM, as Excel saves Unicode text", Record::Goods,
         [](const QString& d) {
             // Tab-separated UTF-16LE with a BOM.
             return csv(d, "utf16le.csv",
                        utf16(QStringLiteral("商品编码\t商品名称\r\nA1\t冰红茶\r\n"), QStringConverter::Utf16LE));
         },
         "SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='A1'", "冰红茶"},
        {"csv in big-endian UTF-16", Record::Goods,
         [](const QString& d) {
             return csv(d, "utf16be.csv", utf16(QStringLiteral("商品编码,商品名称\nA1,绿茶\n"), QStringConverter::Utf16BE));
         },
         "SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='A1'", "绿茶"},
        {"a NUL inside a code", Record::Goods,
         [](const QString& d) { return csv(d, "nul.csv", QByteArray("商品编码,商品名称\nA1,可乐\nA") + '\0' + "2,雪碧\n"); },
         Fail::BadCell, "导入资料失败：第3行“商品编码”列含有不可见的控制字符（U+0000），请删去后再导入。"},
        {"a line break inside a name", Record::Goods,
         [](const QString& d) { return csv(d, "break.csv", "商品编码,商品名称\nA1,\"可\n乐\"\n"); },
         Fail::BadCell, "导入资料失败：第2行“商品名称”列含有不可见的控制字符（U+000A），请删去后再导入。"},
        {"an escape character in a note", Record::Goods,
         [](const QString& d) { return csv(d, "esc.csv", "商品编码,商品名称,备注说明\nA1,可乐,\x1b[31m\n"); },
         Fail::BadCell, "导入资料失败：第2行“备注说明”列含有不可见的控制字符（U+001B），请删去后再导入。"},
        {"a name of 700 emoji and two characters", Record::Goods,
         [](const QString& d) {
             // 700 emoji plus two characters make 702 characters, within the 1000 allowed.
             return csv(d, "emoji-fits.csv",
                        ("商品编码,商品名称\nA1," + QStringLiteral("😀").repeated(700) + "可乐\n").toUtf8());
         },
         "SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='A1'", QStringLiteral("😀").repeated(700) + "可乐"},
        {"a name of 1,000 characters outside the basic plane", Record::Goods,
         [](const QString& d) {
             // The 1000 characters pass the count but take more storage, so they are refused with
             // a separate message.
             return csv(d, "wide-chars.csv", ("商品编码,商品名称\nA1," + QStringLiteral("𠀀").repeated(1000) + "\n").toUtf8());
         },
         Fail::BadCell,
         "导入资料失败：第2行“商品名称”列的内容有1000个字符，其中的表情符号或生僻字占用更多空间，超过了“商品名称”能保存的长度。"},
        {"a name of 1,001 emoji", Record::Goods,
         [](const QString& d) {
             // 1001 emoji count as 1001 characters. The count is per character, not per UTF-16
             // unit.
             return csv(d, "emoji.csv", ("商品编码,商品名称\nA1," + QStringLiteral("😀").repeated(1001) + "\n").toUtf8());
         },
         Fail::BadCell, "导入资料失败：第2行“商品名称”列的内容有1001个字符，超过了“商品名称”最多1000个字符的长度。"},
        {"csv in UTF-8 with a BOM", Record::Goods,
         [](const QString& d) {
             // Both the BOM and the blank line between the header and the data row are skipped.
             writeBytes(d + "/bom.csv", "\xEF\xBB\xBF商品编码,商品名称\n\nA1,雪碧\n");
             return d + "/bom.csv";
         },
         "SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='A1'", "雪碧"},
    };
}

TEST_F(SpreadsheetImportTest, EachFileImportsWholeOrIsRefusedWithItsMessage)
{
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        // A fresh data module per case keeps the writes of one case from reaching the next. Each
        // starts with goods G12 and employee OLD.
        TestDataModule fresh;
        addGoods(fresh, "G12", "已有商品");
        fresh.exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES ('OLD', '老员工')");
        const QString file = c.make(dir.path());
        QString error;
        const std::optional<SheetTable> sheet = SheetFiles::load(file, 0, &error);
        // Load cases stop here. They match by containment because the loader may add context
        // around its message.
        if (!c.loadError.isEmpty()) {
            EXPECT_FALSE(sheet.has_value());
            EXPECT_TRUE(error.contains(c.loadError)) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(sheet.has_value()) << error.toStdString();
        const ImportKinds::Kind& kind = ImportKinds::of(c.record);
        const auto outcome = SpreadsheetImport::run(fresh.db(), kind, *sheet, requestFor(kind, *sheet));
        if (c.failure) {
            ASSERT_TRUE(outcome.failure.has_value());
            EXPECT_EQ(outcome.failure->kind, *c.failure);
            EXPECT_EQ(outcome.failure->message, c.message);
            EXPECT_EQ(outcome.imported, 0);
            // A refused import must leave only the two seeded rows.
            EXPECT_EQ(count(fresh, "SELECT COUNT(*) FROM ZLSPINFO"), 1);
            EXPECT_EQ(count(fresh, "SELECT COUNT(*) FROM ZLEMPLOYEE"), 1);
            continue;
        }
        ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->message.toStdString();
        // Every row that loaded must be imported.
        EXPECT_EQ(outcome.imported, static_cast<int>(sheet->rows.size()));
        const fb::Value value = fresh.scalar(QString::fromUtf8(c.check));
        // Dates are shown in ISO form and decimals by their own text, so 3.46 and 2024-03-05
        // compare as plain text.
        const QString shown = value.kind() == fb::Value::Kind::Date ? value.toDate().toString(Qt::ISODate)
                              : value.kind() == fb::Value::Kind::Decimal ? value.toDecimal().toString()
                                                                         : value.toString();
        EXPECT_EQ(shown, c.expected);
    }
}

TEST_F(SpreadsheetImportTest, GoodsAreReadBackWithPinyinRoundedPricesAndTheChoices)
{
    const QString file = path("goods.xlsx");
    writeXlsx(file, {{S("商品编码"), S("商品条码"), S("商品名称"), S("规格型号"), S("预设出库价"), S("计量单位"),
                      S("备注说明"), S("品牌名称"), S("颜色"), S("预设入库价"), S("库存上限"), S("库存下限")},
                     {S("A1"), S("6901234567890"), S("可口可乐"), S("500ml"), N(3.456), S("瓶"), S("冷藏"), S("可口"),
                      S("红"), N(2.344), N(100.6), N(5)},
                     {B(), B(), B(), B(), B()}, // a blank row is left out
                     {S("A2"), B(), S("雪碧"), B(), B(), B(), B(), B(), B(), B(), B(), B()}});
    // Only the state choice is overridden, to inactive. The other choices keep their presets.
    const auto outcome = import(file, Record::Goods, [](SpreadsheetImport::Request& r) {
        r.choices["SPSTATE"] = QStringLiteral("停用");
    });
    ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->message.toStdString();
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(SpreadsheetImport::doneText(outcome.imported), QStringLiteral("本次导入操作已完成。共计已导入 2 条记录"));

    DataSet rows("SELECT * FROM ZLSPINFO ORDER BY SPCODE");
    rows.open(t.db());
    ASSERT_EQ(rows.rows().size(), 2u);
    const auto& a = rows.rows()[0];
    EXPECT_EQ(a[u"SPSN"].toString(), "6901234567890");
    EXPECT_EQ(a[u"SPKG"].toString(), "500ml");
    // 3.456 is rounded to 3.46 and 2.344 to 2.34.
    EXPECT_EQ(a[u"SPOUTPRICE"].toDecimal(), Decimal::parse(u"3.46"));
    EXPECT_EQ(a[u"SPINPRICE"].toDecimal(), Decimal::parse(u"2.34"));
    EXPECT_EQ(a[u"SPHI"].toDecimal(), Decimal::parse(u"101")); // the count format "0."
    EXPECT_EQ(a[u"SPLOW"].toDecimal(), Decimal::parse(u"5"));
    EXPECT_EQ(a[u"SPDW"].toString(), "瓶");
    EXPECT_EQ(a[u"SPNOTE"].toString(), "冷藏");
    EXPECT_EQ(a[u"SPPINPAI"].toString(), "可口");
    EXPECT_EQ(a[u"SPCOLOR"].toString(), "红");
    // IMCODE is built from the name's initials.
    EXPECT_EQ(a[u"IMCODE"].toString(), "KKKL");
    EXPECT_EQ(a[u"CLASSID"].toInt(), 3);
    EXPECT_FALSE(a[u"SPSTATE"].toBool());
    EXPECT_EQ(a[u"OPERMAN"].toString(), "系统管理员");
    // 19 characters is a date and a time to the second.
    EXPECT_EQ(a[u"INPUTDATE"].toString().size(), 19);
    // On a new row, the last-changed time equals the input time.
    EXPECT_EQ(a[u"LASTDATE"].toString(), a[u"INPUTDATE"].toString());
    const auto& b = rows.rows()[1];
    EXPECT_EQ(b[u"SPSN"].toString(), "");
    // An empty price is stored as zero, not NULL.
    EXPECT_TRUE(b[u"SPOUTPRICE"].toDecimal().isZero());
    EXPECT_FALSE(b[u"SPOUTPRICE"].isNull());
    EXPECT_EQ(b[u"IMCODE"].toString(), "XB");
}

TEST_F(SpreadsheetImportTest, PartnersStartWithoutAdvancesAndEmployeesGetTheChosenSex)
{
    const QString partners = path("partners.xlsx");
    writeXlsx(partners, {{S("编码"), S("名称"), S("联系人"), S("开户行"), S("联系地址"), S("联系电话"), S("电子邮箱"),
                          S("传真"), S("网址"), S("备注"), S("帐号"), S("税号")},
                         {S("K1"), S("甲公司"), S("老王"), S("工行"), S("北京"), S("010-1"), S("a@b.cn"), S("010-2"),
                          S("b.cn"), S("老客户"), S("6222"), S("9111")}});
    auto outcome = import(partners, Record::Partner);
    ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->message.toStdString();
    DataSet p("SELECT * FROM ZLCUSTOM");
    p.open(t.db());
    ASSERT_EQ(p.rows().size(), 1u);
    const auto& k = p.rows()[0];
    // Both advances start at zero, not NULL.
    EXPECT_EQ(k[u"YSMONEY"].toDecimal(), Decimal());
    EXPECT_EQ(k[u"YFMONEY"].toDecimal(), Decimal());
    EXPECT_FALSE(k[u"YSMONEY"].isNull());
    // The preset state stores a partner as active.
    EXPECT_TRUE(k[u"CUSSTATE"].toBool());
    const std::pair<const char*, const char*> texts[] = {
        {"CUSMAN", "老王"},  {"CUSBANK", "工行"},   {"CUSADDR", "北京"}, {"CUSPHONE", "010-1"},
        {"CUSEMAIL", "a@b.cn"}, {"CUSFAX", "010-2"}, {"CUSURL", "b.cn"}, {"CUSNOTE", "老客户"},
        {"CUSACCNO", "6222"}, {"CUSTAXNO", "9111"}, {"IMCODE", "JGS"},  {"CUSNAME", "甲公司"}};
    for (const auto& [column, text] : texts)
        EXPECT_EQ(k[QString::fromUtf8(column)].toString(), QString::fromUtf8(text)) << column;

    const QString employees = path("employees.xlsx");
    writeXlsx(employees, {{S("工号"), S("姓名"), S("入职日期"), S("联系地址"), S("联系电话"), S("备注")},
                          {S("E1"), S("张三"), N(45356, "yyyy/m/d"), S("上海"), S("139"), S("店长")},
                          {S("E2"), S("李四"), B(), B(), B(), B()}});
    outcome = import(employees, Record::Employee, [](SpreadsheetImport::Request& r) {
        r.choices["EMPSEX"] = QStringLiteral("女姓");
        r.choices["EMPSTATE"] = QStringLiteral("离职");
    });
    ASSERT_FALSE(outcome.failure.has_value()) << outcome.failure->message.toStdString();
    DataSet e("SELECT * FROM ZLEMPLOYEE ORDER BY EMPCODE");
    e.open(t.db());
    ASSERT_EQ(e.rows().size(), 2u);
    // chosen as the import offers it, stored as the employee dialog spells it
    EXPECT_EQ(column(e, u"EMPSEX"), QStringList({"女性", "女性"}));
    EXPECT_EQ(e.rows()[0][u"EMPINDATE"].toDate(), QDate(2024, 3, 5));
    // A missing hire date becomes today's date.
    EXPECT_EQ(e.rows()[1][u"EMPINDATE"].toDate(), QDate::currentDate());
    EXPECT_EQ(e.rows()[0][u"EMPADDR"].toString(), "上海");
    EXPECT_EQ(e.rows()[0][u"EMPPHONE"].toString(), "139");
    EXPECT_EQ(e.rows()[0][u"EMPNOTE"].toString(), "店长");
    EXPECT_FALSE(e.rows()[0][u"EMPSTATE"].toBool());
    EXPECT_EQ(column(e, u"IMCODE"), QStringList({"ZS", "LS"}));
}

TEST_F(SpreadsheetImportTest, EveryTemplateCaptionIsGuessedBack)
{
    for (const ImportKinds::Kind& kind : ImportKinds::all()) {
        SCOPED_TRACE(kind.templateFile.toStdString());
        // The workbook the build put in the program folder's Excel/.
        const QString file = QStringLiteral(HOLM_TEMPLATE_DIR "/../Excel/") + kind.templateFile;
        ASSERT_TRUE(QFileInfo::exists(file));
        const std::optional<SheetTable> sheet = SheetFiles::load(file, 0);
        ASSERT_TRUE(sheet.has_value());
        // Templates hold captions only, no data rows.
        EXPECT_TRUE(sheet->rows.empty());
        const QHash<QString, int> guessed = SpreadsheetImport::guessColumns(kind, sheet->columns);
        // Each field is guessed at its own index. So each template lists its columns in the kind's
        // field order.
        ASSERT_EQ(guessed.size(), static_cast<int>(kind.fields.size()));
        for (std::size_t i = 0; i < kind.fields.size(); ++i)
            EXPECT_EQ(guessed.value(kind.fields[i].key, -1), static_cast<int>(i)) << kind.fields[i].key.toStdString();

        // With no data rows nothing is written and 0 records are reported.
        const auto outcome = SpreadsheetImport::run(t.db(), kind, *sheet, requestFor(kind, *sheet));
        EXPECT_FALSE(outcome.failure.has_value());
        EXPECT_EQ(SpreadsheetImport::doneText(outcome.imported),
                  QStringLiteral("本次导入操作已完成。共计已导入 0 条记录"));
    }
}

TEST_F(SpreadsheetImportTest, GuessingTakesAliasesAndUsesEachColumnOnce)
{
    // The second "编码", at index 2, goes unused because SPCODE already took column 0. The spaced
    // name still matches, and "列5" matches nothing.
    const auto guessed = SpreadsheetImport::guessColumns(
        ImportKinds::of(Record::Goods), {"编码", " 商品 名称 ", "编码", "售价", "列5", "条码"});
    EXPECT_EQ(guessed.value("SPCODE"), 0);
    EXPECT_EQ(guessed.value("SPNAME"), 1);
    EXPECT_EQ(guessed.value("SPOUTPRICE"), 3);
    EXPECT_EQ(guessed.value("SPSN"), 5);
    EXPECT_EQ(guessed.size(), 4);
}

TEST_F(SpreadsheetImportTest, RequiredChoicesAreAskedForInEachKindsOrder)
{
    const QStringList expected[] = {
        {"请选择商品编码对应的EXCEL列。", "请选择商品名称对应的EXCEL列。",
         "请选择本次导入的分类，如果没有分类选择，请新建好对应的分类再导入。", "请选择商品的使用状态。"},
        {"请选择编码对应的EXCEL列。", "请选择名称对应的EXCEL列。", "请选择使用状态。",
         "请选择本次导入的分类，如没有分类，请新建好对应的分类再导。"},
        {"请选择工号对应的EXCEL列。", "请选择姓名对应的EXCEL列。", "请选择性别。", "请选择职员的在职状态。",
         "请选择本次导入的分类，如没有选择，请新建好对应的分类再导。"},
    };
    int k = 0;
    for (const ImportKinds::Kind& kind : ImportKinds::all()) {
        SpreadsheetImport::Request request;
        QStringList said;
        // Missing choices are asked for one at a time and each is supplied until none remains, so
        // the order asked is recorded.
        while (const auto missing = SpreadsheetImport::missingChoice(kind, request)) {
            ASSERT_EQ(missing->kind, Fail::MissingChoice);
            said << missing->message;
            // Stops a loop that would otherwise never end.
            ASSERT_LT(said.size(), 10);
            // CLASSID is answered with class 1, a field key with column 0, and any other key with
            // the preset of its choice.
            if (missing->key == "CLASSID")
                request.classId = 1;
            else if (kind.field(missing->key))
                request.columns.insert(missing->key, 0);
            else
                request.choices.insert(missing->key, kind.choices.at(0).key == missing->key
                                                         ? kind.choices.at(0).preset
                                                         : kind.choices.at(1).preset);
        }
        EXPECT_EQ(said, expected[k++]);
        // A sheet with rows is refused for the first missing choice before anything else.
        const auto outcome = SpreadsheetImport::run(t.db(), kind, SheetTable{{"a"}, {{"x"}}, {2}, {}}, {});
        ASSERT_TRUE(outcome.failure.has_value());
        EXPECT_EQ(outcome.failure->message, expected[k - 1].front());
    }
}

TEST_F(SpreadsheetImportTest, TheMessagesAreTheProgramsOwn)
{
    // The messages use CRLF line ends.
    const QString crlf = "\r\n";
    EXPECT_EQ(ImportKinds::of(Record::Goods).duplicate,
              "导入资料失败, 商品编码有重复值：" + crlf + crlf + crlf + "可能原因1：EXCEL文件中的编码列有重复值，请检查并修改"
                  + crlf + crlf + "可能原因2：EXCEL文件中的编码列与软件中已存在的编码有重复，请检查并修改" + crlf + crlf);
    EXPECT_TRUE(ImportKinds::of(Record::Partner).duplicate.startsWith("导入资料失败, 编码有重复值：" + crlf));
    EXPECT_TRUE(ImportKinds::of(Record::Employee)
                    .duplicate.contains("可能原因2：EXCEL文件中的工号列与软件中已存在的工号有重复，请检查并修改"));
    EXPECT_EQ(ImportKinds::of(Record::Partner).emptyName, "EXCEL文件中的名称列为空，不能导入。请填好EXCEL的名称列。");
    EXPECT_EQ(ImportKinds::of(Record::Employee).templateFile, "职员模版.xlsx");
    EXPECT_EQ(ImportKinds::of(Record::Employee).choices.at(0).options, QStringList({"男姓", "女姓"}));
}

TEST_F(SpreadsheetImportTest, CancellingWritesNothing)
{
    const QString file = path("many.xlsx");
    writeXlsx(file, goodsRows(60));
    const std::optional<SheetTable> sheet = SheetFiles::load(file, 0);
    ASSERT_TRUE(sheet.has_value());
    const ImportKinds::Kind& kind = ImportKinds::of(Record::Goods);
    int calls = 0;
    // The callback receives the rows done and the total.
    const auto outcome = SpreadsheetImport::run(t.db(), kind, *sheet, requestFor(kind, *sheet), [&](int done, int total) {
        EXPECT_EQ(total, 60);
        EXPECT_LE(done, total);
        return ++calls < 2; // the check passes, the write is stopped
    });
    ASSERT_TRUE(outcome.failure.has_value());
    EXPECT_EQ(outcome.failure->kind, Fail::Cancelled);
    // Cancelling during the write leaves the table empty.
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO"), 0);
}

// The import's limits, lowered to show each on a small file of either kind.
TEST_F(SpreadsheetImportTest, EachLimitRefusesTheSheetWithTheImportsMessage)
{
    // Each case lowers one limit and writes a file just past it.
    const struct {
        const char* what;
        std::function<void(WorkbookLimits&)> lower;
        std::function<QString()> file;
        const char* message;
    } cases[] = {
        {"rows of a workbook", [](WorkbookLimits& l) { l.rows = 6; },
         [this] { return xlsx(dir.path(), "rows.xlsx", goodsRows(6)); },
         "工作表的行数超过 5 行，请分成几个文件后再导入。"},
        {"rows of a csv", [](WorkbookLimits& l) { l.rows = 3; },
         [this] { return csv(dir.path(), "rows.csv", "编码,名称\nA,a\nB,b\nC,c\n"); },
         "工作表的行数超过 2 行，请分成几个文件后再导入。"},
        {"a far cell below short captions", [](WorkbookLimits& l) { l.columns = 8; },
         [this] {
             // A ninth cell on one data row, beyond the four captions, still counts against the
             // 8-column limit.
             Rows rows = goodsRows(2);
             rows[2].resize(9);
             rows[2][8] = S("远");
             return xlsx(dir.path(), "far.xlsx", rows);
         },
         "工作表的列数超过 8 列，请删去不用的列后再导入。"},
        {"a csv line of many fields", [](WorkbookLimits& l) { l.columns = 8; },
         [this] { return csv(dir.path(), "fields.csv", "编码,名称\nA,a,,,,,,,,,x\n"); },
         "工作表的列数超过 8 列，请删去不用的列后再导入。"},
        {"rows times columns of a workbook", [](WorkbookLimits& l) { l.cells = 30; },
         [this] { return xlsx(dir.path(), "cells.xlsx", goodsRows(8)); },
         "工作表的单元格太多（行数乘列数超过 30 个），请分成几个文件或删去不用的列后再导入。"},
        {"one wide row makes every row as wide", [](WorkbookLimits& l) { l.cells = 30; },
         [this] {
             // Five rows, each counted 10 wide, give 50 cells. That is over 30 even though few
             // cells hold text.
             Rows rows = goodsRows(4);
             rows[1].resize(10);
             rows[1][9] = S("宽");
             return xlsx(dir.path(), "wide-row.xlsx", rows);
         },
         "工作表的单元格太多（行数乘列数超过 30 个），请分成几个文件或删去不用的列后再导入。"},
        {"rows times columns of a csv", [](WorkbookLimits& l) { l.cells = 10; },
         [this] { return csv(dir.path(), "cells.csv", "编码,名称,单位\nA,a,个\nB,b,个\nC,c,个\n"); },
         "工作表的单元格太多（行数乘列数超过 10 个），请分成几个文件或删去不用的列后再导入。"},
        {"shared strings of a workbook", [](WorkbookLimits& l) { l.sharedStrings = 5; },
         [this] { return xlsx(dir.path(), "strings.xlsx", goodsRows(5)); }, "工作簿里的文字条目太多（超过 5 条）。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the import's limits and lowering just one means only that limit can trip.
        WorkbookLimits limits = SheetFiles::importLimits();
        c.lower(limits);
        const QString file = c.file();
        QString error;
        EXPECT_FALSE(SheetFiles::load(file, 0, limits, &error).has_value());
        // endsWith is used because the loader may put context before its message.
        EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.message))) << error.toStdString();
        // Within the import's own limits it loads.
        EXPECT_TRUE(SheetFiles::load(file, 0, &error).has_value()) << error.toStdString();
    }
}

TEST_F(SpreadsheetImportTest, SheetNamesAndRowNumbersAreTheFilesOwn)
{
    const QString file = path("rows.xlsx");
    // Captions with a blank middle column, then an empty row, a row of blanks and a short row.
    writeXlsx(file, {{S("编码"), B(), S("名称")}, {}, {S("A1"), B(), S("x")}, {S("  ")}, {S("A2")}});
    EXPECT_EQ(SheetFiles::sheetNames(file), QStringList({"资料"}));
    const std::optional<SheetTable> sheet = SheetFiles::load(file, 0);
    ASSERT_TRUE(sheet.has_value());
    // A blank caption is named after its column number, 列2.
    EXPECT_EQ(sheet->columns, QStringList({"编码", "列2", "名称"}));
    ASSERT_EQ(sheet->rows.size(), 2u);
    // The short row is padded to the width of the captions.
    EXPECT_EQ(sheet->rows[1], QStringList({"A2", "", ""}));
    // The rows kept keep their sheet row numbers, 3 and 5, after the empty and blank rows are
    // dropped.
    EXPECT_EQ(sheet->sheetRows, std::vector<int>({3, 5}));
    // A file that does not exist yet gives no names. Once written, a csv gives its base name as
    // its one sheet.
    EXPECT_EQ(SheetFiles::sheetNames(path("list.csv")), std::nullopt);
    writeBytes(path("list.csv"), "a,b\n");
    EXPECT_EQ(SheetFiles::sheetNames(path("list.csv")), QStringList({"list"}));
}

} // namespace
