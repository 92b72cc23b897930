#include "data/ServerRequests.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>
#include <limits>

namespace {

constexpr int kConnectMs = 10'000;
// Between two lines or chunks of a conversation.
constexpr int kExchangeMs = 60'000;
// "bak" and "DBK" answer only after the server has taken the backup (and, for
// a download, restored and compressed it): minutes for a large account set.
constexpr int kServerWorkMs = 30 * 60'000;
// Longer lines are not an answer of the service.
constexpr qint64 kMaxLine = 64 * 1024;
// The .fbz length field cannot describe more, so a larger count is garbage.
constexpr qint64 kMaxBody = qint64(std::numeric_limits<quint32>::max());

// One request's TCP connection, used with the blocking socket calls.
class Connection {
public:
    Connection(const QString& host, quint16 port) : endpoint_(QStringLiteral("%1:%2").arg(host).arg(port))
    {
        socket_.connectToHost(host, port);
        if (!socket_.waitForConnected(kConnectMs))
            fail(QStringLiteral("连接服务器 %1 失败：").arg(endpoint_));
    }

    ~Connection()
    {
        if (socket_.state() == QAbstractSocket::UnconnectedState)
            return;
        socket_.disconnectFromHost();
        if (socket_.state() != QAbstractSocket::UnconnectedState)
            socket_.waitForDisconnected(1000);
    }

    bool isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

    void sendLine(const QByteArray& line)
    {
        socket_.write(line + "\r\n");
        const QDeadlineTimer deadline(kExchangeMs);
        while (socket_.bytesToWrite() > 0) {
            if (!socket_.waitForBytesWritten(remaining(deadline)))
                fail(QStringLiteral("向服务器 %1 发送请求失败：").arg(endpoint_));
        }
    }

    // One line without its line end.
    QString readLine(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (socket_.canReadLine()) {
                QByteArray line = socket_.readLine(kMaxLine + 1);
                while (line.endsWith('\n') || line.endsWith('\r'))
                    line.chop(1);
                return QString::fromUtf8(line);
            }
            if (socket_.bytesAvailable() > kMaxLine)
                throw ServerRequestError(QStringLiteral("服务器 %1 的回复过长。").arg(endpoint_));
            if (!socket_.waitForReadyRead(remaining(deadline))) {
                // A last line the service closed without a line end still counts.
                if (socket_.state() != QAbstractSocket::ConnectedState && socket_.bytesAvailable() > 0)
                    return QString::fromUtf8(socket_.readAll()).trimmed();
                fail(QStringLiteral("读取服务器 %1 的回复失败：").arg(endpoint_));
            }
        }
    }

    QByteArray readExactly(qint64 count)
    {
        QByteArray bytes;
        bytes.reserve(count);
        const QDeadlineTimer deadline(kExchangeMs);
        while (bytes.size() < count) {
            if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(remaining(deadline)))
                fail(QStringLiteral("从服务器 %1 接收数据失败：").arg(endpoint_));
            bytes += socket_.read(count - bytes.size());
        }
        return bytes;
    }

private:
    static int remaining(const QDeadlineTimer& deadline)
    {
        return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
    }

    [[noreturn]] void fail(const QString& what) { throw ServerRequestError(what + socket_.errorString()); }

    QTcpSocket socket_;
    QString endpoint_;
};

// The download ends with "END" however it went, so the service can let go of
// the backup it keeps for this connection at once.
class EndLine {
public:
    explicit EndLine(Connection& connection) : connection_(connection) {}
    ~EndLine()
    {
        if (!connection_.isConnected())
            return;
        try {
            connection_.sendLine("END");
        } catch (const ServerRequestError&) {
            // the connection is gone; nothing more to tell the service
        }
    }

private:
    Connection& connection_;
};

bool isDecimalDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

qint64 byteCountOf(const QString& reply)
{
    bool ok = false;
    const qint64 count = isDecimalDigits(reply) ? reply.toLongLong(&ok) : 0;
    if (ok && count > 0 && count <= kMaxBody)
        return count;
    if (reply.startsWith(QLatin1String("ERR ")))
        throw ServerRequestError(reply.mid(4));
    throw ServerRequestError(QStringLiteral("服务器的回复不正确：%1").arg(reply));
}

} // namespace

ServerRequestError::ServerRequestError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

QByteArray ServerAuthLine(const QString& user, const QString& password)
{
    return "AUTH " + user.trimmed().toUtf8() + ' ' + password.toUtf8().toBase64();
}

QString RequestServerDir(const QString& host, quint16 port)
{
    Connection connection(host, port);
    connection.sendLine("dir");
    return connection.readLine(kExchangeMs);
}

QString RequestServerBackup(const QString& host, quint16 port, const QString& accountSet, const QString& user,
                            const QString& password)
{
    Connection connection(host, port);
    connection.sendLine("bak" + accountSet.toUtf8());
    connection.sendLine(ServerAuthLine(user, password));
    return connection.readLine(kServerWorkMs);
}

QByteArray DownloadServerBackup(const QString& host, quint16 port, const QString& accountSet, const QString& user,
                                const QString& password, std::function<void(qint64 received, qint64 total)> progress)
{
    Connection connection(host, port);
    EndLine end(connection);
    connection.sendLine("DBK" + accountSet.toUtf8());
    connection.sendLine(ServerAuthLine(user, password));
    const qint64 total = byteCountOf(connection.readLine(kServerWorkMs));
    if (progress)
        progress(0, total);

    QByteArray body;
    while (body.size() < total) {
        connection.sendLine(QByteArray::number(body.size()));
        body += connection.readExactly(std::min(total - body.size(), kServerChunkSize));
        if (progress)
            progress(body.size(), total);
    }
    return body;
}
