// Opening a page of a bill list over 1,000,000 bills: the bare paged query
// against the program's path (DataSet through Tdm::PageQuery with the NOGET
// calculation of the sales list), for the first and the last page of one
// month of sales bills. The program's path should stay within twice the bare
// query. The filled database is cached under the build folder
// (bench-data/bills-1M.FDB) and built on the first run.
// Run: build/bench/bench_list_page
// HOLM_BENCH_COMPARE_FILL=<rows> first times both fill methods on that many rows.

#include "BillGenerator.h"

#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/SysSettings.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "framework/DmScreens.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// setUp also writes this value into app.settings.iPageSize, so the program's paging and the raw
// query's fetchPage use the same page size.
constexpr int kPageSize = 50;

// March 2024: a full month in the middle of the generated range.
const QString kListSql =
    QStringLiteral("SELECT * FROM BUSBILL WHERE BILLTYPE='XS' AND DDATE BETWEEN '2024-03-01' AND '2024-03-31' "
                   "ORDER BY BILLCODE DESC");

// Shared by every benchmark. setUp fills it before any of them run: monthRows is the row count of
// the month's query, and lastPageSkip is where its last page starts.
struct Fixture {
    fb::Database db;
    Tdm tdm;
    qint64 monthRows = 0;
    qint64 lastPageSkip = 0;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Mean wall time per iteration in ms, by benchmark, for the closing summary.
std::map<std::string, double>& meanMs()
{
    static std::map<std::string, double> values;
    return values;
}

enum class Page { First, Last };

qint64 skipOf(Page page)
{
    return page == Page::First ? 0 : fixture().lastPageSkip;
}

// The mean in ms per iteration, from the nanoseconds summed over timed sections only; zero
// iterations give 0. It is stored by name for the ratios printed at the end of main.
void record(benchmark::State& state, const std::string& name, qint64 totalNs)
{
    const double ms = state.iterations() ? totalNs / 1e6 / double(state.iterations()) : 0;
    state.counters["ms"] = ms;
    meanMs()[name] = ms;
}

void BM_RawPage(benchmark::State& state, Page page)
{
    Fixture& f = fixture();
    const qint64 skip = skipOf(page);
    // The first page is a full 50 rows. The last page holds the remainder: 1,234 month rows give a
    // skip of 1,200 and 34 expected rows.
    const qint64 expected = page == Page::First ? kPageSize : f.monthRows - skip;
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        // The timer covers the transaction, the prepare, the fetch and the commit. The size check
        // after it is not timed.
        timer.start();
        // the same transaction kind DataSet::open uses, so only the program's own work differs
        fb::Transaction tr(f.db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        fb::Statement st(f.db, kListSql);
        std::vector<fb::Row> rows = st.fetchPage(tr, skip, kPageSize);
        tr.commit();
        total += timer.nsecsElapsed();
        if (qint64(rows.size()) != expected)
            state.SkipWithError("unexpected page size");
        benchmark::DoNotOptimize(rows);
    }
    record(state, page == Page::First ? "raw_first" : "raw_last", total);
}

void BM_ProgramPage(benchmark::State& state, Page page)
{
    Fixture& f = fixture();
    // The page index comes from the skip: 1,200 / 50 gives page 24.
    const int pageIndex = int(skipOf(page) / kPageSize);
    const qint64 expected = page == Page::First ? kPageSize : f.monthRows - skipOf(page);
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        timer.start();
        // a list screen builds its data set once per search, then pages through it
        DataSet list(kListSql);
        f.tdm.CalcFields(list);
        PageQuery(f.tdm, list, pageIndex);
        total += timer.nsecsElapsed();
        // Besides the row count, the NOGET column must be present, since the calculated field is
        // part of what is being timed.
        if (!list.isOpen() || list.rowCount() != expected || list.columns()->indexOf(QStringLiteral("NOGET")) < 0)
            state.SkipWithError("the list did not open as expected");
        benchmark::DoNotOptimize(list);
    }
    record(state, page == Page::First ? "program_first" : "program_last", total);
}

void compareFillMethods(qint64 rows)
{
    QTemporaryDir dir;
    bench::BillGeneratorOptions options;
    options.bills = rows;
    // Both methods use the same file name. dropDatabase removes the file after each one, so the
    // next QFile::copy can create it again.
    for (auto [method, name] : {std::pair{bench::FillMethod::ExecuteBlock, "EXECUTE BLOCK"},
                                std::pair{bench::FillMethod::Batch, "prepared INSERT + executeBatch"}}) {
        const QString file = dir.filePath(QStringLiteral("fill.FDB"));
        QFile::copy(QStringLiteral(HOLM_TEMPLATE_DIR "/HolmSale.FDB"), file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        fb::Database db = bench::attachBills(file);
        QElapsedTimer timer;
        timer.start();
        bench::fillBills(db, options, method);
        std::printf("fill %lld bills by %s: %.2f s\n", static_cast<long long>(rows), name, timer.nsecsElapsed() / 1e9);
        db.dropDatabase();
    }
}

void setUp()
{
    const bench::GeneratedBills data = bench::ensureBillDatabase(QStringLiteral(HOLM_BENCH_DATA_DIR "/bills-1M.FDB"));
    if (data.generated)
        std::printf("generated %s in %.2f s\n", qPrintable(data.file), data.seconds);
    else
        std::printf("reusing %s\n", qPrintable(data.file));

    Fixture& f = fixture();
    f.db = bench::attachBills(data.file);
    AppContext& app = appContext();
    app.programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    app.accountSetName = QStringLiteral("bills-1M");
    app.settings = SysSettings::readDefaults(QString());
    app.settings.iPageSize = kPageSize;
    f.tdm.useDatabase(f.db);

    fb::Transaction tr(f.db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // Counts the month's rows by wrapping the list query, so the count always matches the query
    // that is timed.
    f.monthRows = fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM (") + kListSql + QStringLiteral(")"))
                      ->
                      operator[](0)
                      .toInt();
    tr.commit();
    // Rounds down to a multiple of the page size: 1,234 rows give (1,233 / 50) × 50 = 1,200. An
    // exact 1,200 rows give 1,150, so the last page is full. 0 rows give 0.
    f.lastPageSkip = (f.monthRows - 1) / kPageSize * kPageSize;
    std::printf("month rows %lld, last page starts at row %lld\n", static_cast<long long>(f.monthRows),
                static_cast<long long>(f.lastPageSkip));
    std::fflush(stdout);
}

} // namespace

BENCHMARK_CAPTURE(BM_RawPage, first, Page::First)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_ProgramPage, first, Page::First)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_RawPage, last, Page::Last)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_ProgramPage, last, Page::Last)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        // Unset or non-positive values skip the comparison of fill methods.
        if (const qint64 rows = qEnvironmentVariableIntValue("HOLM_BENCH_COMPARE_FILL"); rows > 0)
            compareFillMethods(rows);
        setUp();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto& ms = meanMs();
    for (const char* page : {"first", "last"}) {
        const std::string program = std::string("program_") + page, raw = std::string("raw_") + page;
        // A ratio is printed only when both timings were recorded and the raw one is above zero,
        // for example when a filter ran just one of the pair.
        if (ms.count(program) && ms.count(raw) && ms[raw] > 0)
            std::printf("list %s page: program %.2f ms, raw %.2f ms, ratio %.2f\n", page, ms[program], ms[raw],
                        ms[program] / ms[raw]);
    }
    // Tdm is detached from the database first, then the fixture's handle is released, before the
    // static fixture outlives main.
    fixture().tdm.useDatabase(fb::Database());
    fixture().db = fb::Database();
    return 0;
}
