#pragma once

#include "server/AccountSetAccess.h"

#include <QString>

#include <memory>

class DownloadFile;
struct ServiceSettings;

// Takes backups of account sets through the Firebird server's services
// manager, as the client's user. A live database file is never copied
// byte for byte: a copy taken while workstations write is not consistent.
//
// Making backups is serialised across the whole service (one at a time):
// it keeps the server's disks and the shop's work responsive, and makes
// file names unique. Requests that do not back up (dir, the transfer of a
// finished download) are not held up by it.
class BackupMaker {
public:
    BackupMaker(const ServiceSettings& settings, Credentials credentials);

    // A gbak backup in the backup folder, "<name>_<yyyyMMdd_hhmmss>.fbk",
    // readable by the service's user only; returns its path. Throws
    // fb::Error or std::runtime_error.
    QString takeBackup(const QString& accountSet);

    // The account set as a ".fbz" body in the temporary folder: backed up to
    // a temporary .fbk, restored to a temporary database file, compressed
    // from it; both temporaries are deleted whatever happens. Throws
    // fb::Error or std::runtime_error.
    std::unique_ptr<DownloadFile> download(const QString& accountSet);

private:
    const ServiceSettings& settings_;
    Credentials credentials_;
};
