// The six period sales reports and the two profit reports over 1,000,000
// bills with about 3,000,000 lines, each for March 2024 and for the year 2024,
// opened as their screens open them (the first page of 50) beside a
// hand-written statement with the same rows. Shares the cached data set of
// bench_stock_reports (bench-data/bills-1M-lines.FDB, built on the first run).
// Run: build/bench/bench_sales_reports [--benchmark_filter=month]

#include "ReportBench.h"

#include "reports/sales/PeriodSales.h"
#include "reports/stats/TradeStats.h"

#include <cstdio>

namespace {

struct Span {
    const char* name;
    QDate from;
    QDate to;
};
const Span kSpans[] = {{"month", QDate(2024, 3, 1), QDate(2024, 3, 31)},
                       {"year", QDate(2024, 1, 1), QDate(2024, 12, 31)}};

const QString kFirst = QStringLiteral("FIRST %1 ").arg(bench::kReportPageSize);

QString periodKey(PeriodSales::Period p)
{
    switch (p) {
    case PeriodSales::Period::Day: break;
    case PeriodSales::Period::Month: return QStringLiteral("LEFT(a.DDATE, 7)");
    case PeriodSales::Period::Year: return QStringLiteral("LEFT(a.DDATE, 4)");
    }
    return QStringLiteral("a.DDATE");
}

// The sales of a period as one would write them: per period the headers
// summed, per goods the lines summed by period and code with the goods' text
// joined after.
QString periodSql(const PeriodSales::Report& r)
{
    const QString key = periodKey(r.period);
    if (!r.perGoods)
        return QStringLiteral("SELECT %1%2 AS DDATE, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.YHMONEY) AS YHMONEY, "
                              "SUM(a.YSMONEY) AS YSMONEY, SUM(a.GETEDMONEY) AS GETEDMONEY FROM BUSBILL a "
                              "WHERE a.BILLTYPE='XS' AND a.DDATE BETWEEN :dt1 AND :dt2 GROUP BY 1 ORDER BY 1")
            .arg(kFirst, key);
    return QStringLiteral("SELECT %1x.DDATE, x.SPCODE, g.SPNAME, g.SPKG, g.SPDW, g.SPPINPAI, g.SPCOLOR, g.SPSN, "
                          "x.SPQTY, x.SPMONEY FROM (SELECT %2 AS DDATE, b.SPCODE, SUM(b.SPQTY) AS SPQTY, "
                          "SUM(b.SPMONEY) AS SPMONEY FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE=a.BILLCODE "
                          "WHERE a.BILLTYPE='XS' AND a.DDATE BETWEEN :dt1 AND :dt2 GROUP BY 1, 2) x "
                          "JOIN ZLSPINFO g ON g.SPCODE=x.SPCODE ORDER BY 1, 2")
        .arg(kFirst, key);
}

// Every line of a confirmed delivery with its stored cost.
const QString kLineProfitSql = QStringLiteral(
    "SELECT %1a.DDATE, b.BILLCODE, a.CUSCODE, a.CUSNAME, a.BILLMAN, b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, "
    "b.SPPINPAI, b.SPCOLOR, b.SPSN, b.SPQTY, b.SPPRICE, b.JK, b.JKPRICE, b.SPMONEY, b.SPINPRICE AS MYPRICE, "
    "b.SPINMONEY, COALESCE(b.SPMONEY, 0) - COALESCE(b.SPINMONEY, 0) AS MYMONEY "
    "FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE=a.BILLCODE "
    "WHERE a.BILLTYPE='XS' AND a.ISSH=TRUE AND a.DDATE BETWEEN :dt1 AND :dt2 ORDER BY a.DDATE, b.BILLCODE, b.SH");

// Every confirmed delivery with the cost of its lines.
const QString kBillProfitSql = QStringLiteral(
    "SELECT %1x.BILLCODE, x.DDATE, x.CUSCODE, x.CUSNAME, x.BILLMAN, x.BILLMONEY, x.YHMONEY, x.YSMONEY, "
    "x.COST AS SPINMONEY, COALESCE(x.YSMONEY, 0) - x.COST AS MYMONEY FROM ("
    "SELECT a.BILLCODE, a.DDATE, a.CUSCODE, a.CUSNAME, a.BILLMAN, a.BILLMONEY, a.YHMONEY, a.YSMONEY, "
    "(SELECT SUM(COALESCE(b.SPINMONEY, 0)) FROM BUSBILL_2 b WHERE b.BILLCODE=a.BILLCODE) AS COST FROM BUSBILL a "
    "WHERE a.BILLTYPE='XS' AND a.ISSH=TRUE AND a.DDATE BETWEEN :dt1 AND :dt2) x ORDER BY x.DDATE, x.BILLCODE");

void addCases(bench::ReportBench& bench)
{
    for (const Span& span : kSpans) {
        std::vector<bench::ReportCase> cases;
        for (const PeriodSales::Report& r : PeriodSales::all())
            cases.push_back({r.objectName.toStdString() + "/" + span.name,
                             PeriodSales::query(r, span.from, span.to, {}), periodSql(r)});
        const TradeStats::Report& line = TradeStats::of(QStringLiteral("mmSpLR"));
        const TradeStats::Report& bill = TradeStats::of(QStringLiteral("mmBillLR"));
        cases.push_back({line.objectName.toStdString() + "/" + span.name, TradeStats::query(line, span.from, span.to, {}),
                         kLineProfitSql.arg(kFirst)});
        cases.push_back({bill.objectName.toStdString() + "/" + span.name, TradeStats::query(bill, span.from, span.to, {}),
                         kBillProfitSql.arg(kFirst)});
        // seconds each over a year; the set-up's row check ran both ways once already
        bench.add(cases, span.from.daysTo(span.to) > 31 ? 2 : 3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runReportBench(argc, argv, addCases);
}
