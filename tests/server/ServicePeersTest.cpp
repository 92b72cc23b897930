// holmsale-server with peers that connect and do not ask anything: they must
// not keep the service from answering the others, and are let go soon.

#include "ServiceProcess.h"

#include "data/ServerRequests.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString settingsFor(const QString& dataDir)
{
    return QStringLiteral("[Service]\nDataDir=%1\nBindAddress=127.0.0.1\nPort={port}\n").arg(dataDir);
}

std::unique_ptr<QTcpSocket> connectTo(const ServiceProcess& service)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(service.host(), service.port());
    return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
}

TEST(ServicePeers, SilentPeersDoNotKeepDirWaiting)
{
    // A few dozen, and more than the service keeps waiting for a request.
    for (const int silent : {40, 600}) {
        SCOPED_TRACE(silent);
        QTemporaryDir data;
        ServiceProcess service(settingsFor(data.path()));
        ASSERT_TRUE(service.start()) << service.log().toStdString();
        std::vector<std::unique_ptr<QTcpSocket>> peers;
        for (int i = 0; i < silent; ++i) {
            peers.push_back(connectTo(service));
            ASSERT_TRUE(peers.back()) << i;
        }

        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(RequestServerDir(service.host(), service.port()), data.path() + u'/');
        // Generous for a loaded machine; a service that waits for the silent
        // peers answers after their whole time-out.
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST(ServicePeers, PeersThatDoNotFinishTheirRequestAreDropped)
{
    QTemporaryDir data;
    ServiceProcess service(settingsFor(data.path()));
    ASSERT_TRUE(service.start()) << service.log().toStdString();
    struct Case {
        const char* what;
        QByteArray trickle; // sent every half second, never a line end
    };
    const Case cases[] = {
        {"silent", {}}, {"one byte at a time", "d"}, {"credentials never come", {}}, // after a request line, below
    };
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (const Case& c : cases) {
        peers.push_back(connectTo(service));
        ASSERT_TRUE(peers.back()) << c.what;
    }
    peers[2]->write("bak门店\r\n");

    // The request deadline is a few seconds, counted from connecting; a
    // trickle of bytes does not renew it.
    QElapsedTimer clock;
    clock.start();
    const QDeadlineTimer deadline(20000);
    std::vector<qint64> droppedAfter(peers.size(), -1);
    while (!deadline.hasExpired()) {
        bool anyOpen = false;
        for (std::size_t i = 0; i < peers.size(); ++i) {
            QTcpSocket& peer = *peers[i];
            if (droppedAfter[i] >= 0)
                continue;
            if (peer.state() != QAbstractSocket::ConnectedState) {
                droppedAfter[i] = clock.elapsed();
                continue;
            }
            anyOpen = true;
            if (!cases[i].trickle.isEmpty())
                peer.write(cases[i].trickle);
            peer.waitForReadyRead(500 / int(peers.size()));
            peer.readAll();
        }
        if (!anyOpen)
            break;
    }
    for (std::size_t i = 0; i < peers.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_GE(droppedAfter[i], 0) << "still connected after 20 s";
        EXPECT_LT(droppedAfter[i], 15000);
    }
    EXPECT_EQ(service.log().count(QStringLiteral("没有收到请求")), 2) << service.log().toStdString();
    EXPECT_TRUE(service.waitForLog(QStringLiteral("bak [门店] 拒绝：没有收到用户名和密码")))
        << service.log().toStdString();
}

} // namespace
