#pragma once

#include <QMutex>
#include <QString>

#include <cstdio>

// One line per request on the service's output: time, peer, request kind,
// account set, result. Requests are served from several threads, so each
// line is written whole under a lock. Credentials are never passed here.
class RequestLog {
public:
    explicit RequestLog(std::FILE* out) : out_(out) {}

    void request(const QString& peer, const QString& kind, const QString& accountSet, const QString& result);
    // Start, stop and other events of the service itself.
    void note(const QString& text);

    // Names and replies come from the network: control characters are shown
    // as \xNN so that no one can forge log lines.
    static QString printable(const QString& text);

private:
    void write(const QString& line);

    QMutex mutex_;
    std::FILE* out_;
};
