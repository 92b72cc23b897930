/*
 * Runs holmsale-server as a child process for the tests. The constructor writes a settings file
 * into a private temporary folder, replacing "{port}" with a freshly probed loopback port, and
 * sends the process's merged output to service.log in that folder. start() launches the process
 * and polls that log until the start-up line appears. log() and waitForLog() read the whole file
 * again on every call. The destructor asks a running process to terminate and kills it only if it
 * outlasts the grace period.
 */
#include "ServiceProcess.h"

#include "support/FirebirdServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>

#include <stdexcept>

namespace {

// The line the service writes once it listens; start() keeps polling the log until this text shows
// up.
const QString kStarted = QStringLiteral("服务已启动");

} // namespace

// The Firebird port is passed as text because FirebirdServer::port() returns a QString.
ServiceProcess::ServiceProcess(const FirebirdServer& firebird)
    : ServiceProcess(QStringLiteral("[Service]\nDataDir=%1\nBindAddress=127.0.0.1\nPort={port}\n"
                                    "FirebirdHost=%2\nFirebirdPort=%3\nBackupDir=backup\n")
                         .arg(firebird.dataDir(), firebird.host(), firebird.port()))
{
}

ServiceProcess::ServiceProcess(const QString& settingsText)
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create the service folder");
    // The port is chosen before the settings are written, because every "{port}" in the text is
    // replaced with this number.
    port_ = freePort();
    QFile settings(folder() + QStringLiteral("holmsale-server.ini"));
    if (!settings.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the service settings");
    settings.write(QString(settingsText).replace(QStringLiteral("{port}"), QString::number(port_)).toUtf8());
    settings.close();

    process_.setProgram(QStringLiteral(HOLM_SERVER_BINARY));
    process_.setArguments({QStringLiteral("--config"), settings.fileName()});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(folder() + QStringLiteral("service.log"));
}

ServiceProcess::~ServiceProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // Allows 30 s for an orderly stop. A kill, followed by a short wait, is the fallback.
    if (!process_.waitForFinished(30000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool ServiceProcess::start()
{
    process_.start();
    if (!process_.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(15000);
    // Output goes to a file, so waiting means reading the file again. waitForFinished(50) works as
    // a 50 ms pause that returns early if the process ends, and the check on the next pass catches
    // that.
    while (!log().contains(kStarted)) {
        if (process_.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        process_.waitForFinished(50);
    }
    return true;
}

QString ServiceProcess::log() const
{
    QFile file(dir_.path() + QStringLiteral("/service.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool ServiceProcess::waitForLog(const QString& text, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!log().contains(text)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Listening on port 0 lets the system pick a free loopback port. The probe closes when it goes out
// of scope, which frees the number for the service to bind.
quint16 ServiceProcess::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free loopback port");
    return probe.serverPort();
}
