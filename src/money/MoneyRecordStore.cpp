/*
 * Reads and writes money records of every kind in the kind's table, with the kind deciding which
 * columns exist. Each write runs in fb::runRetried with Saved as its only success outcome. replace
 * and remove first call lockedState, which locks the row and answers Missing, Confirmed or
 * Referenced instead of writing. fromRow, asStored and fingerprint bring records into one
 * comparable form, which the posting's Changed check relies on when it compares a freshly read row
 * with a saved fingerprint.
 */
#include "money/MoneyRecordStore.h"

#include "bills/BillStoreOutcome.h"

#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace MoneyRecordStore {

namespace {

using MoneyRecordKinds::Family;

// The record's columns in the kind's table, with their values.
fb::Params values(const MoneyRecordKinds::Kind& kind, const Record& r)
{
    // Every kind has these four columns. Partner columns go to opening and advance kinds, bank
    // columns to advances and income/expenses, and type columns only to SZBILL. Texts are trimmed
    // on writing, matching fromRow's trimming on reading.
    fb::Params p = {{QStringLiteral("DDATE"), r.date},
                    {QStringLiteral("BILLMAN"), r.billMan.trimmed()},
                    {QStringLiteral("BILLMONEY"), r.amount},
                    {QStringLiteral("BILLNOTE"), r.note.trimmed()}};
    if (kind.family != Family::IncomeExpense)
        p.insert(p.end(), {{QStringLiteral("BILLTYPE"), kind.billType},
                           {QStringLiteral("CUSCODE"), r.cusCode.trimmed()},
                           {QStringLiteral("CUSNAME"), r.cusName.trimmed()}});
    if (kind.family != Family::Opening)
        p.insert(p.end(), {{QStringLiteral("BANKCODE"), r.bankCode.trimmed()},
                           {QStringLiteral("BANKNAME"), r.bankName.trimmed()}});
    if (kind.family == Family::IncomeExpense)
        p.insert(p.end(),
                 {{QStringLiteral("SZTYPE"), r.szType.trimmed()}, {QStringLiteral("FEETYPE"), r.feeType.trimmed()}});
    return p;
}

bool referencedIn(fb::Transaction& tr, const QString& billCode)
{
    // An opening record counts as referenced once any SKFKBILL_2 row names it in BUSBILLCODE.
    // FIRST 1 stops at the first match.
    return fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 BILLCODE FROM SKFKBILL_2 WHERE BUSBILLCODE=:c"),
                        {{QStringLiteral("c"), billCode.trimmed()}})
        .has_value();
}

// What stops an edit or a delete, read under the record's lock; Saved when
// nothing does.
Outcome lockedState(fb::Transaction& tr, const MoneyRecordKinds::Kind& kind, const QString& billCode)
{
    // Kinds without confirmation select BILLCODE only to test that the row exists and to take its
    // lock.
    const QString state = kind.confirms() ? QStringLiteral("ISSH") : QStringLiteral("BILLCODE");
    const auto row =
        fb::queryOne(tr, QStringLiteral("SELECT %1 FROM %2 WHERE BILLCODE=:c WITH LOCK").arg(state, kind.table),
                     {{QStringLiteral("c"), billCode}});
    if (!row)
        return Outcome::Missing;
    // The checks run in order: missing, then confirmed, then referenced. Only confirming kinds can
    // be Confirmed and only opening kinds can be Referenced, so at most one of the two applies to
    // a kind. A NULL ISSH counts as unconfirmed.
    if (kind.confirms() && !(*row)[0].isNull() && (*row)[0].toBool())
        return Outcome::Confirmed;
    if (kind.family == Family::Opening && referencedIn(tr, billCode))
        return Outcome::Referenced;
    return Outcome::Saved;
}

} // namespace

Outcome insertNew(fb::Database& db, const MoneyRecordKinds::Kind& kind, const Record& record,
                  const QString& operatorName, const QString& now)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            // Allows one opening amount per partner and side. A second INITMONEY row with the same
            // CUSCODE and BILLTYPE is refused as Duplicate, while a receivable and a payable for
            // the same partner may coexist.
            if (kind.family == Family::Opening
                && fb::queryOne(
                    tr, QStringLiteral("SELECT FIRST 1 CUSCODE FROM INITMONEY WHERE CUSCODE=:c AND BILLTYPE=:t"),
                    {{QStringLiteral("c"), record.cusCode.trimmed()}, {QStringLiteral("t"), kind.billType}}))
                return Outcome::Duplicate;
            fb::Params p = values(kind, record);
            p.push_back({QStringLiteral("BILLCODE"), record.billCode});
            p.push_back({QStringLiteral("OPERMAN"), operatorName});
            p.push_back({QStringLiteral("INPUTDATE"), now});
            p.push_back({QStringLiteral("LASTDATE"), now});
            // New opening rows start with nothing paid. Confirming kinds start unconfirmed with an
            // empty SHMAN.
            if (kind.family == Family::Opening)
                p.push_back({QStringLiteral("GETEDMONEY"), Decimal()});
            else
                p.insert(p.end(), {{QStringLiteral("ISSH"), false}, {QStringLiteral("SHMAN"), QString()}});
            // Each parameter name serves as both the column name and the placeholder, so p's order
            // sets both lists. For example, DDATE becomes column DDATE with the value :DDATE.
            QStringList names, marks;
            for (const auto& [name, value] : p) {
                names << name;
                marks << QLatin1Char(':') + name;
            }
            fb::execute(tr,
                        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(kind.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        p);
            return Outcome::Saved;
        },
        [](Outcome o) { return o == Outcome::Saved; });
}

// BILLCODE and INPUTDATE are not in the SET list, so the code and the original entry time are
// kept. The code only selects the row, through :c, which is added after the SET list is built.
Outcome replace(fb::Database& db, const MoneyRecordKinds::Kind& kind, const Record& record, const QString& operatorName,
                const QString& now)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            const Outcome state = lockedState(tr, kind, record.billCode);
            if (state != Outcome::Saved)
                return state;
            fb::Params p = values(kind, record);
            p.push_back({QStringLiteral("OPERMAN"), operatorName});
            p.push_back({QStringLiteral("LASTDATE"), now});
            QStringList sets;
            for (const auto& [name, value] : p)
                sets << name + QStringLiteral("=:") + name;
            p.push_back({QStringLiteral("c"), record.billCode});
            fb::execute(
                tr,
                QStringLiteral("UPDATE %1 SET %2 WHERE BILLCODE=:c").arg(kind.table, sets.join(QStringLiteral(", "))),
                p);
            return Outcome::Saved;
        },
        [](Outcome o) { return o == Outcome::Saved; });
}

Outcome remove(fb::Database& db, const MoneyRecordKinds::Kind& kind, const QString& billCode)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            // Applies the same locked check as replace, so a confirmed, referenced or vanished
            // record is reported and not deleted.
            const Outcome state = lockedState(tr, kind, billCode);
            if (state != Outcome::Saved)
                return state;
            fb::execute(tr, QStringLiteral("DELETE FROM %1 WHERE BILLCODE=:c").arg(kind.table),
                        {{QStringLiteral("c"), billCode}});
            return Outcome::Saved;
        },
        [](Outcome o) { return o == Outcome::Saved; });
}

std::optional<Record> load(fb::Database& db, const MoneyRecordKinds::Kind& kind, const QString& billCode)
{
    // The read-only transaction is committed right after the single read. The result is nullopt
    // when no row has the code.
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT * FROM %1 WHERE BILLCODE=:c").arg(kind.table),
                                  {{QStringLiteral("c"), billCode}});
    tr.commit();
    if (!row)
        return std::nullopt;
    return fromRow(*row);
}

Record fromRow(const fb::Row& r)
{
    // Columns the row lacks, such as the partner columns of SZBILL, read as empty text. DDATE and
    // BILLMONEY are read without that check, and a NULL amount becomes a default Decimal.
    const auto text = [&](QStringView name) { return r.has(name) ? r[name].toString().trimmed() : QString(); };
    Record out;
    out.billCode = text(u"BILLCODE");
    out.date = r[u"DDATE"].toDate();
    out.billMan = text(u"BILLMAN");
    out.cusCode = text(u"CUSCODE");
    out.cusName = text(u"CUSNAME");
    out.bankCode = text(u"BANKCODE");
    out.bankName = text(u"BANKNAME");
    out.szType = text(u"SZTYPE");
    out.feeType = text(u"FEETYPE");
    out.amount = r[u"BILLMONEY"].isNull() ? Decimal() : r[u"BILLMONEY"].toDecimal();
    out.note = text(u"BILLNOTE");
    return out;
}

// Brings a record entered on screen into the form fromRow would read back: every text is trimmed,
// and the fields the kind's table does not store are emptied. This lets fingerprint(asStored(x))
// match fingerprint(fromRow(row)) for the same data.
Record asStored(const MoneyRecordKinds::Kind& kind, Record r)
{
    for (QString* t : {&r.billCode, &r.billMan, &r.cusCode, &r.cusName, &r.bankCode, &r.bankName, &r.szType,
                       &r.feeType, &r.note})
        *t = t->trimmed();
    if (kind.family == Family::IncomeExpense)
        r.cusCode = r.cusName = QString();
    if (kind.family == Family::Opening)
        r.bankCode = r.bankName = QString();
    if (kind.family != Family::IncomeExpense)
        r.szType = r.feeType = QString();
    return r;
}

QByteArray fingerprint(const Record& r)
{
    // Hashes the code, the date, the eight texts in this order and then the amount. Both sides of
    // a comparison must come from this function.
    BillStore::Fingerprint f;
    f.text(r.billCode).date(r.date);
    for (const QString* t : {&r.billMan, &r.cusCode, &r.cusName, &r.bankCode, &r.bankName, &r.szType, &r.feeType, &r.note})
        f.text(*t);
    return f.number(r.amount).digest();
}

bool referenced(fb::Database& db, const QString& billCode)
{
    // Runs in its own read-only transaction, so it is only an outside check; lockedState repeats
    // it under the record's lock before any edit or delete.
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const bool found = referencedIn(tr, billCode);
    tr.commit();
    return found;
}

} // namespace MoneyRecordStore
