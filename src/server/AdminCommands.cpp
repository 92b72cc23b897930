/*
 * Carries out the administrative subcommands. run() accepts only the exact word count of each
 * command and hands the words to a Command. A Command attaches to the catalogue and to account-set
 * databases through the Firebird server, as an administrator whose name and password are fetched
 * once and cached in admin_. Each command reports through the Terminal and turns a caught
 * fb::Error into a warning and exit code 1; a rejected name or shape gives 2. A command that
 * creates a database drops it again when a later step fails.
 */
#include "server/AdminCommands.h"

#include "data/PasswordHash.h"
#include "data/SqlScript.h"
#include "data/TemplateBuilder.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "server/AccountSetAccess.h"
#include "server/ServiceSettings.h"

#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QFileInfo>

namespace AdminCommands {

namespace {

// The table the cloud kind's account-set list reads: a customer's id and the
// key its workstations hold (MUTILDBTABLE.UID names the customer).
const QString kCloudTables = QStringLiteral(
    "CREATE TABLE ZLCUSTOM (\n"
    "  IID      INTEGER NOT NULL,\n"
    "  UKEY     VARCHAR(1000),\n"
    "  CUSNAME  VARCHAR(1000),\n"
    "  CONSTRAINT PK_ZLCUSTOM PRIMARY KEY (IID)\n"
    ");\n");

struct Admin {
    QString user;
    QString password;
};

class Command {
public:
    Command(const ServiceSettings& settings, const Terminal& terminal) : s_(settings), t_(terminal) {}

    int init();
    int add(const QString& name, const QString& note);
    int remove(const QString& name);
    int list();
    int passwd(const QString& name);
    int cloudKeyAdd(const QString& customer, const QString& host, const QStringList& accountSets);
    int cloudKeyList();

private:
    // An empty ISC_USER falls back to SYSDBA, and an empty ISC_PASSWORD leads to a prompt. An
    // empty answer is passed on and left for the server to refuse.
    Admin admin()
    {
        Admin a;
        a.user = t_.env("ISC_USER").trimmed();
        if (a.user.isEmpty())
            a.user = QStringLiteral("SYSDBA");
        a.password = t_.env("ISC_PASSWORD");
        if (a.password.isEmpty())
            a.password = t_.ask(QStringLiteral("Firebird 管理员 %1 的密码：").arg(a.user));
        return a;
    }
    // The administrator is resolved on first use only, so one command prompts at most once even
    // when it attaches to several databases.
    fb::ConnectionParams params(const QString& path)
    {
        if (!admin_)
            admin_ = admin();
        return fb::ConnectionParams::server(s_.firebirdHost, s_.firebirdPort, path, admin_->user, admin_->password);
    }
    fb::Database catalogue() { return fb::Database::attach(params(s_.cataloguePath())); }

    // Files hold a shop's books: for the server's user only, where this
    // command may change that.
    void ownerOnly(const QString& path)
    {
        // A failure only warns: the database already exists, so the command still counts as done.
        if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
            t_.warn(QStringLiteral("提示：无法把 %1 设为仅所有者可读写，请以 root 或 Firebird 服务的用户运行，"
                                   "或手工修改权限。")
                        .arg(path));
    }

    // A database created by a command that then failed: dropped again.
    void dropUnfinished(fb::Database& db, const QString& path)
    {
        // The handle is invalid when create() itself threw, so there is no file to drop.
        if (!db.isValid())
            return;
        try {
            // The database may be detached already, for example when add() detached it before its
            // catalogue insert failed, so it is attached again before the drop.
            db.ensureAttached();
            db.dropDatabase();
        } catch (const fb::Error&) {
            // If the drop fails, only a warning is given; the caller still returns 1.
            t_.warn(QStringLiteral("请手工删除不完整的文件 %1。").arg(path));
        }
    }

    // A new password, typed twice; nothing when the two differ or it is empty.
    std::optional<QString> newPassword()
    {
        const QString first = t_.ask(QStringLiteral("账套密码："));
        if (first.isEmpty()) {
            t_.warn(QStringLiteral("账套密码不能为空。"));
            return std::nullopt;
        }
        // The prompt repeats so that a typing slip is caught; the second answer is compared as
        // typed, without trimming.
        if (t_.ask(QStringLiteral("再输入一次账套密码：")) != first) {
            t_.warn(QStringLiteral("两次输入的账套密码不一致。"));
            return std::nullopt;
        }
        return first;
    }

    static std::optional<qint64> rowId(fb::Database& catalogue, const QString& name)
    {
        fb::Transaction tr(catalogue, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        // The match ignores case and padding, so "shop" finds a row "SHOP ". FIRST 1 returns a
        // single ID even if several rows match.
        const auto row = fb::queryOne(tr, QStringLiteral("SELECT FIRST 1 ID FROM MUTILDBTABLE WHERE UPPER(TRIM(DBNAME))=UPPER(:n)"),
                                      {{QStringLiteral("n"), name}});
        tr.commit();
        if (!row)
            return std::nullopt;
        return (*row)[0].toInt();
    }

    bool acceptableName(const QString& name)
    {
        static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
        // chopped(4) drops the four-character extension, so for Mutildb.FDB the name "mutildb" is
        // refused, whatever its case.
        const bool reserved = name.compare(QString::fromLatin1(TemplateBuilder::kTemplateFileName).chopped(4),
                                           Qt::CaseInsensitive)
                                  == 0
                              || name.compare(QString::fromLatin1(kServerCatalogueFileName).chopped(4),
                                              Qt::CaseInsensitive)
                                     == 0;
        // The extra characters are those forbidden in Windows file names, on top of what
        // IsAcceptableAccountSetName refuses.
        const bool bad = !IsAcceptableAccountSetName(name)
                         || std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
        // When a name is both bad and reserved, only the bad-name warning is shown.
        if (bad)
            t_.warn(QStringLiteral("账套名称不能为空，也不能包含 \\ / : * ? \" < > | 或“..”。"));
        else if (reserved)
            t_.warn(QStringLiteral("“%1”为系统使用的名称，请换一个账套名称。").arg(name));
        return !bad && !reserved;
    }

    const ServiceSettings& s_;
    const Terminal& t_;
    std::optional<Admin> admin_;
};

int Command::init()
{
    const QString path = s_.cataloguePath();
    // An existing catalogue is never touched, and returning 0 lets init be run again without harm.
    if (QFileInfo::exists(path)) {
        t_.say(QStringLiteral("账套目录已存在：%1，未作改动。").arg(path));
        return 0;
    }
    fb::Database db;
    try {
        db = fb::Database::create(params(path));
        // The catalogue tables are filled first and the cloud table is added after them, all
        // before the detach.
        TemplateBuilder::fillCatalogue(db);
        SqlScript::run(db, kCloudTables);
        db.detach();
    } catch (const fb::Error& e) {
        t_.warn(QStringLiteral("建立账套目录失败：") + e.message());
        dropUnfinished(db, path);
        return 1;
    }
    // Permissions are set only after the detach, on a complete file.
    ownerOnly(path);
    t_.say(QStringLiteral("已建立账套目录：%1").arg(path));
    return 0;
}

int Command::add(const QString& typedName, const QString& note)
{
    const QString name = typedName.trimmed();
    if (!acceptableName(name))
        return 2;
    // reportTemplatesDir is joined without a separator, so it must already end with one.
    if (!QFileInfo::exists(s_.reportTemplatesDir + QStringLiteral("templates.tsv"))) {
        t_.warn(QStringLiteral("找不到报表模版文件夹 %1（设置文件中的 ReportTemplates）。").arg(s_.reportTemplatesDir));
        return 1;
    }
    const QString path = s_.accountSetPath(name);
    fb::Database list;
    try {
        list = catalogue();
        // Both a catalogue row (matched regardless of case) and a file at the path count as
        // existing, so neither is overwritten.
        if (rowId(list, name) || QFileInfo::exists(path)) {
            t_.warn(QStringLiteral("账套“%1”已存在，未作改动。").arg(name));
            return 1;
        }
    } catch (const fb::Error& e) {
        t_.warn(QStringLiteral("无法打开账套目录（请先运行 init）：") + e.message());
        return 1;
    }
    // The password is asked for only after every check has passed, so nothing is typed for a
    // request that would fail.
    const auto password = newPassword();
    if (!password)
        return 1;

    fb::Database db;
    try {
        // The database is created and filled before its catalogue row is written. The catalogue
        // row comes last, so a listed account set is never a half-built file.
        db = fb::Database::create(params(path));
        TemplateBuilder::fillAccountSet(db, s_.reportTemplatesDir);
        db.detach();
        fb::Transaction tr(list);
        fb::execute(tr, QStringLiteral("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (:n, :d, :p, :note)"),
                    {{QStringLiteral("n"), name},
                     {QStringLiteral("d"), QDate::currentDate()},
                     {QStringLiteral("p"), PasswordHash::make(*password)},
                     {QStringLiteral("note"), note.trimmed()}});
        tr.commit();
    } catch (const fb::Error& e) {
        t_.warn(QStringLiteral("建立账套失败：") + e.message());
        // without its catalogue row nobody could use nor delete the copy
        dropUnfinished(db, path);
        return 1;
    }
    ownerOnly(path);
    t_.say(QStringLiteral("已建立账套“%1”：%2").arg(name, path));
    return 0;
}

int Command::remove(const QString& typedName)
{
    const QString name = typedName.trimmed();
    if (!acceptableName(name))
        return 2;
    const QString path = s_.accountSetPath(name);
    try {
        fb::Database list = catalogue();
        const auto id = rowId(list, name);
        // The command has nothing to do only when there is neither a row nor a file. Either one
        // alone is still cleaned up below.
        if (!id && !QFileInfo::exists(path)) {
            t_.say(QStringLiteral("没有账套“%1”，未作改动。").arg(name));
            return 0;
        }
        if (QFileInfo::exists(path)) {
            fb::Database db = fb::Database::attach(params(path));
            qint64 others = 0;
            {
                fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
                // Counts connections other than this one, leaving out the engine's own system
                // attachments. Two workstations connected give 2, and the removal is refused.
                others = (*fb::queryOne(tr, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                                           "MON$ATTACHMENT_ID<>CURRENT_CONNECTION AND "
                                                           "COALESCE(MON$SYSTEM_FLAG, 0)=0")))[0]
                             .toInt();
                tr.commit();
            }
            if (others > 0) {
                t_.warn(QStringLiteral("账套“%1”正在使用（%2 个连接），不能删除。请先让各工作站退出该账套。")
                            .arg(name)
                            .arg(others));
                return 1;
            }
            // the engine refuses too when someone connected meanwhile
            db.dropDatabase();
        }
        // The row is deleted after the drop, so if the drop throws, the row remains and the
        // command can be run again.
        if (id) {
            fb::Transaction tr(list);
            fb::execute(tr, QStringLiteral("DELETE FROM MUTILDBTABLE WHERE ID=:id"), {{QStringLiteral("id"), *id}});
            tr.commit();
        }
    } catch (const fb::Error& e) {
        t_.warn(QStringLiteral("删除账套失败：") + e.message());
        return 1;
    }
    t_.say(QStringLiteral("已删除账套“%1”。").arg(name));
    return 0;
}

int Command::list()
{
    try {
        fb::Database list = catalogue();
        fb::Transaction tr(list, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        // Lines read "name, creation date in ISO form, note", separated by tabs and ordered by ID,
        // with the padding trimmed.
        const auto rows = fb::query(tr, QStringLiteral("SELECT DBNAME, DBDATE, DBNOTE FROM MUTILDBTABLE ORDER BY ID"));
        tr.commit();
        if (rows.empty()) {
            t_.say(QStringLiteral("账套目录中没有账套。"));
            return 0;
        }
        for (const fb::Row& r : rows)
            t_.say(QStringLiteral("%1\t%2\t%3")
                       .arg(r[0].toString().trimmed(), r[1].toDate().toString(Qt::ISODate), r[2].toString().trimmed()));
    } catch (const fb::Error& e) {
        t_.warn(QStringLiteral("无法读取账套目录：") + e.message());
        return 1;
    }
    return 0;
}

int Command::passwd(const QString& typedName)
{
    // Unlike add and remove, the name is not checked by acceptableName; the row lookup alone
    // decides whether it is known.
    const QString name = typedName.trimmed();
    try {
        fb::Database list = catalogue();
        const auto id = rowId(list, name);
        if (!id) {
            t_.warn(QStringLiteral("没有账套“%1”。").arg(name));
            return 1;
        }
        // The new password is asked for only once the account set is known to exist.
        const auto password = newPassword();
        if (!password)
            return 1;
        fb::Transaction tr(list);
        fb::execute(tr, QStringLiteral("UPDATE MUTILDBTABLE SET DBPWD=:p WHERE ID=:id"),
                    {{QStringLiteral("p"), PasswordHash::make(*password)}, {QStringLiteral("id"), *id}});
        tr.commit();
    } catch (const fb::Error& e) {
        t_.warn(QStringLiteral("修改账套密码失败：") + e.message());
        return 1;
    }
    t_.say(QStringLiteral("账套“%1”的密码已修改。").arg(name));
    return 0;
}

int Command::cloudKeyAdd(const QString& customer, const QString& host, const QStringList& accountSets)
{
    bool ok = false;
    const int id = customer.toInt(&ok);
    // The customer must be a positive integer. The host may contain no blank because the key's
    // fields are separated by blanks.
    if (!ok || id <= 0 || host.trimmed().isEmpty() || host.contains(u' ')) {
        t_.warn(usage());
        return 2;
    }
    try {
        fb::Database list = catalogue();
        QString key;
        {
            fb::Transaction tr(list, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
            // An existing key is kept and printed again, so rerunning the command does not
            // invalidate what workstations already hold.
            if (const auto row = fb::queryOne(tr, QStringLiteral("SELECT UKEY FROM ZLCUSTOM WHERE IID=:id"),
                                              {{QStringLiteral("id"), id}}))
                key = (*row)[0].toString().trimmed();
            tr.commit();
        }
        // One write transaction covers the new key and every UID update, so an unknown account-set
        // name leaves the catalogue unchanged.
        fb::Transaction tr(list);
        if (key.isEmpty()) {
            // The key is what the customer's workstations paste: their label,
            // a token nobody can guess, the address and the database password
            // they connect with (as the cloud kind reads it).
            const QString password = t_.ask(QStringLiteral("云端工作站连接 Firebird 所用的密码："));
            // Blanks are refused because they would split the password field of the key.
            if (password.isEmpty() || password.contains(u' ')) {
                t_.warn(QStringLiteral("密码不能为空，也不能包含空格。"));
                return 1;
            }
            // A 64-bit system random value written in hex, up to 16 digits.
            const QString token = QString::number(QRandomGenerator::system()->generate64(), 16);
            // %1 is filled in twice. For id 7 the text is "客户7 7 <token> <host> <password>", which
            // is then UTF-8 encoded and Base64'd.
            key = QString::fromLatin1(
                QStringLiteral("客户%1 %1 %2 %3 %4").arg(id).arg(token, host.trimmed(), password).toUtf8().toBase64());
            fb::execute(tr, QStringLiteral("INSERT INTO ZLCUSTOM (IID, UKEY, CUSNAME) VALUES (:id, :key, :name)"),
                        {{QStringLiteral("id"), id},
                         {QStringLiteral("key"), key},
                         {QStringLiteral("name"), QStringLiteral("客户%1").arg(id)}});
        }
        // Names are matched ignoring case and padding. An empty list only creates or prints the
        // key.
        for (const QString& name : accountSets) {
            const qint64 changed =
                fb::execute(tr, QStringLiteral("UPDATE MUTILDBTABLE SET UID=:id WHERE UPPER(TRIM(DBNAME))=UPPER(:n)"),
                            {{QStringLiteral("id"), id}, {QStringLiteral("n"), name.trimmed()}});
            if (changed == 0) {
                t_.warn(QStringLiteral("没有账套“%1”，未作改动。").arg(name.trimmed()));
                return 1; // rolled back with the transaction
            }
        }
        tr.commit();
        t_.say(QStringLiteral("客户 %1 的云端密匙（填入工作站的云端设置）：").arg(id));
        t_.say(key);
    } catch (const fb::Error& e) {
        t_.warn(QStringLiteral("设置云端密匙失败：") + e.message());
        return 1;
    }
    return 0;
}

int Command::cloudKeyList()
{
    try {
        fb::Database list = catalogue();
        fb::Transaction tr(list, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        const auto keys = fb::query(tr, QStringLiteral("SELECT IID, UKEY FROM ZLCUSTOM ORDER BY IID"));
        for (const fb::Row& k : keys) {
            QStringList names;
            // Account sets are matched to the customer by UID, with a query run inside the same
            // transaction for each customer.
            for (const fb::Row& r : fb::query(tr, QStringLiteral("SELECT DBNAME FROM MUTILDBTABLE WHERE UID=:id ORDER BY ID"),
                                              {{QStringLiteral("id"), k[0].toInt()}}))
                names << r[0].toString().trimmed();
            // Each line reads "id, account sets joined by commas, key", separated by tabs.
            t_.say(QStringLiteral("%1\t%2\t%3").arg(k[0].toInt()).arg(names.join(u','), k[1].toString().trimmed()));
        }
        tr.commit();
        if (keys.empty())
            t_.say(QStringLiteral("还没有云端密匙。"));
    } catch (const fb::Error& e) {
        t_.warn(QStringLiteral("无法读取账套目录：") + e.message());
        return 1;
    }
    return 0;
}

} // namespace

bool isCommand(const QStringList& args)
{
    static const QStringList commands = {QStringLiteral("init"), QStringLiteral("add"), QStringLiteral("remove"),
                                         QStringLiteral("list"), QStringLiteral("passwd"), QStringLiteral("cloud-key")};
    // Only the first word is checked here; whether the rest fits is decided by run().
    return !args.isEmpty() && commands.contains(args.front());
}

QString usage()
{
    return QStringLiteral(
        "用法：holmsale-server [--config 设置文件] [命令]\n"
        "  不带命令：运行服务\n"
        "  init                       在数据文件夹中建立账套目录 Mutildb.FDB\n"
        "  add 账套名称 [--note 说明]  建立账套（密码从终端读入）\n"
        "  remove 账套名称            删除没有工作站连接的账套\n"
        "  list                       列出账套\n"
        "  passwd 账套名称            修改账套密码\n"
        "  cloud-key add 客户编号 服务器地址 [账套名称 ...]\n"
        "                             云端客户的密匙（已有则沿用），并把账套归于该客户\n"
        "  cloud-key list             列出云端客户、其账套和密匙\n"
        "Firebird 管理员：环境变量 ISC_USER（默认 SYSDBA）与 ISC_PASSWORD（未设置时询问）。");
}

int run(const ServiceSettings& settings, const QStringList& args, const Terminal& terminal)
{
    Command c(settings, terminal);
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    // Each branch also requires the exact number of remaining words, so "list x" falls through to
    // the usage text and returns 2.
    if (command == u"init" && rest.isEmpty())
        return c.init();
    if (command == u"list" && rest.isEmpty())
        return c.list();
    if (command == u"remove" && rest.size() == 1)
        return c.remove(rest[0]);
    if (command == u"passwd" && rest.size() == 1)
        return c.passwd(rest[0]);
    if (command == u"cloud-key" && rest.value(0) == u"add" && rest.size() >= 3)
        return c.cloudKeyAdd(rest[1], rest[2], rest.mid(3));
    if (command == u"cloud-key" && rest.value(0) == u"list" && rest.size() == 1)
        return c.cloudKeyList();
    // A note is accepted only as "add name --note text"; without it, rest.value(2) is empty.
    if (command == u"add" && (rest.size() == 1 || (rest.size() == 3 && rest[1] == u"--note")))
        return c.add(rest[0], rest.value(2));
    terminal.warn(usage());
    return 2;
}

} // namespace AdminCommands
