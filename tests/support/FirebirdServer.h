#pragma once

#include "data/fb/Database.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real Firebird server for the LAN kind, private to one test program: its
// own root folder (configuration, security database with a SYSDBA password
// of its own, lock folder), bound to 127.0.0.1 on a free port. Stopped when
// destroyed.
class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString port() const { return QString::number(port_); }
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return password_; }
    // The server's data folder, ending with "/": account sets live here.
    QString dataDir() const;

    // Parameters for a database file in the data folder, reached over TCP.
    fb::ConnectionParams params(const QString& fileName) const;
    // Copies the account-set template into the data folder.
    QString addAccountSet(const QString& name);

    // Stops the server (every connection to it is dropped) and starts it
    // again on the same port.
    void restart();

private:
    void start();
    void stop();
    QProcessEnvironment env_;
    QTemporaryDir root_;
    QProcess process_;
    int port_ = 0;
    QString password_;
};
