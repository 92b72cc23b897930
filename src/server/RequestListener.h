#pragma once

#include <QTcpServer>
#include <QThreadPool>

#include <atomic>

class RequestLog;
struct ServiceSettings;

// Accepts connections and serves each on a worker thread with blocking
// socket calls, so a backup that takes minutes does not hold up "dir" for
// the other workstations. At most kWorkers requests run at once; more wait
// in line for a free worker.
class RequestListener : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int kWorkers = 16;

    RequestListener(const ServiceSettings& settings, RequestLog& log, QObject* parent = nullptr);
    ~RequestListener() override;

    // Stops accepting, tells the running requests to end and waits for them.
    void stop();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    const ServiceSettings& settings_;
    RequestLog& log_;
    QThreadPool workers_;
    std::atomic<bool> stopping_ = false;
};
