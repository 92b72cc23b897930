/*
 * Manages the catalogue of account sets and their database files in the program's Data folder. It
 * opens the catalogue as an embedded file or over a LAN or cloud server, lists the catalogue rows,
 * and creates, deletes or re-passwords local account sets. Creating copies the template to
 * <name>.FDB and then inserts a catalogue row; if the insert fails the copy is removed, so a file
 * and its row appear together. Demo sets are written behind a cancellable wait window under the
 * first free demo name. Users are told of every failure and of each successful create or password
 * change through the Show* and Ask* helpers, and callers get only a return value.
 */
#include "app/AccountSets.h"

#include "common/UiHost.h"
#include "data/PasswordHash.h"
#include "data/ServerRequests.h"
#include "data/TemplateBuilder.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "demo/DemoAccountSet.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace AccountSets {

namespace {

// The catalogue's file name on a server. It is appended to the data folder that the server
// reports.
const QString kServerCatalogue = QStringLiteral("Mutildb.FDB");

// Names become file names: nothing that would leave the Data folder or that
// a file system refuses.
bool isSafeName(const QString& name)
{
    // Windows-reserved characters and both slashes are refused, as are "..", anywhere in the name,
    // and control characters below 0x20. So "a/b" and "x..y" fail, while "店铺1" passes.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    if (name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            return false;
    return true;
}

// An account-set file whose name differs only in letter case counts as the
// same, as it does for the shops' Windows users.
bool fileExistsIgnoringCase(const QString& folder, const QString& fileName)
{
    // Only files are listed, and each is compared without regard to case, so an existing
    // "Shop.fdb" blocks the name "shop". If the folder cannot be read, the list is empty and
    // nothing counts as existing.
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// True when another process (or connection) has the database file open: the
// engine holds an exclusive lock on it while it is attached.
bool fileInUse(const QString& file)
{
    // A file that cannot be opened is reported as not in use. The remove that follows in the
    // caller then decides the outcome.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    // The non-blocking exclusive lock fails at once if another holder has a conflicting lock. A
    // lock this probe does get is released straight away.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

// The catalogue row of a new local account set, with the starting password.
void addCatalogueRow(fb::Database& catalogue, const AppContext& app, const QString& name, const QString& note)
{
    // The row gets today's date and a hash of the configured default password newDBPwd, not a
    // password the user typed. It commits in its own transaction, and any fb::Error reaches the
    // caller.
    fb::Transaction tr(catalogue);
    fb::execute(tr, QStringLiteral("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (:n, :d, :p, :note)"),
                {{QStringLiteral("n"), name},
                 {QStringLiteral("d"), QDate::currentDate()},
                 {QStringLiteral("p"), PasswordHash::make(app.settings.newDBPwd)},
                 {QStringLiteral("note"), note}});
    tr.commit();
}

QString templateFile(const AppContext& app)
{
    return app.dataDir() + QString::fromLatin1(TemplateBuilder::kTemplateFileName);
}

std::optional<QString> askPassword(const QString& prompt)
{
    // An empty result ends the calling action with false and no message.
    return uiHost().askText(QStringLiteral("账套密码"), prompt, QString(), true);
}

} // namespace

QString localFile(const AppContext& app, const QString& name)
{
    // For example, "shop" gives <Data>/shop.FDB. Nothing is checked here; create, remove and
    // changePassword run isSafeName first.
    return app.dataDir() + name + QStringLiteral(".FDB");
}

fb::Database openCatalogue(AppContext& app)
{
    const SysSettings& s = app.settings;
    // The configured connection type selects an embedded catalogue file or a server; any other
    // type throws. Errors are rethrown with a Chinese prefix, and engine errors keep their codes.
    switch (app.dbType) {
    case SysSettings::DbLocal:
        try {
            return fb::Database::attach(fb::ConnectionParams::embedded(
                app.dataDir() + QString::fromLatin1(TemplateBuilder::kCatalogueFileName), s.localUser));
        } catch (const fb::Error& e) {
            throw fb::Error(QStringLiteral("连接到账套管理文件失败。") + e.message(), e.codes());
        }
    case SysSettings::DbLanServer:
    case SysSettings::DbCloud: {
        try {
            QString host = s.serverIP.trimmed();
            QString port = s.serverPort.trimmed();
            QString user = s.loginNetName.trimmed();
            QString password = s.pwd.trimmed();
            // For the cloud, the key supplies the host and password, and the cloud settings supply
            // the port and user. app.cloudKey is stored before decoding, and list() uses it to
            // filter rows.
            if (app.dbType == SysSettings::DbCloud) {
                app.cloudKey = s.ukey;
                const auto target = decodeCloudKey(s.ukey);
                if (!target)
                    throw fb::Error(QStringLiteral("云端身份验证密匙不正确。"));
                host = target->host;
                port = s.cloudPort.trimmed();
                user = s.cloudUser.trimmed();
                password = target->password;
            }
            // The service port is asked for the server's data folder. That path plus the catalogue
            // name is the database path, and the folder is kept in app.serverDataDir.
            app.serverDataDir = RequestServerDir(host, static_cast<quint16>(s.servicePort.toUInt())).trimmed();
            return fb::Database::attach(
                fb::ConnectionParams::server(host, port, app.serverDataDir + kServerCatalogue, user, password));
        } catch (const fb::Error& e) {
            throw fb::Error(QStringLiteral("连接到远程服务器失败。") + e.message(), e.codes());
        } catch (const std::exception& e) {
            // Failures that are not engine errors, such as those from the folder request, are
            // turned into fb::Error as well, so callers catch only one type.
            throw fb::Error(QStringLiteral("连接到远程服务器失败。") + QString::fromUtf8(e.what()));
        }
    }
    default: throw fb::Error(QStringLiteral("没有该软件连接类型"));
    }
}

std::vector<AccountSetRow> list(fb::Database& catalogue, const AppContext& app)
{
    // Runs in a read-only transaction. The cloud query returns only the rows joined to the
    // customer whose UKEY is this key; a local catalogue returns every row.
    fb::Transaction tr(catalogue, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const bool cloud = app.dbType == SysSettings::DbCloud;
    const auto rows =
        cloud ? fb::query(tr,
                          QStringLiteral("SELECT a.ID, a.DBPWD, a.DBName, a.DBDate , a.DBNote FROM "
                                         "MutilDBTable a, ZlCustom b where a.UID=b.iID AND b.UKEY=:key"),
                          {{QStringLiteral("key"), app.cloudKey}})
              : fb::query(tr, QStringLiteral("SELECT ID, DBPWD, DBNAME , DBDATE , DBNOTE  FROM MUTILDBTABLE"));
    tr.commit();
    std::vector<AccountSetRow> out;
    for (const auto& r : rows)
        out.push_back({static_cast<int>(r[u"ID"].toInt()), r[u"DBNAME"].toString(), r[u"DBDATE"].toDate(),
                       r[u"DBNOTE"].toString(), r[u"DBPWD"].toString()});
    return out;
}

CreateOutcome create(fb::Database& catalogue, const AppContext& app, const QString& typedName, const QString& note)
{
    // Checks run in this order: empty name, the built-in name, unsafe characters, then an existing
    // file. Each refusal warns and returns RefusedName before anything is written.
    const QString name = typedName.trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请输入账套名称，请使用数字或字母。"));
        return CreateOutcome::RefusedName;
    }
    if (name.toUpper() == QStringLiteral("HOLMSALE.FDB")) {
        ShowWarning(QStringLiteral("该名称为系统内置账套，不能使用这个名称，请重新输入。"));
        return CreateOutcome::RefusedName;
    }
    if (!isSafeName(name)) {
        ShowWarning(QStringLiteral("账套名称不能包含 \\ / : * ? \" < > | 或“..”，请重新输入。"));
        return CreateOutcome::RefusedName;
    }
    if (fileExistsIgnoringCase(app.dataDir(), name + QStringLiteral(".FDB"))) {
        ShowWarning(QStringLiteral("该账套文件已存在，请重新输入。"));
        return CreateOutcome::RefusedName;
    }

    const QString file = localFile(app, name);
    // QFile::copy never replaces an existing file.
    if (!QFile::copy(templateFile(app), file)) {
        ShowError(QStringLiteral("建立账套失败。"));
        return CreateOutcome::Done;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    try {
        addCatalogueRow(catalogue, app, name, note.trimmed());
    } catch (const fb::Error& e) {
        // Without its catalogue row the copy could never be listed nor
        // deleted, and it would block the name: take it away again.
        QFile::remove(file);
        ShowError(QStringLiteral("建立账套失败。") + e.message());
        return CreateOutcome::Done;
    }
    ShowInfo(QStringLiteral("建立账套成功。"));
    return CreateOutcome::Done;
}

QString freeDemoName(fb::Database& catalogue, const AppContext& app)
{
    QStringList taken;
    for (const AccountSetRow& r : list(catalogue, app))
        taken << r.name.trimmed().toUpper();
    // The catalogue names are compared trimmed and upper-cased. Tries kName, then kName2, kName3
    // and so on, and returns the first name free both in the catalogue and on disk.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? DemoAccountSet::kName : DemoAccountSet::kName + QString::number(n);
        if (!taken.contains(name.toUpper()) && !fileExistsIgnoringCase(app.dataDir(), name + QStringLiteral(".FDB")))
            return name;
    }
}

bool createDemo(fb::Database& catalogue, const AppContext& app, const QDate& lastDay)
{
    QString name;
    std::optional<QString> failure;
    bool cancelled = false;
    {
        // The wait window lives only inside this block, so it is closed before any result message.
        // Outcomes are recorded in name, cancelled and failure and shown afterwards.
        WaitWindow wait(QStringLiteral("正在建立演示账套，请稍候......"), WaitWindow::Cancel::Offered);
        try {
            name = freeDemoName(catalogue, app);
            const QString file = localFile(app, name);
            DemoAccountSet::Options options;
            options.lastDay = lastDay;
            int shown = -1;
            DemoAccountSet::writeFile(templateFile(app), file, app.settings.localUser, options, [&](int done, int total) {
                // Progress is turned into whole percent, with a total of 0 counted as 100; for
                // example, 37 of 120 gives 30. The text is updated only when the percent changes,
                // and the callback returns false once the user has cancelled.
                const int percent = total > 0 ? done * 100 / total : 100;
                if (percent != shown)
                    wait.update(QStringLiteral("正在建立演示账套，已完成 %1%......").arg(percent));
                shown = percent;
                return !wait.cancelled();
            });
            try {
                addCatalogueRow(catalogue, app, name, QStringLiteral("演示数据：一家小商店一年的业务，可随时删除。"));
            } catch (const fb::Error&) {
                // without its row the file could be neither listed nor deleted
                QFile::remove(file);
                throw;
            }
        } catch (const DemoAccountSet::Cancelled&) {
            cancelled = true; // the unfinished file is gone already
        } catch (const fb::Error& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (cancelled) {
        ShowInfo(QStringLiteral("已取消建立演示账套。"));
        return false;
    }
    if (failure) {
        ShowError(QStringLiteral("建立演示账套失败。") + *failure);
        return false;
    }
    ShowInfo(QStringLiteral("建立演示账套成功：“%1”。选中它后点“登陆账套”即可查看。").arg(name));
    return true;
}

bool remove(fb::Database& catalogue, const AppContext& app, const AccountSetRow* selected)
{
    if (!selected) {
        ShowWarning(QStringLiteral("当前没有账套信息。"));
        return false;
    }
    const QString name = selected->name.trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请在列表中选择一个账套后点删除账套。"));
        return false;
    }
    const QString file = localFile(app, name);
    // The stored name is checked the same way as a new one before any file path built from it is
    // touched.
    if (!isSafeName(name) || !QFile::exists(file)) {
        ShowError(QStringLiteral("当前选中的账套文件不存在，删除失败。"));
        return false;
    }
    if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的账套文件：[ ") + name + QStringLiteral(" ]")))
        return false;
    const auto typed = askPassword(QStringLiteral("输入账套密码:(默认为 %1)").arg(app.settings.newDBPwd));
    if (!typed)
        return false;
    // The typed password is trimmed and checked against the stored hash for the selected row.
    if (!PasswordHash::verify(typed->trimmed(), selected->passwordHash)) {
        ShowWarning(QStringLiteral("您提供的账套密码不正确，不能删除。"));
        return false;
    }
    try {
        // A file still held by another user, or one that cannot be removed, leaves both the file
        // and the row unchanged. The row is deleted only after the file is gone.
        if (fileInUse(file) || !QFile::remove(file)) {
            ShowError(QStringLiteral("删除账套失败。"));
            return false;
        }
        fb::Transaction tr(catalogue);
        fb::execute(tr, QStringLiteral("DELETE FROM MUTILDBTABLE WHERE ID=:id"),
                    {{QStringLiteral("id"), selected->id}});
        tr.commit();
        return true;
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("删除账套发生错误:") + e.message());
        return true; // the file is gone; the list must show what is left
    }
}

bool changePassword(fb::Database& catalogue, const AppContext& app, const AccountSetRow* selected)
{
    if (!selected) {
        ShowWarning(QStringLiteral("当前没有账套信息。"));
        return false;
    }
    const QString name = selected->name.trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请选择一个账套。"));
        return false;
    }
    if (!isSafeName(name) || !QFile::exists(localFile(app, name))) {
        ShowError(QStringLiteral("当前选中的账套文件不存在。"));
        return false;
    }
    // All three prompts come first. Then the two new entries must match, and only after that is
    // the old password checked against the stored hash.
    const auto oldPassword = askPassword(QStringLiteral("请输入旧密码：(默认为 %1)").arg(app.settings.newDBPwd));
    if (!oldPassword)
        return false;
    const auto newPassword = askPassword(QStringLiteral("请输入新密码："));
    if (!newPassword)
        return false;
    const auto again = askPassword(QStringLiteral("请再次输入新密码："));
    if (!again)
        return false;
    if (newPassword->trimmed() != again->trimmed()) {
        ShowWarning(QStringLiteral("两次输入的新密码不一样，请重新输入。"));
        return false;
    }
    if (!PasswordHash::verify(oldPassword->trimmed(), selected->passwordHash)) {
        ShowWarning(QStringLiteral("输入的账套旧密码不正确，请重试。"));
        return false;
    }
    try {
        fb::Transaction tr(catalogue);
        fb::execute(
            tr, QStringLiteral("UPDATE MUTILDBTABLE SET DBPWD=:p WHERE ID=:id"),
            {{QStringLiteral("p"), PasswordHash::make(newPassword->trimmed())}, {QStringLiteral("id"), selected->id}});
        tr.commit();
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("修改失败：") + e.message());
        return false;
    }
    ShowInfo(QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
    return true;
}

} // namespace AccountSets
