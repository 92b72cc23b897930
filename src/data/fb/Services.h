#pragma once

#include <QString>

namespace fb {

// Where a Firebird server's services manager listens and as whom to use it.
// Backups and restores run inside the server process, so the file paths
// given to ServiceManager are paths on the server's machine.
struct ServiceParams {
    QString host;
    QString port;
    QString user;
    QString password;

    static ServiceParams server(const QString& host, const QString& port, const QString& user, const QString& password);
    // "host/port:service_mgr"
    QString serviceName() const;
};

// The services manager of one Firebird server. Every action runs on an
// attachment of its own and waits until the server has finished it, so when
// a call returns the file it made is complete. (A services attachment runs
// one action at a time, and the server may still count a just-finished action
// as running for a moment; separate attachments never see it "busy".) A
// failure of the action (a missing database, a file that already exists,
// wrong credentials) throws fb::Error with the server's text.
class ServiceManager {
public:
    explicit ServiceManager(ServiceParams params);

    // A gbak backup of a database that may be in use: it is read in one
    // snapshot, so the backup is consistent whatever other users are doing.
    void backup(const QString& database, const QString& backupFile);

    // Creates `database` from a backup file; refuses to overwrite an
    // existing file.
    void restore(const QString& backupFile, const QString& database);

private:
    void run(const QByteArray& startSpb);

    ServiceParams params_;
};

} // namespace fb
