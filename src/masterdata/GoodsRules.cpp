/*
 * Holds the goods writes behind the goods list and dialog, each in one transaction on dm.db().
 * Saving binds a GoodsRecord through recordParams. Deletion and the usage test share kUsage, run
 * over the cleaned code list, and deletion runs it in the same transaction as its deletes. A code
 * change moves the code through MasterWrites::moveKey. The list's batch edits go through setColumn
 * with one parameter set per code.
 */
#include "masterdata/GoodsRules.h"

#include "common/Common.h"
#include "common/Pinyin.h"
#include "data/UnitDm.h"
#include "masterdata/MasterWrites.h"

namespace GoodsRules {
namespace {

// A bill line of any stock or trade bill, or a stock row, keeps goods in use.
const QString kUsage = QStringLiteral(
    "SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM BUSBILL_2 WHERE SPCODE=:code) "
    "OR EXISTS (SELECT 1 FROM RKBILL_2 WHERE SPCODE=:code) OR EXISTS (SELECT 1 FROM PDBILL_2 WHERE SPCODE=:code) "
    "OR EXISTS (SELECT 1 FROM DBBILL_2 WHERE SPCODE=:code) OR EXISTS (SELECT 1 FROM STOCKINFO WHERE SPCODE=:code)");

fb::Params recordParams(const GoodsRecord& g, const QString& operMan)
{
    // NowText() is read once, so INPUTDATE and LASTDATE of a new row are equal. Update binds :code
    // only in its WHERE, so the code never changes there.
    return {{QStringLiteral("code"), g.code},
            {QStringLiteral("sn"), g.sn},
            {QStringLiteral("name"), g.name},
            {QStringLiteral("kg"), g.kg},
            {QStringLiteral("pinpai"), g.pinPai},
            {QStringLiteral("color"), g.color},
            {QStringLiteral("classid"), g.classId},
            {QStringLiteral("dw"), g.dw},
            {QStringLiteral("outprice"), g.outPrice},
            {QStringLiteral("inprice"), g.inPrice},
            {QStringLiteral("hi"), g.hi},
            {QStringLiteral("low"), g.low},
            {QStringLiteral("note"), g.note},
            {QStringLiteral("state"), g.inUse},
            {QStringLiteral("imcode"), g.imCode},
            {QStringLiteral("now"), NowText()},
            {QStringLiteral("operman"), operMan}};
}

void setColumn(Tdm& dm, const QString& sql, const QStringList& codes, const fb::Value& value)
{
    std::vector<fb::Params> batch;
    // Example: codes {"A", "B"} that survive cleanCodes, with value false, give two parameter
    // sets, {value=false, code="A"} and {value=false, code="B"}. Both run as one batch in one
    // transaction.
    for (const QString& code : MasterWrites::cleanCodes(codes))
        batch.push_back({{QStringLiteral("value"), value}, {QStringLiteral("code"), code}});
    fb::Transaction tr(dm.db());
    MasterWrites::executeBatchExact(tr, sql, batch);
    tr.commit();
}

} // namespace

void insert(Tdm& dm, const GoodsRecord& goods, const QString& operMan)
{
    fb::Transaction tr(dm.db());
    fb::execute(
        tr,
        QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPSN, SPNAME, SPKG, SPPINPAI, SPCOLOR, CLASSID, SPDW, "
                       "SPOUTPRICE, SPINPRICE, SPHI, SPLOW, SPNOTE, SPSTATE, INPUTDATE, LASTDATE, OPERMAN, IMCODE) "
                       "VALUES (:code, :sn, :name, :kg, :pinpai, :color, :classid, :dw, :outprice, :inprice, :hi, "
                       ":low, :note, :state, :now, :now, :operman, :imcode)"),
        recordParams(goods, operMan));
    tr.commit();
}

void update(Tdm& dm, const GoodsRecord& goods, const QString& operMan)
{
    fb::Transaction tr(dm.db());
    // Only the ZLSPINFO row count goes to requireOneRow. The STOCKINFO update below is not counted
    // and may touch any number of rows, including none.
    MasterWrites::requireOneRow(fb::execute(
        tr,
        QStringLiteral("UPDATE ZLSPINFO SET SPSN=:sn, SPNAME=:name, SPKG=:kg, SPPINPAI=:pinpai, SPCOLOR=:color, "
                       "CLASSID=:classid, SPDW=:dw, SPOUTPRICE=:outprice, SPINPRICE=:inprice, SPHI=:hi, SPLOW=:low, "
                       "SPNOTE=:note, SPSTATE=:state, LASTDATE=:now, OPERMAN=:operman, IMCODE=:imcode "
                       "WHERE SPCODE=:code"),
        recordParams(goods, operMan)));
    // The stock rows carry their own copy of the descriptive columns.
    fb::execute(tr,
                QStringLiteral("UPDATE STOCKINFO SET SPNAME=:SPNAME, SPKG=:SPKG, SPDW=:SPDW, SPSN=:SPSN, "
                               "SPPINPAI=:SPPINPAI, SPCOLOR=:SPCOLOR WHERE SPCODE=:SPCODE"),
                {{QStringLiteral("SPNAME"), goods.name},
                 {QStringLiteral("SPKG"), goods.kg},
                 {QStringLiteral("SPDW"), goods.dw},
                 {QStringLiteral("SPSN"), goods.sn},
                 {QStringLiteral("SPPINPAI"), goods.pinPai},
                 {QStringLiteral("SPCOLOR"), goods.color},
                 {QStringLiteral("SPCODE"), goods.code}});
    tr.commit();
}

bool inUse(Tdm& dm, const QStringList& codes)
{
    // The transaction is read-only because the test never writes; the commit just ends it.
    fb::Transaction tr(dm.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const bool used = MasterWrites::anyRowFor(tr, kUsage, MasterWrites::cleanCodes(codes));
    tr.commit();
    return used;
}

DeleteResult remove(Tdm& dm, const QStringList& codes)
{
    const QStringList list = MasterWrites::cleanCodes(codes);
    fb::Transaction tr(dm.db());
    // One code in use stops the whole deletion. The early return leaves the transaction
    // uncommitted, with nothing deleted yet.
    if (MasterWrites::anyRowFor(tr, kUsage, list))
        return DeleteResult::InUse;
    std::vector<fb::Params> batch;
    for (const QString& code : list)
        batch.push_back({{QStringLiteral("code"), code}});
    MasterWrites::executeBatchExact(tr, QStringLiteral("DELETE FROM ZLSPINFO WHERE SPCODE=:code"), batch);
    tr.commit();
    return DeleteResult::Deleted;
}

CodeChange changeCode(Tdm& dm, const QString& oldCode, const QString& newCode)
{
    fb::Transaction tr(dm.db());
    // The new code is trimmed for this lookup, as it is for the move below. If newCode equals
    // oldCode, the old row itself matches and the result is CodeTaken.
    if (fb::queryOne(tr, QStringLiteral("SELECT SPCODE FROM ZLSPINFO WHERE SPCODE=:code"),
                     {{QStringLiteral("code"), newCode.trimmed()}}))
        return CodeChange::CodeTaken;
    // The bill line tables and STOCKINFO are passed as the referring columns, and ZLSPINFO as the
    // row that owns the code, all inside this one transaction.
    MasterWrites::moveKey(tr,
                          {{"BUSBILL_2", "SPCODE"},
                           {"RKBILL_2", "SPCODE"},
                           {"DBBILL_2", "SPCODE"},
                           {"PDBILL_2", "SPCODE"},
                           {"STOCKINFO", "SPCODE"}},
                          {"ZLSPINFO", "SPCODE"}, oldCode.trimmed(), newCode.trimmed());
    tr.commit();
    return CodeChange::Changed;
}

void setState(Tdm& dm, const QStringList& codes, bool inUse)
{
    // The four batch setters differ only in the column they write and the type of the bound value:
    // bool, Decimal or int.
    setColumn(dm, QStringLiteral("UPDATE ZLSPINFO SET SPSTATE=:value WHERE SPCODE=:code"), codes, inUse);
}

void setUpperLimit(Tdm& dm, const QStringList& codes, const Decimal& limit)
{
    setColumn(dm, QStringLiteral("UPDATE ZLSPINFO SET SPHI=:value WHERE SPCODE=:code"), codes, limit);
}

void setLowerLimit(Tdm& dm, const QStringList& codes, const Decimal& limit)
{
    setColumn(dm, QStringLiteral("UPDATE ZLSPINFO SET SPLOW=:value WHERE SPCODE=:code"), codes, limit);
}

void setClass(Tdm& dm, const QStringList& codes, int classId)
{
    setColumn(dm, QStringLiteral("UPDATE ZLSPINFO SET CLASSID=:value WHERE SPCODE=:code"), codes, classId);
}

void writePinyinCodes(Tdm& dm, const std::vector<std::pair<QString, QString>>& codesAndNames)
{
    // :p1 takes the new IMCODE and :p2 picks the goods row by SPCODE, the same shape as the
    // employee statement.
    MasterWrites::writePinyinCodes(dm.db(), QStringLiteral("update zlspinfo set imcode=:p1 where spcode=:p2"),
                                   codesAndNames);
}

} // namespace GoodsRules
