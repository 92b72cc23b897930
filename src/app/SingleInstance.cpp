#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& lockFile) : lock_(std::make_unique<QLockFile>(lockFile))
{
    // Only a lock whose owner no longer runs is stale, however old it is.
    lock_->setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    return lock_->isLocked() || lock_->tryLock(0);
}

void SingleInstance::release()
{
    lock_->unlock();
}

QString SingleInstance::defaultLockFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/TarnwickApp.lock");
}
