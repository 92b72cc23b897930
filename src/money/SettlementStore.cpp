/*
 * Stores a receipt or payment as one SKFKBILL header plus SKFKBILL_2 lines, with each write inside
 * fb::runRetried. A predicate tells runRetried which outcome counts as success. replace and remove
 * first lock the header row through lockedState, so a receipt confirmed elsewhere is refused
 * rather than overwritten. read builds the Bill that posting and the screens use. fingerprint
 * condenses a header and its lines, so that a later confirmation can check the stored receipt
 * against what a screen saved.
 */
#include "money/SettlementStore.h"

#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace SettlementStore {

namespace {

// SH comes from each line as given, not renumbered here; read orders the lines by it.
const QString kInsertLine = QStringLiteral(
    "INSERT INTO SKFKBILL_2(BILLCODE, BUSBILLCODE, BILLTYPE, GETEDMONEY, GETNOTE, SH) VALUES(:c, :d, :t, :m, :n, :sh)");

// Shared by insertNew and replace, which both add :oper and :now. :type comes from the kind, not
// from the header.
fb::Params headerParams(const Settlements::Kind& kind, const Header& h)
{
    return {{QStringLiteral("code"), h.billCode},   {QStringLiteral("adv"), h.fromAdvance},
            {QStringLiteral("mine"), h.myBillCode}, {QStringLiteral("type"), kind.billType},
            {QStringLiteral("ddate"), h.date},      {QStringLiteral("man"), h.billMan},
            {QStringLiteral("cus"), h.cusCode},     {QStringLiteral("cusname"), h.cusName},
            {QStringLiteral("bank"), h.bankCode},   {QStringLiteral("bankname"), h.bankName},
            {QStringLiteral("note"), h.billNote},   {QStringLiteral("money"), h.billMoney}};
}

bool insertLines(fb::Transaction& tr, const QString& billCode, const std::vector<Line>& lines)
{
    // A receipt with no lines is reported as NotSaved by both insertNew and replace.
    if (lines.empty())
        return false;
    std::vector<fb::Params> batch;
    for (const Line& l : lines)
        batch.push_back({{QStringLiteral("c"), billCode},
                         {QStringLiteral("d"), l.document.trimmed()},
                         {QStringLiteral("t"), l.typeText.trimmed()},
                         {QStringLiteral("m"), l.amount},
                         {QStringLiteral("n"), l.note.trimmed()},
                         {QStringLiteral("sh"), l.sh}});
    // One inserted row is needed per line; any shortfall gives false, and with it NotSaved.
    return fb::kept(tr.database(), kInsertLine).executeBatch(tr, batch) == static_cast<qint64>(lines.size());
}

// The lock holds until the transaction ends. nullopt means there is no such receipt, and a NULL
// ISSH counts as not confirmed.
std::optional<bool> lockedState(fb::Transaction& tr, const QString& billCode)
{
    const auto row = fb::queryOneKept(tr, QStringLiteral("SELECT ISSH FROM SKFKBILL WHERE BILLCODE=:c WITH LOCK"),
                                      {{QStringLiteral("c"), billCode}});
    if (!row)
        return std::nullopt;
    return !(*row)[0].isNull() && (*row)[0].toBool();
}

template <typename Work>
Outcome withRetries(fb::Database& db, Work work)
{
    // Only Saved is passed back to runRetried as success.
    return fb::runRetried(
        db, work, [](Outcome o) { return o == Outcome::Saved; }, false);
}

} // namespace

Outcome insertNew(fb::Database& db, const Settlements::Kind& kind, const Header& header, const std::vector<Line>& lines,
                  const QString& operatorName, const QString& now)
{
    return withRetries(db, [&](fb::Transaction& tr) {
        fb::Params p = headerParams(kind, header);
        p.push_back({QStringLiteral("oper"), operatorName});
        p.push_back({QStringLiteral("now"), now});
        // A new receipt always starts unconfirmed with an empty SHMAN, and INPUTDATE and LASTDATE
        // both take `now`.
        fb::executeKept(tr,
                        QStringLiteral("INSERT INTO SKFKBILL (BILLCODE, YSYF, MYBILLCODE, BILLTYPE, DDATE, BILLMAN, "
                                       "CUSCODE, CUSNAME, BANKCODE, BANKNAME, BILLNOTE, BILLMONEY, OPERMAN, INPUTDATE, "
                                       "LASTDATE, ISSH, SHMAN) VALUES (:code, :adv, :mine, :type, :ddate, :man, :cus, "
                                       ":cusname, :bank, :bankname, :note, :money, :oper, :now, :now, FALSE, '')"),
                        p);
        return insertLines(tr, header.billCode, lines) ? Outcome::Saved : Outcome::NotSaved;
    });
}

Outcome replace(fb::Database& db, const Settlements::Kind& kind, const Header& header, const std::vector<Line>& lines,
                const QString& operatorName, const QString& now)
{
    return withRetries(db, [&](fb::Transaction& tr) {
        // The header is locked before anything is written. A receipt confirmed elsewhere since the
        // screen loaded it ends as Confirmed, and one deleted meanwhile ends as Missing, with
        // nothing changed.
        const auto confirmed = lockedState(tr, header.billCode);
        if (!confirmed)
            return Outcome::Missing;
        if (*confirmed)
            return Outcome::Confirmed;
        fb::Params p = headerParams(kind, header);
        p.push_back({QStringLiteral("oper"), operatorName});
        p.push_back({QStringLiteral("now"), now});
        // INPUTDATE keeps its first value; only LASTDATE moves.
        fb::executeKept(tr,
                        QStringLiteral("UPDATE SKFKBILL SET YSYF=:adv, MYBILLCODE=:mine, BILLTYPE=:type, DDATE=:ddate, "
                                       "BILLMAN=:man, CUSCODE=:cus, CUSNAME=:cusname, BANKCODE=:bank, "
                                       "BANKNAME=:bankname, BILLNOTE=:note, BILLMONEY=:money, OPERMAN=:oper, "
                                       "LASTDATE=:now, ISSH=FALSE WHERE BILLCODE=:code"),
                        p);
        // The lines are replaced wholesale: every old line is deleted and the new set inserted, so
        // lines dropped on screen disappear.
        fb::executeKept(tr, QStringLiteral("DELETE FROM SKFKBILL_2 WHERE BILLCODE=:c"),
                        {{QStringLiteral("c"), header.billCode}});
        return insertLines(tr, header.billCode, lines) ? Outcome::Saved : Outcome::NotSaved;
    });
}

std::optional<Bill> load(fb::Database& db, const QString& billCode)
{
    // A read-only snapshot gives the header query and the lines query one consistent view, even if
    // another workstation saves in between.
    fb::Transaction tr(db,
                       fb::TransactionOptions().setAccess(fb::Access::ReadOnly).setIsolation(fb::Isolation::Snapshot));
    auto bill = read(tr, billCode, false);
    tr.commit();
    return bill;
}

std::optional<Bill> read(fb::Transaction& tr, const QString& billCode, bool lock)
{
    // With `lock`, the header row stays locked until the caller's transaction ends.
    // SettlementPosting relies on this so that two confirmations of one receipt run one after the
    // other.
    const auto row = fb::queryOneKept(tr,
                                      lock ? QStringLiteral("SELECT * FROM SKFKBILL WHERE BILLCODE=:c WITH LOCK")
                                           : QStringLiteral("SELECT FIRST 1 * FROM SKFKBILL WHERE BILLCODE=:c"),
                                      {{QStringLiteral("c"), billCode}});
    if (!row)
        return std::nullopt;
    const fb::Row& r = *row;
    const auto text = [&](QStringView name) { return r[name].toString(); };
    Bill bill;
    Header& h = bill.header;
    h.billCode = text(u"BILLCODE");
    h.date = r[u"DDATE"].toDate();
    h.myBillCode = text(u"MYBILLCODE");
    h.billMan = text(u"BILLMAN");
    h.cusCode = text(u"CUSCODE");
    h.cusName = text(u"CUSNAME");
    h.bankCode = text(u"BANKCODE");
    h.bankName = text(u"BANKNAME");
    h.billNote = text(u"BILLNOTE");
    // NULL money, type and flags read as zero or false. A type of 0 matches neither kind (receipts
    // are 1, payments 2).
    h.billMoney = r[u"BILLMONEY"].isNull() ? Decimal() : r[u"BILLMONEY"].toDecimal();
    h.fromAdvance = !r[u"YSYF"].isNull() && r[u"YSYF"].toBool();
    bill.billType = r[u"BILLTYPE"].isNull() ? 0 : static_cast<int>(r[u"BILLTYPE"].toInt());
    bill.confirmed = !r[u"ISSH"].isNull() && r[u"ISSH"].toBool();
    for (const fb::Row& l : fb::queryKept(tr,
                                          QStringLiteral("SELECT SH, BUSBILLCODE, BILLTYPE, GETEDMONEY, GETNOTE FROM "
                                                         "SKFKBILL_2 WHERE BILLCODE=:c ORDER BY SH"),
                                          {{QStringLiteral("c"), billCode}}))
        bill.lines.push_back({l[0].isNull() ? 0 : static_cast<int>(l[0].toInt()), l[1].toString(), l[2].toString(),
                              l[3].isNull() ? Decimal() : l[3].toDecimal(), l[4].toString()});
    return bill;
}

QByteArray fingerprint(const Settlements::Kind& kind, const Header& h, const std::vector<Line>& lines)
{
    BillStore::Fingerprint f;
    // The kind's bill type is included, so the same header and lines give different fingerprints
    // as a receipt and as a payment.
    f.integer(kind.billType).text(h.billCode).date(h.date);
    for (const QString* t : {&h.myBillCode, &h.billMan, &h.cusCode, &h.cusName, &h.bankCode, &h.bankName, &h.billNote})
        f.text(*t);
    f.number(h.billMoney).flag(h.fromAdvance);
    std::vector<QByteArray> each;
    each.reserve(lines.size());
    // Each line is fingerprinted on its own, in the order the lines are given, and the list is
    // then added to the header's fingerprint.
    for (const Line& l : lines) {
        BillStore::Fingerprint one;
        one.integer(l.sh).text(l.document).text(l.typeText).number(l.amount).text(l.note);
        each.push_back(one.bytes());
    }
    return f.lines(std::move(each)).digest();
}

Removal remove(fb::Database& db, const QString& billCode)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            // A confirmed receipt is left untouched. Otherwise the lines and then the header are
            // deleted; if there was no header, both deletes still run and the result is Missing.
            const auto confirmed = lockedState(tr, billCode);
            if (confirmed && *confirmed)
                return Removal::Confirmed;
            const fb::Params code{{QStringLiteral("c"), billCode}};
            fb::execute(tr, QStringLiteral("DELETE FROM SKFKBILL_2 WHERE BILLCODE=:c"), code);
            fb::execute(tr, QStringLiteral("DELETE FROM SKFKBILL WHERE BILLCODE=:c"), code);
            return confirmed ? Removal::Removed : Removal::Missing;
        },
        [](Removal r) { return r != Removal::Confirmed; });
}

} // namespace SettlementStore
