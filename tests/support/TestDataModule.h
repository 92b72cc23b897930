#pragma once

#include "data/UnitDm.h"
#include "support/TestProgramFolder.h"

// A program folder with one account set ("test", a copy of the template), the
// process-wide context pointing at it, and an open data module. The context
// is reset when the object goes away.
class TestDataModule {
public:
    explicit TestDataModule(const QString& accountSet = QStringLiteral("test"));
    ~TestDataModule();

    TestProgramFolder folder;
    Tdm dm;

    fb::Database& db() { return dm.db(); }
    // Runs one statement in its own committed transaction.
    void exec(const QString& sql, const fb::Params& params = {});
    // The first column of the first row of a query, NULL when none.
    fb::Value scalar(const QString& sql, const fb::Params& params = {});
};
