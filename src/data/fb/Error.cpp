#include "data/fb/Error.h"

#include <algorithm>

namespace fb {

namespace {
// Engine status codes (gds numbers) the program reacts to.
constexpr long kUniqueKeyViolation = 335544665; // violation of PRIMARY or UNIQUE KEY constraint
constexpr long kNoDuplicates = 335544349;       // attempt to store duplicate value
constexpr long kLockConflict = 335544345;       // lock conflict on no wait transaction
constexpr long kDeadlock = 335544336;           // deadlock
constexpr long kUpdateConflict = 335544451;     // update conflicts with concurrent update
constexpr long kLockTimeout = 335544510;        // lock time-out on wait transaction
constexpr long kNetworkError = 335544721;       // unable to complete network request
constexpr long kNetReadError = 335544726;
constexpr long kNetWriteError = 335544727;
constexpr long kShutdown = 335544528;           // database shutdown
constexpr long kAttachmentShutdown = 335544856; // connection shutdown
constexpr long kConnectionLost = 335545036;     // connection lost to database (isc_conn_lost)
constexpr long kUnavailable = 335544375;        // unavailable database
constexpr long kLogin = 335544472;              // user name and password are not defined
constexpr long kIoError = 335544344;            // I/O error during "<operation>" operation for file

bool has(const std::vector<long>& codes, long code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Another transaction holds or changed the row: a race lost to another workstation.
bool lostRace(const std::vector<long>& codes)
{
    return has(codes, kLockConflict) || has(codes, kDeadlock) || has(codes, kUpdateConflict) || has(codes, kLockTimeout);
}
} // namespace

Error::Error(const QString& message, std::vector<long> codes)
    : std::runtime_error(message.toStdString()), message_(message), codes_(std::move(codes))
{
}

bool Error::hasCode(long code) const
{
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool Error::isUniqueViolation() const
{
    return hasCode(kUniqueKeyViolation) || hasCode(kNoDuplicates);
}

bool Error::isLockConflict() const
{
    return lostRace(codes_);
}

bool Error::isConnectionLost() const
{
    return hasCode(kNetworkError) || hasCode(kNetReadError) || hasCode(kNetWriteError) || hasCode(kShutdown)
           || hasCode(kAttachmentShutdown) || hasCode(kConnectionLost);
}

ConnectionFailure connectionFailureOf(const std::vector<long>& codes, const QString& engineText)
{
    const auto has = [&](long code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    if (has(kLogin))
        return ConnectionFailure::Login;
    if (has(kNetworkError) || has(kUnavailable))
        return ConnectionFailure::Unreachable;
    if (has(kNetReadError) || has(kNetWriteError) || has(kConnectionLost) || has(kAttachmentShutdown)
        || has(kShutdown))
        return ConnectionFailure::Lost;
    // only opening a file: a failed write is no missing database
    if (has(kIoError) && engineText.contains(QStringLiteral("\"open\""), Qt::CaseInsensitive))
        return ConnectionFailure::NotFound;
    return ConnectionFailure::None;
}

QString connectionFailureText(ConnectionFailure failure)
{
    switch (failure) {
    case ConnectionFailure::None: break;
    case ConnectionFailure::Unreachable: return QStringLiteral("无法连接到服务器，请检查网络或服务器是否已启动。");
    case ConnectionFailure::Lost: return QStringLiteral("与服务器的连接已断开，请检查网络或服务器后重试。");
    case ConnectionFailure::Login: return QStringLiteral("服务器拒绝登录，请检查服务器配置中的用户名和密码。");
    case ConnectionFailure::NotFound: return QStringLiteral("无法打开数据库文件，请检查账套文件是否存在。");
    }
    return {};
}

QString lostRaceText()
{
    return QStringLiteral("另一工作站正在修改同一数据，请稍后重试。");
}

QString userMessage(const std::vector<long>& codes, const QString& engineText)
{
    // The engine's English ("deadlock", "update conflicts with concurrent
    // update") tells a shop user nothing.
    if (lostRace(codes))
        return lostRaceText();
    const QString sentence = connectionFailureText(connectionFailureOf(codes, engineText));
    return sentence.isEmpty() ? engineText : sentence + QLatin1Char('\n') + engineText;
}

} // namespace fb
