#pragma once

#include <QString>

namespace Firebird { class IService; }

namespace fb {

// Where a Firebird server's services manager listens and as whom to use it.
// Backups and restores run inside the server process, so the file paths
// given to ServiceManager are paths on the server's machine.
struct ServiceParams {
    QString host;
    QString port;
    QString user;
    QString password;

    static ServiceParams server(const QString& host, const QString& port, const QString& user,
                                const QString& password);
    // "host/port:service_mgr"
    QString serviceName() const;
};

// One attachment to a services manager. Every action waits until the server
// has finished it, so when a call returns the file it made is complete; a
// failure of the action (a missing database, a file that already exists,
// wrong credentials) throws fb::Error with the server's text.
class ServiceManager {
public:
    explicit ServiceManager(const ServiceParams& params);
    ~ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // A gbak backup of a database that may be in use: it is read in one
    // snapshot, so the backup is consistent whatever other users are doing.
    void backup(const QString& database, const QString& backupFile);

    // Creates `database` from a backup file; refuses to overwrite an
    // existing file.
    void restore(const QString& backupFile, const QString& database);

private:
    void run(const unsigned char* spb, unsigned length);
    void waitUntilFinished();

    Firebird::IService* service_ = nullptr;
};

} // namespace fb
