// The spreadsheet import of 10,000 goods rows on an embedded account set:
// the whole rule (check every row, look for taken codes, insert in one
// transaction) beside a plain batched insert of the same values, and the
// loading of the same rows from an .xlsx file.
// Run: build/bench/bench_import

#include "common/Common.h"
#include "common/WorkbookWriter.h"
#include "data/SysSettings.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/SpreadsheetImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10'000;

fb::Database freshAccountSet(const QTemporaryDir& dir)
{
    static int run = 0;
    const QString file = dir.filePath(QStringLiteral("import%1.FDB").arg(++run));
    QFile::copy(QStringLiteral(HOLM_TEMPLATE_DIR "/HolmSale.FDB"), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return fb::Database::attach(fb::ConnectionParams::embedded(file, SysSettings::readDefaults(QString()).localUser));
}

const ImportKinds::Kind& goods()
{
    return ImportKinds::of(ImportKinds::Record::Goods);
}

// Every goods field filled, as a shop's list would be.
SheetTable sheet()
{
    SheetTable table;
    for (const ImportKinds::Field& f : goods().fields)
        table.columns << f.caption;
    const QStringList names = {"可口可乐", "农夫山泉矿泉水", "康师傅红烧牛肉面", "洗洁精", "得力中性笔"};
    for (int i = 0; i < kRows; ++i) {
        // SPCODE, SPNAME, SPSN, SPKG, SPOUTPRICE, SPDW, SPNOTE, SPPINPAI, SPCOLOR, SPINPRICE, SPHI, SPLOW
        table.rows.push_back({QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')),
                              names[i % names.size()] + QString::number(i), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')),
                              QStringLiteral("500ml×24"), QStringLiteral("3.456"), QStringLiteral("箱"),
                              QStringLiteral("导入"), QStringLiteral("品牌%1").arg(i % 50), QStringLiteral("红"),
                              QStringLiteral("2.5"), QStringLiteral("100"), QStringLiteral("5")});
        table.numbers.push_back(QStringList(table.columns.size(), QString()));
        table.sheetRows.push_back(i + 2);
    }
    return table;
}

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
    for (auto _ : state) {
        state.PauseTiming();
        fb::Database db = freshAccountSet(dir);
        state.ResumeTiming();
        const SpreadsheetImport::Outcome outcome = SpreadsheetImport::run(db, goods(), table, req);
        if (outcome.failure || outcome.imported != kRows)
            state.SkipWithError("import refused");
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}

// The same values, already made, in one plain executeBatch.
void BM_RawBatchInsert(benchmark::State& state)
{
    QTemporaryDir dir;
    const SheetTable table = sheet();
    const QString now = NowText();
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
        fb::Transaction tr(db);
        fb::Statement insert(db, QStringLiteral(
                                     "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPKG, SPOUTPRICE, SPDW, SPNOTE, "
                                     "SPPINPAI, SPCOLOR, SPINPRICE, SPHI, SPLOW, SPSTATE, CLASSID, INPUTDATE, LASTDATE, "
                                     "OPERMAN, IMCODE) VALUES (:c, :n, :sn, :kg, :op, :dw, :note, :pp, :col, :ip, :hi, "
                                     ":lo, TRUE, 1, :now, :now, 'bench', :imcode)"));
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
        const std::optional<SheetTable> loaded = SheetFiles::load(file, 0);
        if (!loaded || loaded->rows.size() != std::size_t(kRows))
            state.SkipWithError("load failed");
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ImportGoods)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RawBatchInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoadXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
