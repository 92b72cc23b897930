// The spreadsheet import of 10,000 goods rows on an embedded account set:
// the whole rule (check every row, look for taken codes, insert in one
// transaction) beside a plain batched insert of the same values, and the
// loading of the same rows from an .xlsx file. Then hostile workbooks (zip
// bombs, thousands of columns, hundreds of megabytes of text): each is
// refused or loaded, with the time and the peak memory it took.
// Run: build/bench/bench_import

#include "common/Common.h"
#include "common/WorkbookWriter.h"
#include "data/SysSettings.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/SpreadsheetImport.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <functional>

#include <malloc.h>

namespace {

constexpr int kRows = 10'000;

// Copies the template database to a new file on each call and attaches it embedded, so every timed
// import starts from the same empty account set. The static counter gives each copy its own name
// (import1.FDB, import2.FDB, …) because QFile::copy does not overwrite an existing file.
fb::Database freshAccountSet(const QTemporaryDir& dir)
{
    static int run = 0;
    const QString file = dir.filePath(QStringLiteral("import%1.FDB").arg(++run));
    QFile::copy(QStringLiteral(HOLM_TEMPLATE_DIR "/HolmSale.FDB"), file);
    // Makes the copy readable and writable by its owner, whatever permissions the template file
    // carried.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return fb::Database::attach(fb::ConnectionParams::embedded(file, SysSettings::readDefaults(QString()).localUser));
}

// The goods import kind: its fields give the sheet's header captions, and request() guesses
// columns against those captions.
const ImportKinds::Kind& goods()
{
    return ImportKinds::of(ImportKinds::Record::Goods);
}

// Every goods field filled, as a shop's list would be.
SheetTable sheet()
{
    SheetTable table;
    // The headers are the kind's own captions, in field order.
    for (const ImportKinds::Field& f : goods().fields)
        table.columns << f.caption;
    const QStringList names = {"可口可乐", "农夫山泉矿泉水", "康师傅红烧牛肉面", "洗洁精", "得力中性笔"};
    // Row i gets the code "SP" plus i padded to six digits (i = 42 gives SP000042), so all 10,000
    // codes differ; the name cycles the five names with i appended; SPSN is "69" plus i padded to
    // eleven digits.
    for (int i = 0; i < kRows; ++i) {
        // SPCODE, SPNAME, SPSN, SPKG, SPOUTPRICE, SPDW, SPNOTE, SPPINPAI, SPCOLOR, SPINPRICE, SPHI, SPLOW
        table.rows.push_back({QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')),
                              names[i % names.size()] + QString::number(i), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')),
                              QStringLiteral("500ml×24"), QStringLiteral("3.456"), QStringLiteral("箱"),
                              QStringLiteral("导入"), QStringLiteral("品牌%1").arg(i % 50), QStringLiteral("红"),
                              QStringLiteral("2.5"), QStringLiteral("100"), QStringLiteral("5")});
        // One empty entry per column, so `numbers` has the same shape as `rows`.
        table.numbers.push_back(QStringList(table.columns.size(), QString()));
        // Rows are numbered from 2, one past a header row: i = 0 is row 2 and the last row is
        // 10,001.
        table.sheetRows.push_back(i + 2);
    }
    return table;
}

// Every run uses the same request: columns guessed from the headers, one fixed SPSTATE choice for
// all rows, class 1 and operator "bench".
SpreadsheetImport::Request request(const SheetTable& table)
{
    SpreadsheetImport::Request r;
    r.columns = SpreadsheetImport::guessColumns(goods(), table.columns);
    r.choices.insert(QStringLiteral("SPSTATE"), QStringLiteral("启用"));
    r.classId = 1;
    r.operatorName = QStringLiteral("bench");
    return r;
}

void BM_ImportGoods(benchmark::State& state)
{
    QTemporaryDir dir;
    const SheetTable table = sheet();
    const SpreadsheetImport::Request req = request(table);
    // The table and the request are built once before the loop. Each iteration attaches a fresh
    // account set with timing paused, so only SpreadsheetImport::run is measured.
    for (auto _ : state) {
        state.PauseTiming();
        fb::Database db = freshAccountSet(dir);
        state.ResumeTiming();
        const SpreadsheetImport::Outcome outcome = SpreadsheetImport::run(db, goods(), table, req);
        // A refusal, or any count other than 10,000 imported, marks the benchmark as failed rather
        // than timing a partial import.
        if (outcome.failure || outcome.imported != kRows)
            state.SkipWithError("import refused");
    }
    // A rate counter: iterations × 10,000 rows divided by the measured time. With 5 iterations
    // that is 50,000 rows over the seconds spent importing.
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}

// The same values, already made, in one plain executeBatch.
void BM_RawBatchInsert(benchmark::State& state)
{
    QTemporaryDir dir;
    const SheetTable table = sheet();
    const QString now = NowText();
    // The parameters are built once, outside the timed loop. The prices are fixed decimals (3.46
    // and 2.5), and SPHI, SPLOW and IMCODE are constants, so the loop holds nothing but the insert
    // itself.
    std::vector<fb::Params> rows;
    for (const QStringList& r : table.rows)
        rows.push_back({{"c", r[0]},  {"n", r[1]},  {"sn", r[2]}, {"kg", r[3]},
                        {"op", Decimal::parse(u"3.46")}, {"dw", r[5]}, {"note", r[6]}, {"pp", r[7]},
                        {"col", r[8]}, {"ip", Decimal::parse(u"2.5")}, {"hi", Decimal::fromInt(100)},
                        {"lo", Decimal::fromInt(5)}, {"now", now}, {"imcode", QStringLiteral("KKKL")}});
    for (auto _ : state) {
        state.PauseTiming();
        fb::Database db = freshAccountSet(dir);
        state.ResumeTiming();
        // The transaction, the prepare and the commit are all timed, as they are inside the
        // import.
        fb::Transaction tr(db);
        fb::Statement insert(db, QStringLiteral(
                                     "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPKG, SPOUTPRICE, SPDW, SPNOTE, "
                                     "SPPINPAI, SPCOLOR, SPINPRICE, SPHI, SPLOW, SPSTATE, CLASSID, INPUTDATE, LASTDATE, "
                                     "OPERMAN, IMCODE) VALUES (:c, :n, :sn, :kg, :op, :dw, :note, :pp, :col, :ip, :hi, "
                                     ":lo, TRUE, 1, :now, :now, 'bench', :imcode)"));
        // The batch is expected to report all 10,000 rows. Any other count marks the run as
        // failed.
        if (insert.executeBatch(tr, rows) != kRows)
            state.SkipWithError("rows lost");
        tr.commit();
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}

// Reading the 10,000 rows back from an .xlsx workbook.
void BM_LoadXlsx(benchmark::State& state)
{
    QTemporaryDir dir;
    const SheetTable table = sheet();
    // The same headers and cells go into a snapshot with no second value per cell. It is written
    // to .xlsx once, before timing starts.
    TableSnapshot snapshot;
    snapshot.sheetName = goods().caption;
    snapshot.headers = table.columns;
    for (const QStringList& r : table.rows) {
        std::vector<SnapshotCell> cells;
        for (const QString& text : r)
            cells.push_back({text, std::nullopt});
        snapshot.rows.push_back(std::move(cells));
    }
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    if (!WriteWorkbook(file, snapshot)) {
        state.SkipWithError("cannot write the workbook");
        return;
    }
    for (auto _ : state) {
        // Only the load of sheet index 0 is timed. Anything but exactly 10,000 data rows counts as
        // a failure.
        const std::optional<SheetTable> loaded = SheetFiles::load(file, 0);
        if (!loaded || loaded->rows.size() != std::size_t(kRows))
            state.SkipWithError("load failed");
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------
// Hostile workbooks. Each is written once, its parts made in pieces and
// deflated as they come, so even the 1 GB bomb is never held unpacked.

// Hands out a part's bytes piece by piece; an empty piece ends it.
using Pieces = std::function<QByteArray()>;

Pieces Whole(QByteArray bytes)
{
    // Gives the whole array on the first call and an empty one after that, which ends the part. An
    // empty `bytes` ends the part at once.
    return [bytes = std::move(bytes), done = false]() mutable {
        if (done)
            return QByteArray();
        done = true;
        return bytes;
    };
}

// `head`, then `body` `count` times, then `tail`.
Pieces Repeated(QByteArray head, std::function<QByteArray(qint64)> body, qint64 count, QByteArray tail)
{
    // `at` is -1 until the head has been given. Body pieces are appended until the piece reaches 1
    // MiB (it can run past that by one body). When `at` reaches `count`, the tail is added and
    // `at` moves to count+1, so the next call returns empty. With count 0, the first call gives
    // head+tail and the second gives nothing.
    return [=, at = qint64(-1)]() mutable {
        QByteArray piece;
        if (at == -1) {
            piece = head;
            at = 0;
        }
        while (at < count && piece.size() < (1 << 20))
            piece += body(at++);
        if (at == count) {
            piece += tail;
            at = count + 1;
        }
        return piece;
    };
}

// Writes a zip file in one pass. Each add() deflates a part and writes its local header and data
// straight away, while the matching central directory entry builds up in m_directory. close() must
// come last: it writes that directory and the end record.
class ZipFile {
public:
    explicit ZipFile(const QString& path) : m_file(path) { m_file.open(QIODevice::WriteOnly); }

    void add(const QString& name, const Pieces& pieces)
    {
        z_stream zs{};
        // Level 1 with negative window bits gives raw deflate with no zlib wrapper, which is the
        // form zip stores.
        deflateInit2(&zs, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray packed;
        quint64 size = 0;
        quint32 crc = 0;
        // A 1 MiB output buffer, reused on every deflate call.
        QByteArray out(1 << 20, '\0');
        for (;;) {
            const QByteArray piece = pieces();
            const bool last = piece.isEmpty();
            // The CRC and the size cover the unpacked bytes and run on across pieces. The empty
            // closing piece adds nothing to either.
            crc = quint32(crc32(crc, reinterpret_cast<const Bytef*>(piece.constData()), uInt(piece.size())));
            size += quint64(piece.size());
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
            zs.avail_in = uInt(piece.size());
            int result = Z_OK;
            // Keeps calling deflate while the output buffer comes back full, since more output may
            // be waiting. On the last piece it goes on until Z_STREAM_END, so the stream is
            // finished.
            do {
                zs.next_out = reinterpret_cast<Bytef*>(out.data());
                zs.avail_out = uInt(out.size());
                result = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
                packed.append(out.constData(), out.size() - qsizetype(zs.avail_out));
            } while (zs.avail_out == 0 || (last && result != Z_STREAM_END));
            if (last)
                break;
        }
        deflateEnd(&zs);
        const QByteArray fileName = name.toUtf8();
        // The position of this part's local header, which the directory entry stores. Both sizes
        // are written as 32-bit values; the largest part here, the 1 GiB sheet of spaces, is about
        // 1,073,741,900 bytes, which still fits.
        const quint32 offset = quint32(m_file.pos());
        QDataStream out2(&m_file);
        out2.setByteOrder(QDataStream::LittleEndian);
        out2 << quint32(0x04034b50) << quint16(20) << quint16(0x0800) << quint16(Z_DEFLATED) << quint16(0)
             << quint16(0x21) << crc << quint32(packed.size()) << quint32(size) << quint16(fileName.size())
             << quint16(0);
        m_file.write(fileName);
        m_file.write(packed);
        // Appends the central directory entry for this part, with the same CRC, sizes and name as
        // the local header, plus the offset taken above.
        QDataStream dir(&m_directory, QIODevice::Append);
        dir.setByteOrder(QDataStream::LittleEndian);
        dir << quint32(0x02014b50) << quint16(20) << quint16(20) << quint16(0x0800) << quint16(Z_DEFLATED)
            << quint16(0) << quint16(0x21) << crc << quint32(packed.size()) << quint32(size)
            << quint16(fileName.size()) << quint16(0) << quint16(0) << quint16(0) << quint16(0) << quint32(0)
            << offset;
        dir.writeRawData(fileName.constData(), int(fileName.size()));
        ++m_count;
    }

    void close()
    {
        // The directory starts where the last part ends. The end record gives its size and offset,
        // and the entry count for this disk and in total.
        const quint32 offset = quint32(m_file.pos());
        m_file.write(m_directory);
        QDataStream out(&m_file);
        out.setByteOrder(QDataStream::LittleEndian);
        out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(m_count) << quint16(m_count)
            << quint32(m_directory.size()) << offset << quint16(0);
        m_file.close();
    }

private:
    QFile m_file;
    QByteArray m_directory;
    quint16 m_count = 0;
};

// The SpreadsheetML namespace attribute, shared by the workbook, the sheet and the shared-string
// parts.
const QByteArray kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// A workbook of one sheet, with shared strings when `strings` is given.
void WriteWorkbookOf(const QString& path, const Pieces& sheet, const Pieces& strings = {})
{
    ZipFile zip(path);
    // The package root's relationship, pointing at xl/workbook.xml. The workbook lists one sheet,
    // rId1, which the workbook's relationships resolve to worksheets/sheet1.xml.
    zip.add(QStringLiteral("_rels/.rels"),
            Whole("<?xml version=\"1.0\"?><Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                  "Target=\"xl/workbook.xml\"/></Relationships>"));
    zip.add(QStringLiteral("xl/workbook.xml"),
            Whole("<?xml version=\"1.0\"?><workbook " + kNs
                  + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                    "<sheet name=\"资料\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            Whole("<?xml version=\"1.0\"?><Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet1.xml\"/></Relationships>"));
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    // An empty std::function tests false, so the shared-strings part is written only when a
    // generator is passed.
    if (strings)
        zip.add(QStringLiteral("xl/sharedStrings.xml"), strings);
    zip.close();
}

const QByteArray kSheetHead = "<?xml version=\"1.0\"?><worksheet " + kNs + "><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// `rows` rows of `columns` cells without references, each cell from `cell`.
Pieces Grid(qint64 rows, int columns, const std::function<QByteArray(qint64 row, int column)>& cell)
{
    // Rows and cells carry no reference attributes. A whole row is built in one body call, so a
    // 20,000-column row is one string of 20,000 cells.
    return Repeated(
        kSheetHead,
        [=](qint64 r) {
            QByteArray row = "<row>";
            for (int c = 0; c < columns; ++c)
                row += cell(r, c);
            return row + "</row>";
        },
        rows, kSheetTail);
}

QByteArray NumberCell(qint64 row, int column)
{
    // The value is row×7+column (row 3, column 2 gives 23), so neighbouring cells hold different
    // numbers.
    return "<c><v>" + QByteArray::number(row * 7 + column) + "</v></c>";
}

// `count` distinct shared strings of ten-odd characters.
Pieces SharedStrings(qint64 count)
{
    // String i is a fixed prefix plus i, so all `count` strings are distinct.
    return Repeated("<?xml version=\"1.0\"?><sst " + kNs + ">",
                    [](qint64 i) { return "<si><t>商品名称" + QByteArray::number(i) + "</t></si>"; }, count, "</sst>");
}

struct Hostile {
    const char* name;
    std::function<void(const QString& path)> write;
};

const std::vector<Hostile>& HostileFiles()
{
    // Built once on first use. The order matters: state.range(0) picks an entry by index, and
    // DenseRange(0, 7) covers all eight. The largest list has 200,001 rows, which is 200,000 plus
    // one.
    static const std::vector<Hostile> files = {
        // Each as the fault list measured it before the reader was bounded.
        {"columns_20000", [](const QString& p) { WriteWorkbookOf(p, Grid(200, 20000, NumberCell)); }},
        {"columns_3000", [](const QString& p) { WriteWorkbookOf(p, Grid(2000, 3000, NumberCell)); }},
        {"shared_strings_200MB",
         [](const QString& p) {
             // Ten rows of two cells, each naming shared string r (only indices 0–9), against a
             // shared-string part holding 7,000,000 entries.
             WriteWorkbookOf(p, Grid(10, 2, [](qint64 r, int) { return "<c t=\"s\"><v>" + QByteArray::number(r) + "</v></c>"; }),
                             SharedStrings(7'000'000));
         }},
        {"shared_strings_20MB",
         [](const QString& p) {
             WriteWorkbookOf(p, Grid(10, 2, [](qint64 r, int) { return "<c t=\"s\"><v>" + QByteArray::number(r) + "</v></c>"; }),
                             SharedStrings(700'000));
         }},
        {"zip_bomb_1GB",
         [](const QString& p) {
             // 1,024 pieces of 1 MiB of spaces make a 1 GiB sheet. Since every byte is the same,
             // it packs down to a small file.
             WriteWorkbookOf(p, Repeated(kSheetHead, [](qint64) { return QByteArray(1 << 20, ' '); }, 1024, kSheetTail));
         }},
        {"rows_10M", [](const QString& p) { WriteWorkbookOf(p, Grid(10'000'000, 1, [](qint64, int) { return QByteArray("<c><v>1</v></c>"); })); }},
        {"one_cell_of_200MB",
         [](const QString& p) {
             // A single inline-string cell whose text is 200 pieces of 1 MiB of 'x', wrapped by
             // one row and the sheet head and tail.
             WriteWorkbookOf(p, Repeated(kSheetHead + "<row><c t=\"inlineStr\"><is><t>",
                                         [](qint64) { return QByteArray(1 << 20, 'x'); }, 200,
                                         "</t></is></c></row>" + kSheetTail));
         }},
        // The largest list the import takes: 200,000 goods rows of 10 columns.
        {"largest_list_200000x10",
         [](const QString& p) { WriteWorkbookOf(p, Grid(200'001, 10, NumberCell)); }},
    };
    return files;
}

// Returns the kB figure that follows `field` in /proc/self/status: "VmHWM:   123456 kB" gives
// 123456. It returns -1 when the file cannot be read or the field is absent.
qint64 StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Gives freed memory back and forgets the peak so far (Linux: "5" to
// clear_refs resets VmHWM to what is resident now).
void ResetPeak()
{
    // Hands freed heap back to the system first, so the resident baseline taken next is not
    // inflated by the previous load.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_HostileWorkbook(benchmark::State& state)
{
    const Hostile& hostile = HostileFiles().at(std::size_t(state.range(0)));
    state.SetLabel(hostile.name);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hostile.xlsx"));
    // The file is written before the loop, so its writing time is not measured.
    hostile.write(file);
    const qint64 fileKb = QFileInfo(file).size() / 1024;
    qint64 peakKb = 0;
    qint64 baseKb = 0;
    bool loaded = false;
    QString error;
    for (auto _ : state) {
        // The peak is reset before each load, so VmHWM reflects this load. baseKb is the resident
        // size just before it.
        ResetPeak();
        baseKb = StatusKb("VmRSS:");
        // On refusal, `error` receives the reader's message, which is printed below.
        const std::optional<SheetTable> table = SheetFiles::load(file, 0, &error);
        loaded = table.has_value();
        peakKb = std::max(peakKb, StatusKb("VmHWM:"));
    }
    state.counters["file_KB"] = double(fileKb);
    state.counters["peak_MB"] = double(peakKb) / 1024;
    // The peak minus the baseline of the last iteration; with Iterations(1) these are from the
    // same load.
    state.counters["added_MB"] = double(peakKb - baseKb) / 1024;
    state.counters["loaded"] = loaded ? 1 : 0;
    // Prints one line per file to stderr. For a refusal it shows only the text after the last
    // full-width colon in the message.
    std::fprintf(stderr, "%-24s %s\n", hostile.name,
                 loaded ? "loaded" : qPrintable(QStringLiteral("refused: ") + error.section(QStringLiteral("："), -1)));
}

} // namespace

// One run per hostile file, indexes 0 to 7, with a single iteration each, timed by wall clock.
BENCHMARK(BM_HostileWorkbook)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// Five iterations, each on its own fresh account set copied while timing is paused.
BENCHMARK(BM_ImportGoods)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RawBatchInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// The iteration count is left to the library; each iteration reloads the same file.
BENCHMARK(BM_LoadXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
