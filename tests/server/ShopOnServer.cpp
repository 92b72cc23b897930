/*
 * Helpers that put shop data into a test Firebird server's data folder and read it back.
 * listInCatalogue copies the catalogue file in on first use and inserts one row per account-set
 * name. addAccountSet copies the template and writes a marker row into it, and markerOf reads that
 * row. Each write is done in a single transaction that is committed at the end.
 */
#include "ShopOnServer.h"

#include "data/fb/Statement.h"
#include "support/FirebirdServer.h"
#include "support/TestProgramFolder.h"

#include <QFile>

#include <stdexcept>

namespace ShopOnServer {

void listInCatalogue(const FirebirdServer& server, const QStringList& names)
{
    const QString file = server.dataDir() + QStringLiteral("Mutildb.FDB");
    // The copy is made only when the file is absent, so later calls add their rows to the same
    // catalogue.
    if (!QFile::exists(file)) {
        if (!QFile::copy(TestProgramFolder::catalogueFile(), file))
            throw std::runtime_error("cannot copy the catalogue; was it built?");
        // Gives the owner read and write access so the server can open the copied file for
        // inserts.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    fb::Database db = fb::Database::attach(server.params(QStringLiteral("Mutildb.FDB")));
    fb::Transaction tr(db);
    for (const QString& name : names)
        fb::execute(tr, QStringLiteral("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE) VALUES (:n, CURRENT_DATE)"),
                    {{QStringLiteral("n"), name}});
    tr.commit();
}

void addAccountSet(FirebirdServer& server, const QString& name, const QString& marker)
{
    server.addAccountSet(name);
    fb::Database db = fb::Database::attach(server.params(name + QStringLiteral(".FDB")));
    fb::Transaction tr(db);
    fb::execute(
        tr, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('主仓库', 'MARK', :m, 1)"),
        {{QStringLiteral("m"), marker}});
    tr.commit();
}

QString markerOf(fb::Database& db)
{
    // A read-only transaction is enough for the single select.
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT SPNAME FROM STOCKINFO WHERE SPCODE = 'MARK'"));
    // When no MARK row exists, queryOne returns nothing and the result is an empty QString.
    return row ? (*row)[0].toString() : QString();
}

} // namespace ShopOnServer
