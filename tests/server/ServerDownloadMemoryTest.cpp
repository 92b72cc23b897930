// A download of a large account set through holmsale-server: the service's
// memory must not grow with the account set.

#include "ServiceProcess.h"
#include "ShopOnServer.h"

#include "common/Compression.h"
#include "data/ServerRequests.h"
#include "data/fb/Statement.h"
#include "support/FirebirdServer.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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

TEST(ServerDownloadMemory, StaysFarBelowTheSizeOfTheAccountSet)
{
    FirebirdServer firebird;
    ShopOnServer::addAccountSet(firebird, kSmall, QStringLiteral("小"));
    ShopOnServer::addAccountSet(firebird, kLarge, QStringLiteral("大"));
    fill(firebird, kLarge, 64 * 1024 * 1024);
    ShopOnServer::listInCatalogue(firebird, {kSmall, kLarge});
    const qint64 size = QFileInfo(firebird.dataDir() + kLarge + QStringLiteral(".FDB")).size();
    ASSERT_GT(size, 64 * 1024 * 1024);

    ServiceProcess service(firebird);
    ASSERT_TRUE(service.start()) << service.log().toStdString();
    const auto download = [&](const QString& name) {
        return DownloadServerBackup(service.host(), service.port(), name, firebird.user(), firebird.password());
    };
    // The first download loads what every download needs (the Firebird
    // client, its attachments, the compressor); only the rest counts.
    download(kSmall);
    const qint64 pid = service.process().processId();
    const qint64 before = peakMemoryOf(pid);
    ASSERT_GT(before, 0);

    QByteArray body = download(kLarge);
    const qint64 growth = peakMemoryOf(pid) - before;
    EXPECT_LT(growth, size / 8) << "grew by " << growth << " bytes for an account set of " << size;

    // And the body is still the account set.
    ASSERT_TRUE(DecompressStream(body));
    EXPECT_GT(body.size(), 64 * 1024 * 1024);
}

} // namespace
