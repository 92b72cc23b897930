#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace fb {

// The one exception type of the database layer. It carries the engine's own
// message text, which screens append to their fixed Chinese prefixes, and the
// engine's error codes, so callers can tell a key violation or a lost
// connection from other failures without parsing text.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, std::vector<long> codes = {});

    const QString& message() const { return message_; }
    const std::vector<long>& codes() const { return codes_; }
    bool hasCode(long code) const;

    bool isUniqueViolation() const; // primary or unique key already taken
    bool isLockConflict() const;    // another transaction holds the row
    bool isConnectionLost() const;  // the attachment is gone (network, shutdown)

private:
    QString message_;
    std::vector<long> codes_;
};

} // namespace fb
