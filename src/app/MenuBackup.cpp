#include "app/MenuBackup.h"

#include "app/ExitBackup.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/Compression.h"
#include "data/TemplateBuilder.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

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

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Backups and account sets hold the whole business: readable by their
// owner only, like the account sets the program creates.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.setPermissions(kOwnerOnly) && out.write(bytes) == bytes.size()
           && out.commit();
}

bool copyOwnerOnly(const QString& source, const QString& target)
{
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || !out.setPermissions(kOwnerOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(qint64(1) << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            return false;
    return in.error() == QFile::NoError && out.commit();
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

// A name beside `wanted` that no file has yet, so nothing of the user's is
// ever replaced (and later deleted).
QString freeName(const QString& wanted)
{
    if (!QFileInfo::exists(wanted))
        return wanted;
    for (int i = 1;; ++i) {
        const QString name = wanted + QStringLiteral("~%1").arg(i);
        if (!QFileInfo::exists(name))
            return name;
    }
}

const QString kRestoreFailed = QStringLiteral("恢复失败。");
const QString kFileInUse = QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。");
const QString kNotAnAccountSet = QStringLiteral("数据恢复失败，所选文件不是本软件的账套数据，当前账套没有改动。");
const QString kDoesNotOpen = QStringLiteral("数据恢复失败，恢复的账套无法打开，已保留原来的账套。");

// Whether `file` is an account set of this program that can be read whole:
// every table of the schema is there, every row of them can be read (a
// truncated or damaged file fails here), and it has its company row.
bool isReadableAccountSet(const QString& file, const QString& user)
{
    static const QRegularExpression createTable(QStringLiteral("CREATE TABLE (\\w+)"));
    try {
        fb::Database db = fb::Database::attach(fb::ConnectionParams::embedded(file, user));
        bool complete = true;
        {
            fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
            QSet<QString> present;
            for (const auto& row : fb::query(tr, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
                present.insert(row[0].toString().toUpper());
            auto tables = createTable.globalMatch(TemplateBuilder::accountSetSchema());
            while (complete && tables.hasNext()) {
                const QString table = tables.next().captured(1).toUpper();
                complete = present.contains(table);
                if (complete)
                    fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM ") + table);
            }
            complete = complete && fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 COMPANYNAME FROM ZLCOMPANY"));
            tr.commit();
        }
        db.detach();
        return complete;
    } catch (const fb::Error&) {
        return false;
    }
}

// The restore proper, once the candidate sits checked at `staged` beside the
// account set `target`: the account set is kept (a second name for the
// same file) while the candidate is renamed over it in one step, and given
// back should the candidate not open. Returns the message to show.
struct Outcome {
    bool ok;
    QString message;
};

Outcome putInPlace(Tdm& dm, const QString& staged, const QString& target)
{
    try {
        dm.db().detach();
    } catch (const fb::Error&) {
        return {false, kFileInUse};
    }
    // Whatever fails from here, the program goes on with the account set it had.
    const auto keepOld = [&dm](const QString& message) {
        try {
            dm.db().reattach();
        } catch (const fb::Error&) {
        }
        return Outcome{false, message};
    };
    const std::filesystem::path targetPath = target.toStdString();
    const QString previous = freeName(target + QStringLiteral(".previous"));
    const std::filesystem::path previousPath = previous.toStdString();
    std::error_code error;
    std::filesystem::create_hard_link(targetPath, previousPath, error);
    if (error && !QFile::copy(target, previous))
        return keepOld(kFileInUse);
    std::filesystem::rename(staged.toStdString(), targetPath, error);
    if (error) {
        QFile::remove(previous);
        return keepOld(kFileInUse);
    }
    try {
        dm.db().reattach();
        fb::Transaction tr(dm.db());
        fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 COMPANYNAME FROM ZLCOMPANY"));
        tr.commit();
    } catch (const fb::Error&) {
        try {
            dm.db().detach();
        } catch (const fb::Error&) {
        }
        std::filesystem::rename(previousPath, targetPath, error);
        return keepOld(kDoesNotOpen);
    }
    QFile::remove(previous);
    return {true, QStringLiteral("数据恢复成功，请重新启动本软件。")};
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

// Nothing replaces the account set before the candidate has been written
// whole beside it and found to be an account set of this program.
void restoreFrom(Tdm& dm, const AppContext& app, const QString& chosen)
{
    if (!QFileInfo::exists(chosen)) {
        ShowError(QStringLiteral("源文件不存在。"));
        return;
    }
    const QString target = accountSetFile(app);
    const QString staged = target + QStringLiteral(".restoring");
    if (!QFileInfo(chosen).isFile()) {
        // A folder, a pipe or a device: nothing to restore from, and opening
        // a pipe would wait for a writer.
        ShowError(kNotAnAccountSet);
        return;
    }
    if (QFileInfo(chosen).suffix().toLower() == QLatin1String("fbz")) {
        // Unpacked in pieces straight into the staged file: the header is
        // checked against the file's size before anything else is read.
        QFile in(chosen);
        QSaveFile out(staged);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || !out.setPermissions(kOwnerOnly)) {
            ShowError(kFileInUse);
            return;
        }
        if (!DecompressFile(in, out, BackupBodyLimitFor(app.dataDir()))) {
            const bool written = out.error() == QFileDevice::NoError;
            out.cancelWriting();
            ShowError(written ? kRestoreFailed : kFileInUse);
            return;
        }
        if (!out.commit()) {
            ShowError(kFileInUse);
            return;
        }
    } else if (!copyOwnerOnly(chosen, staged)) {
        ShowError(kFileInUse);
        return;
    }
    if (!isReadableAccountSet(staged, app.settings.localUser)) {
        QFile::remove(staged);
        ShowError(kNotAnAccountSet);
        return;
    }
    const Outcome outcome = putInPlace(dm, staged, target);
    QFile::remove(staged);
    if (outcome.ok)
        ShowInfo(outcome.message);
    else
        ShowError(outcome.message);
}

void restoreLocal(Tdm& dm, const AppContext& app)
{
    const QString chosen =
        uiHost()
            .askOpenFile(QStringLiteral("恢复当前帐套文件"), app.programDir + QStringLiteral("Backup"),
                         kFileType + QStringLiteral("|*.fdb;*.fbz"))
            .trimmed();
    if (!chosen.isEmpty())
        restoreFrom(dm, app, chosen);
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
