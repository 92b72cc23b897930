/*
 * Compares, under Google Benchmark, each report case's hand-written SQL with the program's DataSet
 * path on a generated bill database. open builds or reuses the database and prepares the app
 * context and tdm_. add counts each case's rows, checks that both ways return the same rows,
 * stores the case and registers a hand/ and a program/ benchmark for it. Each benchmark writes its
 * mean into a shared map that printRatios reads after the run, and runReportBench drives this
 * whole order.
 */
#include "ReportBench.h"

#include "data/AppContext.h"
#include "data/SysSettings.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace bench {

namespace {

// Mean wall time per iteration in ms, by "hand_<case>" / "program_<case>".
std::map<std::string, double>& meanMs()
{
    // One map shared by every benchmark lambda and by printRatios.
    static std::map<std::string, double> values;
    return values;
}

void record(benchmark::State& state, const std::string& name, qint64 totalNs, qint64 rows)
{
    // With zero iterations the mean is 0 rather than a division by zero; 30,000,000 ns over 10
    // iterations gives 3 ms.
    const double ms = state.iterations() ? totalNs / 1e6 / double(state.iterations()) : 0;
    state.counters["ms"] = ms;
    state.counters["rows"] = double(rows);
    meanMs()[name] = ms;
}

// The program's parameters the hand-written statement names.
fb::Params handParams(const ReportCase& c)
{
    fb::Params out;
    // The \b stops a parameter from matching a longer name: ":d" does not match ":date". Kept
    // parameters stay in the program's order.
    for (const auto& p : c.program.params)
        if (c.hand.contains(QRegularExpression(QStringLiteral(":%1\\b").arg(p.first))))
            out.push_back(p);
    return out;
}

bool sameValue(const fb::Value& a, const fb::Value& b)
{
    // Int and Decimal values compare as decimals, so 5 equals 5.0000; anything else compares as
    // trimmed text, so fixed-length padding does not count.
    const auto numeric = [](const fb::Value& v) {
        return v.kind() == fb::Value::Kind::Int || v.kind() == fb::Value::Kind::Decimal;
    };
    if (numeric(a) && numeric(b))
        return a.toDecimal() == b.toDecimal();
    return a.toString().trimmed() == b.toString().trimmed();
}

} // namespace

ReportBench& reportBench()
{
    static ReportBench instance;
    return instance;
}

void ReportBench::open()
{
    BillGeneratorOptions options;
    options.withStock = true;
    QString file = QStringLiteral(HOLM_BENCH_DATA_DIR "/bills-1M-lines.FDB");
    // a smaller set of its own for a quick look
    if (const qint64 bills = qEnvironmentVariableIntValue("HOLM_BENCH_BILLS"); bills > 0) {
        // Stock bills scale with the bill count: HOLM_BENCH_BILLS=10000 gives 48,000 * 10,000 /
        // 1,000,000 = 480, never below 1. The count goes into the file name, so sets of different
        // sizes do not collide.
        options.stockBills = std::max<qint64>(1, options.stockBills * bills / options.bills);
        options.bills = bills;
        file = QStringLiteral(HOLM_BENCH_DATA_DIR "/bills-%1-lines.FDB").arg(bills);
    }
    const GeneratedBills data = ensureBillDatabase(file, options);
    if (data.generated)
        std::printf("generated %s in %.2f s\n", qPrintable(data.file), data.seconds);
    else
        std::printf("reusing %s\n", qPrintable(data.file));

    // ensureBillDatabase has already detached its own connection, so this is a fresh attachment to
    // the finished file.
    db_ = attachBills(data.file);
    AppContext& app = appContext();
    app.programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    app.accountSetName = QStringLiteral("bills-1M-lines");
    app.settings = SysSettings::readDefaults(QString());
    // openPage windows to this page size, and add caps each case's expected rows at it.
    app.settings.iPageSize = kReportPageSize;
    tdm_.useDatabase(db_);
}

void ReportBench::close()
{
    // tdm_ lets go of the database before db_ is released.
    tdm_.useDatabase(fb::Database());
    db_ = fb::Database();
}

qint64 ReportBench::count(const QString& sql, const fb::Params& params)
{
    fb::Transaction tr(db_, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const qint64 n = fb::queryOne(tr, sql, params)->operator[](0).toInt();
    tr.commit();
    return n;
}

std::vector<fb::Row> ReportBench::runHand(const ReportCase& c)
{
    // the same transaction kind DataSet::open uses, so only the program's own work differs
    fb::Transaction tr(db_, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // Only the parameters the hand-written text names are bound.
    std::vector<fb::Row> rows = fb::query(tr, c.hand, c.handParams);
    tr.commit();
    return rows;
}

DataSet ReportBench::runProgram(const ReportCase& c)
{
    DataSet data(c.program.sql, c.program.params);
    if (c.whole)
        data.open(db_); // no window: every row
    else
        tdm_.openPage(data, 0);
    return data;
}

void ReportBench::checkSameRows(const ReportCase& c)
{
    const std::vector<fb::Row> hand = runHand(c);
    const DataSet program = runProgram(c);
    const QString name = QString::fromStdString(c.name);
    // The hand count, the program count and the expected count must all agree.
    if (qint64(hand.size()) != program.rowCount() || qint64(hand.size()) != c.rows)
        throw fb::Error(QStringLiteral("%1: %2 hand-written rows, %3 by the program, %4 expected")
                            .arg(name)
                            .arg(hand.size())
                            .arg(program.rowCount())
                            .arg(c.rows));
    for (std::size_t i = 0; i < hand.size(); ++i) {
        const fb::Row& h = hand[i];
        const fb::Row& p = program.row(int(i));
        // Columns are matched by the hand row's names, so the program may order them differently
        // or carry extra ones.
        for (int col = 0; col < h.size(); ++col) {
            const QString& column = h.columns().name(col);
            if (!p.has(column))
                throw fb::Error(QStringLiteral("%1: the program has no column %2").arg(name, column));
            if (!sameValue(h[col], p[column]))
                throw fb::Error(QStringLiteral("%1: row %2 differs in %3: %4 by hand, %5 by the program")
                                    .arg(name)
                                    .arg(i)
                                    .arg(column, h[col].toString(), p[column].toString()));
        }
    }
}

void ReportBench::add(std::vector<ReportCase> cases, int iterations)
{
    for (ReportCase& c : cases) {
        // Wrapping the program SQL as a derived table counts every row it would return.
        const qint64 all = count(QStringLiteral("SELECT COUNT(*) FROM (") + c.program.sql + QLatin1Char(')'),
                                 c.program.params);
        // A paged case expects at most one page; with 12,345 rows it expects the page size.
        c.rows = c.whole ? all : std::min<qint64>(kReportPageSize, all);
        c.handParams = handParams(c);
        checkSameRows(c);
        std::printf("%s: %lld rows shown of %lld, both ways alike\n", c.name.c_str(), static_cast<long long>(c.rows),
                    static_cast<long long>(all));
        std::fflush(stdout);
        cases_.push_back(c);
    }
    // Starts at the first case added by this call, so earlier cases are not registered twice.
    for (std::size_t i = cases_.size() - cases.size(); i < cases_.size(); ++i) {
        const ReportCase* c = &cases_[i];
        auto* hand =
            benchmark::RegisterBenchmark(("hand/" + c->name).c_str(), [this, c](benchmark::State& state) {
                QElapsedTimer timer;
                qint64 total = 0;
                for (auto _ : state) {
                    // Only the query is timed; the row check and DoNotOptimize fall outside the
                    // measured span.
                    timer.start();
                    std::vector<fb::Row> rows = runHand(*c);
                    total += timer.nsecsElapsed();
                    if (qint64(rows.size()) != c->rows)
                        state.SkipWithError("unexpected row count");
                    benchmark::DoNotOptimize(rows);
                }
                record(state, "hand_" + c->name, total, c->rows);
            });
        auto* program =
            benchmark::RegisterBenchmark(("program/" + c->name).c_str(), [this, c](benchmark::State& state) {
                QElapsedTimer timer;
                qint64 total = 0;
                for (auto _ : state) {
                    timer.start();
                    DataSet data = runProgram(*c);
                    total += timer.nsecsElapsed();
                    if (!data.isOpen() || data.rowCount() != c->rows)
                        state.SkipWithError("the report did not open as expected");
                    benchmark::DoNotOptimize(data);
                }
                record(state, "program_" + c->name, total, c->rows);
            });
        for (auto* b : {hand, program}) {
            // Wall time is measured; without a fixed count each run warms up 0.5 s and runs at
            // least 3 s.
            b->Unit(benchmark::kMillisecond)->UseRealTime();
            if (iterations > 0)
                b->Iterations(iterations);
            else
                b->MinWarmUpTime(0.5)->MinTime(3);
        }
    }
}

void ReportBench::printRatios() const
{
    auto& ms = meanMs();
    for (const ReportCase& c : cases_) {
        const std::string program = "program_" + c.name, hand = "hand_" + c.name;
        // A ratio is printed only when both means exist and the hand mean is above zero; 12 ms
        // against 4 ms prints 3.00.
        if (ms.count(program) && ms.count(hand) && ms[hand] > 0)
            std::printf("%s (%lld rows): program %.2f ms, hand-written %.2f ms, ratio %.2f\n", c.name.c_str(),
                        static_cast<long long>(c.rows), ms[program], ms[hand], ms[program] / ms[hand]);
    }
}

int runReportBench(int argc, char** argv, const std::function<void(ReportBench&)>& addCases)
{
    // QCoreApplication must exist before open reads applicationDirPath; benchmark::Initialize
    // removes the flags it recognises.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ReportBench& bench = reportBench();
    // An fb::Error during set-up ends the run with 1 before any benchmark starts.
    try {
        bench.open();
        addCases(bench);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench.printRatios();
    bench.close();
    return 0;
}

} // namespace bench
