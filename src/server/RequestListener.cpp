#include "server/RequestListener.h"

#include "server/RequestHandler.h"
#include "server/RequestLog.h"

#include <QTimer>

#include <unistd.h>

namespace {

// After the system refused a connection (out of file handles, say), how
// long until accepting is tried again.
constexpr int kAcceptRetryMs = 1'000;

} // namespace

RequestListener::RequestListener(const ServiceSettings& settings, RequestLog& log, QObject* parent)
    : QTcpServer(parent), settings_(settings), log_(log)
{
    workers_.setMaxThreadCount(kWorkers);
    connect(this, &QTcpServer::acceptError, this, &RequestListener::onAcceptError);
}

RequestListener::~RequestListener()
{
    close();
    // Handlers whose work is still running are deleted (as children) only
    // after it has ended.
    workers_.waitForDone();
}

void RequestListener::stop()
{
    stopping_ = true;
    close();
    for (RequestHandler* handler : findChildren<RequestHandler*>(Qt::FindDirectChildrenOnly))
        handler->stop();
    if (open_ == 0)
        emit stopped();
}

void RequestListener::incomingConnection(qintptr socketDescriptor)
{
    makeRoom();
    if (stopping_ || open_ >= kMaxConnections) {
        ::close(static_cast<int>(socketDescriptor));
        if (!stopping_)
            log_.note(QStringLiteral("连接数已达上限 %1，拒绝新的连接").arg(kMaxConnections));
        return;
    }
    auto* handler = new RequestHandler(socketDescriptor, settings_, log_, workers_, this);
    ++open_;
    connect(handler, &RequestHandler::finished, this, &RequestListener::onFinished);
    handler->start();
}

void RequestListener::makeRoom()
{
    int waiting = 0;
    RequestHandler* oldest = nullptr;
    // Children are listed in the order they were made.
    for (RequestHandler* handler : findChildren<RequestHandler*>(Qt::FindDirectChildrenOnly)) {
        if (!handler->waitsForRequest())
            continue;
        if (!oldest)
            oldest = handler;
        ++waiting;
    }
    if (waiting >= kMaxWaiting)
        oldest->drop(QStringLiteral("没有收到请求（等待请求的连接过多）"));
}

void RequestListener::onFinished()
{
    --open_;
    if (stopping_ && open_ == 0)
        emit stopped();
}

void RequestListener::onAcceptError(QAbstractSocket::SocketError error)
{
    log_.note(QStringLiteral("接受连接失败（%1）：%2").arg(int(error)).arg(errorString()));
    // Qt stops accepting after such an error; the service must not stay deaf.
    pauseAccepting();
    QTimer::singleShot(kAcceptRetryMs, this, [this] {
        if (!stopping_)
            resumeAccepting();
    });
}
