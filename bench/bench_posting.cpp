// Confirming trade bills: a sales delivery and a purchase of 20 and 200 lines
// posted into stock through the embedded engine, beside the raw batch update
// of the same number of stock rows for comparison. Each iteration confirms
// the bill and reverses it again, so the stock returns to where it started.
//
// BM_WorkstationsPosting: 2 to 16 workstations, each with its own connection
// to a loopback Firebird server, confirming and reversing sales bills,
// opposite transfers and receipts over the same goods, bills and account at
// once (with the second argument 1, one more connection runs the stock
// maintenance commands all the while). It reports the latency percentiles of
// the operations (also apart for the stock postings and the receipts) and
// how many failed; the goal is no operation over 1 s and none failed at 16.
// Run: build/bench/bench_posting (--benchmark_filter=Workstations for the LAN part)

#include "bills/StockBillPosting.h"
#include "bills/TradeBillPosting.h"
#include "data/SysSettings.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "money/SettlementPosting.h"
#include "reports/stock/StockMaintenance.h"
#include "reports/stock/StockView.h"
#include "support/FirebirdServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Copies the template account set to a new file in `dir` and attaches to it through the embedded
// engine as the default local user. The static counter gives each call its own file name
// (posting1.FDB, posting2.FDB, …), because QFile::copy does not overwrite an existing file. That
// way every benchmark run starts from an untouched copy, even when Google Benchmark calls the
// function more than once.
fb::Database freshAccountSet(const QTemporaryDir& dir)
{
    static int run = 0;
    const QString file = dir.filePath(QStringLiteral("posting%1.FDB").arg(++run));
    QFile::copy(QStringLiteral(HOLM_TEMPLATE_DIR "/HolmSale.FDB"), file);
    // The copy keeps the template's permissions, so owner read and write are set here to let the
    // engine write the copied file.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return fb::Database::attach(fb::ConnectionParams::embedded(file, SysSettings::readDefaults(QString()).localUser));
}

// Goods code: "S" followed by the index padded to five digits, e.g. code(7) gives "S00007" and
// code(123) gives "S00123".
QString code(int i)
{
    return QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
}

// A bill of `lines` lines over goods that all have stock in the warehouse.
void prepare(fb::Database& db, const char* type, int lines)
{
    // All stock rows, the header and the lines go in one transaction, committed once at the end.
    // Each goods has 1000 on hand and each bill line takes 3, so one confirmation never runs the
    // stock short.
    fb::Transaction tr(db);
    std::vector<fb::Params> stock, rows;
    for (int i = 0; i < lines; ++i) {
        stock.push_back({{QStringLiteral("c"), code(i)}});
        rows.push_back({{QStringLiteral("c"), code(i)},
                        {QStringLiteral("q"), Decimal::fromInt(3)},
                        {QStringLiteral("p"), Decimal::fromInt(12)},
                        {QStringLiteral("a"), Decimal::fromInt(36)}});
    }
    // One stock row per goods in 主仓库, written as a batch with one parameter set per row.
    fb::Statement(db, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) "
                                     "VALUES ('主仓库', :c, '测试商品', 1000, 10)"))
        .executeBatch(tr, stock);
    // The header is stored unconfirmed (ISSH FALSE), which is the state the first confirm in the
    // timed loop starts from.
    fb::execute(tr,
                QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH, YSMONEY, GETEDMONEY) "
                               "VALUES ('B1', :t, '主仓库', FALSE, 100, 0)"),
                {{QStringLiteral("t"), QString::fromLatin1(type)}});
    // Each line is 3 at 12, so SPMONEY is 36.
    fb::Statement(db, QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) "
                                     "VALUES ('B1', :c, '测试商品', :q, :p, :a)"))
        .executeBatch(tr, rows);
    tr.commit();
}

// Builds a fresh account set with bill B1 of the given type and `lines` lines, then confirms and
// reverses it once per iteration, so each iteration starts from the same stock. It reports how
// many statements each posting prepared, plus postings and lines per second.
void confirmAndReverse(benchmark::State& state, const char* type)
{
    QTemporaryDir dir;
    fb::Database db = freshAccountSet(dir);
    const int lines = static_cast<int>(state.range(0));
    prepare(db, type, lines);
    // The baseline is taken after prepare() so that only statements prepared by the postings are
    // counted.
    const qint64 preparedBefore = fb::Statement::preparedCount();
    for (auto _ : state) {
        // The || short-circuits: if confirm is not Done, reverse is not attempted and the run is
        // skipped with an error.
        if (TradeBillPosting::confirm(db, QStringLiteral("B1"), QStringLiteral("bench"), TradeBillPosting::Source::List)
                != TradeBillPosting::Outcome::Done
            || TradeBillPosting::reverse(db, QStringLiteral("B1"), QStringLiteral("bench"))
                   != TradeBillPosting::Outcome::Done)
            state.SkipWithError("posting refused");
    }
    // Two postings per iteration.
    state.counters["statements/posting"] =
        double(fb::Statement::preparedCount() - preparedBefore) / (2.0 * double(state.iterations()));
    // Counted twice per iteration (confirm and reverse) and divided by the elapsed time; e.g. 10
    // iterations of 200 lines give 20 postings and 4000 lines.
    state.counters["postings/s"] = benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["lines/s"] = benchmark::Counter(2.0 * state.iterations() * lines, benchmark::Counter::kIsRate);
}

void BM_ConfirmSalesBill(benchmark::State& state)
{
    // "XS" is written as BILLTYPE of bill B1.
    confirmAndReverse(state, "XS");
}

void BM_ConfirmPurchase(benchmark::State& state)
{
    // "JH" is written as BILLTYPE of bill B1.
    confirmAndReverse(state, "JH");
}

// The floor the postings are measured against: one transaction writing the
// same rows with one batched update, twice per iteration.
void BM_RawStockUpdate(benchmark::State& state)
{
    // Uses the same set-up as the sales benchmark, so the rows updated here are the ones a sales
    // posting would touch.
    QTemporaryDir dir;
    fb::Database db = freshAccountSet(dir);
    const int lines = static_cast<int>(state.range(0));
    prepare(db, "XS", lines);
    // Prepared once outside the loop, so the timed part is only execution and commit.
    fb::Statement update(db, QStringLiteral("UPDATE STOCKINFO SET SPQTY=:q WHERE CKNAME='主仓库' AND SPCODE=:c"));
    std::vector<fb::Params> batch;
    for (int i = 0; i < lines; ++i)
        batch.push_back({{QStringLiteral("q"), Decimal::fromInt(997)}, {QStringLiteral("c"), code(i)}});
    for (auto _ : state) {
        // Two transactions per iteration match the confirm and reverse of the posting benchmarks,
        // so the lines/s figures compare directly.
        for (int twice = 0; twice < 2; ++twice) {
            fb::Transaction tr(db);
            update.executeBatch(tr, batch);
            tr.commit();
        }
    }
    state.counters["lines/s"] = benchmark::Counter(2.0 * state.iterations() * lines, benchmark::Counter::kIsRate);
}

// Each benchmark runs for 20 and 200 lines and is timed by the wall clock rather than thread CPU
// time.
BENCHMARK(BM_ConfirmSalesBill)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConfirmPurchase)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawStockUpdate)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- many workstations

constexpr int kSharedGoods = 6;
// Twenty rounds of the six operations cycled in the worker loop.
constexpr int kOpsPerWorkstation = 120;

// Executes one statement in its own transaction and commits it, so each set-up insert is committed
// on its own.
void run(fb::Database& db, const QString& sql, const fb::Params& params = {})
{
    fb::Transaction tr(db);
    fb::execute(tr, sql, params);
    tr.commit();
}

// Per workstation w: a sales bill, a transfer (even w from 主仓库 to 分仓, odd
// w the other way) and a receipt on a shared confirmed sales bill, each of 3
// of the shared goods in a different order, ready to be confirmed.
void prepareWorkstations(fb::Database& db, int workstations)
{
    // Each of the six goods gets 100000 in both warehouses, so transfers in either direction and
    // sales never run short. Each goods also gets an entry in ZLSPINFO.
    for (int g = 0; g < kSharedGoods; ++g) {
        for (const char* warehouse : {"主仓库", "分仓"})
            run(db,
                QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES (:w, :c, '商品', "
                               "100000, 10)"),
                {{QStringLiteral("w"), QString::fromUtf8(warehouse)}, {QStringLiteral("c"), code(g)}});
        run(db, QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPINPRICE) VALUES (:c, '商品', TRUE, 10)"),
            {{QStringLiteral("c"), code(g)}});
    }
    // Customer C1 and bank B1 start with zero balances; every receipt is made out to them.
    run(db, QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, YSMONEY, YFMONEY) VALUES ('C1', '客户', 0, 0)"));
    run(db, QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
                           "VALUES ('B1', '现金', TRUE, 0, 0)"));
    // Two confirmed sales bills, XS-S0 and XS-S1, each with 1000000 outstanding, which every
    // workstation's receipt settles against.
    for (int s = 0; s < 2; ++s)
        run(db,
            QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, CKNAME, ISSH, BILLMONEY, YHMONEY, YSMONEY, "
                           "GETEDMONEY, ISOVER) VALUES (:b, 'XS', 'C1', '主仓库', TRUE, 1000000, 0, 1000000, 0, FALSE)"),
            {{QStringLiteral("b"), QStringLiteral("XS-S%1").arg(s)}});
    for (int w = 0; w < workstations; ++w) {
        const QString n = QString::number(w);
        run(db,
            QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, CKNAME, ISSH, YSMONEY, GETEDMONEY) "
                           "VALUES (:b, 'XS', 'C1', '主仓库', FALSE, 30, 0)"),
            {{QStringLiteral("b"), QStringLiteral("XS-") + n}});
        // Even workstations transfer from 主仓库 to 分仓 and odd ones back, so transfers of the same
        // goods run in opposite directions at once.
        const bool forth = w % 2 == 0;
        run(db,
            QStringLiteral("INSERT INTO DBBILL (BILLCODE, OUTCK, INCK, ISSH) VALUES (:b, :o, :i, FALSE)"),
            {{QStringLiteral("b"), QStringLiteral("DB-") + n},
             {QStringLiteral("o"), forth ? QStringLiteral("主仓库") : QStringLiteral("分仓")},
             {QStringLiteral("i"), forth ? QStringLiteral("分仓") : QStringLiteral("主仓库")}});
        for (int l = 0; l < 3; ++l) {
            // rotated and reversed per workstation: the lines come in every order
            const QString goods = code((w + (forth ? l : 2 - l)) % kSharedGoods);
            run(db,
                QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY, SH) "
                               "VALUES (:b, :c, '商品', 1, 10, 10, :sh)"),
                {{QStringLiteral("b"), QStringLiteral("XS-") + n}, {QStringLiteral("c"), goods}, {QStringLiteral("sh"), l + 1}});
            run(db,
                QStringLiteral("INSERT INTO DBBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, SPMONEY, SH) "
                               "VALUES (:b, :c, '商品', 1, 10, 10, :sh)"),
                {{QStringLiteral("b"), QStringLiteral("DB-") + n}, {QStringLiteral("c"), goods}, {QStringLiteral("sh"), l + 1}});
        }
        // Receipt header: BILLTYPE 1 and an amount of 2, matching its two lines of 1 each; it is
        // stored unconfirmed.
        run(db,
            QStringLiteral("INSERT INTO SKFKBILL (BILLCODE, BILLTYPE, CUSCODE, BANKCODE, BILLMONEY, YSYF, ISSH) "
                           "VALUES (:b, 1, 'C1', 'B1', 2, FALSE, FALSE)"),
            {{QStringLiteral("b"), QStringLiteral("SK-") + n}});
        // Even workstations settle XS-S0 then XS-S1 and odd ones the reverse, so the shared bills
        // are touched in both orders.
        for (int s = 0; s < 2; ++s)
            run(db,
                QStringLiteral("INSERT INTO SKFKBILL_2 (BILLCODE, BUSBILLCODE, BILLTYPE, GETEDMONEY, SH) "
                               "VALUES (:b, :d, '销售送货单', 1, :sh)"),
                {{QStringLiteral("b"), QStringLiteral("SK-") + n},
                 {QStringLiteral("d"), QStringLiteral("XS-S%1").arg(w % 2 == 0 ? s : 1 - s)},
                 {QStringLiteral("sh"), s + 1}});
    }
}

// Nearest-rank percentile of an already sorted sample: index floor(p·n), clamped to the last
// element. For example, n=240 and p=0.99 give index 237. It returns 0 for an empty sample and does
// not sort the values itself.
double percentile(std::vector<double> sorted, double p)
{
    if (sorted.empty())
        return 0;
    // The clamp keeps p=1.0 in range, since floor(1.0·n) would be one past the end.
    const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(p * double(sorted.size())));
    return sorted[at];
}

void BM_WorkstationsPosting(benchmark::State& state)
{
    // One server for every argument pair, started once. Each run gets its own account set (lan1,
    // lan2, …), so one run's postings never meet the next run's.
    static FirebirdServer server;
    static int sets = 0;
    const int workstations = static_cast<int>(state.range(0));
    const bool maintenance = state.range(1) != 0;
    const QString name = QStringLiteral("lan%1").arg(++sets);
    server.addAccountSet(name);
    {
        // The set-up connection lives only inside this block, so it is closed before the
        // workstations attach.
        fb::Database setup = fb::Database::attach(server.params(name + QStringLiteral(".FDB")));
        prepareWorkstations(setup, workstations);
    }
    // Looked up once, then shared read-only by all workstation threads.
    const BillKinds::Kind& transfer = BillKinds::of(QStringLiteral("DB"));
    std::vector<double> latencies;
    // Which kind the tail is: the stock rows (bills and transfers) or the
    // shared documents and account (receipts).
    std::vector<double> stockLatencies, receiptLatencies;
    // Guards the three latency vectors and firstError, which every thread writes once it finishes.
    std::mutex guard;
    std::atomic<int> failed{0}, maintenanceFailed{0};
    std::string firstError;
    // Iterations(1) makes this loop body run exactly once per argument pair.
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        // Start barrier: each thread attaches its own connection first and then spins until all
        // have attached. Connection time stays out of the latencies, and the operations start
        // together.
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < workstations; ++w)
            threads.emplace_back([&, w] {
                fb::Database db = fb::Database::attach(server.params(name + QStringLiteral(".FDB")));
                const QString n = QString::number(w);
                std::vector<double> mine;
                ++ready;
                while (ready.load() < workstations) {}
                for (int i = 0; i < kOpsPerWorkstation; ++i) {
                    const auto began = std::chrono::steady_clock::now();
                    bool done = false;
                    try {
                        // The cycle is: confirm sales, reverse sales, confirm transfer, cancel
                        // transfer, confirm receipt, cancel receipt. Each pair puts its documents
                        // back the way it found them.
                        switch (i % 6) {
                        case 0:
                            done = TradeBillPosting::confirm(db, QStringLiteral("XS-") + n, QStringLiteral("w"),
                                                             TradeBillPosting::Source::List)
                                   == StockPosting::Outcome::Done;
                            break;
                        case 1: done = TradeBillPosting::reverse(db, QStringLiteral("XS-") + n, QStringLiteral("w")) == StockPosting::Outcome::Done; break;
                        case 2: done = StockBillPosting::confirm(db, transfer, QStringLiteral("DB-") + n, QStringLiteral("w")) == StockPosting::Outcome::Done; break;
                        case 3: done = StockBillPosting::cancel(db, transfer, QStringLiteral("DB-") + n, QStringLiteral("w")) == StockPosting::Outcome::Done; break;
                        case 4: done = SettlementPosting::confirm(db, QStringLiteral("SK-") + n, QStringLiteral("w")).outcome == SettlementPosting::Outcome::Done; break;
                        case 5: done = SettlementPosting::cancel(db, QStringLiteral("SK-") + n, QStringLiteral("w")).outcome == SettlementPosting::Outcome::Done; break;
                        }
                    } catch (const std::exception& e) {
                        const std::lock_guard<std::mutex> lock(guard);
                        if (firstError.empty())
                            firstError = e.what();
                    }
                    if (!done)
                        ++failed;
                    // Every operation is timed, whether or not it succeeded.
                    mine.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
                }
                // The results are merged once per thread after its loop, so the lock is never
                // taken inside the timed operations.
                const std::lock_guard<std::mutex> lock(guard);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
                // mine[i] belongs to operation i, so i % 6 below 4 (sales and transfers) goes to
                // stock and 4 or 5 (receipts) to receipt.
                for (size_t i = 0; i < mine.size(); ++i)
                    (i % 6 < 4 ? stockLatencies : receiptLatencies).push_back(mine[i]);
            });
        std::thread upkeep;
        if (maintenance)
            upkeep = std::thread([&] {
                fb::Database db = fb::Database::attach(server.params(name + QStringLiteral(".FDB")));
                for (int i = 0; !stop.load(); ++i) {
                    try {
                        if (i % 2 == 0)
                            StockMaintenance::setCostsToPreset(db, StockView::condition({}));
                        else
                            StockMaintenance::setCost(db, QStringLiteral("主仓库"), code(i % kSharedGoods), Decimal::fromInt(10));
                    } catch (const std::exception&) {
                        ++maintenanceFailed;
                    }
                }
            });
        for (std::thread& t : threads)
            t.join();
        // Set only after every workstation has joined, so maintenance overlaps the whole run.
        stop = true;
        if (upkeep.joinable())
            upkeep.join();
    }
    // percentile() expects sorted input; the split vectors are sorted in the loop below.
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_ms"] = percentile(latencies, 0.50) * 1000;
    state.counters["p95_ms"] = percentile(latencies, 0.95) * 1000;
    state.counters["p99_ms"] = percentile(latencies, 0.99) * 1000;
    // The last element of the sorted vector is the slowest operation.
    state.counters["max_ms"] = latencies.empty() ? 0 : latencies.back() * 1000;
    for (auto* kind : {&stockLatencies, &receiptLatencies}) {
        std::sort(kind->begin(), kind->end());
        const std::string name = kind == &stockLatencies ? "stock" : "receipt";
        state.counters["p99_ms_" + name] = percentile(*kind, 0.99) * 1000;
        state.counters["max_ms_" + name] = kind->empty() ? 0 : kind->back() * 1000;
    }
    // Operations over one second, the limit the goal allows none of.
    state.counters["over_1s"] = double(std::count_if(latencies.begin(), latencies.end(), [](double s) { return s > 1.0; }));
    state.counters["failed"] = failed.load();
    state.counters["maint_failed"] = maintenanceFailed.load();
    // Workstations × 120, e.g. 1920 at 16 workstations.
    state.counters["ops"] = double(latencies.size());
    if (!firstError.empty())
        std::fprintf(stderr, "first error: %s\n", firstError.c_str());
}

// Twelve runs: six workstation counts, each without and with the maintenance connection, one
// iteration each.
BENCHMARK(BM_WorkstationsPosting)
    ->ArgsProduct({{2, 4, 6, 8, 12, 16}, {0, 1}})
    ->ArgNames({"workstations", "maintenance"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
