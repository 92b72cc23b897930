#include "server/RequestHandler.h"

#include "data/ServerRequests.h"
#include "data/fb/Error.h"
#include "server/AccountSetAccess.h"
#include "server/BackupMaker.h"
#include "server/LineSocket.h"
#include "server/RequestLog.h"
#include "server/ServiceSettings.h"

#include <QDir>

#include <algorithm>
#include <exception>

namespace {

constexpr int kRequestMs = 30'000;
// The client asks for the next chunk as soon as it has the last one.
constexpr int kExchangeMs = 60'000;
constexpr int kEndMs = 10'000;

const QString kBadNameBackup = QStringLiteral("账套名称不正确。");
const QString kBadNameDownload = QStringLiteral("ERR 账套名称不正确。");
const QString kBadLoginBackup = QStringLiteral("用户名或密码不正确，不能备份。");
const QString kBadLoginDownload = QStringLiteral("ERR 用户名或密码不正确，不能下载。");

// Engine messages run over several lines; a reply is one.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text.simplified();
}

QString messageOf(const std::exception& e)
{
    if (const auto* fbError = dynamic_cast<const fb::Error*>(&e))
        return oneLine(fbError->message());
    return oneLine(QString::fromUtf8(e.what()));
}

std::optional<qint64> offsetOf(const QByteArray& line)
{
    if (line.isEmpty() || line.size() > 12 || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return line.toLongLong();
}

} // namespace

RequestHandler::RequestHandler(LineSocket& socket, const ServiceSettings& settings, RequestLog& log)
    : socket_(socket), settings_(settings), log_(log), peer_(socket.peer())
{
}

void RequestHandler::run()
{
    const auto line = socket_.readLine(kRequestMs);
    if (!line) {
        log(QStringLiteral("?"), {}, QStringLiteral("没有收到请求"));
    } else if (*line == "dir") {
        answerDir();
    } else if (line->startsWith("bak")) {
        answerBackup(QString::fromUtf8(line->mid(3)));
    } else if (line->startsWith("DBK")) {
        answerDownload(QString::fromUtf8(line->mid(3)));
    } else {
        log(QStringLiteral("?"), {}, QStringLiteral("未知的请求：") + QString::fromUtf8(line->left(40)));
        socket_.writeLine(QStringLiteral("ERR 未知的请求。"));
    }
    socket_.close();
}

void RequestHandler::answerDir()
{
    socket_.writeLine(settings_.dataDir);
    log(QStringLiteral("dir"), {}, settings_.dataDir);
}

void RequestHandler::answerBackup(const QString& accountSet)
{
    const QString kind = QStringLiteral("bak");
    std::optional<Credentials> credentials;
    if (const auto refused = refusal(kind, accountSet, false, credentials)) {
        socket_.writeLine(*refused);
        return;
    }
    QString reply;
    try {
        const QString file = BackupMaker(settings_, *credentials).takeBackup(accountSet);
        reply = QStringLiteral("服务器备份成功：") + QDir::toNativeSeparators(file);
    } catch (const std::exception& e) {
        reply = QStringLiteral("服务器备份失败：") + messageOf(e);
    }
    log(kind, accountSet, reply);
    socket_.writeLine(reply);
}

void RequestHandler::answerDownload(const QString& accountSet)
{
    const QString kind = QStringLiteral("DBK");
    std::optional<Credentials> credentials;
    if (const auto refused = refusal(kind, accountSet, true, credentials)) {
        socket_.writeLine(*refused);
        awaitEnd();
        return;
    }
    QByteArray body;
    try {
        body = BackupMaker(settings_, *credentials).downloadBody(accountSet);
    } catch (const std::exception& e) {
        const QString reply = QStringLiteral("ERR 服务器备份失败：") + messageOf(e);
        log(kind, accountSet, reply);
        socket_.writeLine(reply);
        awaitEnd();
        return;
    }
    socket_.writeLine(QString::number(body.size()));
    log(kind, accountSet, transfer(body));
}

std::optional<QString> RequestHandler::refusal(const QString& kind, const QString& accountSet, bool forDownload,
                                               std::optional<Credentials>& credentials)
{
    // Read the credentials even for a name that is refused anyway: closing
    // with the client's line unread would reset the connection and could
    // swallow the reply.
    if (const auto line = socket_.readLine(kRequestMs))
        credentials = Credentials::fromAuthLine(*line);
    Access access = Access::BadName;
    try {
        access = CheckAccountSetAccess(settings_, accountSet, credentials);
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("服务器备份失败：") + messageOf(e);
        log(kind, accountSet, text);
        return forDownload ? QStringLiteral("ERR ") + text : text;
    }
    switch (access) {
    case Access::Allowed:
        return std::nullopt;
    case Access::BadName:
        log(kind, accountSet, QStringLiteral("拒绝：账套名称不正确"));
        return forDownload ? kBadNameDownload : kBadNameBackup;
    case Access::NotInCatalogue:
        log(kind, accountSet, QStringLiteral("拒绝：账套不在账套目录中（用户 %1）").arg(credentials->user));
        return forDownload ? kBadNameDownload : kBadNameBackup;
    case Access::BadCredentials:
        break;
    }
    log(kind, accountSet, credentials ? QStringLiteral("拒绝：用户名或密码不正确（用户 %1）").arg(credentials->user)
                                      : QStringLiteral("拒绝：没有收到用户名和密码"));
    return forDownload ? kBadLoginDownload : kBadLoginBackup;
}

QString RequestHandler::transfer(const QByteArray& body)
{
    const qint64 total = body.size();
    qint64 sent = 0; // the end of the furthest chunk sent
    for (;;) {
        const auto line = socket_.readLine(kExchangeMs);
        if (!line)
            return QStringLiteral("中断：客户端在 %1/%2 字节时断开").arg(sent).arg(total);
        if (*line == "END")
            break;
        const auto offset = offsetOf(*line);
        if (!offset || *offset >= total)
            return QStringLiteral("中断：请求的位置不正确：") + QString::fromUtf8(line->left(40));
        const qint64 length = std::min(total - *offset, kServerChunkSize);
        if (!socket_.writeBytes(body.mid(*offset, length)))
            return QStringLiteral("中断：发送失败");
        sent = std::max(sent, *offset + length);
    }
    return sent == total ? QStringLiteral("已发送 %1 字节").arg(total)
                         : QStringLiteral("客户端在 %1/%2 字节时结束").arg(sent).arg(total);
}

void RequestHandler::awaitEnd()
{
    socket_.readLine(kEndMs);
}

void RequestHandler::log(const QString& kind, const QString& accountSet, const QString& result)
{
    log_.request(peer_, kind, accountSet, result);
}
