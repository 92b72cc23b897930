#pragma once

#include "data/fb/Database.h"

#include <QDate>
#include <QString>

// Large BUSBILL tables for the list benchmarks. Bills are spread evenly over
// consecutive days, cycling through the four trade kinds, so every day of
// every month holds about the same number of each kind; numbers follow the
// program's "XS.yyyymmdd-nnnnn" pattern and restart per kind and day.
namespace bench {

struct BillGeneratorOptions {
    qint64 bills = 1'000'000;
    QDate firstDay = QDate(2022, 1, 1);
    int days = 1096; // 2022-01-01 .. 2024-12-31: 36 months
    // Rows inserted per statement; one statement keeps its whole undo log in
    // memory, so very large chunks cost more than they save.
    qint64 chunk = 100'000;
};

enum class FillMethod {
    ExecuteBlock, // a PSQL loop run by the server, one statement per chunk
    Batch,        // one prepared INSERT fed from the client, row by row
};

// Inserts the bills into the (empty) BUSBILL of `db` and commits. The
// secondary indexes are switched off during the load and rebuilt afterwards,
// which is cheaper than maintaining them row by row.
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
