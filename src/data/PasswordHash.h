#pragma once

#include <QString>

// Operator passwords, hint answers and account-set passwords are kept as
// salted PBKDF2-HMAC-SHA256 hashes, never in clear text. The stored form is
//   pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>
// so the cost can be raised later without breaking stored values.
namespace PasswordHash {

QString make(const QString& secret);
QString make(const QString& secret, int iterations);
bool verify(const QString& secret, const QString& stored);
bool isHash(const QString& stored);

inline constexpr int kDefaultIterations = 20000;

} // namespace PasswordHash
