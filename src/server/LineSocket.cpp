/*
 * Wraps a connected QTcpSocket for blocking, line-based exchange from a worker thread. readLine
 * waits until a whole line is buffered, and writes go through flush, which waits until the send
 * buffer is empty. Both waits run in slices of at most kSliceMs. Between slices they recheck the
 * shared stopping flag, their deadline and the connection state, so a stop is noticed within about
 * 200 ms.
 */
#include "server/LineSocket.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr int kSliceMs = 200;
constexpr int kWriteMs = 60'000;
// Requests and credentials are short; anything longer is not a client of ours.
constexpr qint64 kMaxLine = 4096;

} // namespace

LineSocket::LineSocket(QTcpSocket& socket, const std::atomic<bool>& stopping)
    : socket_(socket), stopping_(stopping)
{
}

QString LineSocket::peer() const
{
    return QStringLiteral("%1:%2").arg(socket_.peerAddress().toString()).arg(socket_.peerPort());
}

std::optional<QByteArray> LineSocket::readLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket_.canReadLine()) {
        // More than kMaxLine bytes buffered with no newline means the line can never fit the
        // limit, so the read gives up rather than waiting for more.
        if (socket_.bytesAvailable() > kMaxLine || stopping_ || deadline.hasExpired()
            || socket_.state() != QAbstractSocket::ConnectedState)
            return std::nullopt;
        // Never waits past the deadline: with 50 ms left the slice is 50 ms instead of 200.
        socket_.waitForReadyRead(static_cast<int>(std::min<qint64>(kSliceMs, deadline.remainingTime())));
    }
    // A line longer than the limit comes back cut short without its newline and is refused below.
    QByteArray line = socket_.readLine(kMaxLine + 1);
    if (!line.endsWith('\n'))
        return std::nullopt;
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool LineSocket::writeLine(const QString& line)
{
    return writeBytes(line.toUtf8() + "\r\n");
}

bool LineSocket::writeBytes(const QByteArray& bytes)
{
    if (socket_.write(bytes) != bytes.size())
        return false;
    return flush();
}

bool LineSocket::flush()
{
    const QDeadlineTimer deadline(kWriteMs);
    while (socket_.bytesToWrite() > 0) {
        if (stopping_ || deadline.hasExpired() || socket_.state() != QAbstractSocket::ConnectedState)
            return false;
        socket_.waitForBytesWritten(kSliceMs);
    }
    return true;
}

void LineSocket::close()
{
    flush();
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.waitForDisconnected(1000);
}
