/*
 * Runs the slow parts of a bak or DBK request. refusal checks access first and logs any refusal.
 * Then backup or download calls BackupMaker and turns any std::exception into a single reply line.
 * Download replies carry an "ERR " prefix and backup replies do not, so the same texts exist in
 * two forms. backup logs its reply in every case, while download logs only failures and leaves the
 * outcome of a sent file to the handler that transfers it.
 */
#include "server/RequestWork.h"

#include "data/fb/Error.h"
#include "server/BackupMaker.h"
#include "server/DownloadFile.h"
#include "server/RequestLog.h"

#include <QDir>

#include <exception>

namespace {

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
    // Engine errors give their own message text rather than what(). Either way, line breaks become
    // spaces and runs of whitespace collapse to one.
    if (const auto* fbError = dynamic_cast<const fb::Error*>(&e))
        return oneLine(fbError->message());
    return oneLine(QString::fromUtf8(e.what()));
}

} // namespace

QString RequestWork::backup() const
{
    const QString kind = QStringLiteral("bak");
    if (const auto refused = refusal(kind, false))
        return *refused;
    QString reply;
    try {
        // Reached only after refusal found Access::Allowed.
        const QString file = BackupMaker(settings, *credentials).takeBackup(accountSet);
        reply = QStringLiteral("服务器备份成功：") + QDir::toNativeSeparators(file);
    } catch (const std::exception& e) {
        reply = QStringLiteral("服务器备份失败：") + messageOf(e);
    }
    log.request(peer, kind, accountSet, reply);
    return reply;
}

RequestWork::Download RequestWork::download() const
{
    const QString kind = QStringLiteral("DBK");
    if (const auto refused = refusal(kind, true))
        return {*refused, nullptr};
    try {
        return {{}, BackupMaker(settings, *credentials).download(accountSet)};
    } catch (const std::exception& e) {
        const QString reply = QStringLiteral("ERR 服务器备份失败：") + messageOf(e);
        log.request(peer, kind, accountSet, reply);
        return {reply, nullptr};
    }
}

std::optional<QString> RequestWork::refusal(const QString& kind, bool forDownload) const
{
    // Starts as BadName so the variable holds a refusal until the check succeeds. A check that
    // throws is reported as a failed backup, not as a refusal.
    Access access = Access::BadName;
    try {
        access = CheckAccountSetAccess(settings, accountSet, credentials);
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("服务器备份失败：") + messageOf(e);
        log.request(peer, kind, accountSet, text);
        return forDownload ? QStringLiteral("ERR ") + text : text;
    }
    switch (access) {
    case Access::Allowed: return std::nullopt;
    case Access::BadName:
        log.request(peer, kind, accountSet, QStringLiteral("拒绝：账套名称不正确"));
        return forDownload ? kBadNameDownload : kBadNameBackup;
    case Access::NotInCatalogue:
        log.request(peer, kind, accountSet,
                    QStringLiteral("拒绝：账套不在账套目录中（用户 %1）").arg(credentials->user));
        return forDownload ? kBadNameDownload : kBadNameBackup;
    // Falls through to the shared login refusal below. That refusal also covers credentials that
    // never arrived, which is nullopt when no AUTH line came.
    case Access::BadCredentials: break;
    }
    log.request(peer, kind, accountSet,
                credentials ? QStringLiteral("拒绝：用户名或密码不正确（用户 %1）").arg(credentials->user)
                            : QStringLiteral("拒绝：没有收到用户名和密码"));
    return forDownload ? kBadLoginDownload : kBadLoginBackup;
}
