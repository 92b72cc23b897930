// The program's side of the LAN and cloud kinds, end to end on loopback: the
// catalogue through the "dir" answer, the account set over TCP, the exit
// backups of both kinds.

#include "ServiceProcess.h"
#include "ShopOnServer.h"

#include "app/AccountSets.h"
#include "app/ExitBackup.h"
#include "data/Compression.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "support/FirebirdServer.h"
#include "support/ScriptedHost.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// kMarker is the row written into kShop's database; later reads compare against it to show that
// the database opened really is this account set.
const QString kShop = QStringLiteral("门店A");
const QString kMarker = QStringLiteral("服务器上的行");

// Suite fixture: SetUpTestSuite creates one Firebird server and one service process, and every
// test shares them. Each test also gets a fresh app context, scripted UI and program folder, all
// aimed at that server.
class ServerProgramKinds : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        firebird = new FirebirdServer;
        ShopOnServer::addAccountSet(*firebird, kShop, kMarker);
        ShopOnServer::listInCatalogue(*firebird, {kShop});
        // The cloud catalogue ties account sets to the customer's key.
        fb::Database catalogue = fb::Database::attach(firebird->params(QStringLiteral("Mutildb.FDB")));
        {
            fb::Transaction tr(catalogue);
            // The test creates ZLCUSTOM itself. The UPDATE below has no WHERE, so every catalogue
            // row gets UID 7, which is the customer whose key is cloudKey().
            fb::execute(tr, QStringLiteral("CREATE TABLE ZLCUSTOM (IID INTEGER, UKEY VARCHAR(1000))"));
            tr.commit();
        }
        fb::Transaction tr(catalogue);
        fb::execute(tr, QStringLiteral("INSERT INTO ZLCUSTOM (IID, UKEY) VALUES (7, :k)"), {{"k", cloudKey()}});
        fb::execute(tr, QStringLiteral("UPDATE MUTILDBTABLE SET UID=7"));
        tr.commit();
        // The service starts only after the catalogue and customer rows are complete, so its first
        // answers already see them.
        service = new ServiceProcess(*firebird);
        if (!service->start())
            FAIL() << "the service did not start: " << service->log().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
        delete firebird;
        firebird = nullptr;
    }

    static QString cloudKey()
    {
        const QString plain = QStringLiteral("客户 7 x 127.0.0.1 ") + firebird->password();
        return QString::fromLatin1(plain.toUtf8().toBase64());
    }

    // Runs before each test. The context is reset first so that an earlier test's catalogue or
    // settings cannot leak in. The database settings point at the test Firebird, servicePort at
    // the holmsale service, cloudPort at Firebird again, and the kind defaults to LAN.
    ServerProgramKinds()
    {
        resetAppContext();
        app.programDir = folder.path();
        app.settings = SysSettings::readDefaults(folder.path());
        app.settings.serverIP = firebird->host();
        app.settings.serverPort = firebird->port();
        app.settings.loginNetName = firebird->user();
        app.settings.pwd = firebird->password();
        app.settings.servicePort = QString::number(service->port());
        app.settings.cloudPort = firebird->port();
        app.settings.ukey = cloudKey();
        app.op = {QStringLiteral("admin"), QStringLiteral("admin"), QString()};
        app.dbType = SysSettings::DbLanServer;
    }
    // Resets again so that this test's open catalogue and settings don't carry into the next test.
    ~ServerProgramKinds() override { resetAppContext(); }

    static FirebirdServer* firebird;
    static ServiceProcess* service;
    ScriptedHost ui;
    TestProgramFolder folder;
    // A reference to the global context, so the edits made here are exactly what AccountSets and
    // ExitBackup read.
    AppContext& app = appContext();
};

FirebirdServer* ServerProgramKinds::firebird = nullptr;
ServiceProcess* ServerProgramKinds::service = nullptr;

TEST_F(ServerProgramKinds, LanKindOpensCatalogueAndAccountSetThroughTheServersFolder)
{
    // For the LAN kind, opening the catalogue goes through the service's "dir" answer, which also
    // sets serverDataDir, as checked next.
    app.catalogue = AccountSets::openCatalogue(app);
    EXPECT_EQ(app.serverDataDir, firebird->dataDir());
    const auto rows = AccountSets::list(app.catalogue, app);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().name, kShop);

    app.accountSetName = kShop;
    // Tdm opens app.accountSetName on the server. The marker proves it is the right database, and
    // the ZLUSERINFO lookup proves the admin user exists in it.
    Tdm dm;
    dm.DataModuleCreate();
    EXPECT_FALSE(app.catalogue.isValid()); // closed once the account set is open
    EXPECT_EQ(ShopOnServer::markerOf(dm.db()), kMarker);
    EXPECT_TRUE(dm.HaveValue(QStringLiteral("ZLUSERINFO"), QStringLiteral("USERCODE"), QStringLiteral("admin")));
}

TEST_F(ServerProgramKinds, WrongLanPasswordIsAFailedConnection)
{
    // Two different faults, a wrong password and then a port where nothing listens, must both
    // surface as fb::Error with the same leading message. The password is restored first so that
    // only the port is wrong in the second case.
    app.settings.pwd = QStringLiteral("wrong");
    try {
        AccountSets::openCatalogue(app);
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("连接到远程服务器失败。"))) << e.message().toStdString();
    }
    app.settings.pwd = firebird->password();
    app.settings.servicePort = QString::number(ServiceProcess::freePort()); // nothing listens there
    try {
        AccountSets::openCatalogue(app);
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("连接到远程服务器失败。"))) << e.message().toStdString();
    }
}

TEST_F(ServerProgramKinds, LanExitBackupIsTakenOnTheServerForTheAdministrator)
{
    // As admin, the LAN exit backup shows an Info message and leaves a file in the service's
    // backup folder. As operator E001 it is refused with the request to use the admin account.
    app.accountSetName = kShop;
    ExitBackup::lan(app);
    const auto reply = ui.takeMessage();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, MessageKind::Info);
    EXPECT_FALSE(reply->text.isEmpty());
    EXPECT_FALSE(QDir(service->backupDir()).entryList(QDir::Files).isEmpty());

    app.op.code = QStringLiteral("E001");
    ExitBackup::lan(app);
    ui.expectInfo(QStringLiteral("请使用admin管理员帐号备份。"));
}

TEST_F(ServerProgramKinds, CloudKindListsTheKeysAccountSetsAndDownloadsABackup)
{
    // The cloud kind reads the catalogue with the customer key, which openCatalogue keeps in
    // app.cloudKey.
    app.dbType = SysSettings::DbCloud;
    app.catalogue = AccountSets::openCatalogue(app);
    EXPECT_EQ(app.cloudKey, cloudKey());
    const auto rows = AccountSets::list(app.catalogue, app);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().name, kShop);

    app.accountSetName = kShop;
    const QString backups = folder.path() + QStringLiteral("Backup");
    // The cloud exit backup saves its file under autoDir, here a folder inside the test's program
    // folder.
    app.settings.autoDir = backups;
    qint64 lastReceived = -1, total = -1;
    // The callback keeps the latest (received, total) pair, so equality afterwards means the last
    // report covered the whole body.
    const QString file = ExitBackup::cloud(app, [&](qint64 received, qint64 n) {
        lastReceived = received;
        total = n;
    });
    ASSERT_FALSE(file.isEmpty());
    ui.expectInfo(QStringLiteral("数据已成功下载至：") + file);
    EXPECT_EQ(lastReceived, total);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("DBK_门店A_Dbak")));

    QFile body(file);
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    QByteArray bytes = body.readAll();
    ASSERT_TRUE(DecompressStream(bytes)); // kept in the .fbz form the restore reads
    // Once decompressed in memory, the downloaded bytes are a whole database file. They are
    // written out and opened embedded to read the marker back.
    const QString restored = folder.dataDir() + QStringLiteral("restored.FDB");
    QFile out(restored);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    fb::Database db = fb::Database::attach(fb::ConnectionParams::embedded(restored, TestProgramFolder::embeddedUser()));
    EXPECT_EQ(ShopOnServer::markerOf(db), kMarker);
}

TEST_F(ServerProgramKinds, CloudKeyThatCannotNameAHostIsAFailedConnection)
{
    app.dbType = SysSettings::DbCloud;
    // The key decodes to just three words, which gives openCatalogue no usable host; the failure
    // must still carry the connection-failure prefix.
    app.settings.ukey = QString::fromLatin1(QByteArray("only three fields").toBase64());
    try {
        AccountSets::openCatalogue(app);
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("连接到远程服务器失败。"))) << e.message().toStdString();
    }
}

} // namespace
