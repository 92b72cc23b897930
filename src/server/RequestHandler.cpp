#include "server/RequestHandler.h"

#include "data/ServerRequests.h"
#include "server/DownloadFile.h"
#include "server/RequestLog.h"
#include "server/ServiceSettings.h"

#include <QTcpSocket>
#include <QThreadPool>

#include <algorithm>

#include <unistd.h>

namespace {

// The program sends its request and credentials lines as soon as it is
// connected; a peer that has not within this time is not one of ours, and
// waiting longer only helps someone holding connections open.
constexpr int kRequestMs = 5'000;
// The client asks for the next chunk as soon as it has the last one; a chunk
// has as long to leave.
constexpr int kExchangeMs = 60'000;
constexpr int kEndMs = 10'000;
// For the last reply to leave before the connection is cut.
constexpr int kCloseMs = 10'000;
constexpr int kStopCloseMs = 1'000;
// Requests and credentials are short; anything longer is not a client of ours.
constexpr qint64 kMaxLine = 4096;
// The client asks for every chunk once; a few more requests are tolerated,
// but not an endless loop of them.
constexpr qint64 kSpareChunkRequests = 8;

std::optional<qint64> offsetOf(const QByteArray& line)
{
    if (line.isEmpty() || line.size() > 12
        || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return line.toLongLong();
}

} // namespace

RequestHandler::RequestHandler(qintptr socketDescriptor, const ServiceSettings& settings, RequestLog& log,
                               QThreadPool& workers, QObject* parent)
    : QObject(parent), settings_(settings), log_(log), workers_(workers), socket_(new QTcpSocket(this))
{
    if (!socket_->setSocketDescriptor(socketDescriptor))
        ::close(static_cast<int>(socketDescriptor));
    peer_ = QStringLiteral("%1:%2").arg(socket_->peerAddress().toString()).arg(socket_->peerPort());
    // Lines beyond the limit are refused; unread bytes wait in the peer's
    // socket, not in the service's memory.
    socket_->setReadBufferSize(kMaxLine + 2);
    deadline_.setSingleShot(true);
}

RequestHandler::~RequestHandler() = default;

void RequestHandler::start()
{
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        finish();
        return;
    }
    connect(socket_, &QTcpSocket::readyRead, this, &RequestHandler::readLines);
    connect(socket_, &QTcpSocket::bytesWritten, this, &RequestHandler::onBytesWritten);
    connect(socket_, &QTcpSocket::disconnected, this, &RequestHandler::onDisconnected);
    connect(&deadline_, &QTimer::timeout, this, &RequestHandler::onDeadline);
    // Measured from connecting, not per byte: trickling a byte at a time
    // does not keep a connection.
    await(State::Request, kRequestMs);
}

void RequestHandler::drop(const QString& reason)
{
    if (state_ != State::Request)
        return;
    log(QStringLiteral("?"), reason);
    finish();
}

void RequestHandler::stop()
{
    stopping_ = true;
    switch (state_) {
    case State::Working: // answers when the work is done
    case State::Done: return;
    case State::Closing: deadline_.start(kStopCloseMs); return;
    case State::Transfer:
        log(QStringLiteral("DBK"), QStringLiteral("中断：服务停止（已发送 %1/%2 字节）").arg(sent_).arg(file_->size()));
        break;
    case State::Request:
    case State::Credentials:
    case State::AwaitEnd: break;
    }
    finish();
}

void RequestHandler::readLines()
{
    while (state_ == State::Request || state_ == State::Credentials || state_ == State::Transfer
           || state_ == State::AwaitEnd) {
        const bool connected = socket_->state() == QAbstractSocket::ConnectedState;
        // A chunk leaves before the next is read: one chunk in memory per download.
        if (state_ == State::Transfer && connected && socket_->bytesToWrite() > 0)
            return;
        if (socket_->canReadLine()) {
            QByteArray line = socket_->readLine(kMaxLine + 1);
            if (line.endsWith('\n')) {
                line.chop(1);
                if (line.endsWith('\r'))
                    line.chop(1);
                onLine(line);
                continue;
            }
        } else if (connected && socket_->bytesAvailable() <= kMaxLine) {
            return; // the rest of the line is still to come
        }
        onNoLine();
    }
}

void RequestHandler::onLine(const QByteArray& line)
{
    switch (state_) {
    case State::Request: onRequest(line); break;
    case State::Credentials: startWork(Credentials::fromAuthLine(line)); break;
    case State::Transfer: onOffset(line); break;
    case State::AwaitEnd: closeGracefully(); break;
    default: break;
    }
}

void RequestHandler::onNoLine()
{
    switch (state_) {
    case State::Request:
        log(QStringLiteral("?"), QStringLiteral("没有收到请求"));
        finish();
        break;
    case State::Credentials: startWork(std::nullopt); break;
    case State::Transfer:
        log(QStringLiteral("DBK"), QStringLiteral("中断：客户端在 %1/%2 字节时断开").arg(sent_).arg(file_->size()));
        closeGracefully();
        break;
    case State::AwaitEnd: closeGracefully(); break;
    default: break;
    }
}

void RequestHandler::onRequest(const QByteArray& line)
{
    if (line == "dir") {
        writeLine(settings_.dataDir);
        log(QStringLiteral("dir"), settings_.dataDir);
        closeGracefully();
    } else if (line.startsWith("bak") || line.startsWith("DBK")) {
        download_ = line.startsWith("DBK");
        accountSet_ = QString::fromUtf8(line.mid(3));
        // The credentials line follows at once; the same deadline holds.
        state_ = State::Credentials;
    } else {
        log(QStringLiteral("?"), QStringLiteral("未知的请求：") + QString::fromUtf8(line.left(40)));
        writeLine(QStringLiteral("ERR 未知的请求。"));
        closeGracefully();
    }
}

void RequestHandler::startWork(std::optional<Credentials> credentials)
{
    state_ = State::Working;
    deadline_.stop();
    const RequestWork work{settings_, log_, peer_, accountSet_, std::move(credentials)};
    // The handler stays until the answer is delivered (see finish()), so the
    // worker may post it to `this`.
    if (download_) {
        workers_.start([this, work] {
            const RequestWork::Download download = work.download();
            QMetaObject::invokeMethod(
                this, [this, download] { onDownloadReady(download); }, Qt::QueuedConnection);
        });
    } else {
        workers_.start([this, work] {
            const QString reply = work.backup();
            QMetaObject::invokeMethod(
                this, [this, reply] { onBackupDone(reply); }, Qt::QueuedConnection);
        });
    }
}

void RequestHandler::onBackupDone(const QString& reply)
{
    writeLine(reply);
    closeGracefully();
}

void RequestHandler::onDownloadReady(const RequestWork::Download& download)
{
    if (!download.file) {
        writeLine(download.refusal);
        // The client still sends "END"; closing with it unread could
        // swallow the reply.
        if (stopping_)
            closeGracefully();
        else
            await(State::AwaitEnd, kEndMs);
        readLines();
        return;
    }
    if (stopping_) {
        log(QStringLiteral("DBK"), QStringLiteral("中断：服务停止"));
        writeLine(QStringLiteral("ERR 服务器正在停止，请稍后再试。"));
        closeGracefully();
        return;
    }
    file_ = download.file;
    chunksLeft_ = static_cast<int>((file_->size() + kServerChunkSize - 1) / kServerChunkSize + kSpareChunkRequests);
    writeLine(QString::number(file_->size()));
    await(State::Transfer, kExchangeMs);
    readLines();
}

void RequestHandler::onOffset(const QByteArray& line)
{
    const QString kind = QStringLiteral("DBK");
    if (line == "END") {
        log(kind, transferResult());
        closeGracefully();
        return;
    }
    const qint64 total = file_->size();
    const auto offset = offsetOf(line);
    if (!offset || *offset >= total) {
        log(kind, QStringLiteral("中断：请求的位置不正确：") + QString::fromUtf8(line.left(40)));
        closeGracefully();
        return;
    }
    if (chunksLeft_-- <= 0) {
        log(kind, QStringLiteral("中断：请求的次数过多（已发送 %1/%2 字节）").arg(sent_).arg(total));
        closeGracefully();
        return;
    }
    const qint64 length = std::min(total - *offset, kServerChunkSize);
    const QByteArray chunk = file_->read(*offset, length);
    if (chunk.size() != length) {
        log(kind, QStringLiteral("中断：无法读取下载文件（已发送 %1/%2 字节）").arg(sent_).arg(total));
        closeGracefully();
        return;
    }
    socket_->write(chunk);
    sent_ = std::max(sent_, *offset + length);
    deadline_.start(kExchangeMs);
}

void RequestHandler::onBytesWritten()
{
    if (state_ != State::Transfer || socket_->bytesToWrite() > 0)
        return;
    // The chunk is out; now the client has as long to ask for the next.
    deadline_.start(kExchangeMs);
    readLines();
}

void RequestHandler::onDisconnected()
{
    switch (state_) {
    case State::Working: // the answer goes nowhere, then the handler ends
    case State::Done: return;
    case State::Closing: finish(); return;
    default:
        // Lines that came before the close still count.
        readLines();
    }
}

void RequestHandler::onDeadline()
{
    if (state_ == State::Closing)
        finish();
    else
        onNoLine();
}

void RequestHandler::writeLine(const QString& line)
{
    if (socket_->state() == QAbstractSocket::ConnectedState)
        socket_->write(line.toUtf8() + "\r\n");
}

void RequestHandler::await(State state, int timeoutMs)
{
    state_ = state;
    deadline_.start(timeoutMs);
}

void RequestHandler::closeGracefully()
{
    state_ = State::Closing;
    file_.reset();
    deadline_.start(stopping_ ? kStopCloseMs : kCloseMs);
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->disconnectFromHost(); // lets the written bytes leave first
    if (state_ != State::Done && socket_->state() == QAbstractSocket::UnconnectedState)
        finish();
}

void RequestHandler::finish()
{
    if (state_ == State::Done)
        return;
    Q_ASSERT(state_ != State::Working);
    state_ = State::Done;
    deadline_.stop();
    file_.reset();
    socket_->disconnect(this);
    socket_->abort();
    emit finished();
    deleteLater();
}

void RequestHandler::log(const QString& kind, const QString& result)
{
    log_.request(peer_, kind, accountSet_, result);
}

QString RequestHandler::transferResult() const
{
    const qint64 total = file_->size();
    return sent_ == total ? QStringLiteral("已发送 %1 字节").arg(total)
                          : QStringLiteral("客户端在 %1/%2 字节时结束").arg(sent_).arg(total);
}
