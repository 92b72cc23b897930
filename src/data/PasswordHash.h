#pragma once

#include <QString>

// Operator passwords, hint answers and account-set passwords are kept as
// salted PBKDF2-HMAC-SHA256 hashes, never in clear text. The stored form is
//   pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>
// so the cost can be raised later without breaking stored values: a hash
// made with fewer iterations than new ones get still verifies, and
// needsUpgrade() tells the caller to store a fresh one.
namespace PasswordHash {

// The cost of new hashes in a shipped program.
inline constexpr int kDefaultIterations = 600000;

QString make(const QString& secret); // at iterations()
QString make(const QString& secret, int iterations);
bool verify(const QString& secret, const QString& stored);
bool isHash(const QString& stored);
// True when `stored` was made with fewer iterations than new hashes get.
bool needsUpgrade(const QString& stored);

// The cost of new hashes, kDefaultIterations unless changed; the test
// programs lower it so that the many operators they make cost nothing.
int iterations();
void setIterations(int count);

// The raw derivation (RFC 8018), exposed for its known-answer test.
QByteArray pbkdf2Sha256(const QByteArray& secret, const QByteArray& salt, int iterations, int length);

} // namespace PasswordHash
