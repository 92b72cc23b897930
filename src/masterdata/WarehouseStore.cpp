/*
 * Keeps the warehouse rows in ZLCKINFO in step with the bills and stock rows that refer to a
 * warehouse by its name. isUsed and remove share one usage query, and remove runs it inside its
 * own delete transaction, so the check and the delete see the same data. insert and update bind
 * one shared parameter set built from the record. rename hands the list of referencing columns to
 * MasterWrites::moveKey. Each public function opens its own transaction and reaches commit only
 * after all of its statements have returned.
 */
#include "masterdata/WarehouseStore.h"

#include "data/fb/Statement.h"
#include "masterdata/MasterWrites.h"

namespace WarehouseStore {

namespace {

// One row from any branch is enough. FIRST 1 caps each branch at one row, and UNION ALL skips the
// duplicate removal, so a name used in both BusBill and STOCKINFO returns two rows and still
// counts as used. DBBill is probed twice because a transfer names a warehouse on its INCK side or
// its OUTCK side; both are aliased to CkName so the branches share one column.
const QString kUsedSql =
    QStringLiteral("SELECT FIRST 1 CkName FROM BusBill WHERE CkName=:sName"
                   " UNION ALL SELECT FIRST 1 CkName FROM RKBill WHERE CkName=:sName"
                   " UNION ALL SELECT FIRST 1 CkName FROM PDBill WHERE CkName=:sName"
                   " UNION ALL SELECT FIRST 1 INCK AS CkName FROM DBBill WHERE INCK=:sName"
                   " UNION ALL SELECT FIRST 1 OUTCK AS CkName FROM DBBill WHERE OUTCK=:sName"
                   " UNION ALL SELECT FIRST 1 CkName AS CkName FROM STOCKINFO WHERE CkName=:sName");

bool used(fb::Transaction& tr, const QString& name)
{
    // Only whether a row came back matters; the returned name is never read.
    return fb::queryOne(tr, kUsedSql, {{QStringLiteral("sName"), name}}).has_value();
}

// update binds name only in its WHERE clause, so update cannot change a warehouse's name; that
// goes through rename. On insert, now fills both INPUTDATE and LASTDATE, while update sets only
// LASTDATE.
fb::Params fieldsOf(const WarehouseRecord& r, const QString& operMan, const QString& now)
{
    return {{QStringLiteral("name"), r.name},     {QStringLiteral("addr"), r.addr},
            {QStringLiteral("man"), r.keeper},    {QStringLiteral("phone"), r.phone},
            {QStringLiteral("note"), r.note},     {QStringLiteral("state"), r.enabled},
            {QStringLiteral("operMan"), operMan}, {QStringLiteral("now"), now}};
}

} // namespace

bool isUsed(fb::Database& db, const QString& name)
{
    fb::Transaction tr(db);
    const bool found = used(tr, name);
    tr.commit();
    return found;
}

void insert(fb::Database& db, const WarehouseRecord& r, const QString& operMan, const QString& now)
{
    fb::Transaction tr(db);
    fb::execute(
        tr,
        QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, ADDR, CKMAN, CKPHONE, CKNOTE, CKSTATE, OPERMAN, INPUTDATE, "
                       "LASTDATE) VALUES (:name, :addr, :man, :phone, :note, :state, :operMan, :now, :now)"),
        fieldsOf(r, operMan, now));
    tr.commit();
}

void update(fb::Database& db, const WarehouseRecord& r, const QString& operMan, const QString& now)
{
    fb::Transaction tr(db);
    MasterWrites::requireOneRow(
        fb::execute(tr,
                    QStringLiteral("UPDATE ZLCKINFO SET ADDR=:addr, CKMAN=:man, CKPHONE=:phone, CKNOTE=:note, "
                                   "CKSTATE=:state, OPERMAN=:operMan, LASTDATE=:now WHERE CKNAME=:name"),
                    fieldsOf(r, operMan, now)));
    tr.commit();
}

bool remove(fb::Database& db, const QString& name)
{
    fb::Transaction tr(db);
    // Returning here skips commit before anything has been written.
    if (used(tr, name))
        return false;
    MasterWrites::requireOneRow(
        fb::execute(tr, QStringLiteral("DELETE FROM ZLCKINFO WHERE CKNAME=:sName"), {{QStringLiteral("sName"), name}}));
    tr.commit();
    return true;
}

void rename(fb::Database& db, const QString& oldName, const QString& newName)
{
    // Every place that names a warehouse.
    fb::Transaction tr(db);
    // The (table, column) pairs match the branches of kUsedSql one for one, so a reference added
    // to one list belongs in the other too.
    MasterWrites::moveKey(tr,
                          {{"BUSBILL", "CKNAME"},
                           {"RKBILL", "CKNAME"},
                           {"PDBILL", "CKNAME"},
                           {"DBBILL", "INCK"},
                           {"DBBILL", "OUTCK"},
                           {"STOCKINFO", "CKNAME"}},
                          {"ZLCKINFO", "CKNAME"}, oldName, newName);
    tr.commit();
}

} // namespace WarehouseStore
