#pragma once

#include "server/AccountSetAccess.h"

#include <QString>

#include <memory>
#include <optional>

class DownloadFile;
class RequestLog;
struct ServiceSettings;

// The parts of "bak" and "DBK" that wait for the Firebird server (checking
// the credentials, backing up, restoring, compressing). They run on worker
// threads, never on the thread that serves the connections, and log their
// own outcome.
struct RequestWork {
    const ServiceSettings& settings;
    RequestLog& log;
    QString peer;
    QString accountSet;
    std::optional<Credentials> credentials;

    // The line for the user: where the backup lies, or why there is none.
    QString backup() const;

    struct Download {
        QString refusal; // "ERR ..." when there is no file
        std::shared_ptr<DownloadFile> file;
    };
    Download download() const;

private:
    // The refusal text, or nothing when the request may go on.
    std::optional<QString> refusal(const QString& kind, bool forDownload) const;
};
