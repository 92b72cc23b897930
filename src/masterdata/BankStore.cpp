/*
 * Reads and writes bank accounts in ZLBANK, each function in its own transaction, committed before
 * it returns. A bank code counts as used when YSYFMONEY, SZBILL or SKFKBILL has a row with it.
 * remove refuses a used code, and changeCode moves the code through those three tables and ZLBANK
 * in one transaction by way of MasterWrites::moveKey.
 */
#include "masterdata/BankStore.h"

#include "data/fb/Statement.h"
#include "masterdata/MasterWrites.h"

namespace BankStore {

namespace {

// FIRST 1 on each branch gives at most three rows; only whether any row comes back matters.
const QString kUsedSql = QStringLiteral("SELECT FIRST 1 BANKCODE FROM YSYFMONEY WHERE BANKCODE=:sCode"
                                        " UNION ALL SELECT FIRST 1 BANKCODE FROM SZBILL WHERE BANKCODE=:sCode"
                                        " UNION ALL SELECT FIRST 1 BANKCODE FROM SKFKBILL WHERE BANKCODE=:sCode");

bool used(fb::Transaction& tr, const QString& code)
{
    return fb::queryOne(tr, kUsedSql, {{QStringLiteral("sCode"), code}}).has_value();
}

// insert and update bind the same named values. insert uses now for both INPUTDATE and LASTDATE,
// while update sets only LASTDATE.
fb::Params fieldsOf(const BankRecord& r, const QString& operMan, const QString& now)
{
    return {{QStringLiteral("code"), r.code},     {QStringLiteral("name"), r.name},
            {QStringLiteral("note"), r.note},     {QStringLiteral("initMoney"), r.initMoney},
            {QStringLiteral("state"), r.enabled}, {QStringLiteral("operMan"), operMan},
            {QStringLiteral("now"), now}};
}

} // namespace

bool isUsed(fb::Database& db, const QString& code)
{
    fb::Transaction tr(db);
    const bool found = used(tr, code);
    tr.commit();
    return found;
}

void insert(fb::Database& db, const BankRecord& r, const QString& operMan, const QString& now)
{
    fb::Transaction tr(db);
    // A new account starts with BANKMONEY 0, whatever initMoney is.
    fb::execute(tr,
                QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKNOTE, INITMONEY, BANKMONEY, BANKSTATE, "
                               "OPERMAN, INPUTDATE, LASTDATE) VALUES (:code, :name, :note, :initMoney, 0, :state, "
                               ":operMan, :now, :now)"),
                fieldsOf(r, operMan, now));
    tr.commit();
}

void update(fb::Database& db, const BankRecord& r, const QString& operMan, const QString& now)
{
    fb::Transaction tr(db);
    MasterWrites::requireOneRow(
        fb::execute(tr,
                    QStringLiteral("UPDATE ZLBANK SET BANKNAME=:name, BANKNOTE=:note, INITMONEY=:initMoney, "
                                   "BANKSTATE=:state, OPERMAN=:operMan, LASTDATE=:now WHERE BANKCODE=:code"),
                    fieldsOf(r, operMan, now)));
    tr.commit();
}

bool remove(fb::Database& db, const QString& code)
{
    fb::Transaction tr(db);
    // A used code returns false before any DELETE runs and without committing.
    if (used(tr, code))
        return false;
    MasterWrites::requireOneRow(
        fb::execute(tr, QStringLiteral("DELETE FROM ZLBANK WHERE BANKCODE=:sCode"), {{QStringLiteral("sCode"), code}}));
    tr.commit();
    return true;
}

void changeCode(fb::Database& db, const QString& oldCode, const QString& newCode)
{
    fb::Transaction tr(db);
    MasterWrites::moveKey(tr, {{"YSYFMONEY", "BankCode"}, {"SZBILL", "BankCode"}, {"SKFKBILL", "BankCode"}},
                          {"ZlBank", "BankCode"}, oldCode, newCode);
    tr.commit();
}

} // namespace BankStore
