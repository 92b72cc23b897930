/*
 * Writes, reads, fingerprints and deletes BUSBILL trade bills together with their BUSBILL_2 lines,
 * each operation in one transaction. insertNew and replace write the header first and then the
 * whole batch of lines. replace first locks the header, refuses a missing or confirmed bill, and
 * deletes the old lines before rewriting them. read serves both load, which uses a read-only
 * snapshot, and TradeBillPosting, which asks for the lock. fingerprint covers the fields read
 * fills, so what the screen saved can be compared with what is stored when the bill is confirmed.
 * remove locks the header, refuses a confirmed bill and deletes the lines before the header.
 */
#include "bills/TradeBillStore.h"

#include "data/fb/Error.h"
#include "data/fb/NarrowRead.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace TradeBillStore {

namespace {

// Parameters are named :P1 to :p17, and the batch in insertLines uses the same names, P1 in
// capitals, so the two must change together.
const QString kInsertLine = QStringLiteral(
    "INSERT INTO BUSBILL_2(BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR,SPPRICE, SPQTY, JK, JKPRICE, "
    "SPMONEY, SPNOTE, SPINPRICE, SPINMONEY, SH)VALUES(:P1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, :p12, "
    ":p13, :p14, :p15, :p16, :p17)");

// One parameter set serves both the INSERT in insertNew and the UPDATE in replace. operatorName
// fills OPERMAN; now fills INPUTDATE and LASTDATE on insert and only LASTDATE on update.
fb::Params headerParams(const Header& h, const QString& operatorName, const QString& now)
{
    return {{QStringLiteral("code"), h.billCode},
            {QStringLiteral("ddate"), h.date},
            {QStringLiteral("man"), h.billMan},
            {QStringLiteral("cuscode"), h.cusCode},
            {QStringLiteral("cusname"), h.cusName},
            {QStringLiteral("addr"), h.cusAddr},
            {QStringLiteral("phone"), h.cusPhone},
            {QStringLiteral("cusman"), h.cusMan},
            {QStringLiteral("dbill"), h.dBillCode},
            {QStringLiteral("money"), h.billMoney},
            {QStringLiteral("qty"), h.billQty},
            {QStringLiteral("ys"), h.ysMoney},
            {QStringLiteral("note"), h.billNote},
            {QStringLiteral("oper"), operatorName},
            {QStringLiteral("now"), now},
            {QStringLiteral("fp"), h.fpCode},
            {QStringLiteral("mtype"), h.moneyType},
            {QStringLiteral("shtype"), h.shType},
            {QStringLiteral("wl"), h.wlMoney},
            {QStringLiteral("btype"), h.billType},
            {QStringLiteral("mybill"), h.myBillCode},
            {QStringLiteral("car"), h.carNo},
            {QStringLiteral("ck"), h.ckName},
            {QStringLiteral("yh"), h.yhMoney}};
}

// Writes the lines; true when every one was written.
bool insertLines(fb::Transaction& tr, const QString& billCode, const std::vector<BillLines::TradeLine>& lines)
{
    // A bill with no lines counts as not written, so insertNew and replace give NotSaved for it.
    if (lines.empty())
        return false;
    std::vector<fb::Params> batch;
    batch.reserve(lines.size());
    for (const BillLines::TradeLine& l : lines)
        batch.push_back({{QStringLiteral("P1"), billCode},
                         {QStringLiteral("p2"), l.code},
                         {QStringLiteral("p3"), l.name},
                         {QStringLiteral("p4"), l.spec},
                         {QStringLiteral("p5"), l.unit},
                         {QStringLiteral("p6"), l.barcode},
                         {QStringLiteral("p7"), l.brand},
                         {QStringLiteral("p8"), l.colour},
                         {QStringLiteral("p9"), l.price},
                         {QStringLiteral("p10"), l.qty},
                         {QStringLiteral("p11"), l.discount},
                         {QStringLiteral("p12"), l.jkPrice},
                         {QStringLiteral("p13"), l.money},
                         {QStringLiteral("p14"), l.note},
                         {QStringLiteral("p15"), l.cost},
                         {QStringLiteral("p16"), l.costMoney},
                         {QStringLiteral("p17"), l.sh}});
    // True only when the batch reports one written row per line. For example, 3 lines with a count
    // of 2 give false.
    return fb::kept(tr.database(), kInsertLine).executeBatch(tr, batch) == static_cast<qint64>(lines.size());
}

template <typename Work>
Outcome withRetries(fb::Database& db, Work work)
{
    // Saved is the outcome the retry runner is told marks success; the last flag here is false,
    // while TradeBillPosting passes true.
    return fb::runRetried(
        db, work, [](Outcome o) { return o == Outcome::Saved; }, false);
}

} // namespace

Outcome insertNew(fb::Database& db, const Header& header, const std::vector<BillLines::TradeLine>& lines,
                  const QString& operatorName, const QString& now)
{
    return withRetries(db, [&](fb::Transaction& tr) {
        // A new bill starts unconfirmed and unsettled: GETEDMONEY is 0, ISSH, ISPRINT and ISOVER
        // are FALSE, and SHMAN is empty. INPUTDATE and LASTDATE both take now.
        fb::executeKept(
            tr,
            QStringLiteral(
                "INSERT INTO BUSBILL (BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSMAN, "
                "DBILLCODE, BILLMONEY, BILLQTY, YSMONEY, GETEDMONEY, BILLNOTE, ISSH, ISPRINT, OPERMAN, "
                "INPUTDATE, LASTDATE, FPCODE, SHMAN, MONEYTYPE, SHTYPE, WLMONEY, BILLTYPE, ISOVER, "
                "MYBILLCODE, CARNO, CKNAME, YHMONEY) VALUES (:code, :ddate, :man, :cuscode, :cusname, :addr, "
                ":phone, :cusman, :dbill, :money, :qty, :ys, 0, :note, FALSE, FALSE, :oper, :now, :now, :fp, "
                "'', :mtype, :shtype, :wl, :btype, FALSE, :mybill, :car, :ck, :yh)"),
            headerParams(header, operatorName, now));
        // NotSaved comes back when the lines are empty or not every line was written, after the
        // header insert has run in this transaction.
        return insertLines(tr, header.billCode, lines) ? Outcome::Saved : Outcome::NotSaved;
    });
}

Outcome replace(fb::Database& db, const Header& header, const std::vector<BillLines::TradeLine>& lines,
                const QString& operatorName, const QString& now)
{
    return withRetries(db, [&](fb::Transaction& tr) {
        // WITH LOCK holds the header row for the rest of the transaction, so a confirm from
        // another workstation cannot fall between this check and the rewrite.
        const auto stored = fb::queryOneKept(tr, QStringLiteral("SELECT ISSH FROM BUSBILL WHERE BILLCODE=:c WITH LOCK"),
                                             {{QStringLiteral("c"), header.billCode}});
        if (!stored)
            return Outcome::Missing;
        // A null ISSH counts as unconfirmed, the same rule read and remove use.
        if (!(*stored)[0].isNull() && (*stored)[0].toBool())
            return Outcome::Confirmed;
        // Also puts ISSH and ISOVER back to FALSE, and leaves INPUTDATE, GETEDMONEY, ISPRINT and
        // SHMAN as stored.
        fb::executeKept(
            tr,
            QStringLiteral("UPDATE BUSBILL SET DDATE=:ddate, BILLMAN=:man, CUSCODE=:cuscode, CUSNAME=:cusname, "
                           "CUSADDR=:addr, CUSPHONE=:phone, CUSMAN=:cusman, DBILLCODE=:dbill, BILLMONEY=:money, "
                           "BILLQTY=:qty, YSMONEY=:ys, BILLNOTE=:note, ISSH=FALSE, OPERMAN=:oper, LASTDATE=:now, "
                           "FPCODE=:fp, MONEYTYPE=:mtype, SHTYPE=:shtype, WLMONEY=:wl, BILLTYPE=:btype, ISOVER=FALSE, "
                           "MYBILLCODE=:mybill, CARNO=:car, CKNAME=:ck, YHMONEY=:yh WHERE BILLCODE=:code"),
            headerParams(header, operatorName, now));
        // All old lines are dropped and the new ones inserted, so the stored SH values are exactly
        // those of the new lines.
        fb::executeKept(tr, QStringLiteral("DELETE FROM BUSBILL_2 WHERE BILLCODE=:c"),
                        {{QStringLiteral("c"), header.billCode}});
        return insertLines(tr, header.billCode, lines) ? Outcome::Saved : Outcome::NotSaved;
    });
}

// A read-only snapshot keeps the header and the lines consistent with each other even if another
// workstation saves between the two queries.
std::optional<Bill> load(fb::Database& db, const QString& billCode)
{
    // One snapshot for the header and the lines, however many answers they take.
    fb::Transaction tr(db,
                       fb::TransactionOptions().setAccess(fb::Access::ReadOnly).setIsolation(fb::Isolation::Snapshot));
    // Reads without a lock; load only shows the bill, while posting reads through read with lock
    // set.
    auto bill = read(tr, billCode, false);
    tr.commit();
    return bill;
}

std::optional<Bill> read(fb::Transaction& tr, const QString& billCode, bool lock)
{
    // The wide text columns cut, so the header comes in one answer over a slow link.
    static const QStringList texts = {
        QStringLiteral("BILLCODE"), QStringLiteral("BILLTYPE"),  QStringLiteral("MYBILLCODE"), QStringLiteral("CUSCODE"),
        QStringLiteral("CUSNAME"),  QStringLiteral("CUSADDR"),   QStringLiteral("CUSPHONE"),   QStringLiteral("CUSMAN"),
        QStringLiteral("BILLMAN"),  QStringLiteral("CKNAME"),    QStringLiteral("MONEYTYPE"),  QStringLiteral("SHTYPE"),
        QStringLiteral("CARNO"),    QStringLiteral("DBILLCODE"), QStringLiteral("FPCODE"),     QStringLiteral("BILLNOTE")};
    static const QStringList others = {QStringLiteral("DDATE"),     QStringLiteral("WLMONEY"), QStringLiteral("BILLQTY"),
                                       QStringLiteral("BILLMONEY"), QStringLiteral("YHMONEY"), QStringLiteral("YSMONEY"),
                                       QStringLiteral("ISSH")};
    // The two selects differ only in WITH LOCK, and both are built once; the same texts list names
    // the columns the narrow read cuts.
    static const fb::NarrowSelect plain{texts + others, texts, QStringLiteral("FROM BUSBILL WHERE BILLCODE=:sCode")};
    static const fb::NarrowSelect locked{texts + others, texts,
                                         QStringLiteral("FROM BUSBILL WHERE BILLCODE=:sCode WITH LOCK")};
    const std::vector<fb::Row> rows = fb::queryNarrow(tr, lock ? locked : plain, {{QStringLiteral("sCode"), billCode}});
    // No header row means no bill, and the lines are not queried.
    if (rows.empty())
        return std::nullopt;
    const fb::Row* row = &rows.front();
    const auto text = [](const fb::Row& r, QStringView name) { return r[name].toString(); };
    const auto number = [](const fb::Row& r, QStringView name) {
        // A null amount becomes a default Decimal rather than failing.
        return r[name].isNull() ? Decimal() : r[name].toDecimal();
    };
    Bill bill;
    Header& h = bill.header;
    const fb::Row& r = *row;
    h.billCode = text(r, u"BILLCODE");
    h.billType = text(r, u"BILLTYPE");
    h.date = r[u"DDATE"].toDate();
    h.myBillCode = text(r, u"MYBILLCODE");
    h.cusCode = text(r, u"CUSCODE");
    h.cusName = text(r, u"CUSNAME");
    h.cusAddr = text(r, u"CUSADDR");
    h.cusPhone = text(r, u"CUSPHONE");
    h.cusMan = text(r, u"CUSMAN");
    h.billMan = text(r, u"BILLMAN");
    h.ckName = text(r, u"CKNAME");
    h.moneyType = text(r, u"MONEYTYPE");
    h.shType = text(r, u"SHTYPE");
    h.carNo = text(r, u"CARNO");
    h.dBillCode = text(r, u"DBILLCODE");
    h.fpCode = text(r, u"FPCODE");
    h.billNote = text(r, u"BILLNOTE");
    h.wlMoney = number(r, u"WLMONEY");
    h.billQty = number(r, u"BILLQTY");
    h.billMoney = number(r, u"BILLMONEY");
    h.yhMoney = number(r, u"YHMONEY");
    h.ysMoney = number(r, u"YSMONEY");
    // A null ISSH reads as not confirmed.
    bill.confirmed = !r[u"ISSH"].isNull() && r[u"ISSH"].toBool();

    static const fb::NarrowSelect lines{
        {QStringLiteral("SH"), QStringLiteral("SPCODE"), QStringLiteral("SPNAME"), QStringLiteral("SPKG"),
         QStringLiteral("SPDW"), QStringLiteral("SPSN"), QStringLiteral("SPPINPAI"), QStringLiteral("SPCOLOR"),
         QStringLiteral("SPPRICE"), QStringLiteral("SPQTY"), QStringLiteral("JK"), QStringLiteral("JKPRICE"),
         QStringLiteral("SPMONEY"), QStringLiteral("SPNOTE"), QStringLiteral("SPINPRICE"), QStringLiteral("SPINMONEY")},
        {QStringLiteral("SPCODE"), QStringLiteral("SPNAME"), QStringLiteral("SPKG"), QStringLiteral("SPDW"),
         QStringLiteral("SPSN"), QStringLiteral("SPPINPAI"), QStringLiteral("SPCOLOR"), QStringLiteral("SPNOTE")},
        QStringLiteral("FROM BUSBILL_2 WHERE BillCode=:sCode ORDER BY SH ASC")};
    for (const fb::Row& l : fb::queryNarrow(tr, lines, {{QStringLiteral("sCode"), billCode}})) {
        BillLines::TradeLine line;
        // SH is read as an integer and narrowed to int for the line.
        line.sh = static_cast<int>(l[u"SH"].toInt());
        line.code = text(l, u"SPCODE");
        line.name = text(l, u"SPNAME");
        line.spec = text(l, u"SPKG");
        line.unit = text(l, u"SPDW");
        line.barcode = text(l, u"SPSN");
        line.brand = text(l, u"SPPINPAI");
        line.colour = text(l, u"SPCOLOR");
        line.price = number(l, u"SPPRICE");
        line.qty = number(l, u"SPQTY");
        line.discount = number(l, u"JK");
        line.jkPrice = number(l, u"JKPRICE");
        line.money = number(l, u"SPMONEY");
        line.note = text(l, u"SPNOTE");
        line.cost = number(l, u"SPINPRICE");
        line.costMoney = number(l, u"SPINMONEY");
        bill.lines.push_back(line);
    }
    return bill;
}


// Covers every header and line field that read fills, including each line's SH, but not the
// confirmed flag. A bill therefore matches as long as its content is unchanged, whatever its
// state.
QByteArray fingerprint(const Header& h, const std::vector<BillLines::TradeLine>& lines)
{
    BillStore::Fingerprint f;
    f.text(h.billCode).text(h.billType).date(h.date).text(h.myBillCode);
    for (const QString* t : {&h.cusCode, &h.cusName, &h.cusAddr, &h.cusPhone, &h.cusMan, &h.billMan, &h.ckName,
                             &h.moneyType, &h.shType, &h.carNo, &h.dBillCode, &h.fpCode, &h.billNote})
        f.text(*t);
    for (const Decimal* d : {&h.wlMoney, &h.billQty, &h.billMoney, &h.yhMoney, &h.ysMoney})
        f.number(*d);
    // Each line is digested separately, in the order given, and the list of those digests is added
    // to the header's digest.
    std::vector<QByteArray> each;
    each.reserve(lines.size());
    for (const BillLines::TradeLine& l : lines) {
        BillStore::Fingerprint one;
        one.integer(l.sh);
        for (const QString* t : {&l.code, &l.name, &l.spec, &l.unit, &l.barcode, &l.brand, &l.colour, &l.note})
            one.text(*t);
        for (const Decimal* d : {&l.price, &l.qty, &l.discount, &l.jkPrice, &l.money, &l.cost, &l.costMoney})
            one.number(*d);
        each.push_back(one.bytes());
    }
    return f.lines(std::move(each)).digest();
}

Removal remove(fb::Database& db, const QString& billCode)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            const fb::Params code{{QStringLiteral("c"), billCode}};
            // Locks the header so a confirm cannot run between this check and the deletes.
            const auto stored =
                fb::queryOne(tr, QStringLiteral("SELECT ISSH FROM BUSBILL WHERE BILLCODE=:c WITH LOCK"), code);
            // Only a stored, non-null, true ISSH blocks the removal.
            if (stored && !(*stored)[0].isNull() && (*stored)[0].toBool())
                return Removal::Confirmed;
            // The lines are deleted even when no header exists, so any lines left under that code
            // are cleared too.
            fb::execute(tr, QStringLiteral("DELETE FROM BUSBILL_2 WHERE BILLCODE=:c"), code);
            fb::execute(tr, QStringLiteral("DELETE FROM BUSBILL WHERE BILLCODE=:c"), code);
            // A missing header is not an error: the deletes still run and the result is Missing.
            return stored ? Removal::Removed : Removal::Missing;
        },
        [](Removal r) { return r != Removal::Confirmed; });
}

} // namespace TradeBillStore
