#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct ServiceSettings;

// The database credentials a client sends after "bak" or "DBK":
// "AUTH <user> <Base64 of the UTF-8 password>". The service keeps no
// password of its own; it acts with the client's, so it can back up only
// what that user could open anyway.
struct Credentials {
    QString user;
    QString password;

    // Nothing for a line of another form, a password that is not Base64 of
    // UTF-8, or an empty user or password (the Firebird client would fill
    // those from the service's own environment).
    static std::optional<Credentials> fromAuthLine(const QByteArray& line);
};

// Whether a request may touch an account set. Checked in this order, so that
// a path trick is refused before any database is opened and nobody learns
// which account sets exist without the credentials.
enum class Access {
    Allowed,
    BadName,        // empty, a path separator, "..", a control character
    BadCredentials, // the Firebird server refused them
    NotInCatalogue, // no row of the catalogue has this DBNAME
};

bool IsAcceptableAccountSetName(const QString& name);

// Attaches to the catalogue through the Firebird server as the given user.
// Failures other than refused credentials (server down, catalogue missing)
// throw fb::Error.
Access CheckAccountSetAccess(const ServiceSettings& settings, const QString& accountSet,
                             const std::optional<Credentials>& credentials);
