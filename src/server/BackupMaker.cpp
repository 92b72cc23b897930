#include "server/BackupMaker.h"

#include "data/fb/Services.h"
#include "server/DownloadFile.h"
#include "server/OwnerOnlyFile.h"
#include "server/ServiceSettings.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace {

QMutex& makingLock()
{
    static QMutex lock;
    return lock;
}

// "<folder><stem><suffix>", or with "_2", "_3", ... when that is taken.
QString freeFileName(const QString& folder, const QString& stem, const QString& suffix)
{
    QString path = folder + stem + suffix;
    for (int n = 2; QFile::exists(path); ++n)
        path = folder + stem + QStringLiteral("_%1").arg(n) + suffix;
    return path;
}

// The backup file, made empty and owner-only before the Firebird server
// writes into it: gbak keeps the mode of a file that exists, while one it
// creates gets the server's umask, usually readable by everyone.
QString ownerOnlyBackupFile(const QString& folder, const QString& stem)
{
    QFile file;
    const QString path = CreateOwnerOnlyFile(file, folder, stem, QStringLiteral(".fbk"));
    file.close();
    return path;
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

// Deletes the transient files of a download however it ends.
class Temporaries {
public:
    explicit Temporaries(std::initializer_list<QString> paths) : paths_(paths) {}
    ~Temporaries()
    {
        for (const QString& path : paths_)
            QFile::remove(path);
    }
    Temporaries(const Temporaries&) = delete;
    Temporaries& operator=(const Temporaries&) = delete;

private:
    QStringList paths_;
};

} // namespace

BackupMaker::BackupMaker(const ServiceSettings& settings, Credentials credentials)
    : settings_(settings), credentials_(std::move(credentials))
{
}

QString BackupMaker::takeBackup(const QString& accountSet)
{
    QMutexLocker lock(&makingLock());
    const QString file = ownerOnlyBackupFile(settings_.backupDir, accountSet + u'_' + stamp());
    try {
        fb::ServiceManager services(fb::ServiceParams::server(settings_.firebirdHost, settings_.firebirdPort,
                                                              credentials_.user, credentials_.password));
        services.backup(settings_.accountSetPath(accountSet), file);
    } catch (...) {
        QFile::remove(file);
        throw;
    }
    return file;
}

std::unique_ptr<DownloadFile> BackupMaker::download(const QString& accountSet)
{
    QMutexLocker lock(&makingLock());
    const QString stem = QStringLiteral("DBK_") + accountSet + u'_' + stamp();
    const QString backup = ownerOnlyBackupFile(settings_.tempDir, stem);
    const QString copy = freeFileName(settings_.tempDir, stem, QStringLiteral(".FDB"));
    const Temporaries cleanup{backup, copy};

    fb::ServiceManager services(fb::ServiceParams::server(settings_.firebirdHost, settings_.firebirdPort,
                                                          credentials_.user, credentials_.password));
    services.backup(settings_.accountSetPath(accountSet), backup);
    services.restore(backup, copy);
    // Compressing takes long and touches only this request's files.
    lock.unlock();
    return std::make_unique<DownloadFile>(settings_.tempDir, stem, copy);
}
