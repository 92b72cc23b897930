#pragma once

#include "BillGenerator.h"

#include "common/BillQueries.h"
#include "data/DataSet.h"
#include "data/UnitDm.h"

#include <QString>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// What the report benchmarks share: the cached set of 1,000,000 bills with
// lines, and each report timed the way its screen opens it (a DataSet through
// Tdm::openPage, page of 50, or the whole result) beside a hand-written
// statement run raw through fb::, after checking that both give the same rows.
namespace bench {

inline constexpr int kReportPageSize = 50;

struct ReportCase {
    std::string name;
    BillQueries::BoundQuery program;
    // The hand-written statement for the rows shown: its first page carries
    // "FIRST 50" itself, a whole result none. It binds the program's
    // parameters it names.
    QString hand;
    bool whole = false;
    // filled by add(): the rows shown, the parameters of `hand`
    qint64 rows = 0;
    fb::Params handParams = {};
};

class ReportBench {
public:
    // Attaches the 1,000,000-bill set with lines (built on the first run;
    // HOLM_BENCH_BILLS=<n> uses a set of n bills instead) and points the data
    // module and settings at it.
    void open();
    void close();
    fb::Database& db() { return db_; }

    // One of the first column of a statement.
    qint64 count(const QString& sql, const fb::Params& params = {});

    // Counts each case's rows and checks that both ways give the same rows
    // (fb::Error when not); then registers a "hand" and a "program" benchmark
    // per case, `iterations` runs each (0: the library's own choice).
    void add(std::vector<ReportCase> cases, int iterations);

    // Prints program against hand-written per case, after the run.
    void printRatios() const;

    std::vector<fb::Row> runHand(const ReportCase& c);
    DataSet runProgram(const ReportCase& c);

private:
    void checkSameRows(const ReportCase& c);

    fb::Database db_;
    Tdm tdm_;
    std::deque<ReportCase> cases_; // registered benchmarks point into it
};

ReportBench& reportBench();

// The main of a report benchmark: opens the data set, lets `addCases` add
// the cases, runs them and prints the ratios. 1 when the set-up failed.
int runReportBench(int argc, char** argv, const std::function<void(ReportBench&)>& addCases);

} // namespace bench
