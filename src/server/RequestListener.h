#pragma once

#include <QTcpServer>
#include <QThreadPool>

class RequestLog;
struct ServiceSettings;

// Accepts connections and serves each with a RequestHandler on the main
// thread's event loop; only the work that waits for the Firebird server
// runs on the worker threads, so a backup that takes minutes, or any number
// of silent peers, does not hold up "dir" for the other workstations.
class RequestListener : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int kWorkers = 16;
    // Connections that have not sent their request yet. A new one beyond
    // this ends the oldest of them: the program sends its request at once,
    // so the oldest is the least likely to be one of ours.
    static constexpr int kMaxWaiting = 128;
    // All connections; well below the usual limit of 1024 open files, which
    // the service shares with its Firebird attachments and backup files.
    static constexpr int kMaxConnections = 512;

    RequestListener(const ServiceSettings& settings, RequestLog& log, QObject* parent = nullptr);
    ~RequestListener() override;

    // Stops accepting and tells the connections to end; stopped() follows
    // when the last has (a backup being taken is finished first).
    void stop();

signals:
    void stopped();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void makeRoom();
    void onFinished();
    void onAcceptError(QAbstractSocket::SocketError error);

    const ServiceSettings& settings_;
    RequestLog& log_;
    QThreadPool workers_;
    int open_ = 0;
    bool stopping_ = false;
};
