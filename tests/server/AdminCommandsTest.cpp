// The account-set commands of holmsale-server, run as the real program
// against the loopback Firebird server, the way a shop's IT person runs them.

#include "ServiceProcess.h"
#include "app/AccountSets.h"
#include "data/UnitDm.h"
#include "data/CloudKey.h"
#include "data/PasswordHash.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/ServerSuite.h"
#include "support/TestProgramFolder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// code is the exit code, or -1 when the program did not exit normally. out and err are stdout and
// stderr decoded as UTF-8.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Each test gets its own numbered subfolder of the loopback server's data folder. It also gets an
// ini file in a temporary folder that points the program at that subfolder and at the server.
class AdminCommands : public ServerSuite {
protected:
    AdminCommands()
    {
        // The shared counter gives admin1/, admin2/, and so on, so no two tests in a run share
        // catalogue or account-set files. The trailing '/' lets file names be appended directly,
        // as in dataDir + "Mutildb.FDB".
        folder = QStringLiteral("admin%1/").arg(++made);
        dataDir = server->dataDir() + folder;
        QDir().mkpath(dataDir);
        // The QFile closes when the constructor returns, so the whole ini is written before any
        // run reads it.
        QFile settings(dir.filePath(QStringLiteral("holmsale-server.ini")));
        settings.open(QIODevice::WriteOnly);
        settings.write(QStringLiteral("[Service]\nDataDir=%1\nFirebirdHost=%2\nFirebirdPort=%3\n")
                           .arg(dataDir, server->host(), server->port())
                           .toUtf8());
        config = settings.fileName();
    }

    // Runs one command; `input` is what the terminal types (passwords).
    Outcome run(const QStringList& args, const QString& input = {}, bool withPassword = true)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // ISC_USER and ISC_PASSWORD are the Firebird client's credential variables. Removing the
        // password makes the program take it from the typed input instead, which
        // RefusalsLeaveNothingBehind relies on.
        env.insert(QStringLiteral("ISC_USER"), server->user());
        if (withPassword)
            env.insert(QStringLiteral("ISC_PASSWORD"), server->password());
        else
            env.remove(QStringLiteral("ISC_PASSWORD"));
        p.setProcessEnvironment(env);
        // --config comes before the command, so every run reads this test's ini.
        p.start(QStringLiteral(HOLM_SERVER_BINARY), QStringList{QStringLiteral("--config"), config} + args);
        p.write(input.toUtf8());
        // Closing stdin after the typed lines means a prompt that wants more input sees end of
        // input instead of waiting until the timeout.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        // Both outputs are read after the process has finished.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Attaches straight to a file in this test's folder, bypassing the program, so the tests can
    // check what the commands actually wrote.
    fb::Database open(const QString& file) { return fb::Database::attach(server->params(folder + file)); }

    // Reads the first column of the first row in its own committed transaction. It returns an
    // empty fb::Value when the query yields no row.
    fb::Value scalar(fb::Database& db, const QString& sql, const fb::Params& params = {})
    {
        fb::Transaction tr(db);
        const auto row = fb::queryOne(tr, sql, params);
        tr.commit();
        return row ? (*row)[0] : fb::Value();
    }

    static inline int made = 0;
    QTemporaryDir dir;
    QString folder; // in the server's data folder
    QString dataDir;
    QString config;
};

// A second init reports the existing catalogue and still exits 0, so running it twice is harmless.
TEST_F(AdminCommands, InitMakesTheCatalogueOnceWithTheCloudTable)
{
    Outcome first = run({QStringLiteral("init")});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    // dataDir ends with '/', so the printed path is the folder followed directly by the file name.
    EXPECT_EQ(first.out.trimmed(), QStringLiteral("已建立账套目录：%1Mutildb.FDB").arg(dataDir));
    // the tests' server runs as the tests' user, who owns the file
    EXPECT_EQ(QFile::permissions(dataDir + QStringLiteral("Mutildb.FDB")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // the service's backup folders are left for the service to make as its own user
    EXPECT_FALSE(QFileInfo::exists(dataDir + QStringLiteral("Backup")));

    Outcome again = run({QStringLiteral("init")});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out.trimmed(), QStringLiteral("账套目录已存在：%1Mutildb.FDB，未作改动。").arg(dataDir));

    fb::Database catalogue = open(QStringLiteral("Mutildb.FDB"));
    // the cloud kind's own list statement reads it
    fb::Transaction tr(catalogue);
    // Running the cloud listing query on the fresh catalogue proves that both MutilDBTable and
    // ZlCustom exist. The key "x" matches nothing, so the result is empty.
    EXPECT_TRUE(fb::query(tr,
                          QStringLiteral("SELECT a.ID, a.DBPWD, a.DBName, a.DBDate , a.DBNote FROM MutilDBTable a, "
                                         "ZlCustom b where a.UID=b.iID AND b.UKEY=:key"),
                          {{QStringLiteral("key"), QStringLiteral("x")}})
                    .empty());
    tr.commit();
}

TEST_F(AdminCommands, AddListPasswdAndRemoveAnAccountSet)
{
    ASSERT_EQ(run({QStringLiteral("init")}).code, 0);
    // The account-set password is typed twice, entry then confirmation, each ending with a
    // newline.
    const QString typed = QStringLiteral("秘密1\n秘密1\n");
    // "主店 账" is one argument, so a note with a space reaches the catalogue whole.
    Outcome added = run({QStringLiteral("add"), QStringLiteral("门店A"), QStringLiteral("--note"), QStringLiteral("主店 账")},
                        typed);
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    EXPECT_EQ(added.out.trimmed(), QStringLiteral("已建立账套“门店A”：%1门店A.FDB").arg(dataDir));

    Outcome listed = run({QStringLiteral("list")});
    EXPECT_EQ(listed.code, 0);
    // A list line is name, creation date (today, in ISO form) and note, separated by tabs.
    EXPECT_EQ(listed.out.trimmed(),
              QStringLiteral("门店A\t%1\t主店 账").arg(QDate::currentDate().toString(Qt::ISODate)));
    {
        fb::Database catalogue = open(QStringLiteral("Mutildb.FDB"));
        // DBPWD holds a hash that verifies against the typed password.
        EXPECT_TRUE(PasswordHash::verify(QStringLiteral("秘密1"),
                                         scalar(catalogue, QStringLiteral("SELECT DBPWD FROM MUTILDBTABLE")).toString()));
        fb::Database shop = open(QStringLiteral("门店A.FDB"));
        // The new account-set database is seeded with an admin user and at least one report.
        EXPECT_EQ(scalar(shop, QStringLiteral("SELECT COUNT(*) FROM ZLUSERINFO WHERE USERCODE='admin'")).toInt(), 1);
        EXPECT_GT(scalar(shop, QStringLiteral("SELECT COUNT(*) FROM REPORTS")).toInt(), 0);
    }

    // a second add of the name, in any letter case, changes nothing
    Outcome again = run({QStringLiteral("add"), QStringLiteral("门店a")}, typed);
    // A name that differs only in letter case counts as the same set; the refusal exits with 1 and
    // reports on stderr.
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err.trimmed(), QStringLiteral("账套“门店a”已存在，未作改动。"));

    // passwd also asks for the new password twice.
    Outcome passwd = run({QStringLiteral("passwd"), QStringLiteral("门店A")}, QStringLiteral("新的\n新的\n"));
    EXPECT_EQ(passwd.code, 0) << passwd.err.toStdString();
    {
        fb::Database catalogue = open(QStringLiteral("Mutildb.FDB"));
        EXPECT_TRUE(PasswordHash::verify(QStringLiteral("新的"),
                                         scalar(catalogue, QStringLiteral("SELECT DBPWD FROM MUTILDBTABLE")).toString()));
    }

    // not while a workstation is in it
    {
        // Holding this attachment open is what makes remove refuse and report one connection. The
        // file must still exist afterwards.
        fb::Database workstation = open(QStringLiteral("门店A.FDB"));
        Outcome busy = run({QStringLiteral("remove"), QStringLiteral("门店A")});
        EXPECT_EQ(busy.code, 1);
        EXPECT_TRUE(busy.err.startsWith(QStringLiteral("账套“门店A”正在使用（1 个连接），不能删除。"))) << busy.err.toStdString();
        EXPECT_TRUE(QFile::exists(dataDir + QStringLiteral("门店A.FDB")));
    }
    // The attachment was closed when its scope ended, so this removal succeeds and deletes the
    // file.
    Outcome removed = run({QStringLiteral("remove"), QStringLiteral("门店A")});
    EXPECT_EQ(removed.code, 0) << removed.err.toStdString();
    EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("门店A.FDB")));
    // Removing a set that no longer exists exits 0 with a notice instead of failing.
    Outcome twice = run({QStringLiteral("remove"), QStringLiteral("门店A")});
    EXPECT_EQ(twice.code, 0);
    EXPECT_EQ(twice.out.trimmed(), QStringLiteral("没有账套“门店A”，未作改动。"));
    EXPECT_EQ(run({QStringLiteral("list")}).out.trimmed(), QStringLiteral("账套目录中没有账套。"));
}

TEST_F(AdminCommands, CloudKeyIsListedByTheWorkstationsQuery)
{
    ASSERT_EQ(run({QStringLiteral("init")}).code, 0);
    for (const char* name : {"云店一", "云店二", "本地店"})
        ASSERT_EQ(run({QStringLiteral("add"), QString::fromUtf8(name)}, QStringLiteral("p\np\n")).code, 0);

    // The typed line is the Firebird server password. The key carries it, as the decoded password
    // check below shows.
    Outcome made = run({QStringLiteral("cloud-key"), QStringLiteral("add"), QStringLiteral("7"),
                        QStringLiteral("shop.example.com"), QStringLiteral("云店一"), QStringLiteral("云店二")},
                       server->password() + QLatin1Char('\n'));
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    // The output is two lines: a heading naming customer 7, then the key alone.
    const QStringList lines = made.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("客户 7 的云端密匙（填入工作站的云端设置）："));
    const QString key = lines[1];
    const auto target = decodeCloudKey(key);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->host, QStringLiteral("shop.example.com"));
    EXPECT_EQ(target->password, server->password());

    // what the cloud kind lists for that key
    AppContext app;
    // An AppContext of the cloud kind holding the key is enough for AccountSets::list to run the
    // workstation query. It must return only the two sets named for that key, not 本地店.
    app.dbType = SysSettings::DbCloud;
    app.cloudKey = key;
    fb::Database catalogue = open(QStringLiteral("Mutildb.FDB"));
    QStringList names;
    for (const AccountSetRow& r : AccountSets::list(catalogue, app))
        names << r.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("云店一"), QStringLiteral("云店二")}));

    // again: the same key, one more account set
    Outcome again = run({QStringLiteral("cloud-key"), QStringLiteral("add"), QStringLiteral("7"),
                         QStringLiteral("shop.example.com"), QStringLiteral("本地店")});
    // No password is typed this time, yet the second add for customer 7 prints the same key and
    // appends 本地店 to that customer's sets.
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.trimmed().split(QLatin1Char('\n')).value(1), key);
    Outcome listed = run({QStringLiteral("cloud-key"), QStringLiteral("list")});
    // A cloud-key list line is customer, comma-separated set names, then key, separated by tabs.
    EXPECT_EQ(listed.out.trimmed(), QStringLiteral("7\t云店一,云店二,本地店\t") + key);

    // an unknown account set changes nothing
    Outcome unknown = run({QStringLiteral("cloud-key"), QStringLiteral("add"), QStringLiteral("8"),
                           QStringLiteral("shop.example.com"), QStringLiteral("无此店")},
                          QStringLiteral("pw\n"));
    // An unknown set refuses the whole command: exit 1, and the list afterwards equals the one
    // taken before.
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err.trimmed(), QStringLiteral("没有账套“无此店”，未作改动。"));
    EXPECT_EQ(run({QStringLiteral("cloud-key"), QStringLiteral("list")}).out.trimmed(), listed.out.trimmed());
}

// Two LAN workstations and a cloud one enter what the commands alone made.
TEST_F(AdminCommands, WorkstationsLogInToWhatTheCommandsMade)
{
    ASSERT_EQ(run({QStringLiteral("init")}).code, 0);
    for (const char* name : {"门店A", "门店B"})
        ASSERT_EQ(run({QStringLiteral("add"), QString::fromUtf8(name)}, QStringLiteral("p\np\n")).code, 0);
    // The key's host is the loopback server itself, so the cloud workstation below can reach it.
    const Outcome keyed = run({QStringLiteral("cloud-key"), QStringLiteral("add"), QStringLiteral("7"), server->host(),
                               QStringLiteral("门店B")},
                              server->password() + QLatin1Char('\n'));
    ASSERT_EQ(keyed.code, 0) << keyed.err.toStdString();
    const QString key = keyed.out.trimmed().split(QLatin1Char('\n')).value(1);
    ServiceProcess service(QStringLiteral("[Service]\nDataDir=%1\nBindAddress=127.0.0.1\nPort={port}\n"
                                          "FirebirdHost=%2\nFirebirdPort=%3\n")
                               .arg(dataDir, server->host(), server->port()));
    ASSERT_TRUE(service.start()) << service.log().toStdString();

    struct Workstation {
        int kind; // SysSettings::DbLanServer, DbCloud
        QString accountSet;
        QStringList listed;
    };
    // LAN workstations see every set in the catalogue. The cloud workstation sees only the set its
    // key names.
    const Workstation workstations[] = {
        {SysSettings::DbLanServer, QStringLiteral("门店A"), {QStringLiteral("门店A"), QStringLiteral("门店B")}},
        {SysSettings::DbLanServer, QStringLiteral("门店B"), {QStringLiteral("门店A"), QStringLiteral("门店B")}},
        {SysSettings::DbCloud, QStringLiteral("门店B"), {QStringLiteral("门店B")}},
    };
    for (const Workstation& w : workstations) {
        SCOPED_TRACE(w.accountSet.toStdString());
        // appContext() is shared state, so it is reset for each workstation. A fresh program
        // folder supplies that workstation's default settings.
        resetAppContext();
        TestProgramFolder folder;
        AppContext& app = appContext();
        app.programDir = folder.path();
        app.settings = SysSettings::readDefaults(folder.path());
        app.settings.serverIP = server->host();
        app.settings.serverPort = server->port();
        app.settings.loginNetName = server->user();
        app.settings.pwd = server->password();
        app.settings.cloudPort = server->port();
        app.settings.ukey = key;
        app.settings.servicePort = QString::number(service.port());
        app.dbType = w.kind;
        // The catalogue is opened according to the workstation's kind, using the settings filled
        // in above.
        app.catalogue = AccountSets::openCatalogue(app);
        QStringList names;
        for (const AccountSetRow& r : AccountSets::list(app.catalogue, app))
            names << r.name;
        EXPECT_EQ(names, w.listed);
        // The account-set name must be set before DataModuleCreate, which connects to it. Finding
        // the admin user proves the login reached the set made by add.
        app.accountSetName = w.accountSet;
        Tdm dm;
        dm.DataModuleCreate();
        EXPECT_TRUE(dm.HaveValue(QStringLiteral("ZLUSERINFO"), QStringLiteral("USERCODE"), QStringLiteral("admin")));
        dm.DataModuleDestroy();
    }
    // The reset after the loop keeps the last workstation's context from reaching later tests.
    resetAppContext();
}

TEST_F(AdminCommands, RefusalsLeaveNothingBehind)
{
    ASSERT_EQ(run({QStringLiteral("init")}).code, 0);
    struct Case {
        QStringList args;
        QString input;
        int code;
        QString message;
    };
    // Exit code 2 marks a bad name or usage, and 1 marks other refusals. The unknown rename
    // command is checked only by its code, 2.
    const Case cases[] = {
        {{QStringLiteral("add"), QStringLiteral("../x")}, QStringLiteral("a\na\n"), 2,
         QStringLiteral("账套名称不能为空，也不能包含 \\ / : * ? \" < > | 或“..”。")},
        {{QStringLiteral("add"), QStringLiteral("a:b")}, QStringLiteral("a\na\n"), 2,
         QStringLiteral("账套名称不能为空，也不能包含 \\ / : * ? \" < > | 或“..”。")},
        {{QStringLiteral("add"), QStringLiteral("holmsale")}, QStringLiteral("a\na\n"), 2,
         QStringLiteral("“holmsale”为系统使用的名称，请换一个账套名称。")},
        {{QStringLiteral("add"), QStringLiteral("B")}, QStringLiteral("a\nb\n"), 1,
         QStringLiteral("两次输入的账套密码不一致。")},
        {{QStringLiteral("add"), QStringLiteral("B")}, QStringLiteral("\n"), 1, QStringLiteral("账套密码不能为空。")},
        {{QStringLiteral("passwd"), QStringLiteral("无此账套")}, QString(), 1, QStringLiteral("没有账套“无此账套”。")},
        {{QStringLiteral("rename"), QStringLiteral("B")}, QString(), 2, QString()},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args, c.input);
        EXPECT_EQ(o.code, c.code) << c.args.join(u' ').toStdString();
        if (!c.message.isEmpty())
            EXPECT_EQ(o.err.trimmed(), c.message) << c.args.join(u' ').toStdString();
    }
    // After every refusal, the data folder still holds only the catalogue, so no refused add left
    // a partial database file.
    EXPECT_EQ(QDir(dataDir).entryList(QDir::Files), QStringList{QStringLiteral("Mutildb.FDB")});
    EXPECT_EQ(run({QStringLiteral("list")}).out.trimmed(), QStringLiteral("账套目录中没有账套。"));

    // a wrong administrator password is refused in Chinese first
    const Outcome refused = run({QStringLiteral("list")}, QStringLiteral("wrong\n"), false);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("无法读取账套目录：服务器拒绝登录"))) << refused.err.toStdString();
}

} // namespace
