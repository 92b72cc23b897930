/*
 * Writes employee rows in ZLEMPLOYEE and keeps codes unique in code, since the table does not.
 * Inserts and code-changing updates open a transaction that reserves the table for writing,
 * recheck the code with codeHeld inside it, and only then write. fieldsOf builds the parameters
 * both use and passes the sex through sexWord. Deletion uses a plain transaction, and the pinyin
 * codes go through MasterWrites.
 */
#include "masterdata/EmployeeStore.h"

#include "common/Pinyin.h"
#include "data/fb/Statement.h"
#include "masterdata/MasterWrites.h"

#include <QSet>

namespace EmployeeStore {

namespace {
fb::Params fieldsOf(const EmployeeRecord& r, const QString& operMan, const QString& now)
{
    // Every record's sex passes through sexWord here, so insert and update store the same
    // spelling. :now fills INPUTDATE and LASTDATE on insert but only LASTDATE on update.
    return {{QStringLiteral("code"), r.code},     {QStringLiteral("name"), r.name},
            {QStringLiteral("sex"), sexWord(r.sex)}, {QStringLiteral("phone"), r.phone},
            {QStringLiteral("addr"), r.addr},     {QStringLiteral("inDate"), r.inDate},
            {QStringLiteral("note"), r.note},     {QStringLiteral("state"), r.employed},
            {QStringLiteral("operMan"), operMan}, {QStringLiteral("classId"), r.classId},
            {QStringLiteral("imCode"), r.imCode}, {QStringLiteral("now"), now}};
}

// Another workstation adding or renumbering an employee waits until this
// transaction ends, and then sees what it wrote.
fb::TransactionOptions codesLocked()
{
    return fb::TransactionOptions().reserveForWriting(QStringLiteral("ZLEMPLOYEE"));
}

bool codeHeld(fb::Transaction& tr, const QString& code)
{
    // FIRST 1 stops at the first match, because older account sets may already hold a code twice.
    return fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 EMPCODE FROM ZLEMPLOYEE WHERE EMPCODE=:code"),
                        {{QStringLiteral("code"), code}})
        .has_value();
}
} // namespace

QString sexWord(const QString& text)
{
    const QString word = text.trimmed();
    // Example: " 男姓 " is trimmed to "男姓" and becomes "男性". "男性" itself falls through unchanged.
    if (word == u"男姓")
        return QStringLiteral("男性");
    if (word == u"女姓")
        return QStringLiteral("女性");
    return word;
}

std::optional<QString> insert(fb::Database& db, const EmployeeRecord& r, const QString& operMan, const QString& now,
                              const std::function<QString()>& nextCode)
{
    fb::Transaction tr(db, codesLocked());
    EmployeeRecord row = r;
    // The code is drawn only after the reservation is held, so another workstation drawing a code
    // waits until this transaction ends.
    if (nextCode)
        row.code = nextCode();
    // This return ends the transaction before anything has been written.
    if (row.code.isEmpty() || codeHeld(tr, row.code))
        return std::nullopt;
    fb::execute(
        tr,
        QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSEX, EMPPHONE, EMPADDR, EMPINDATE, EMPNOTE, "
                       "EMPSTATE, OPERMAN, CLASSID, IMCODE, INPUTDATE, LASTDATE) VALUES (:code, :name, :sex, "
                       ":phone, :addr, :inDate, :note, :state, :operMan, :classId, :imCode, :now, :now)"),
        fieldsOf(row, operMan, now));
    tr.commit();
    return row.code;
}

bool update(fb::Database& db, const QString& oldCode, const EmployeeRecord& r, const QString& operMan,
            const QString& now)
{
    fb::Transaction tr(db, codesLocked());
    // When the code stays the same, the check is skipped; otherwise it would find this employee
    // itself and refuse.
    if (r.code != oldCode && codeHeld(tr, r.code))
        return false;
    fb::Params params = fieldsOf(r, operMan, now);
    params.emplace_back(QStringLiteral("oldCode"), oldCode);
    MasterWrites::requireOneRow(
        fb::execute(tr,
                    QStringLiteral("UPDATE ZLEMPLOYEE SET EMPCODE=:code, CLASSID=:classId, EMPNAME=:name, "
                                   "EMPSEX=:sex, EMPPHONE=:phone, EMPADDR=:addr, EMPINDATE=:inDate, "
                                   "EMPSTATE=:state, EMPNOTE=:note, OPERMAN=:operMan, LASTDATE=:now, "
                                   "IMCODE=:imCode WHERE EMPCODE=:oldCode ROWS 1"),
                    params));
    tr.commit();
    return true;
}

void remove(fb::Database& db, const QString& code)
{
    // No reservation is taken, because a delete cannot create a duplicate code.
    fb::Transaction tr(db);
    MasterWrites::requireOneRow(fb::execute(tr, QStringLiteral("DELETE FROM ZLEMPLOYEE WHERE EMPCODE=:code ROWS 1"),
                                            {{QStringLiteral("code"), code}}));
    tr.commit();
}

void writePinyinCodes(fb::Database& db, const std::vector<std::pair<QString, QString>>& codesAndNames)
{
    MasterWrites::writePinyinCodes(db, QStringLiteral("update zlemployee set imcode=:p1 where empcode=:p2"),
                                   codesAndNames);
}

} // namespace EmployeeStore
