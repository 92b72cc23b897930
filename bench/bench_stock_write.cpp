// Raw write speed of the database layer: 10,000 stock rows inserted by one
// prepared statement in one transaction, then updated again, through the
// embedded engine and through a Firebird server on loopback. Later posting
// budgets are measured against these numbers. Run: build/bench/bench_stock_write

#include "data/SysSettings.h"
#include "data/fb/Statement.h"
#include "support/FirebirdServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Rows per iteration. Both benchmarks compare the batch's reported count against it, and the
// rows_per_second counter is scaled by it.
constexpr int kRows = 10000;

// Chooses where each run's account set lives: an embedded file in the benchmark's temporary
// folder, or an account set on the shared loopback server.
enum class Where { Embedded, Server };

// One loopback server for all server runs of this program.
FirebirdServer& server()
{
    // This function-local static is built on the first server run and kept until the program
    // exits. Every server iteration adds its account set to this one server. A run limited to the
    // embedded cases never reaches this line.
    static FirebirdServer instance;
    return instance;
}

// Returns a newly attached, empty account set for one run. The run number keeps names distinct:
// bench1, bench2 and so on on the server, and bench1.FDB and so on in the folder.
fb::Database freshAccountSet(Where where, const QTemporaryDir& dir, int run)
{
    if (where == Where::Server) {
        const QString name = QStringLiteral("bench%1").arg(run);
        server().addAccountSet(name);
        return fb::Database::attach(server().params(name + QStringLiteral(".FDB")));
    }
    const QString file = dir.filePath(QStringLiteral("bench%1.FDB").arg(run));
    // QFile::copy does not overwrite an existing target, so any leftover file of that name is
    // removed first.
    QFile::remove(file);
    QFile::copy(QStringLiteral(HOLM_TEMPLATE_DIR "/HolmSale.FDB"), file);
    // Gives the copy owner read and write permission, so the engine can write to it whatever
    // permissions the template file carries.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return fb::Database::attach(fb::ConnectionParams::embedded(file, SysSettings::readDefaults(QString()).localUser));
}

// Process-wide counter that starts at 1. The insert and update benchmarks share it, so no two
// iterations in this process ever get the same account-set name or file.
int nextRun()
{
    static int run = 0;
    return ++run;
}

// Built once per benchmark, outside the timed loop. The warehouse is fixed, and the goods codes
// are zero-padded to five digits (i=42 gives S00042). The quantity is raw 10000+i and the price is
// raw 123456.
std::vector<fb::Params> stockRows()
{
    std::vector<fb::Params> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.push_back({{QStringLiteral("ck"), QStringLiteral("主仓库")},
                        {QStringLiteral("sp"), QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'))},
                        {QStringLiteral("name"), QStringLiteral("测试商品%1").arg(i)},
                        {QStringLiteral("qty"), Decimal::fromRaw(10000 + i)},
                        {QStringLiteral("price"), Decimal::fromRaw(123456)}});
    return rows;
}

// One transaction and one prepared statement cover all rows. The commit is inside this function,
// so the benchmark's timed section includes it. The function returns the count that executeBatch
// reports.
qint64 insertStockRows(fb::Database& db, const std::vector<fb::Params>& rows)
{
    fb::Transaction tr(db);
    fb::Statement insert(db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) "
                                            "VALUES (:ck, :sp, :name, :qty, :price)"));
    const qint64 stored = insert.executeBatch(tr, rows);
    tr.commit();
    return stored;
}

// Only the insert and its commit are timed. Creating and attaching the fresh account set is paused
// out of the measurement.
void BM_InsertStockRows(benchmark::State& state, Where where)
{
    QTemporaryDir dir;
    const auto rows = stockRows();
    for (auto _ : state) {
        state.PauseTiming();
        fb::Database db = freshAccountSet(where, dir, nextRun());
        state.ResumeTiming();
        if (insertStockRows(db, rows) != kRows)
            state.SkipWithError("row count mismatch");
    }
    // kIsRate divides the accumulated row total by the measured time. With five iterations that is
    // 50,000 rows over the timed seconds.
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// In each iteration an untimed step creates a fresh account set holding the 10,000 inserted rows.
// Then a timed step lowers every row's quantity by raw 2500 in one transaction.
void BM_UpdateStockRows(benchmark::State& state, Where where)
{
    QTemporaryDir dir;
    const auto rows = stockRows();
    std::vector<fb::Params> updates;
    updates.reserve(kRows);
    // The ck and sp values are taken by position: r[0] and r[1] are the first two pairs that
    // stockRows builds. Reordering that initializer would feed wrong keys to the WHERE clause.
    for (const auto& r : rows)
        updates.push_back({{QStringLiteral("ck"), r[0].second},
                           {QStringLiteral("sp"), r[1].second},
                           {QStringLiteral("delta"), Decimal::fromRaw(-2500)}});
    for (auto _ : state) {
        state.PauseTiming();
        fb::Database db = freshAccountSet(where, dir, nextRun());
        insertStockRows(db, rows);
        state.ResumeTiming();
        fb::Transaction tr(db);
        fb::Statement update(db, QStringLiteral("UPDATE STOCKINFO SET SPQTY = SPQTY + :delta "
                                                "WHERE CKNAME = :ck AND SPCODE = :sp"));
        // Every inserted row should be updated once. Any other reported count marks the benchmark
        // as failed.
        if (update.executeBatch(tr, updates) != kRows)
            state.SkipWithError("row count mismatch");
        tr.commit();
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

// Each case runs exactly five iterations, is measured in wall-clock time and is reported in
// milliseconds. The capture label (embedded or server) names the case.
BENCHMARK_CAPTURE(BM_InsertStockRows, embedded, Where::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_UpdateStockRows, embedded, Where::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_InsertStockRows, server, Where::Server)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_UpdateStockRows, server, Where::Server)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
