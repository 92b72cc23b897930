#pragma once

#include "data/fb/Database.h"

#include <QStringList>

namespace Firebird {
class ITransaction;
}

namespace fb {

enum class Isolation { ReadCommitted, Snapshot, SnapshotTableStability };
enum class LockWait { Wait, NoWait };
enum class Access { ReadWrite, ReadOnly };

struct TransactionOptions {
    Isolation isolation = Isolation::ReadCommitted;
    LockWait wait = LockWait::Wait;
    int lockTimeoutSeconds = 30; // 0 waits for ever; a waiting screen must give up some time
    Access access = Access::ReadWrite;
    // Tables this transaction alone may write to until it ends (Firebird's
    // PROTECTED WRITE reservation): a second transaction reserving one of
    // them waits at its start. Names in upper case, as the engine keeps them.
    QStringList writeReserved;

    TransactionOptions& setIsolation(Isolation v)
    {
        isolation = v;
        return *this;
    }
    TransactionOptions& setWait(LockWait v)
    {
        wait = v;
        return *this;
    }
    TransactionOptions& setLockTimeout(int seconds)
    {
        lockTimeoutSeconds = seconds;
        return *this;
    }
    TransactionOptions& setAccess(Access v)
    {
        access = v;
        return *this;
    }
    TransactionOptions& reserveForWriting(const QString& table)
    {
        writeReserved << table;
        return *this;
    }
};

// One unit of work. It starts when constructed and rolls back when destroyed
// without commit() or rollback(), so an exception anywhere in a user action
// leaves nothing half-written.
class Transaction {
public:
    explicit Transaction(Database& db, const TransactionOptions& options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return handle_ != nullptr; }

    Database& database() { return db_; }
    Firebird::ITransaction* handle() const { return handle_; }

private:
    void finished();

    Database db_;
    Firebird::ITransaction* handle_ = nullptr;
};

} // namespace fb
