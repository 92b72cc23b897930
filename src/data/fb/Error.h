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

// Failures of the connection itself, which a shop user can act on (start the
// server, check the network or the settings) but would not understand in the
// engine's English.
enum class ConnectionFailure {
    None,
    Unreachable, // no server answers at the address
    Lost,        // an open connection broke or the database was shut down
    Login,       // the server refused the user name or password
    NotFound,    // no database file at the path asked for
};

// Which connection failure the engine's codes (and, for a file that could
// not be opened, its text) describe.
ConnectionFailure connectionFailureOf(const std::vector<long>& codes, const QString& engineText);
// The Chinese sentence for a failure; empty for None.
QString connectionFailureText(ConnectionFailure failure);
// The sentence for a transaction that lost a race for a row to another
// workstation (lock conflict, deadlock, update conflict, lock time-out) and
// was still refused after it was started again.
QString lostRaceText();
// The message of an engine error as the user reads it: for a lost race
// lostRaceText(); for a connection failure its sentence, then the engine's
// text as a detail line; otherwise the engine's text.
QString userMessage(const std::vector<long>& codes, const QString& engineText);

} // namespace fb
