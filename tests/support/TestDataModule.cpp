/*
 * Points the process-wide context at a fresh account set in a temporary program folder and opens
 * the data module on it; exec and scalar each run one statement in a short transaction that is
 * committed.
 */
#include "support/TestDataModule.h"

#include "data/fb/Statement.h"

TestDataModule::TestDataModule(const QString& accountSet)
{
    resetAppContext();
    AppContext& app = appContext();
    app.programDir = folder.path();
    app.accountSetName = accountSet;
    app.settings = SysSettings::readDefaults(folder.path());
    app.op = {QStringLiteral("admin"), QStringLiteral("admin"), QString()};
    folder.addAccountSet(accountSet);
    // Runs after addAccountSet because the connection needs the copied database file in Data/.
    dm.ConnToLocalFireBird();
}

TestDataModule::~TestDataModule()
{
    dm.DataModuleDestroy();
    resetAppContext();
}

void TestDataModule::exec(const QString& sql, const fb::Params& params)
{
    fb::Transaction tr(dm.db());
    fb::execute(tr, sql, params);
    tr.commit();
}

fb::Value TestDataModule::scalar(const QString& sql, const fb::Params& params)
{
    fb::Transaction tr(dm.db());
    const auto row = fb::queryOne(tr, sql, params);
    tr.commit();
    // An empty Value stands for no row.
    return row ? (*row)[0] : fb::Value();
}
