#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class FirebirdServer;

// holmsale-server as a child process with a settings file of its own in a
// temporary folder, on a free loopback port; its output goes to a log file
// the tests read. Stopped with SIGTERM when destroyed.
class ServiceProcess {
public:
    // Settings for the given Firebird server: its data folder, a backup
    // folder in the temporary folder.
    explicit ServiceProcess(const FirebirdServer& firebird);
    // Any settings text; "{port}" stands for the free port picked.
    explicit ServiceProcess(const QString& settingsText);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts and waits until the service reports that it listens. False when
    // it ended instead (see exitCode() and log()).
    bool start();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return port_; }
    QString folder() const { return dir_.path() + QLatin1Char('/'); }
    QString backupDir() const { return folder() + QStringLiteral("backup/"); }
    QProcess& process() { return process_; }

    QString log() const;
    // Waits until the log holds the text.
    bool waitForLog(const QString& text, int timeoutMs = 10000) const;

    static quint16 freePort();

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};
