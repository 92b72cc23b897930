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
    return hasCode(kLockConflict) || hasCode(kDeadlock) || hasCode(kUpdateConflict) || hasCode(kLockTimeout);
}

bool Error::isConnectionLost() const
{
    return hasCode(kNetworkError) || hasCode(kNetReadError) || hasCode(kNetWriteError) || hasCode(kShutdown)
           || hasCode(kAttachmentShutdown) || hasCode(kConnectionLost);
}

} // namespace fb
