// Confirming trade bills: a sales delivery and a purchase of 20 and 200 lines
// posted into stock through the embedded engine, beside the raw batch update
// of the same number of stock rows for comparison. Each iteration confirms
// the bill and reverses it again, so the stock returns to where it started.
// Run: build/bench/bench_posting

#include "bills/TradeBillPosting.h"
#include "data/SysSettings.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

fb::Database freshAccountSet(const QTemporaryDir& dir)
{
    static int run = 0;
    const QString file = dir.filePath(QStringLiteral("posting%1.FDB").arg(++run));
    QFile::copy(QStringLiteral(HOLM_TEMPLATE_DIR "/HolmSale.FDB"), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return fb::Database::attach(fb::ConnectionParams::embedded(file, SysSettings::readDefaults(QString()).localUser));
}

QString code(int i)
{
    return QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
}

// A bill of `lines` lines over goods that all have stock in the warehouse.
void prepare(fb::Database& db, const char* type, int lines)
{
    fb::Transaction tr(db);
    std::vector<fb::Params> stock, rows;
    for (int i = 0; i < lines; ++i) {
        stock.push_back({{QStringLiteral("c"), code(i)}});
        rows.push_back({{QStringLiteral("c"), code(i)},
                        {QStringLiteral("q"), Decimal::fromInt(3)},
                        {QStringLiteral("p"), Decimal::fromInt(12)},
                        {QStringLiteral("a"), Decimal::fromInt(36)}});
    }
    fb::Statement(db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) "
                                     "VALUES ('主仓库', :c, '测试商品', 1000, 10)"))
        .executeBatch(tr, stock);
    fb::execute(tr,
                QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH, YSMONEY, GETEDMONEY) "
                               "VALUES ('B1', :t, '主仓库', FALSE, 100, 0)"),
                {{QStringLiteral("t"), QString::fromLatin1(type)}});
    fb::Statement(db, QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) "
                                     "VALUES ('B1', :c, '测试商品', :q, :p, :a)"))
        .executeBatch(tr, rows);
    tr.commit();
}

void confirmAndReverse(benchmark::State& state, const char* type)
{
    QTemporaryDir dir;
    fb::Database db = freshAccountSet(dir);
    const int lines = static_cast<int>(state.range(0));
    prepare(db, type, lines);
    const qint64 preparedBefore = fb::Statement::preparedCount();
    for (auto _ : state) {
        if (TradeBillPosting::confirm(db, QStringLiteral("B1"), QStringLiteral("bench"), TradeBillPosting::Source::List)
                != TradeBillPosting::Outcome::Done
            || TradeBillPosting::reverse(db, QStringLiteral("B1"), QStringLiteral("bench"))
                   != TradeBillPosting::Outcome::Done)
            state.SkipWithError("posting refused");
    }
    // Two postings per iteration.
    state.counters["statements/posting"] =
        double(fb::Statement::preparedCount() - preparedBefore) / (2.0 * double(state.iterations()));
    state.counters["postings/s"] = benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["lines/s"] = benchmark::Counter(2.0 * state.iterations() * lines, benchmark::Counter::kIsRate);
}

void BM_ConfirmSalesBill(benchmark::State& state)
{
    confirmAndReverse(state, "XS");
}

void BM_ConfirmPurchase(benchmark::State& state)
{
    confirmAndReverse(state, "JH");
}

// The floor the postings are measured against: one transaction writing the
// same rows with one batched update, twice per iteration.
void BM_RawStockUpdate(benchmark::State& state)
{
    QTemporaryDir dir;
    fb::Database db = freshAccountSet(dir);
    const int lines = static_cast<int>(state.range(0));
    prepare(db, "XS", lines);
    fb::Statement update(db, QStringLiteral("UPDATE STOCKINFO SET SPQTY=:q WHERE CKNAME='主仓库' AND SPCODE=:c"));
    std::vector<fb::Params> batch;
    for (int i = 0; i < lines; ++i)
        batch.push_back({{QStringLiteral("q"), Decimal::fromInt(997)}, {QStringLiteral("c"), code(i)}});
    for (auto _ : state) {
        for (int twice = 0; twice < 2; ++twice) {
            fb::Transaction tr(db);
            update.executeBatch(tr, batch);
            tr.commit();
        }
    }
    state.counters["lines/s"] = benchmark::Counter(2.0 * state.iterations() * lines, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ConfirmSalesBill)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConfirmPurchase)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawStockUpdate)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
