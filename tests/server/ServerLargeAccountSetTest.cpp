// holmsale-server with an account set large enough that its backup takes a
// while and its size stands out from the service's own memory.

#include "ServiceProcess.h"
#include "ShopOnServer.h"

#include "data/Compression.h"
#include "data/ServerRequests.h"
#include "data/fb/Statement.h"
#include "support/FirebirdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <thread>

namespace {

const QString kSmall = QStringLiteral("小店");
const QString kLarge = QStringLiteral("大店");

// Rows of blobs, which Firebird stores as they are, until the account set
// has grown by about `bytes`.
void fill(const FirebirdServer& server, const QString& name, qint64 bytes)
{
    fb::Database db = fb::Database::attach(server.params(name + QStringLiteral(".FDB")));
    {
        fb::Transaction tr(db);
        fb::execute(tr, QStringLiteral("CREATE TABLE BULK (DATA BLOB SUB_TYPE 0)"));
        tr.commit();
    }
    fb::Transaction tr(db);
    fb::execute(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
                                   "WHILE (i < %1) DO BEGIN "
                                   "INSERT INTO BULK (DATA) VALUES (RPAD('', 8000, 'x')); i = i + 1; "
                                   "END END")
                        .arg(bytes / 8000));
    tr.commit();
}

// The most memory the process has held at once (VmHWM), in bytes.
qint64 peakMemoryOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

class ServerLargeAccountSet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        firebird = new FirebirdServer;
        ShopOnServer::addAccountSet(*firebird, kSmall, QStringLiteral("小"));
        ShopOnServer::addAccountSet(*firebird, kLarge, QStringLiteral("大"));
        fill(*firebird, kLarge, kFill);
        ShopOnServer::listInCatalogue(*firebird, {kSmall, kLarge});
    }
    static void TearDownTestSuite()
    {
        delete firebird;
        firebird = nullptr;
    }
    void SetUp() override
    {
        service = std::make_unique<ServiceProcess>(*firebird);
        ASSERT_TRUE(service->start()) << service->log().toStdString();
    }
    void TearDown() override { service.reset(); }

    static QByteArray download(const QString& name)
    {
        return DownloadServerBackup(service->host(), service->port(), name, firebird->user(), firebird->password());
    }

    static constexpr qint64 kFill = 64 * 1024 * 1024;
    static FirebirdServer* firebird;
    static std::unique_ptr<ServiceProcess> service;
};

FirebirdServer* ServerLargeAccountSet::firebird = nullptr;
std::unique_ptr<ServiceProcess> ServerLargeAccountSet::service;

TEST_F(ServerLargeAccountSet, ADownloadTakesFarLessMemoryThanTheAccountSet)
{
    const qint64 size = QFileInfo(firebird->dataDir() + kLarge + QStringLiteral(".FDB")).size();
    ASSERT_GT(size, kFill);
    // The first download loads what every download needs (the Firebird
    // client, its attachments, the compressor); only the rest counts.
    download(kSmall);
    const qint64 pid = service->process().processId();
    const qint64 before = peakMemoryOf(pid);
    ASSERT_GT(before, 0);

    QByteArray body = download(kLarge);
    const qint64 growth = peakMemoryOf(pid) - before;
    EXPECT_LT(growth, size / 8) << "grew by " << growth << " bytes for an account set of " << size;

    // And the body is still the account set.
    ASSERT_TRUE(DecompressStream(body));
    EXPECT_GT(body.size(), kFill);
}

TEST_F(ServerLargeAccountSet, StoppingFinishesAndAnswersTheBackupBeingTaken)
{
    QString reply;
    std::thread client([&] {
        try {
            reply =
                RequestServerBackup(service->host(), service->port(), kLarge, firebird->user(), firebird->password());
        } catch (const ServerRequestError& e) {
            reply = e.message();
        }
    });
    // The backup file appears when the backup starts; it takes seconds.
    const QDeadlineTimer deadline(30000);
    while (QDir(service->backupDir()).entryList(QDir::Files).isEmpty() && !deadline.hasExpired())
        QThread::msleep(10);
    ::kill(static_cast<pid_t>(service->process().processId()), SIGTERM);
    client.join();

    const QString prefix = QStringLiteral("服务器备份成功：");
    ASSERT_TRUE(reply.startsWith(prefix)) << reply.toStdString() << "\n" << service->log().toStdString();
    EXPECT_GT(QFileInfo(QDir::fromNativeSeparators(reply.mid(prefix.size()))).size(), kFill);
    ASSERT_TRUE(service->process().waitForFinished(10000));
    EXPECT_EQ(service->process().exitCode(), 0);
    // The signal really came while the backup ran.
    const QString log = service->log();
    const qsizetype signalled = log.indexOf(QStringLiteral("收到信号"));
    EXPECT_GE(signalled, 0) << log.toStdString();
    EXPECT_LT(signalled, log.indexOf(QStringLiteral("bak [%1] 服务器备份成功").arg(kLarge))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("服务已停止"))) << log.toStdString();
}

} // namespace
