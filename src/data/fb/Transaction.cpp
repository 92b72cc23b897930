/*
 * Starts, commits and rolls back engine transactions for a Database, building the transaction
 * parameter block from TransactionOptions. Each live Transaction is counted in its database's
 * activeTransactions. The constructor adds one after a successful start, and finished() takes it
 * away once commit or rollback has ended the handle. The constructor reads that count to decide
 * whether reconnecting is allowed.
 */
#include "data/fb/Transaction.h"

#include "data/fb/Database_p.h"
#include "data/fb/Error.h"

#include <QByteArray>

using namespace Firebird;

namespace fb {

namespace {

// Turns the options into the engine's tag list in a fixed order: access, isolation, lock waiting,
// then one reservation per table, with each name sent as UTF-8.
QByteArray tpbFor(const TransactionOptions& o)
{
    detail::Status st;
    IXpbBuilder* tpb = detail::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    tpb->insertTag(&st, o.access == Access::ReadOnly ? isc_tpb_read : isc_tpb_write);
    switch (o.isolation) {
    case Isolation::ReadCommitted:
        tpb->insertTag(&st, isc_tpb_read_committed);
        // With record versions, a read-committed transaction reads the newest committed version
        // instead of waiting for an uncommitted writer.
        tpb->insertTag(&st, isc_tpb_rec_version);
        break;
    case Isolation::Snapshot: tpb->insertTag(&st, isc_tpb_concurrency); break;
    case Isolation::SnapshotTableStability: tpb->insertTag(&st, isc_tpb_consistency); break;
    }
    if (o.wait == LockWait::Wait) {
        tpb->insertTag(&st, isc_tpb_wait);
        // A timeout of 0 or below adds no tag, so the wait has no limit.
        if (o.lockTimeoutSeconds > 0)
            tpb->insertInt(&st, isc_tpb_lock_timeout, o.lockTimeoutSeconds);
    } else {
        tpb->insertTag(&st, isc_tpb_nowait);
    }
    for (const QString& table : o.writeReserved) {
        tpb->insertString(&st, isc_tpb_lock_write, table.toUtf8().constData());
        tpb->insertTag(&st, isc_tpb_protected);
    }
    st.check();
    // The bytes are copied out before dispose() frees the builder that owns the buffer.
    QByteArray bytes(reinterpret_cast<const char*>(tpb->getBuffer(&st)), static_cast<int>(tpb->getBufferLength(&st)));
    tpb->dispose();
    st.check();
    return bytes;
}

} // namespace

Transaction::Transaction(Database& db, const TransactionOptions& options) : db_(db)
{
    if (!db_.isValid())
        throw Error(QStringLiteral("数据库连接未建立。"));
    const QByteArray tpb = tpbFor(options);
    // A lambda, so that the retry below runs exactly the same steps.
    auto start = [&] {
        IAttachment* att = db_.impl()->requireAttachment();
        detail::Status st;
        handle_ = att->startTransaction(&st, static_cast<unsigned>(tpb.size()),
                                        reinterpret_cast<const unsigned char*>(tpb.constData()));
        st.check();
    };
    try {
        start();
    } catch (const Error& e) {
        // A connection the server dropped (a restart, a network break) is
        // found here, before any work: open it again and go on once.
        if (!e.isConnectionLost() || db_.impl()->activeTransactions > 0)
            throw;
        // Reconnecting is tried only when no other Transaction is counted on this database.
        // Detaching drops the dead attachment, so the second start asks requireAttachment for one
        // again. A second failure propagates to the caller.
        db_.detach();
        start();
    }
    // Counted only after a start has succeeded, so a throwing constructor leaves the count
    // unchanged.
    ++db_.impl()->activeTransactions;
}

Transaction::Transaction(Transaction&& other) noexcept : db_(other.db_), handle_(other.handle_)
{
    // The moved-from object has no handle, so its destructor returns before finished() and the
    // count drops only once.
    other.handle_ = nullptr;
}

Transaction::~Transaction()
{
    if (!handle_)
        return;
    // A destructor must not throw, so the rollback status is only tested, never checked.
    detail::Status st;
    handle_->rollback(&st);
    if (st.failed())
        handle_->release(); // the connection is gone; the server rolls back on its own
    finished();
}

void Transaction::commit()
{
    if (!handle_)
        throw Error(QStringLiteral("事务已经结束。"));
    detail::Status st;
    handle_->commit(&st);
    st.check(); // on failure the transaction stays active and rolls back later
    finished();
}

void Transaction::rollback()
{
    if (!handle_)
        return;
    detail::Status st;
    handle_->rollback(&st);
    // On failure the handle is released and counted off before the error is thrown, so the object
    // ends inactive either way.
    if (st.failed()) {
        handle_->release();
        finished();
        st.check();
    }
    finished();
}

void Transaction::finished()
{
    // Clearing the handle makes isActive() false and turns any later rollback() into a no-op.
    handle_ = nullptr;
    --db_.impl()->activeTransactions;
}

} // namespace fb
