/*
 * Decides whether a client may use an account set. It parses the client's AUTH line into
 * credentials and refuses a bad name before any database is opened. It then attaches to the
 * catalogue as that user and looks for an exact DBNAME match. The attach itself checks the
 * password: a refused login becomes BadCredentials, and any other fb::Error reaches the caller.
 */
#include "server/AccountSetAccess.h"

#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "server/ServiceSettings.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// Firebird's "Your user name and password are not defined".
constexpr long kLoginRefused = 335544472L;

// True only for characters of Unicode category Cc, such as NUL, tab or newline; format and other
// invisible characters pass.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace

std::optional<Credentials> Credentials::fromAuthLine(const QByteArray& line)
{
    if (!line.startsWith("AUTH "))
        return std::nullopt;
    // Five is the length of "AUTH ", so rest starts at the user name.
    const QByteArray rest = line.mid(5);
    // Base64 has no blanks, so the last blank ends the user name.
    const qsizetype blank = rest.lastIndexOf(' ');
    // A result of -1 means there is no password field, and 0 means the user name is empty. For
    // rest "ann x y==", blank is 5, the user is "ann x" and only "y==" is decoded.
    if (blank <= 0)
        return std::nullopt;
    // With AbortOnBase64DecodingErrors, a stray character fails the decode instead of being
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(rest.mid(blank + 1), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString user = utf8(rest.left(blank));
    const QString password = utf8(*decoded);
    // Only the user name is trimmed; the password keeps every character the client sent.
    Credentials c{user.trimmed(), password};
    if (utf8.hasError() || c.user.isEmpty() || c.password.isEmpty())
        return std::nullopt;
    return c;
}

bool IsAcceptableAccountSetName(const QString& name)
{
    // ".." is refused anywhere in the name, so "a..b" fails as well as "..".
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")))
        return false;
    return std::none_of(name.begin(), name.end(), isControl);
}

Access CheckAccountSetAccess(const ServiceSettings& settings, const QString& accountSet,
                             const std::optional<Credentials>& credentials)
{
    if (!IsAcceptableAccountSetName(accountSet))
        return Access::BadName;
    if (!credentials)
        return Access::BadCredentials;
    fb::Database catalogue;
    try {
        // This attach is the password check; the service holds no credentials of its own.
        catalogue = fb::Database::attach(fb::ConnectionParams::server(settings.firebirdHost, settings.firebirdPort,
                                                                      settings.cataloguePath(), credentials->user,
                                                                      credentials->password));
    } catch (const fb::Error& e) {
        if (e.hasCode(kLoginRefused))
            return Access::BadCredentials;
        // Anything but a refused login, such as an unreachable server or a missing catalogue, is
        // left to the caller.
        throw;
    }
    fb::Transaction tr(catalogue, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // Compared here, not in SQL: SQL equality ignores trailing blanks, and a
    // name must match exactly.
    const auto rows = fb::query(tr, QStringLiteral("SELECT TRIM(DBNAME) FROM MUTILDBTABLE"));
    tr.commit();
    // The comparison is case-sensitive, so a catalogue row "Shop" does not admit a request for
    // "shop".
    const bool listed =
        std::any_of(rows.begin(), rows.end(), [&](const fb::Row& row) { return row[0].toString() == accountSet; });
    return listed ? Access::Allowed : Access::NotInCatalogue;
}
