#include "server/BackupMaker.h"

#include "data/Compression.h"
#include "data/fb/Services.h"
#include "server/ServiceSettings.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <stdexcept>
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
    const QString file = freeFileName(settings_.backupDir, accountSet + u'_' + stamp(), QStringLiteral(".fbk"));
    fb::ServiceManager services(fb::ServiceParams::server(settings_.firebirdHost, settings_.firebirdPort,
                                                          credentials_.user, credentials_.password));
    services.backup(settings_.accountSetPath(accountSet), file);
    return file;
}

QByteArray BackupMaker::downloadBody(const QString& accountSet)
{
    QByteArray body;
    {
        QMutexLocker lock(&makingLock());
        const QString stem = QStringLiteral("DBK_") + accountSet + u'_' + stamp();
        const QString backup = freeFileName(settings_.tempDir, stem, QStringLiteral(".fbk"));
        const QString copy = freeFileName(settings_.tempDir, stem, QStringLiteral(".FDB"));
        const Temporaries cleanup{backup, copy};

        fb::ServiceManager services(fb::ServiceParams::server(settings_.firebirdHost, settings_.firebirdPort,
                                                              credentials_.user, credentials_.password));
        services.backup(settings_.accountSetPath(accountSet), backup);
        services.restore(backup, copy);

        QFile file(copy);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("无法读取恢复的数据库 %1：%2").arg(copy, file.errorString()).toStdString());
        body = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(QStringLiteral("无法读取恢复的数据库 %1：%2").arg(copy, file.errorString()).toStdString());
    }
    if (!CompressStream(body))
        throw std::runtime_error(QStringLiteral("压缩备份失败（数据库为空或超过 4 GB）。").toStdString());
    return body;
}
