// holmsale-server as a process: what it refuses to start with, where it
// listens, how it stops.

#include "ServiceProcess.h"

#include "data/ServerRequests.h"

#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A service that needs no Firebird server: "dir" only.
QString settingsFor(const QString& dataDir)
{
    // "{port}" is left in place for ServiceProcess to replace. Cases that overwrite it first, such
    // as the port cases below, keep their own value.
    return QStringLiteral("[Service]\nDataDir=%1\nBindAddress=127.0.0.1\nPort={port}\n").arg(dataDir);
}

// Each case gets its own process and folder. The service must exit normally with code 2, and its
// log must name the setting or value it cannot use.
TEST(ServiceProcess, RefusesToStartOnSettingsItCannotServe)
{
    QTemporaryDir data;
    struct Case {
        const char* what;
        QString settings;
        QString message; // part of what it says
    };
    // The "DataDir in another section" case expects a DataDir outside [Service] to count as
    // missing, so the message names DataDir again.
    const Case cases[] = {
        {"no DataDir", QStringLiteral("[Service]\nPort={port}\n"), QStringLiteral("DataDir")},
        {"DataDir missing", settingsFor(data.path() + QStringLiteral("/没有")), QStringLiteral("没有")},
        {"DataDir in another section", QStringLiteral("[Other]\nDataDir=%1\n").arg(data.path()),
         QStringLiteral("DataDir")},
        {"port not a number", settingsFor(data.path()).replace(QStringLiteral("{port}"), QStringLiteral("92x0")),
         QStringLiteral("92x0")},
        {"port out of range", settingsFor(data.path()).replace(QStringLiteral("{port}"), QStringLiteral("70000")),
         QStringLiteral("70000")},
        {"address", settingsFor(data.path()).replace(QStringLiteral("127.0.0.1"), QStringLiteral("shop-server")),
         QStringLiteral("shop-server")},
        {"Firebird port", settingsFor(data.path()) + QStringLiteral("FirebirdPort=abc\n"),
         QStringLiteral("FirebirdPort")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceProcess service(c.settings);
        // start() returns false both when the process ends and when it times out. The exit checks
        // below only hold if the process really ended.
        EXPECT_FALSE(service.start());
        EXPECT_EQ(service.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(service.process().exitCode(), 2);
        // The log holds the merged standard output and error, so the message can come from either
        // channel.
        EXPECT_TRUE(service.log().contains(c.message)) << service.log().toStdString();
    }
}

TEST(ServiceProcess, ServesDirWithTheSeparatorAddedAndOnlyOnItsAddress)
{
    QTemporaryDir data;
    ServiceProcess service(settingsFor(data.path()));
    ASSERT_TRUE(service.start()) << service.log().toStdString();
    // The data folder is given without a trailing "/", and the answer is expected with one added.
    EXPECT_EQ(RequestServerDir(service.host(), service.port()), data.path() + u'/');

    // Every 127.x address reaches this machine; the service answers on the
    // one it was given only.
    QTcpSocket other;
    other.connectToHost(QStringLiteral("127.0.0.2"), service.port());
    EXPECT_FALSE(other.waitForConnected(3000));
    EXPECT_EQ(other.error(), QAbstractSocket::ConnectionRefusedError) << other.errorString().toStdString();
}

TEST(ServiceProcess, StopsCleanlyOnTermAndInt)
{
    // Both SIGTERM and SIGINT (the Ctrl+C signal) must lead to the same clean stop with code 0.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir data;
        ServiceProcess service(settingsFor(data.path()));
        ASSERT_TRUE(service.start()) << service.log().toStdString();
        // A client that connected and went silent must not hold up the stop.
        QTcpSocket silent;
        silent.connectToHost(service.host(), service.port());
        ASSERT_TRUE(silent.waitForConnected(3000));
        // A full request that is answered while the silent connection stays open shows that the
        // service keeps serving others.
        ASSERT_EQ(RequestServerDir(service.host(), service.port()), data.path() + u'/');

        ::kill(static_cast<pid_t>(service.process().processId()), signal);
        ASSERT_TRUE(service.process().waitForFinished(5000));
        EXPECT_EQ(service.process().exitStatus(), QProcess::NormalExit);
        // NormalExit with code 0 means the service handled the signal itself instead of being
        // ended by it.
        EXPECT_EQ(service.process().exitCode(), 0);
        EXPECT_TRUE(service.log().contains(QStringLiteral("服务已停止"))) << service.log().toStdString();
    }
}

} // namespace
