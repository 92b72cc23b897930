/*
 * Adds, renames and deletes rows of ZLTYPE. Each call runs one statement in its own transaction
 * and commits only after that statement returns. Rename and delete pass the result of execute to
 * requireOneRow; add does not.
 */
#include "masterdata/NamedListStore.h"

#include "data/fb/Statement.h"
#include "masterdata/MasterWrites.h"

namespace NamedListStore {

void add(fb::Database& db, int type, const QString& text)
{
    fb::Transaction tr(db);
    fb::execute(tr, QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES (:sName, :iType)"),
                {{QStringLiteral("sName"), text}, {QStringLiteral("iType"), type}});
    // Commit is the last step, so a throw from execute leaves the insert uncommitted.
    tr.commit();
}

void rename(fb::Database& db, int id, const QString& text)
{
    fb::Transaction tr(db);
    MasterWrites::requireOneRow(fb::execute(tr, QStringLiteral("UPDATE ZLTYPE SET TYPENAME=:sName WHERE ID=:iId"),
                                            {{QStringLiteral("sName"), text}, {QStringLiteral("iId"), id}}));
    tr.commit();
}

void remove(fb::Database& db, int id)
{
    fb::Transaction tr(db);
    MasterWrites::requireOneRow(
        fb::execute(tr, QStringLiteral("DELETE FROM ZLTYPE WHERE ID=:iId"), {{QStringLiteral("iId"), id}}));
    tr.commit();
}

} // namespace NamedListStore
