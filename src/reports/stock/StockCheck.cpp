#include "reports/stock/StockCheck.h"

#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Validation.h"
#include "reports/stock/StockMovements.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/file.h>

namespace StockCheck {

std::vector<Difference> differences(fb::Database& db)
{
    // One pass over both sides, grouped once: the stock rows with their
    // quantity as stored, the confirmed movements with theirs. (A join of
    // the stock rows with the grouped movements had the engine group the
    // movements again for every stock row.) Both sides are read in one
    // snapshot, so a posting in between cannot show up as a difference.
    static const QString sql =
        QStringLiteral(
            "SELECT d.CKNAME, d.SPCODE, "
            "COALESCE(d.SPNAME, (SELECT FIRST 1 g.SPNAME FROM ZLSPINFO g WHERE g.SPCODE=d.SPCODE)), "
            "d.STORED, d.MOVED, IIF(d.ROWS_ = 0, 1, 0) FROM ("
            "SELECT u.CKNAME, u.SPCODE, MAX(u.SPNAME) AS SPNAME, SUM(u.STORED) AS STORED, SUM(u.MOVED) AS MOVED, "
            "SUM(u.ROWS_) AS ROWS_ FROM ("
            "SELECT s.CKNAME, s.SPCODE, s.SPNAME, COALESCE(s.SPQTY, 0) AS STORED, 0 AS MOVED, 1 AS ROWS_ "
            "FROM STOCKINFO s UNION ALL "
            "SELECT k.CKNAME, k.SPCODE, NULL, 0, k.SPQTY, 0 FROM (")
        + StockMovements::confirmedMovementsSql()
        + QStringLiteral(") k) u GROUP BY u.CKNAME, u.SPCODE HAVING SUM(u.STORED) <> SUM(u.MOVED)) d ORDER BY 1, 2");
    fb::Transaction tr(db, fb::TransactionOptions()
                               .setIsolation(fb::Isolation::Snapshot)
                               .setAccess(fb::Access::ReadOnly));
    std::vector<Difference> found;
    for (const fb::Row& r : fb::query(tr, sql))
        found.push_back({r[0].toString().trimmed(), r[1].toString().trimmed(), r[2].toString().trimmed(),
                         r[3].toDecimal(), r[4].toDecimal(), r[5].toInt() == 1});
    tr.commit();
    return found;
}

namespace {

constexpr long kTableUnknown = 335544580L; // isc_dsql_relation_err

// What the first page of the file says about it: a Firebird header page
// (page type 1) carries the page size, and every database file is a whole
// number of pages.
FileCheck::Outcome headerOutcome(QFile& file)
{
    const QByteArray head = file.read(20);
    if (head.size() < 20 || head.at(0) != 1)
        return FileCheck::Outcome::NotAnAccountSet;
    const quint16 pageSize = qFromLittleEndian<quint16>(head.constData() + 16);
    if (pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0)
        return FileCheck::Outcome::NotAnAccountSet;
    if (file.size() < 2 * pageSize || file.size() % pageSize != 0)
        return FileCheck::Outcome::Damaged;
    return FileCheck::Outcome::Checked;
}

bool copyTo(QFile& from, const QString& path, QString& error)
{
    QFile to(path);
    if (!to.open(QIODevice::WriteOnly)) {
        error = to.errorString();
        return false;
    }
    from.seek(0);
    QByteArray chunk;
    while (!(chunk = from.read(1 << 20)).isEmpty()) {
        if (to.write(chunk) != chunk.size()) {
            error = to.errorString();
            return false;
        }
    }
    if (from.error() != QFileDevice::NoError) {
        error = from.errorString();
        return false;
    }
    return to.flush();
}

} // namespace

FileCheck checkFile(const QString& file, const QString& user)
{
    using Outcome = FileCheck::Outcome;
    FileCheck result;
    QTemporaryDir folder;
    const QString copy = folder.path() + QStringLiteral("/check.fdb");
    {
        QFile original(file);
        if (!original.open(QIODevice::ReadOnly)) {
            result.outcome = Outcome::Unreadable;
            result.detail = original.errorString();
            return result;
        }
        // The engine holds an exclusive lock on a set it has open; a shared
        // lock of ours fails then, and while we hold it no engine opens the
        // set, so the copy is of a file at rest.
        if (::flock(original.handle(), LOCK_SH | LOCK_NB) != 0) {
            result.outcome = errno == EWOULDBLOCK ? Outcome::InUse : Outcome::Unreadable;
            result.detail = QString::fromLocal8Bit(std::strerror(errno));
            return result;
        }
        result.outcome = headerOutcome(original);
        if (result.outcome != Outcome::Checked)
            return result;
        if (!folder.isValid() || !copyTo(original, copy, result.detail)) {
            result.outcome = Outcome::NoRoom;
            if (!folder.isValid())
                result.detail = folder.errorString();
            return result;
        }
    } // the lock goes with the file
    try {
        const fb::ValidationErrors faults = fb::validate(fb::ConnectionParams::embedded(copy, user));
        if (faults.total() > 0) {
            result.outcome = Outcome::Damaged;
            result.detail = QStringLiteral("%1").arg(faults.total());
            return result;
        }
    } catch (const fb::Error& e) {
        result.outcome = Outcome::Damaged;
        result.detail = e.message();
        return result;
    }
    try {
        fb::Database db = fb::Database::attach(fb::ConnectionParams::embedded(copy, user));
        result.found = differences(db);
        db.detach();
    } catch (const fb::Error& e) {
        result.outcome = e.hasCode(kTableUnknown) ? Outcome::NotAnAccountSet : Outcome::Damaged;
        result.detail = e.message();
        result.found.clear();
    }
    return result;
}

QString describe(const Difference& d)
{
    return QStringLiteral("%1 %2 %3: 库存 %4, 单据合计 %5%6")
        .arg(d.warehouse, d.code, d.name, d.stored.toString(), d.expected.toString(),
             d.missing ? QStringLiteral("（没有库存记录）") : QString());
}

} // namespace StockCheck
