/*
 * Stores and reads stock bills as one header row in kind.headTable and its lines in
 * kind.lineTable, linked by BILLCODE. headerColumns() ties each column name to a Header member
 * through a pointer-to-member, and headerParams, read and fingerprint all walk that same list, so
 * one column added there is written, read and fingerprinted alike. lineColumns() sets one order
 * for the line columns, which insertLines and read both follow. insertNew, replace and remove run
 * inside fb::runRetried. replace and remove first read ISSH under a lock and write nothing to a
 * confirmed bill. load reads through read() in one read-only snapshot.
 */
#include "bills/StockBillStore.h"

#include "data/fb/NarrowRead.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace StockBillStore {

namespace {

using BillLines::StockLine;

// A header column and where the header keeps it.
struct Column {
    const char* name;
    // Set for a text column; an amount column leaves it nullptr and sets `amount` instead, which
    // is how every walk of the list picks the member.
    QString Header::*text = nullptr;
    Decimal Header::*amount = nullptr;
};

// The columns of each header table these screens write.
std::vector<Column> headerColumns(const QString& table)
{
    // Every table gets these three; the branches below add the rest, so PDBILL ends with 4 columns
    // and RKBILL with 3 + 7 + 2 = 12.
    std::vector<Column> c = {
        {"BILLMAN", &Header::billMan}, {"BILLNOTE", &Header::billNote}, {"MYBILLCODE", &Header::myBillCode}};
    if (table == u"RKBILL")
        c.insert(c.end(), {{"CUSCODE", &Header::cusCode},
                           {"CUSNAME", &Header::cusName},
                           {"CUSPHONE", &Header::cusPhone},
                           {"CUSADDR", &Header::cusAddr},
                           {"CUSMAN", &Header::cusMan},
                           {"INOUTTYPE", &Header::inOutType},
                           {"CKNAME", &Header::ckName}});
    else if (table == u"DBBILL")
        c.insert(c.end(), {{"OUTCK", &Header::outCk}, {"INCK", &Header::inCk}});
    else
        c.push_back({"CKNAME", &Header::ckName});
    // Only PDBILL carries no quantity or money totals.
    if (table != u"PDBILL")
        c.insert(c.end(), {{"BILLQTY", nullptr, &Header::billQty}, {"BILLMONEY", nullptr, &Header::billMoney}});
    return c;
}

// The line columns of each line table, in the order of lineValues().
QStringList lineColumns(const BillKinds::Kind& kind)
{
    // BILLCODE comes first so insertLines can put the bill number at index 0; read drops it
    // because it is the filter.
    QStringList c = {QStringLiteral("BILLCODE"), QStringLiteral("SPCODE"), QStringLiteral("SPNAME"),
                     QStringLiteral("SPKG"),     QStringLiteral("SPDW"),   QStringLiteral("SPSN"),
                     QStringLiteral("SPPINPAI"), QStringLiteral("SPCOLOR")};
    // Count layout keeps book, counted and difference quantities; other layouts keep price,
    // quantity and money. Both give 13 columns, the length of the values array in insertLines.
    if (kind.layout == BillKinds::Layout::Count)
        c << QStringLiteral("SPSYSQTY") << QStringLiteral("SPPDQTY") << QStringLiteral("SPQTY");
    else
        c << QStringLiteral("SPPRICE") << QStringLiteral("SPQTY") << QStringLiteral("SPMONEY");
    c << QStringLiteral("SPNOTE") << QStringLiteral("SH");
    return c;
}

// BILLCODE and DDATE lead, then one parameter per header column read through its member pointer;
// each name serves as both column name and placeholder name.
fb::Params headerParams(const BillKinds::Kind& kind, const Header& h)
{
    fb::Params p = {{QStringLiteral("BILLCODE"), h.billCode}, {QStringLiteral("DDATE"), h.date}};
    for (const Column& c : headerColumns(kind.headTable)) {
        const QString name = QString::fromLatin1(c.name);
        if (c.text)
            p.push_back({name, h.*c.text});
        else
            p.push_back({name, h.*c.amount});
    }
    return p;
}

// With prefix ":" the same params give the placeholder list in the same order, e.g. "BILLCODE,
// DDATE" and ":BILLCODE, :DDATE".
QString namesOf(const fb::Params& p, const QString& prefix = QString())
{
    QStringList names;
    for (const auto& [name, value] : p)
        names << prefix + name;
    return names.join(QStringLiteral(", "));
}

bool insertLines(fb::Transaction& tr, const BillKinds::Kind& kind, const QString& billCode,
                 const std::vector<StockLine>& lines)
{
    // A bill with no lines is refused here, so insertNew and replace report NotSaved for it.
    if (lines.empty())
        return false;
    const bool count = kind.layout == BillKinds::Layout::Count;
    const QStringList columns = lineColumns(kind);
    std::vector<fb::Params> batch;
    batch.reserve(lines.size());
    for (const StockLine& l : lines) {
        // The order must match lineColumns() entry by entry; the loop below pairs them by index,
        // and the last three values switch with the layout just as the columns do.
        const fb::Value values[] = {billCode,
                                    l.code,
                                    l.name,
                                    l.spec,
                                    l.unit,
                                    l.barcode,
                                    l.brand,
                                    l.colour,
                                    count ? fb::Value(l.book) : fb::Value(l.price),
                                    count ? fb::Value(l.counted) : fb::Value(l.qty),
                                    count ? fb::Value(l.qty) : fb::Value(l.money),
                                    l.note,
                                    l.sh};
        fb::Params row;
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.push_back({columns.at(i), values[i]});
        batch.push_back(std::move(row));
    }
    QStringList marks;
    for (const QString& c : columns)
        marks << QLatin1Char(':') + c;
    // Placeholders share the column names, e.g. ":SPCODE" for SPCODE.
    const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(kind.lineTable, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Saved only when the batch reports one row per line; any other count makes the caller return
    // NotSaved.
    return fb::kept(tr.database(), sql).executeBatch(tr, batch) == static_cast<qint64>(lines.size());
}

// The stored state of a bill, read under a lock; nullopt when it is missing.
std::optional<bool> lockedState(fb::Transaction& tr, const BillKinds::Kind& kind, const QString& billCode)
{
    // WITH LOCK holds the header row for the rest of tr, so a concurrent confirm or save of the
    // same bill waits until this transaction ends.
    const auto row = fb::queryOneKept(
        tr, QStringLiteral("SELECT ISSH FROM %1 WHERE BILLCODE=:c WITH LOCK").arg(kind.headTable), {{"c", billCode}});
    if (!row)
        return std::nullopt;
    // A NULL ISSH counts as unconfirmed.
    return !(*row)[0].isNull() && (*row)[0].toBool();
}

template <typename Work>
Outcome withRetries(fb::Database& db, Work work)
{
    // Only Saved satisfies the predicate; Missing, Confirmed and NotSaved are returned as they
    // are.
    return fb::runRetried(
        db, work, [](Outcome o) { return o == Outcome::Saved; }, false);
}

} // namespace

Outcome insertNew(fb::Database& db, const BillKinds::Kind& kind, const Header& header,
                  const std::vector<StockLine>& lines, const QString& operatorName, const QString& now)
{
    return withRetries(db, [&](fb::Transaction& tr) {
        fb::Params p = headerParams(kind, header);
        p.push_back({QStringLiteral("OPERMAN"), operatorName});
        p.push_back({QStringLiteral("INPUTDATE"), now});
        p.push_back({QStringLiteral("LASTDATE"), now});
        // BILLTYPE is written only when the head table holds several kinds, so read can tell them
        // apart.
        if (kind.typedHead)
            p.push_back({QStringLiteral("BILLTYPE"), kind.code});
        // New bills start unconfirmed and unprinted with no confirming operator.
        fb::executeKept(tr,
                        QStringLiteral("INSERT INTO %1 (%2, ISSH, ISPRINT, SHMAN) VALUES (%3, FALSE, FALSE, '')")
                            .arg(kind.headTable, namesOf(p), namesOf(p, QStringLiteral(":"))),
                        p);
        return insertLines(tr, kind, header.billCode, lines) ? Outcome::Saved : Outcome::NotSaved;
    });
}

Outcome replace(fb::Database& db, const BillKinds::Kind& kind, const Header& header,
                const std::vector<StockLine>& lines, const QString& operatorName, const QString& now)
{
    return withRetries(db, [&](fb::Transaction& tr) {
        const auto confirmed = lockedState(tr, kind, header.billCode);
        // Neither a missing nor a confirmed bill is touched; the outcome says why.
        if (!confirmed)
            return Outcome::Missing;
        if (*confirmed)
            return Outcome::Confirmed;
        fb::Params p = headerParams(kind, header);
        p.push_back({QStringLiteral("OPERMAN"), operatorName});
        p.push_back({QStringLiteral("LASTDATE"), now});
        if (kind.typedHead)
            p.push_back({QStringLiteral("BILLTYPE"), kind.code});
        // Every param but BILLCODE, which stays the WHERE key, becomes a SET; INPUTDATE, ISPRINT
        // and SHMAN are not among them, so they keep their stored values.
        QStringList sets;
        for (const auto& [name, value] : p)
            if (name != u"BILLCODE")
                sets << name + QStringLiteral("=:") + name;
        fb::executeKept(tr,
                        QStringLiteral("UPDATE %1 SET %2, ISSH=FALSE WHERE BILLCODE=:BILLCODE")
                            .arg(kind.headTable, sets.join(QStringLiteral(", "))),
                        p);
        // All old lines go before the new ones are inserted, so lines removed on screen disappear
        // and SH comes only from the new lines.
        fb::executeKept(tr, QStringLiteral("DELETE FROM %1 WHERE BILLCODE=:c").arg(kind.lineTable),
                        {{"c", header.billCode}});
        return insertLines(tr, kind, header.billCode, lines) ? Outcome::Saved : Outcome::NotSaved;
    });
}

std::optional<Bill> load(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode)
{
    // One snapshot for the header and the lines.
    fb::Transaction tr(db,
                       fb::TransactionOptions().setAccess(fb::Access::ReadOnly).setIsolation(fb::Isolation::Snapshot));
    // Without the lock, and so without the BILLTYPE check in read.
    auto bill = read(tr, kind, billCode, false);
    tr.commit();
    return bill;
}

std::optional<Bill> read(fb::Transaction& tr, const BillKinds::Kind& kind, const QString& billCode, bool lock)
{
    // The locked form reads the row WITH LOCK; the unlocked one takes the first row found.
    const auto row = fb::queryOneKept(
        tr,
        (lock ? QStringLiteral("SELECT * FROM %1 WHERE BILLCODE=:c WITH LOCK")
              : QStringLiteral("SELECT FIRST 1 * FROM %1 WHERE BILLCODE=:c"))
            .arg(kind.headTable),
        {{"c", billCode}});
    // Under a lock a header of another kind in a shared table counts as no bill; e.g. a row with
    // BILLTYPE "RK " is rejected for a kind whose code is "CK", and the trim lets padded stored
    // codes match.
    if (!row || (lock && kind.typedHead && (*row)[u"BILLTYPE"].toString().trimmed() != kind.code))
        return std::nullopt;
    Bill bill;
    Header& h = bill.header;
    const fb::Row& r = *row;
    h.billCode = r[u"BILLCODE"].toString();
    h.date = r[u"DDATE"].toDate();
    for (const Column& c : headerColumns(kind.headTable)) {
        const fb::Value& v = r[QString::fromLatin1(c.name)];
        if (c.text)
            h.*c.text = v.toString();
        else
            h.*c.amount = v.isNull() ? Decimal() : v.toDecimal();
    }
    bill.confirmed = !r[u"ISSH"].isNull() && r[u"ISSH"].toBool();

    QStringList columns = lineColumns(kind);
    columns.removeFirst(); // the bill number
    const fb::NarrowSelect select{columns,
                                  {QStringLiteral("SPCODE"), QStringLiteral("SPNAME"), QStringLiteral("SPKG"),
                                   QStringLiteral("SPDW"), QStringLiteral("SPSN"), QStringLiteral("SPPINPAI"),
                                   QStringLiteral("SPCOLOR"), QStringLiteral("SPNOTE")},
                                  QStringLiteral("FROM %1 WHERE BILLCODE=:c ORDER BY SH ASC").arg(kind.lineTable)};
    // Lines come back ordered by SH, which gives Bill.lines its order.
    const bool count = kind.layout == BillKinds::Layout::Count;
    // NULL line figures read as zero, as the header amounts do.
    const auto number = [](const fb::Value& v) { return v.isNull() ? Decimal() : v.toDecimal(); };
    for (const fb::Row& l : fb::queryNarrow(tr, select, {{"c", billCode}})) {
        StockLine line;
        line.code = l[u"SPCODE"].toString();
        line.name = l[u"SPNAME"].toString();
        line.spec = l[u"SPKG"].toString();
        line.unit = l[u"SPDW"].toString();
        line.barcode = l[u"SPSN"].toString();
        line.brand = l[u"SPPINPAI"].toString();
        line.colour = l[u"SPCOLOR"].toString();
        line.qty = number(l[u"SPQTY"]);
        // Only the three figures of the kind's layout are read; the other fields keep their
        // defaults.
        if (count) {
            line.book = number(l[u"SPSYSQTY"]);
            line.counted = number(l[u"SPPDQTY"]);
        } else {
            line.price = number(l[u"SPPRICE"]);
            line.money = number(l[u"SPMONEY"]);
        }
        line.note = l[u"SPNOTE"].toString();
        line.sh = static_cast<int>(l[u"SH"].toInt());
        bill.lines.push_back(line);
    }
    return bill;
}


// The same column walk as headerParams, so only the columns the kind stores go into the digest.
QByteArray fingerprint(const BillKinds::Kind& kind, const Header& h, const std::vector<StockLine>& lines)
{
    BillStore::Fingerprint f;
    f.text(h.billCode).date(h.date);
    for (const Column& c : headerColumns(kind.headTable)) {
        if (c.text)
            f.text(h.*c.text);
        else
            f.number(h.*c.amount);
    }
    const bool count = kind.layout == BillKinds::Layout::Count;
    std::vector<QByteArray> each;
    each.reserve(lines.size());
    for (const StockLine& l : lines) {
        BillStore::Fingerprint one;
        // SH first, then the eight text fields, then the three figures of the layout, one byte
        // array per line.
        one.integer(l.sh);
        for (const QString* t : {&l.code, &l.name, &l.spec, &l.unit, &l.barcode, &l.brand, &l.colour, &l.note})
            one.text(*t);
        // the columns lineColumns() stores for the kind
        if (count)
            one.number(l.book).number(l.counted).number(l.qty);
        else
            one.number(l.price).number(l.qty).number(l.money);
        each.push_back(one.bytes());
    }
    return f.lines(std::move(each)).digest();
}

Removal remove(fb::Database& db, const BillKinds::Kind& kind, const QString& billCode)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            const auto confirmed = lockedState(tr, kind, billCode);
            // A confirmed bill is left whole; the predicate below treats only this result as not
            // done.
            if (confirmed && *confirmed)
                return Removal::Confirmed;
            const fb::Params code{{"c", billCode}};
            // Lines are deleted before the header; with no header both deletes still run and the
            // result is Missing.
            fb::execute(tr, QStringLiteral("DELETE FROM %1 WHERE BILLCODE=:c").arg(kind.lineTable), code);
            fb::execute(tr, QStringLiteral("DELETE FROM %1 WHERE BILLCODE=:c").arg(kind.headTable), code);
            return confirmed ? Removal::Removed : Removal::Missing;
        },
        [](Removal r) { return r != Removal::Confirmed; });
}

} // namespace StockBillStore
