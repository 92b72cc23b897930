#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// One running copy per user session. The lock is a file that names the
// owning process; a lock left by a copy that crashed is recognised as stale
// and taken over, so a crash never blocks the next start.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockFile = defaultLockFile());

    // False when another running copy holds the lock.
    bool acquire();
    // Lets a new copy start (restart) before this one has ended.
    void release();

    static QString defaultLockFile();

private:
    std::unique_ptr<QLockFile> lock_;
};
