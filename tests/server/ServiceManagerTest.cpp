// Backup and restore through a real Firebird server's services manager.

#include "ShopOnServer.h"

#include "data/fb/Error.h"
#include "data/fb/Services.h"
#include "support/FirebirdServer.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shares one Firebird server across every test in the suite, so the marked account set written in
// SetUpTestSuite exists for both tests, and files that one test leaves in the data folder are
// still there for the next.
class ServiceManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Built once per suite. The constructor sets up a private server root, starts the server
        // and returns only once it accepts TCP connections; it throws on any failure.
        server = new FirebirdServer;
        // The marker row is what the first test looks for in the restored copy, so a copy of the
        // bare template would not pass.
        ShopOnServer::addAccountSet(*server, QStringLiteral("总店"), QStringLiteral("备份前写入"));
    }
    static void TearDownTestSuite()
    {
        // Deleting the server stops its process. Resetting the pointer leaves no dangling pointer
        // behind once the suite is over.
        delete server;
        server = nullptr;
    }
    static fb::ServiceParams params()
    {
        // Parameters for the services manager rather than for one database file: the same host,
        // port and SYSDBA credentials that the server's database parameters use.
        return fb::ServiceParams::server(server->host(), server->port(), server->user(), server->password());
    }
    // dataDir() already ends with "/", so the name is just appended; for example, "总店.fbk" becomes
    // the root's data/总店.fbk.
    static QString path(const QString& name) { return server->dataDir() + name; }

    static FirebirdServer* server;
};

FirebirdServer* ServiceManager::server = nullptr;

TEST_F(ServiceManager, BackupThenRestoreGivesADatabaseWithTheSameRows)
{
    fb::ServiceManager services(params());
    services.backup(path(QStringLiteral("总店.FDB")), path(QStringLiteral("总店.fbk")));
    // QFileInfo reports size 0 for a missing file, so this single check catches both a missing
    // backup and an empty one. ASSERT stops the test before the restore is tried.
    ASSERT_GT(QFileInfo(path(QStringLiteral("总店.fbk"))).size(), 0);
    // One manager serves actions one after the other.
    services.restore(path(QStringLiteral("总店.fbk")), path(QStringLiteral("总店副本.FDB")));

    // Attaching through the server by file name shows that the restored file is a database the
    // server can open.
    fb::Database copy = fb::Database::attach(server->params(QStringLiteral("总店副本.FDB")));
    EXPECT_EQ(ShopOnServer::markerOf(copy), QStringLiteral("备份前写入"));
}

TEST_F(ServiceManager, FailuresCarryTheServersText)
{
    fb::ServiceManager services(params());
    // Sets up the "restore over an existing file" case: a valid backup, plus a database file
    // already sitting at the restore target, copied byte for byte from the account set.
    services.backup(path(QStringLiteral("总店.FDB")), path(QStringLiteral("已有.fbk")));
    QFile::copy(server->dataDir() + QStringLiteral("总店.FDB"), path(QStringLiteral("已有.FDB")));

    struct Case {
        const char* what;
        std::function<void()> action;
        QString text; // part of the message
    };
    // Copies the working parameters and changes only the password, so the only way this action can
    // fail is authentication.
    fb::ServiceParams wrongPassword = params();
    wrongPassword.password = QStringLiteral("not-it");
    const Case cases[] = {
        {"wrong password",
         [&] {
             // Uses a fresh manager, because the failure is expected while connecting with the
             // wrong password.
             fb::ServiceManager(wrongPassword).backup(path(QStringLiteral("总店.FDB")), path(QStringLiteral("无.fbk")));
         },
         QStringLiteral("password")},
        {"missing database",
         [&] { services.backup(path(QStringLiteral("没有.FDB")), path(QStringLiteral("没有.fbk"))); },
         QStringLiteral("没有.FDB")},
        {"restore over an existing file",
         [&] { services.restore(path(QStringLiteral("已有.fbk")), path(QStringLiteral("已有.FDB"))); },
         QStringLiteral("已有.FDB")},
        {"missing backup file",
         [&] { services.restore(path(QStringLiteral("没有.fbk")), path(QStringLiteral("新.FDB"))); },
         QStringLiteral("没有.fbk")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every action must throw fb::Error. If it returns normally, the case is recorded as a
        // failure. An exception of any other type is not caught here and leaves the loop.
        try {
            c.action();
            ADD_FAILURE() << "no error";
        } catch (const fb::Error& e) {
            // The expected text only has to appear somewhere in the message, so the server's own
            // wording around the file name or word may vary.
            EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
        }
    }
    // A failed action leaves the manager usable.
    services.backup(path(QStringLiteral("总店.FDB")), path(QStringLiteral("之后.fbk")));
    EXPECT_GT(QFileInfo(path(QStringLiteral("之后.fbk"))).size(), 0);
}

} // namespace
