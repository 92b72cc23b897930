// The program's requests to the server service, end to end: a real Firebird
// server and holmsale-server on loopback, the client calls the program uses.

#include "ServiceProcess.h"
#include "ShopOnServer.h"

#include "data/Compression.h"
#include "data/ServerRequests.h"
#include "data/fb/Services.h"
#include "data/fb/Statement.h"
#include "support/FirebirdServer.h"
#include "support/TestProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kShop = QStringLiteral("门店A");
const QString kMarker = QStringLiteral("下载前写入的行");
// On the server but not in its catalogue.
const QString kUnlisted = QStringLiteral("门店B");

// Suite fixture sharing one Firebird server and one running service across all tests. SetUp checks
// before each test that the process is still running, so a service stopped by an earlier test
// shows up as one clear failure.
class ServerRequests : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        firebird = new FirebirdServer;
        ShopOnServer::addAccountSet(*firebird, kShop, kMarker);
        // kUnlisted has a real database file on the server but is left out of listInCatalogue, so
        // refusals can be shown to follow the catalogue rather than whether the file exists.
        ShopOnServer::addAccountSet(*firebird, kUnlisted, kMarker);
        ShopOnServer::listInCatalogue(*firebird, {kShop});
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
    void SetUp() override
    {
        ASSERT_TRUE(service && service->process().state() == QProcess::Running) << "the service is not running";
    }

    // The user is always the server's own; the password is a parameter so that tests can pass
    // wrong ones.
    static QString backup(const QString& name, const QString& password)
    {
        return RequestServerBackup(service->host(), service->port(), name, firebird->user(), password);
    }
    // The optional progress callback is moved through unchanged to the client call.
    static QByteArray download(const QString& name, const QString& password,
                               std::function<void(qint64, qint64)> progress = {})
    {
        return DownloadServerBackup(service->host(), service->port(), name, firebird->user(), password,
                                    std::move(progress));
    }
    // Lists plain files only, so the Temp/ subfolder and its contents never appear in a listing of
    // the backup folder.
    static QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files); }

    static FirebirdServer* firebird;
    static ServiceProcess* service;
};

// service is defined further down; both pointers stay null until SetUpTestSuite runs.
FirebirdServer* ServerRequests::firebird = nullptr;

// The permission bits of a file or folder, as in "ls -l".
unsigned modeOf(const QString& path)
{
    // A failed stat gives 0, which never equals 0600 or 0700, so a missing path fails the
    // comparison. The 07777 mask drops the file-type bits: a regular file with st_mode 0100600
    // gives 0600.
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// The client's end of "DBK" on a bare socket, for exchanges the program's
// own client never makes.
class RawDownload {
public:
    // Sends the "DBK" name line and the auth line, then reads the first line the service answers
    // and parses it as the byte count. If the connection fails within 5 s, or the line is not a
    // number, toLongLong leaves total_ at 0.
    RawDownload(const ServiceProcess& service, const QString& accountSet, const QString& user, const QString& password)
    {
        socket_.connectToHost(service.host(), service.port());
        if (!socket_.waitForConnected(5000))
            return;
        socket_.write("DBK" + accountSet.toUtf8() + "\r\n" + ServerAuthLine(user, password) + "\r\n");
        const QDeadlineTimer deadline(120000);
        // Waits until a whole line is buffered. It stops early once the 120 s deadline has passed
        // or the socket reports an error.
        while (!socket_.canReadLine() && socket_.waitForReadyRead(int(deadline.remainingTime()))) {}
        total_ = socket_.readLine().trimmed().toLongLong();
    }

    // The byte count the service announced; 0 when it refused.
    qint64 total() const { return total_; }

    // Asks for the chunk at `offset`; false when the service closed instead
    // of sending all of it.
    bool chunk(qint64 offset)
    {
        // The request is the decimal offset on its own line. The expected size is the rest of the
        // body, capped at one chunk: for a total of 2.5 chunks and offset 2 chunks, half a chunk.
        // The data is read and thrown away; only its length counts.
        socket_.write(QByteArray::number(offset) + "\r\n");
        const qint64 wanted = std::min(total_ - offset, kServerChunkSize);
        qint64 got = 0;
        while (got < wanted) {
            if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(10000))
                return false;
            got += socket_.read(wanted - got).size();
        }
        return true;
    }

private:
    // Destroying the socket closes the connection, which is how a test drops the client without
    // sending "END".
    QTcpSocket socket_;
    qint64 total_ = 0;
};
ServiceProcess* ServerRequests::service = nullptr;

TEST_F(ServerRequests, DirGivesTheDataFolderAndOpensItsDatabases)
{
    // The answer must be the Firebird data folder with a trailing slash, so appending a file name
    // gives a path the server can attach. The catalogue read through it lists only kShop.
    const QString dir = RequestServerDir(service->host(), service->port());
    EXPECT_EQ(dir, firebird->dataDir());
    ASSERT_TRUE(dir.endsWith(u'/'));

    const auto over = [&](const QString& file) {
        return fb::Database::attach(fb::ConnectionParams::server(firebird->host(), firebird->port(), dir + file,
                                                                 firebird->user(), firebird->password()));
    };
    fb::Database catalogue = over(QStringLiteral("Mutildb.FDB"));
    fb::Transaction tr(catalogue);
    const auto names = fb::query(tr, QStringLiteral("SELECT TRIM(DBNAME) FROM MUTILDBTABLE"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0][0].toString(), kShop);
    tr.commit();

    fb::Database shop = over(kShop + QStringLiteral(".FDB"));
    EXPECT_EQ(ShopOnServer::markerOf(shop), kMarker);
}

TEST_F(ServerRequests, BakLeavesABackupOnTheServerAndSaysWhere)
{
    const QString prefix = QStringLiteral("服务器备份成功：");
    const QString reply = backup(kShop, firebird->password());
    ASSERT_TRUE(reply.startsWith(prefix)) << reply.toStdString();
    // The reply is the prefix followed by the backup's path, converted from native separators. The
    // file must sit directly in the service's backup folder and end in .fbk.
    const QString file = QDir::fromNativeSeparators(reply.mid(prefix.size()));
    EXPECT_EQ(QFileInfo(file).absolutePath() + u'/', service->backupDir());
    EXPECT_TRUE(file.endsWith(QStringLiteral(".fbk"))) << file.toStdString();

    // It is a real backup: restored, it holds the row written before.
    const QString restored = firebird->dataDir() + QStringLiteral("从备份恢复.FDB");
    // Restoring with the Firebird services manager into a new file in the data folder, then
    // reading the marker, proves the .fbk is a complete backup.
    fb::ServiceManager(
        fb::ServiceParams::server(firebird->host(), firebird->port(), firebird->user(), firebird->password()))
        .restore(file, restored);
    fb::Database db = fb::Database::attach(firebird->params(QStringLiteral("从备份恢复.FDB")));
    EXPECT_EQ(ShopOnServer::markerOf(db), kMarker);

    // A second backup in the same second does not overwrite the first.
    const QString again = backup(kShop, firebird->password());
    ASSERT_TRUE(again.startsWith(prefix)) << again.toStdString();
    EXPECT_NE(again, reply);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(ServerRequests, DownloadInflatesToADatabaseThatOpensHere)
{
    // Progress calls must start with (0, total) and end with (total, total), so at least two are
    // required.
    std::vector<std::pair<qint64, qint64>> calls;
    QByteArray body = download(kShop, firebird->password(),
                               [&](qint64 received, qint64 total) { calls.emplace_back(received, total); });

    const qint64 total = body.size();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), std::make_pair(qint64(0), total));
    EXPECT_EQ(calls.back(), std::make_pair(total, total));
    // A template database is larger than one chunk, so the exchange really
    // went chunk by chunk, and every step moved forward by at most one chunk.
    EXPECT_GT(total, kServerChunkSize);
    // Each report must move strictly forward by no more than one chunk. For a total of 3.2 chunks
    // the reports go 0, 1, 2, 3, then 3.2 chunks.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, total);
        EXPECT_GT(calls[i].first, calls[i - 1].first);
        EXPECT_LE(calls[i].first - calls[i - 1].first, kServerChunkSize);
    }

    ASSERT_TRUE(DecompressStream(body));
    QTemporaryDir here;
    const QString file = here.filePath(QStringLiteral("下载.FDB"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(body);
    out.close();
    fb::Database db = fb::Database::attach(fb::ConnectionParams::embedded(file, TestProgramFolder::embeddedUser()));
    EXPECT_EQ(ShopOnServer::markerOf(db), kMarker);

    // The service tidies up: no transient copy stays behind.
    EXPECT_TRUE(service->waitForLog(QStringLiteral("已发送 %1 字节").arg(total)));
    EXPECT_EQ(filesIn(service->backupDir() + QStringLiteral("Temp/")), QStringList());
}

TEST_F(ServerRequests, BackupsAndTheirFoldersAreForTheServiceUserOnly)
{
    const QString prefix = QStringLiteral("服务器备份成功：");
    const QString reply = backup(kShop, firebird->password());
    ASSERT_TRUE(reply.startsWith(prefix)) << reply.toStdString();
    // A backup file must be owner read/write only, 0600. The backup folder and its Temp/ subfolder
    // must be owner-only, 0700.
    EXPECT_EQ(modeOf(QDir::fromNativeSeparators(reply.mid(prefix.size()))), 0600u);
    // The service made these folders itself.
    EXPECT_EQ(modeOf(service->backupDir()), 0700u);
    EXPECT_EQ(modeOf(service->backupDir() + QStringLiteral("Temp/")), 0700u);
}

TEST_F(ServerRequests, ADownloadIsSentFromAnOwnerOnlyFileThatGoesAfterwards)
{
    const QString temp = service->backupDir() + QStringLiteral("Temp/");
    {
        RawDownload download(*service, kShop, firebird->user(), firebird->password());
        ASSERT_GT(download.total(), 0);
        // While it is sent, the body lies on disk, not in the service's memory.
        const QStringList files = filesIn(temp);
        ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        EXPECT_TRUE(files[0].endsWith(QStringLiteral(".fbz"))) << files[0].toStdString();
        EXPECT_EQ(QFileInfo(temp + files[0]).size(), download.total());
        EXPECT_EQ(modeOf(temp + files[0]), 0600u);
        EXPECT_TRUE(download.chunk(0));
    }
    // Gone when the client is, even without "END".
    EXPECT_TRUE(service->waitForLog(QStringLiteral("中断：客户端在 %1/").arg(kServerChunkSize)))
        << service->log().toStdString();
    EXPECT_EQ(filesIn(temp), QStringList());
}

TEST_F(ServerRequests, ADownloadAnswersOnlySoManyChunkRequests)
{
    RawDownload download(*service, kShop, firebird->user(), firebird->password());
    ASSERT_GT(download.total(), 0);
    // Ceiling division: a total of 2.5 chunk sizes needs 3 chunks.
    const qint64 chunks = (download.total() + kServerChunkSize - 1) / kServerChunkSize;
    // The first chunk again and again: a client of ours never asks twice.
    const int asked = 200;
    int answered = 0;
    // The loop asks for offset 0 up to 200 times and stops when chunk() returns false because the
    // service closed. The service must answer at least a whole download's worth of requests, then
    // cut the client off before 200.
    while (answered < asked && download.chunk(0))
        ++answered;
    EXPECT_GE(answered, chunks); // as many as a whole download needs
    EXPECT_LT(answered, asked);
    EXPECT_TRUE(service->waitForLog(QStringLiteral("中断：请求的次数过多"))) << service->log().toStdString();
}

TEST_F(ServerRequests, NamesOutsideTheCatalogueAreRefused)
{
    // Every name must be refused with the same message, by both the backup and the download
    // request, and no file may be added to the backup folder. The cases cover path escapes,
    // separators, an empty name, control characters, an unlisted file, a trailing space and a
    // letter-case change.
    const QStringList before = filesIn(service->backupDir());
    const QString names[] = {
        QStringLiteral("../") + kShop,
        QStringLiteral(".."),
        QStringLiteral("门店/A"),
        QStringLiteral("门店\\A"),
        QString(),
        QStringLiteral("门店\u0001A"),
        QStringLiteral("门店\rA"),
        kUnlisted,               // a file on the server, but not an account set of its catalogue
        kShop + u' ',            // names are compared exactly
        QStringLiteral("门店a"), // letter case counts
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(backup(name, firebird->password()), QStringLiteral("账套名称不正确。"));
        try {
            download(name, firebird->password());
            ADD_FAILURE() << "downloaded";
        } catch (const ServerRequestError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("账套名称不正确。"));
        }
    }
    EXPECT_EQ(filesIn(service->backupDir()), before);
    // Two kinds of refusal are logged: an account set not in the catalogue, and a malformed name
    // such as "../门店A".
    EXPECT_TRUE(service->waitForLog(QStringLiteral("拒绝：账套不在账套目录中")));
    EXPECT_TRUE(service->waitForLog(QStringLiteral("[../%1] 拒绝：账套名称不正确").arg(kShop)))
        << service->log().toStdString();
}

TEST_F(ServerRequests, WrongCredentialsAreRefused)
{
    const QStringList before = filesIn(service->backupDir());
    struct Case {
        const char* what;
        QString user;
        QString password;
    };
    // Each case must be refused by the backup request, as a reply text, and by the download, as a
    // thrown error. Each of the two has its own message, and no backup file may appear.
    const Case cases[] = {
        {"wrong password", firebird->user(), QStringLiteral("错误的密码")},
        {"unknown user", QStringLiteral("NOBODY"), firebird->password()},
        {"no password", firebird->user(), QString()},
        {"no user", QString(), firebird->password()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RequestServerBackup(service->host(), service->port(), kShop, c.user, c.password),
                  QStringLiteral("用户名或密码不正确，不能备份。"));
        try {
            DownloadServerBackup(service->host(), service->port(), kShop, c.user, c.password);
            ADD_FAILURE() << "downloaded";
        } catch (const ServerRequestError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("用户名或密码不正确，不能下载。"));
        }
    }
    EXPECT_EQ(filesIn(service->backupDir()), before);
}

TEST_F(ServerRequests, TheLogNamesRequestsButNeverPasswords)
{
    // The wrong password mixes ASCII and Chinese text. After one successful backup and one refused
    // download, the log must name the client address and the account set, but contain neither
    // password, neither raw nor as Base64 of its UTF-8 bytes.
    const QString wrong = QStringLiteral("Geheim-错误-4711");
    ASSERT_TRUE(backup(kShop, firebird->password()).startsWith(QStringLiteral("服务器备份成功：")));
    EXPECT_THROW(download(kShop, wrong), ServerRequestError);
    // Waiting for the refusal line first ensures that the log read below already holds both
    // requests.
    ASSERT_TRUE(service->waitForLog(QStringLiteral("DBK [%1] 拒绝：用户名或密码不正确").arg(kShop)));

    const QString log = service->log();
    EXPECT_TRUE(log.contains(QStringLiteral("127.0.0.1:")));
    EXPECT_TRUE(log.contains(QStringLiteral("bak [%1] 服务器备份成功：").arg(kShop)));
    for (const QString& secret : {firebird->password(), wrong}) {
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret.toUtf8().toBase64()))) << secret.toStdString();
    }
}

TEST_F(ServerRequests, NothingListeningIsARequestError)
{
    // freePort gives a port where nothing listens. Each of the three client calls must throw
    // ServerRequestError naming host:port and carrying the socket's "refused" text.
    const quint16 port = ServiceProcess::freePort();
    const std::function<void()> calls[] = {
        [&] { RequestServerDir(QStringLiteral("127.0.0.1"), port); },
        [&] { RequestServerBackup(QStringLiteral("127.0.0.1"), port, kShop, firebird->user(), firebird->password()); },
        [&] { DownloadServerBackup(QStringLiteral("127.0.0.1"), port, kShop, firebird->user(), firebird->password()); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const ServerRequestError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("连接服务器 127.0.0.1:%1 失败：").arg(port)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("refused"))) << e.message().toStdString();
        }
    }
}

} // namespace
