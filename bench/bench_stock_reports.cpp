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

#include "ReportBench.h"

#include "reports/stock/InOutReports.h"
#include "reports/stock/StockView.h"

#include <cstdio>

namespace {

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

const QString kFirstPage = QStringLiteral("FIRST %1").arg(bench::kReportPageSize);

void addCases(bench::ReportBench& bench)
{
    std::printf("bill lines %lld; stock rows %lld\n",
                static_cast<long long>(bench.count(QStringLiteral(
                    "SELECT (SELECT COUNT(*) FROM BUSBILL_2) + (SELECT COUNT(*) FROM RKBILL_2) + "
                    "(SELECT COUNT(*) FROM DBBILL_2) + (SELECT COUNT(*) FROM PDBILL_2) FROM RDB$DATABASE"))),
                static_cast<long long>(bench.count(QStringLiteral("SELECT COUNT(*) FROM STOCKINFO"))));
    const BillQueries::BoundQuery summary = InOutReports::summary(kFrom, kTo, InOutReports::Filter{});
    const QString from = kFrom.toString(Qt::ISODate), to = kTo.toString(Qt::ISODate);
    // the stock view's page is quick: timed for three seconds
    bench.add({{"stock_view_first_page", StockView::query(StockView::Filter{}), kStockViewSql.arg(kFirstPage)}}, 0);
    // seconds each; the set-up's row check ran both ways once already
    bench.add({{"summary_first_page", summary, kSummarySql.arg(kFirstPage, from, to)},
               {"summary_whole", summary, kSummarySql.arg(QString(), from, to), true}},
              3);
    if (qEnvironmentVariableIntValue("HOLM_BENCH_PRINT_SQL") > 0) {
        QString sql = summary.sql;
        sql.replace(QStringLiteral(":d1"), QLatin1Char('\'') + from + QLatin1Char('\''));
        sql.replace(QStringLiteral(":d2"), QLatin1Char('\'') + to + QLatin1Char('\''));
        std::printf("-- program, summary\n%s;\n-- hand-written\n%s;\n", qPrintable(sql),
                    qPrintable(kSummarySql.arg(kFirstPage, from, to)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runReportBench(argc, argv, addCases);
}
