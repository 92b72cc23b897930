#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

class QTcpSocket;

// The service's end of one connection, used from a worker thread with the
// blocking socket calls. Every wait is cut into short slices so that a
// stopping service does not wait for a silent client's time-out.
class LineSocket {
public:
    LineSocket(QTcpSocket& socket, const std::atomic<bool>& stopping);

    QString peer() const;

    // One line without its line end ("\r\n" or "\n"). Nothing when the client
    // closed, went silent for timeoutMs, sent a line longer than the limit,
    // or the service is stopping.
    std::optional<QByteArray> readLine(int timeoutMs);

    bool writeLine(const QString& line);
    bool writeBytes(const QByteArray& bytes);

    // Lets the written bytes leave and closes.
    void close();

private:
    bool flush();

    QTcpSocket& socket_;
    const std::atomic<bool>& stopping_;
};
