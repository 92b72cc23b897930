/*
 * Takes the backup made when the user leaves the program, in one of three ways chosen by the
 * connection kind: a compressed copy of the local account-set file, a backup the LAN server makes
 * itself, or a download of the cloud server's backup. run dispatches on app.dbType, and the LAN
 * and cloud ways first require the admin operator. Each way reports its result through the message
 * functions. local and cloud also return the written path, which run discards.
 */
#include "app/ExitBackup.h"

#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/CloudKey.h"
#include "data/Compression.h"
#include "data/ServerRequests.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace ExitBackup {

namespace {

// Backups are taken by the administrator only; the check is exact here.
bool isAdministrator(const AppContext& app)
{
    // The comparison is case-sensitive, so an operator coded "Admin" is refused.
    if (app.op.code == QLatin1String("admin"))
        return true;
    ShowInfo(QStringLiteral("请使用admin管理员帐号备份。"));
    return false;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A backup holds the whole business: readable by its owner only.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit; a failing step
    // stops the chain before commit, so no partial backup is left at `path`.
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
           && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

QString local(Tdm& dm, const AppContext& app)
{
    // One stamp names both the temporary copy and the backup: the stamp plus ".FDB" and the stamp
    // plus ".fbz", side by side in the same folder.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh_mm_ss"));
    QString folder = app.programDir + QStringLiteral("Backup/");
    // A backup folder that is set but missing stops the backup; an empty setting falls back to the
    // program's Backup folder.
    if (!app.settings.autoDir.trimmed().isEmpty()) {
        if (!QDir(app.settings.autoDir.trimmed()).exists()) {
            ShowInfo(QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
            return {};
        }
        folder = withSlash(app.settings.autoDir.trimmed());
    }
    const QString copy = folder + stamp + QStringLiteral(".FDB");
    const QString backup = folder + stamp + QStringLiteral(".fbz");

    // A copy of a file the engine still has open can be torn: let go of the
    // connection first (the program is ending anyway).
    try {
        dm.db().detach();
    } catch (const fb::Error&) {
    }
    const QString source = app.dataDir() + app.accountSetName + QStringLiteral(".FDB");
    // An earlier backup of the same second is never overwritten.
    if (QFile::exists(backup) || !QFile::copy(source, copy)) {
        ShowWarning(QStringLiteral("本次备份不成功，请在系统管理页面手工备份数据。"));
        return {};
    }
    QString written;
    QFile in(copy);
    QByteArray bytes;
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    in.close();
    // CompressStream rewrites `bytes` in place. An empty read counts as a failure, so an empty
    // file is never written as a backup.
    if (!bytes.isEmpty() && CompressStream(bytes) && writeFile(backup, bytes)) {
        written = backup;
        ShowInfo(QStringLiteral("数据已成功备份至：") + backup);
    } else {
        ShowError(QStringLiteral("备份失败。"));
    }
    // The uncompressed copy is removed whether or not the backup was written.
    QFile::remove(copy);
    return written;
}

void lan(const AppContext& app)
{
    if (!isAdministrator(app))
        return;
    const SysSettings& s = app.settings;
    try {
        // The server's reply text is shown as information; a failed request is shown as an error
        // under the program's title instead.
        ShowInfo(RequestServerBackup(s.serverIP.trimmed(), static_cast<quint16>(s.servicePort.toUInt()),
                                     app.accountSetName, s.loginNetName.trimmed(), s.pwd.trimmed()));
    } catch (const ServerRequestError& e) {
        uiHost().showMessage(MessageKind::Error, QStringLiteral("禾岚进销存普及版"), e.message());
    }
}

QString cloud(const AppContext& app, const Progress& progress)
{
    if (!isAdministrator(app))
        return {};
    const QString folder = app.settings.autoDir.trimmed();
    // Unlike the local kind there is no default folder: the download needs the backup folder to be
    // set and to exist.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        ShowInfo(QStringLiteral("备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
        return {};
    }
    // Example: account set "演示账套" gives DBK_演示账套_Dbak, followed by a 14-digit time stamp and
    // ".fbz".
    const QString file = withSlash(folder) + QStringLiteral("DBK_") + app.accountSetName + QStringLiteral("_Dbak")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
                         + QStringLiteral(".fbz");
    try {
        const auto target = decodeCloudKey(app.cloudKey);
        if (!target)
            throw ServerRequestError(QStringLiteral("云端身份验证密匙不正确。"));
        const QByteArray body =
            DownloadServerBackup(target->host, static_cast<quint16>(app.settings.servicePort.toUInt()),
                                 app.accountSetName, app.settings.cloudUser.trimmed(), target->password, progress);
        // The body is kept as it came, in the ".fbz" form the restore reads,
        // once it is known to inflate to a whole database.
        QByteArray check = body;
        if (!DecompressStream(check))
            throw ServerRequestError(QStringLiteral("下载的备份数据已损坏。"));
        if (!writeFile(file, body))
            throw ServerRequestError(QStringLiteral("无法写入文件 %1。").arg(file));
    } catch (const std::exception& e) {
        const auto* request = dynamic_cast<const ServerRequestError*>(&e);
        ShowError(request ? request->message() : QString::fromUtf8(e.what()));
        return {};
    }
    ShowInfo(QStringLiteral("数据已成功下载至：") + file);
    return file;
}

void run(Tdm& dm, const AppContext& app, const Progress& progress)
{
    switch (app.dbType) {
    case SysSettings::DbLocal: local(dm, app); break;
    case SysSettings::DbLanServer: lan(app); break;
    case SysSettings::DbCloud: cloud(app, progress); break;
    // Any other connection kind takes no backup.
    default: break;
    }
}

} // namespace ExitBackup
