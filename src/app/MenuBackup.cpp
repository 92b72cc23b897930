#include "app/MenuBackup.h"

#include "app/ExitBackup.h"
#include "data/Compression.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>

namespace MenuBackup {

namespace {

const QString kFileType = QStringLiteral("禾岚软件账套文件");

QString accountSetFile(const AppContext& app)
{
    return app.dataDir() + app.accountSetName + QStringLiteral(".FDB");
}

QByteArray readAll(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

// Lets go of the connection for a file copy, and takes it again afterwards.
// detach() refuses while a transaction is still open; the file is then in
// use and must be neither copied (torn) nor replaced (corrupted).
class ConnectionReleased {
public:
    explicit ConnectionReleased(Tdm& dm) : dm_(dm)
    {
        try {
            dm_.db().detach();
            released_ = true;
        } catch (const fb::Error&) {
        }
    }
    ~ConnectionReleased()
    {
        if (!released_)
            return;
        try {
            dm_.db().reattach();
        } catch (const fb::Error& e) {
            ShowError(e.message());
        }
    }
    bool ok() const { return released_; }

private:
    Tdm& dm_;
    bool released_ = false;
};

// A name beside `wanted` that no file has yet, so a temporary file never
// replaces (and later deletes) one of the user's own.
QString freeName(const QString& wanted)
{
    if (!QFileInfo::exists(wanted))
        return wanted;
    const QString stem = wanted.left(wanted.size() - 4);
    for (int i = 1;; ++i) {
        const QString name = stem + QStringLiteral("~%1.fdb").arg(i);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Puts `source` in place of `target` in one step: a copy beside the target
// renamed over it, so a failed copy leaves the account set as it was.
bool replaceFile(const QString& source, const QString& target)
{
    const QString staged = target + QStringLiteral(".restoring");
    QFile::remove(staged);
    if (!QFile::copy(source, staged))
        return false;
    std::error_code error;
    std::filesystem::rename(staged.toStdString(), target.toStdString(), error);
    if (error) {
        QFile::remove(staged);
        return false;
    }
    return true;
}

void backupLocal(Tdm& dm, const AppContext& app)
{
    const QString source = accountSetFile(app);
    if (!QFileInfo::exists(source)) {
        ShowError(QStringLiteral("源数据文件已经不存在，备份数据失败"));
        return;
    }
    QString chosen = uiHost().askSaveFile(QStringLiteral("备份当前帐套"), app.programDir + QStringLiteral("Backup"),
                                          kFileType + QStringLiteral("|*.fbz"));
    if (chosen.isEmpty())
        return;
    // A name typed with the offered ".fbz" would otherwise end as "x.fbz.fbz".
    if (chosen.endsWith(QStringLiteral(".fbz"), Qt::CaseInsensitive))
        chosen.chop(4);
    if (!chosen.contains(QStringLiteral(".fdb"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".FDB");
    const QString copy = chosen;
    const QString backupName = chosen.left(chosen.size() - 4) + QStringLiteral(".fbz");

    ConnectionReleased released(dm);
    if (!released.ok()) {
        ShowError(QStringLiteral("备份失败。"));
        return;
    }
    if (!QFile::copy(source, copy)) {
        ShowError(QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
        return;
    }
    QByteArray bytes = readAll(copy);
    if (!bytes.isEmpty() && CompressStream(bytes) && writeAll(backupName, bytes))
        ShowInfo(QStringLiteral("已成功备份当前账套。"));
    else
        ShowError(QStringLiteral("备份失败。"));
    QFile::remove(copy);
}

void restoreLocal(Tdm& dm, const AppContext& app)
{
    const QString chosen = uiHost()
                               .askOpenFile(QStringLiteral("恢复当前帐套文件"), app.programDir + QStringLiteral("Backup"),
                                            kFileType + QStringLiteral("|*.fdb;*.fbz"))
                               .trimmed();
    if (!chosen.isEmpty()) {
        QString source = chosen;
        QString temporary;
        bool ready = true;
        if (!QFileInfo::exists(chosen)) {
            ShowError(QStringLiteral("源文件不存在。"));
            ready = false;
        } else if (QFileInfo(chosen).suffix().toLower() == QLatin1String("fbz")) {
            QByteArray bytes = readAll(chosen);
            temporary = freeName(chosen.left(chosen.size() - 4) + QStringLiteral(".fdb"));
            if (bytes.isEmpty() || !DecompressStream(bytes) || !writeAll(temporary, bytes)) {
                QFile::remove(temporary);
                temporary.clear();
                ShowError(QStringLiteral("恢复失败。"));
                ready = false;
            }
            source = temporary;
        }
        if (ready) {
            ConnectionReleased released(dm);
            if (released.ok() && replaceFile(source, accountSetFile(app)))
                ShowInfo(QStringLiteral("数据恢复成功，请重新启动本软件。"));
            else
                ShowError(QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。"));
        }
        if (!temporary.isEmpty())
            QFile::remove(temporary);
    }
    try {
        dm.db().ensureAttached();
        dm.WriteLog(QStringLiteral("执行账套恢复操作"));
    } catch (const fb::Error& e) {
        ShowError(e.message());
    }
}

} // namespace

void backup(Tdm& dm, const AppContext& app)
{
    switch (app.dbType) {
    case SysSettings::DbLocal: backupLocal(dm, app); break;
    case SysSettings::DbLanServer: ExitBackup::lan(app); break;
    default: break; // the cloud backup is offered at exit only
    }
}

void restore(Tdm& dm, const AppContext& app)
{
    if (app.dbType != SysSettings::DbLocal) {
        ShowWarning(QStringLiteral("提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。"));
        return;
    }
    restoreLocal(dm, app);
}

} // namespace MenuBackup
