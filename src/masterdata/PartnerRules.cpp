/*
 * Writes the customer and supplier rows of ZLCUSTOM and guards their deletes and code changes.
 * insert and update bind the same parameter list from recordParams. remove and changeCode run
 * their test and their write in one transaction, so both see the same snapshot. kUsage is the
 * usage test that inUse and remove share.
 */
#include "masterdata/PartnerRules.h"

#include "common/Common.h"
#include "common/Pinyin.h"
#include "data/UnitDm.h"
#include "masterdata/MasterWrites.h"

namespace PartnerRules {
namespace {

// Yields one row when any of the five tables refers to :code, and none otherwise. It selects from
// the one-row RDB$DATABASE under ORed EXISTS tests.
const QString kUsage = QStringLiteral(
    "SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM BUSBILL WHERE CUSCODE=:code) "
    "OR EXISTS (SELECT 1 FROM RKBILL WHERE CUSCODE=:code) OR EXISTS (SELECT 1 FROM INITMONEY WHERE CUSCODE=:code) "
    "OR EXISTS (SELECT 1 FROM YSYFMONEY WHERE CUSCODE=:code) OR EXISTS (SELECT 1 FROM SKFKBILL WHERE CUSCODE=:code)");

// One list serves both statements. The insert uses :now for INPUTDATE and LASTDATE, the update
// only for LASTDATE. NowText is read once per call, so the insert's two dates match.
fb::Params recordParams(const PartnerRecord& p, const QString& operMan)
{
    return {{QStringLiteral("code"), p.code},    {QStringLiteral("name"), p.name},
            {QStringLiteral("man"), p.man},      {QStringLiteral("phone"), p.phone},
            {QStringLiteral("addr"), p.addr},    {QStringLiteral("fax"), p.fax},
            {QStringLiteral("email"), p.email},  {QStringLiteral("classid"), p.classId},
            {QStringLiteral("url"), p.url},      {QStringLiteral("bank"), p.bank},
            {QStringLiteral("accno"), p.accNo},  {QStringLiteral("taxno"), p.taxNo},
            {QStringLiteral("note"), p.note},    {QStringLiteral("state"), p.inUse},
            {QStringLiteral("now"), NowText()},  {QStringLiteral("operman"), operMan},
            {QStringLiteral("imcode"), p.imCode}};
}

} // namespace

void insert(Tdm& dm, const PartnerRecord& partner, const QString& operMan)
{
    fb::Transaction tr(dm.db());
    // The balances YSMONEY and YFMONEY are the literal 0 in the statement; nothing in the record
    // feeds them.
    fb::execute(tr,
                QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSMAN, CUSPHONE, CUSADDR, CUSFAX, CUSEMAIL, "
                               "CLASSID, CUSURL, CUSBANK, CUSACCNO, CUSTAXNO, CUSNOTE, CUSSTATE, INPUTDATE, LASTDATE, "
                               "YSMONEY, YFMONEY, OPERMAN, IMCODE) VALUES (:code, :name, :man, :phone, :addr, :fax, "
                               ":email, :classid, :url, :bank, :accno, :taxno, :note, :state, :now, :now, 0, 0, "
                               ":operman, :imcode)"),
                recordParams(partner, operMan));
    tr.commit();
}

void update(Tdm& dm, const PartnerRecord& partner, const QString& operMan)
{
    fb::Transaction tr(dm.db());
    // Keyed on CUSCODE, which this statement never changes; a new code has to go through
    // changeCode.
    MasterWrites::requireOneRow(fb::execute(
        tr,
        QStringLiteral("UPDATE ZLCUSTOM SET CUSNAME=:name, CUSMAN=:man, CUSPHONE=:phone, CUSADDR=:addr, CUSFAX=:fax, "
                       "CUSEMAIL=:email, CLASSID=:classid, CUSURL=:url, CUSBANK=:bank, CUSACCNO=:accno, "
                       "CUSTAXNO=:taxno, CUSNOTE=:note, CUSSTATE=:state, LASTDATE=:now, OPERMAN=:operman, "
                       "IMCODE=:imcode WHERE CUSCODE=:code"),
        recordParams(partner, operMan)));
    tr.commit();
}

bool inUse(Tdm& dm, const QString& code)
{
    // Read-only because it only tests; the commit just ends the transaction.
    fb::Transaction tr(dm.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // The code is trimmed here, as it is in remove and changeCode, so a padded code from a caller
    // still matches.
    const bool used = MasterWrites::anyRowFor(tr, kUsage, {code.trimmed()});
    tr.commit();
    return used;
}

DeleteResult remove(Tdm& dm, const QString& code)
{
    fb::Transaction tr(dm.db());
    // The usage test runs inside the write transaction. On InUse the function returns before
    // commit, so nothing is deleted.
    if (MasterWrites::anyRowFor(tr, kUsage, {code.trimmed()}))
        return DeleteResult::InUse;
    MasterWrites::requireOneRow(fb::execute(tr, QStringLiteral("DELETE FROM ZLCUSTOM WHERE CUSCODE=:code"),
                                            {{QStringLiteral("code"), code.trimmed()}}));
    tr.commit();
    return DeleteResult::Deleted;
}

CodeChange changeCode(Tdm& dm, const QString& oldCode, const QString& newCode)
{
    fb::Transaction tr(dm.db());
    // A new code that is already taken stops the change before any row moves.
    if (fb::queryOne(tr, QStringLiteral("SELECT CUSCODE FROM ZLCUSTOM WHERE CUSCODE=:code"),
                     {{QStringLiteral("code"), newCode.trimmed()}}))
        return CodeChange::CodeTaken;
    // The referring tables listed here are the same five that kUsage tests, followed by the
    // partner row itself.
    MasterWrites::moveKey(tr,
                          {{"BUSBILL", "CUSCODE"},
                           {"RKBILL", "CUSCODE"},
                           {"INITMONEY", "CUSCODE"},
                           {"YSYFMONEY", "CUSCODE"},
                           {"SKFKBILL", "CUSCODE"}},
                          {"ZLCUSTOM", "CUSCODE"}, oldCode.trimmed(), newCode.trimmed());
    tr.commit();
    return CodeChange::Changed;
}

void writePinyinCodes(Tdm& dm, const std::vector<std::pair<QString, QString>>& codesAndNames)
{
    // Unlike the other calls here, this one passes the database rather than a transaction, so
    // MasterWrites handles the transaction.
    MasterWrites::writePinyinCodes(dm.db(), QStringLiteral("update zlcustom set imcode=:p1 where cuscode=:p2"),
                                   codesAndNames);
}

} // namespace PartnerRules
