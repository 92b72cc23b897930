#include "server/RequestListener.h"

#include "server/LineSocket.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"

#include <QTcpSocket>

#include <exception>

RequestListener::RequestListener(const ServiceSettings& settings, RequestLog& log, QObject* parent)
    : QTcpServer(parent), settings_(settings), log_(log)
{
    workers_.setMaxThreadCount(kWorkers);
}

RequestListener::~RequestListener()
{
    stop();
}

void RequestListener::stop()
{
    close();
    stopping_ = true;
    workers_.waitForDone();
}

void RequestListener::incomingConnection(qintptr socketDescriptor)
{
    workers_.start([this, socketDescriptor] {
        QTcpSocket socket;
        // A connection still waiting for a worker when the service stops is
        // just closed.
        if (!socket.setSocketDescriptor(socketDescriptor) || stopping_)
            return;
        LineSocket line(socket, stopping_);
        try {
            RequestHandler(line, settings_, log_).run();
        } catch (const std::exception& e) {
            // A worker must never take the service down with it.
            log_.request(line.peer(), QStringLiteral("?"), {}, QStringLiteral("内部错误：") + QString::fromUtf8(e.what()));
        }
    });
}
