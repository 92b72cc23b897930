#pragma once

#include "data/fb/Database.h"

#include <QDate>
#include <QString>

// Large BUSBILL tables for the list benchmarks. Bills are spread evenly over
// consecutive days, cycling through the four trade kinds, so every day of
// every month holds about the same number of each kind; numbers follow the
// program's "XS.yyyymmdd-nnnnn" pattern and restart per kind and day.
//
// With `withStock` the same bills also get what the stock reports read:
// warehouses, goods in classes, 1-5 lines per bill, other stock-in/out,
// transfer and count bills with lines, and a stock row for every goods and
// warehouse holding the sum of its confirmed movements. Every value follows
// from the bill's or the goods' number, so two runs build the same tables.
namespace bench {

struct BillGeneratorOptions {
    qint64 bills = 1'000'000;
    QDate firstDay = QDate(2022, 1, 1);
    int days = 1096; // 2022-01-01 .. 2024-12-31: 36 months
    // Rows inserted per statement; one statement keeps its whole undo log in
    // memory, so very large chunks cost more than they save.
    qint64 chunk = 100'000;

    // Stock data (ExecuteBlock only). Off: headers only, all in warehouse MAIN.
    bool withStock = false;
    int goods = 3000;           // ZLSPINFO rows SP00001.., at most 99,999
    int warehouses = 3;         // MAIN, WH2, WH3, ...
    int topClasses = 8;         // goods classes: top level ...
    int subClasses = 6;         // ... and children of each; goods sit in the children
    qint64 stockBills = 48'000; // RK, CK, DB and PD bills in turn, over the same days
};

enum class FillMethod {
    ExecuteBlock, // a PSQL loop run by the server, one statement per chunk
    Batch,        // one prepared INSERT fed from the client, row by row
};

// Inserts the bills into the (empty) BUSBILL of `db` and commits; with
// `withStock` fills the stock tables too. The secondary indexes of the filled
// tables are switched off during the load and rebuilt afterwards, which is
// cheaper than maintaining them row by row.
void fillBills(fb::Database& db, const BillGeneratorOptions& options = {},
               FillMethod method = FillMethod::ExecuteBlock);

struct GeneratedBills {
    QString file;
    bool generated = false; // false: an earlier run's file was reused
    double seconds = 0;     // copy + fill time when generated
};

// A copy of the account-set template at `file` filled by fillBills. An
// existing file is reused; otherwise it is built under a temporary name and
// renamed at the end, so an interrupted run never leaves a half-filled cache.
GeneratedBills ensureBillDatabase(const QString& file, const BillGeneratorOptions& options = {},
                                  FillMethod method = FillMethod::ExecuteBlock);

// Attaches a bill database through the embedded engine as the local user.
fb::Database attachBills(const QString& file);

} // namespace bench
