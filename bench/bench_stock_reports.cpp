// Two stock reports over 1,000,000 bills with about 3,000,000 lines: the
// stock view's first page (StockView::query) and the in/out summary of March
// 2024 (InOutReports::summary), each opened the way the screens open them
// (DataSet through Tdm::openPage) beside a hand-written statement with the
// same rows. The summary is timed for its first page, as the screen opens
// it, and for its whole result. The filled database is cached under the
// build folder (bench-data/bills-1M-lines.FDB) and built on the first run.
// Run: build/bench/bench_stock_reports
// HOLM_BENCH_PRINT_SQL=1 prints the statements, dates written in, for isql's plans.
// HOLM_BENCH_BILLS=<n> uses a set of n bills instead (bench-data/bills-<n>-lines.FDB).

#include "BillGenerator.h"

#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/SysSettings.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reports/stock/InOutReports.h"
#include "reports/stock/StockView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kPageSize = 50;

// March 2024: a full month in the middle of the generated range.
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

// The stock view's statement as one would write it for its first page.
const QString kStockViewSql = QStringLiteral(
    "SELECT %1 a.SPNOTE, a.SPSTATE, a.IMCODE, b.CKNAME, b.SPCOLOR, b.SPPINPAI, a.SPLOW, a.SPHI, b.SPSN, "
    "b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPQTY, b.SPPRICE, "
    "CAST(COALESCE(b.SPPRICE,0) * COALESCE(b.SPQTY,0) AS DECIMAL(18,4)) AS SPMONEY "
    "FROM STOCKINFO b JOIN ZLSPINFO a ON a.SPCODE=b.SPCODE ORDER BY b.CKNAME, b.SPCODE");

// The month's summary as one would write it: one pass per header table with
// each line's kind as a tag, grouped by warehouse and goods code only, the
// sums picked by tag, the goods' text columns taken from the stock row after
// grouping. Same rows as the program's while a goods' name, model and so on
// did not change within the period (the program groups by the line's copies).
const QString kSummarySql = QStringLiteral(
    "SELECT %1 S.SPCODE, S.SPNAME, S.SPKG, S.SPDW, S.SPCOLOR, S.CKNAME, S.SPPINPAI, S.SPSN, "
    "X.CKJHQTY, X.CKJHMONEY, X.CKTHQTY, X.CKTHMONEY, X.SXCHQTY, X.SXCHMONEY, X.SXTHQTY, X.SXTHMONEY, "
    "X.CKDBINQTY, X.CKDBINMONEY, X.CKDBOUTQTY, X.CKDBOUTMONEY, X.SPRKQTY, X.SPRKMONEY, X.SPCKQTY, X.SPCKMONEY, "
    "X.KCPDQTY, X.RKQTY, X.RKMONEY, X.CKQTY, X.CKMONEY, X.THISQTY, S.SPQTY AS NOWQTY "
    "FROM (SELECT T.CKNAME, T.SPCODE, "
    "SUM(IIF(T.K='JH', T.Q, 0)) AS CKJHQTY, SUM(IIF(T.K='JH', T.M, 0)) AS CKJHMONEY, "
    "SUM(IIF(T.K='TH', T.Q, 0)) AS CKTHQTY, SUM(IIF(T.K='TH', T.M, 0)) AS CKTHMONEY, "
    "SUM(IIF(T.K='XS', T.Q, 0)) AS SXCHQTY, SUM(IIF(T.K='XS', T.M, 0)) AS SXCHMONEY, "
    "SUM(IIF(T.K='XT', T.Q, 0)) AS SXTHQTY, SUM(IIF(T.K='XT', T.M, 0)) AS SXTHMONEY, "
    "SUM(IIF(T.K='DI', T.Q, 0)) AS CKDBINQTY, SUM(IIF(T.K='DI', T.M, 0)) AS CKDBINMONEY, "
    "SUM(IIF(T.K='DO', T.Q, 0)) AS CKDBOUTQTY, SUM(IIF(T.K='DO', T.M, 0)) AS CKDBOUTMONEY, "
    "SUM(IIF(T.K='RK', T.Q, 0)) AS SPRKQTY, SUM(IIF(T.K='RK', T.M, 0)) AS SPRKMONEY, "
    "SUM(IIF(T.K='CK', T.Q, 0)) AS SPCKQTY, SUM(IIF(T.K='CK', T.M, 0)) AS SPCKMONEY, "
    "SUM(IIF(T.K='PD', T.Q, 0)) AS KCPDQTY, "
    "SUM(IIF(T.K IN ('JH','XT','DI','RK','PD'), T.Q, 0)) AS RKQTY, "
    "SUM(IIF(T.K IN ('JH','XT','DI','RK'), T.M, 0)) AS RKMONEY, "
    "SUM(IIF(T.K IN ('TH','XS','DO','CK'), T.Q, 0)) AS CKQTY, "
    "SUM(IIF(T.K IN ('TH','XS','DO','CK'), T.M, 0)) AS CKMONEY, "
    "SUM(IIF(T.K IN ('JH','XT','DI','RK','PD'), T.Q, 0 - T.Q)) AS THISQTY "
    "FROM ("
    " SELECT a.CKNAME, CAST(a.BILLTYPE AS CHAR(2)) AS K, b.SPCODE, COALESCE(b.SPQTY,0) AS Q,"
    "  COALESCE(b.SPMONEY,0) AS M"
    "  FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE=a.BILLCODE"
    "  WHERE a.BILLTYPE IN ('JH','TH','XS','XT') AND a.DDATE BETWEEN '%2' AND '%3' AND a.ISSH=TRUE"
    " UNION ALL"
    " SELECT a.CKNAME, CAST(a.BILLTYPE AS CHAR(2)), b.SPCODE, COALESCE(b.SPQTY,0), COALESCE(b.SPMONEY,0)"
    "  FROM RKBILL a JOIN RKBILL_2 b ON b.BILLCODE=a.BILLCODE"
    "  WHERE a.BILLTYPE IN ('RK','CK') AND a.DDATE BETWEEN '%2' AND '%3' AND a.ISSH=TRUE"
    " UNION ALL"
    " SELECT a.INCK, 'DI', b.SPCODE, COALESCE(b.SPQTY,0), COALESCE(b.SPMONEY,0)"
    "  FROM DBBILL a JOIN DBBILL_2 b ON b.BILLCODE=a.BILLCODE"
    "  WHERE a.DDATE BETWEEN '%2' AND '%3' AND a.ISSH=TRUE"
    " UNION ALL"
    " SELECT a.OUTCK, 'DO', b.SPCODE, COALESCE(b.SPQTY,0), COALESCE(b.SPMONEY,0)"
    "  FROM DBBILL a JOIN DBBILL_2 b ON b.BILLCODE=a.BILLCODE"
    "  WHERE a.DDATE BETWEEN '%2' AND '%3' AND a.ISSH=TRUE"
    " UNION ALL"
    " SELECT a.CKNAME, 'PD', b.SPCODE, COALESCE(b.SPQTY,0), 0"
    "  FROM PDBILL a JOIN PDBILL_2 b ON b.BILLCODE=a.BILLCODE"
    "  WHERE a.DDATE BETWEEN '%2' AND '%3' AND a.ISSH=TRUE"
    ") T GROUP BY T.CKNAME, T.SPCODE) X "
    "JOIN STOCKINFO S ON S.CKNAME=X.CKNAME AND S.SPCODE=X.SPCODE "
    "ORDER BY S.CKNAME, S.SPCODE");

enum class Report { StockView, Summary, SummaryAll };

const char* nameOf(Report r)
{
    switch (r) {
    case Report::StockView: return "stock_view_first_page";
    case Report::Summary: return "summary_first_page";
    case Report::SummaryAll: return "summary_whole";
    }
    return "";
}

QString handSql(Report r)
{
    const QString first = r == Report::SummaryAll ? QString() : QStringLiteral("FIRST %1").arg(kPageSize);
    if (r == Report::StockView)
        return kStockViewSql.arg(first);
    return kSummarySql.arg(first, kFrom.toString(Qt::ISODate), kTo.toString(Qt::ISODate));
}

BillQueries::BoundQuery programQuery(Report r)
{
    return r == Report::StockView ? StockView::query(StockView::Filter{})
                                  : InOutReports::summary(kFrom, kTo, InOutReports::Filter{});
}

struct Fixture {
    fb::Database db;
    Tdm tdm;
    qint64 stockRows = 0;
    qint64 summaryRows = 0;
    qint64 periodLines = 0;
    qint64 lines = 0;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

qint64 expectedRows(Report r)
{
    const Fixture& f = fixture();
    if (r == Report::SummaryAll)
        return f.summaryRows;
    return std::min<qint64>(kPageSize, r == Report::StockView ? f.stockRows : f.summaryRows);
}

// Mean wall time per iteration in ms, by benchmark, for the closing summary.
std::map<std::string, double>& meanMs()
{
    static std::map<std::string, double> values;
    return values;
}

void record(benchmark::State& state, const std::string& name, qint64 totalNs)
{
    const double ms = state.iterations() ? totalNs / 1e6 / double(state.iterations()) : 0;
    state.counters["ms"] = ms;
    meanMs()[name] = ms;
}

std::vector<fb::Row> runHand(Report r)
{
    Fixture& f = fixture();
    // the same transaction kind DataSet::open uses, so only the program's own work differs
    fb::Transaction tr(f.db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    fb::Statement st(f.db, handSql(r));
    std::vector<fb::Row> rows = st.fetchAll(tr);
    tr.commit();
    return rows;
}

DataSet runProgram(Report r)
{
    Fixture& f = fixture();
    const BillQueries::BoundQuery q = programQuery(r);
    DataSet data(q.sql, q.params);
    if (r == Report::SummaryAll)
        data.open(f.db); // no window: every row
    else
        f.tdm.openPage(data, 0);
    return data;
}

void BM_Hand(benchmark::State& state, Report r)
{
    const qint64 expected = expectedRows(r);
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        timer.start();
        std::vector<fb::Row> rows = runHand(r);
        total += timer.nsecsElapsed();
        if (qint64(rows.size()) != expected)
            state.SkipWithError("unexpected row count");
        benchmark::DoNotOptimize(rows);
    }
    record(state, std::string("hand_") + nameOf(r), total);
    state.counters["rows"] = double(expected);
}

void BM_Program(benchmark::State& state, Report r)
{
    const qint64 expected = expectedRows(r);
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        timer.start();
        DataSet data = runProgram(r);
        total += timer.nsecsElapsed();
        if (!data.isOpen() || data.rowCount() != expected)
            state.SkipWithError("the report did not open as expected");
        benchmark::DoNotOptimize(data);
    }
    record(state, std::string("program_") + nameOf(r), total);
    state.counters["rows"] = double(expected);
}

bool sameValue(const fb::Value& a, const fb::Value& b)
{
    const auto numeric = [](const fb::Value& v) {
        return v.kind() == fb::Value::Kind::Int || v.kind() == fb::Value::Kind::Decimal;
    };
    if (numeric(a) && numeric(b))
        return a.toDecimal() == b.toDecimal();
    return a.toString().trimmed() == b.toString().trimmed();
}

// Both ways must show the same rows, or the timings compare nothing.
void checkSameRows(Report r)
{
    const std::vector<fb::Row> hand = runHand(r);
    const DataSet program = runProgram(r);
    if (qint64(hand.size()) != program.rowCount())
        throw fb::Error(QStringLiteral("%1: %2 hand-written rows, %3 by the program")
                            .arg(QLatin1String(nameOf(r)))
                            .arg(hand.size())
                            .arg(program.rowCount()));
    for (std::size_t i = 0; i < hand.size(); ++i) {
        const fb::Row& h = hand[i];
        const fb::Row& p = program.row(int(i));
        for (int c = 0; c < h.size(); ++c) {
            const QString& column = h.columns().name(c);
            if (!p.has(column))
                throw fb::Error(QStringLiteral("%1: the program has no column %2").arg(QLatin1String(nameOf(r)), column));
            if (!sameValue(h[c], p[column]))
                throw fb::Error(QStringLiteral("%1: row %2 differs in %3: %4 by hand, %5 by the program")
                                    .arg(QLatin1String(nameOf(r)))
                                    .arg(i)
                                    .arg(column, h[c].toString(), p[column].toString()));
        }
    }
}

qint64 count(fb::Transaction& tr, const QString& sql, const fb::Params& params = {})
{
    return fb::queryOne(tr, sql, params)->operator[](0).toInt();
}

void setUp()
{
    bench::BillGeneratorOptions options;
    options.withStock = true;
    QString file = QStringLiteral(HOLM_BENCH_DATA_DIR "/bills-1M-lines.FDB");
    // a smaller set of its own for a quick look at the generator
    if (const qint64 bills = qEnvironmentVariableIntValue("HOLM_BENCH_BILLS"); bills > 0) {
        options.stockBills = std::max<qint64>(1, options.stockBills * bills / options.bills);
        options.bills = bills;
        file = QStringLiteral(HOLM_BENCH_DATA_DIR "/bills-%1-lines.FDB").arg(bills);
    }
    const bench::GeneratedBills data = bench::ensureBillDatabase(file, options);
    if (data.generated)
        std::printf("generated %s in %.2f s\n", qPrintable(data.file), data.seconds);
    else
        std::printf("reusing %s\n", qPrintable(data.file));

    Fixture& f = fixture();
    f.db = bench::attachBills(data.file);
    AppContext& app = appContext();
    app.programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    app.accountSetName = QStringLiteral("bills-1M-lines");
    app.settings = SysSettings::readDefaults(QString());
    app.settings.iPageSize = kPageSize;
    f.tdm.useDatabase(f.db);

    fb::Transaction tr(f.db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const BillQueries::BoundQuery summary = programQuery(Report::Summary);
    f.stockRows = count(tr, QStringLiteral("SELECT COUNT(*) FROM STOCKINFO b JOIN ZLSPINFO a ON a.SPCODE=b.SPCODE"));
    f.summaryRows = count(tr, QStringLiteral("SELECT COUNT(*) FROM (") + summary.sql + QLatin1Char(')'),
                          summary.params);
    f.lines = count(tr, QStringLiteral("SELECT (SELECT COUNT(*) FROM BUSBILL_2) + (SELECT COUNT(*) FROM RKBILL_2) + "
                                       "(SELECT COUNT(*) FROM DBBILL_2) + (SELECT COUNT(*) FROM PDBILL_2) "
                                       "FROM RDB$DATABASE"));
    const fb::Params month = {{QStringLiteral("d1"), kFrom}, {QStringLiteral("d2"), kTo}};
    f.periodLines = count(tr,
                          QStringLiteral("SELECT "
                                         "(SELECT COUNT(*) FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE=a.BILLCODE "
                                         "WHERE a.DDATE BETWEEN :d1 AND :d2 AND a.ISSH=TRUE) + "
                                         "(SELECT COUNT(*) FROM RKBILL a JOIN RKBILL_2 b ON b.BILLCODE=a.BILLCODE "
                                         "WHERE a.DDATE BETWEEN :d1 AND :d2 AND a.ISSH=TRUE) + "
                                         "2 * (SELECT COUNT(*) FROM DBBILL a JOIN DBBILL_2 b ON b.BILLCODE=a.BILLCODE "
                                         "WHERE a.DDATE BETWEEN :d1 AND :d2 AND a.ISSH=TRUE) + "
                                         "(SELECT COUNT(*) FROM PDBILL a JOIN PDBILL_2 b ON b.BILLCODE=a.BILLCODE "
                                         "WHERE a.DDATE BETWEEN :d1 AND :d2 AND a.ISSH=TRUE) FROM RDB$DATABASE"),
                          month);
    tr.commit();
    std::printf("bill lines %lld; stock view rows %lld; summary %s..%s: %lld confirmed movements (a transfer line "
                "twice) in %lld rows\n",
                static_cast<long long>(f.lines), static_cast<long long>(f.stockRows),
                qPrintable(kFrom.toString(Qt::ISODate)), qPrintable(kTo.toString(Qt::ISODate)),
                static_cast<long long>(f.periodLines), static_cast<long long>(f.summaryRows));
    if (qEnvironmentVariableIntValue("HOLM_BENCH_PRINT_SQL") > 0)
        for (Report r : {Report::StockView, Report::Summary}) {
            QString sql = programQuery(r).sql;
            sql.replace(QStringLiteral(":d1"), QLatin1Char('\'') + kFrom.toString(Qt::ISODate) + QLatin1Char('\''));
            sql.replace(QStringLiteral(":d2"), QLatin1Char('\'') + kTo.toString(Qt::ISODate) + QLatin1Char('\''));
            std::printf("-- program, %s\n%s;\n-- hand-written, %s\n%s;\n", nameOf(r), qPrintable(sql), nameOf(r),
                        qPrintable(handSql(r)));
        }
    for (Report r : {Report::StockView, Report::Summary, Report::SummaryAll})
        checkSameRows(r);
    std::printf("hand-written and program rows agree\n");
    std::fflush(stdout);
}

} // namespace

BENCHMARK_CAPTURE(BM_Hand, stock_view_first_page, Report::StockView)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_Program, stock_view_first_page, Report::StockView)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_Hand, summary_first_page, Report::Summary)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3); // seconds each; the set-up's row check ran both ways once already
BENCHMARK_CAPTURE(BM_Program, summary_first_page, Report::Summary)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3); // seconds each; the set-up's row check ran both ways once already
BENCHMARK_CAPTURE(BM_Hand, summary_whole, Report::SummaryAll)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3); // seconds each; the set-up's row check ran both ways once already
BENCHMARK_CAPTURE(BM_Program, summary_whole, Report::SummaryAll)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3); // seconds each; the set-up's row check ran both ways once already

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        setUp();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto& ms = meanMs();
    for (Report r : {Report::StockView, Report::Summary, Report::SummaryAll}) {
        const std::string program = std::string("program_") + nameOf(r), hand = std::string("hand_") + nameOf(r);
        if (ms.count(program) && ms.count(hand) && ms[hand] > 0)
            std::printf("%s (%lld rows): program %.2f ms, hand-written %.2f ms, ratio %.2f\n", nameOf(r),
                        static_cast<long long>(expectedRows(r)), ms[program], ms[hand], ms[program] / ms[hand]);
    }
    fixture().tdm.useDatabase(fb::Database());
    fixture().db = fb::Database();
    return 0;
}
