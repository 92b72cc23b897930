/*
 * Turns a secret into text of the form pbkdf2-sha256$iterations$salt$hash, with base64 salt and
 * hash, and checks a secret against such text. make draws a 16-byte random salt and derives a
 * 32-byte PBKDF2-HMAC-SHA256 key with the current iteration count. verify splits the stored text,
 * derives again with the count stored there, and compares every byte. The count for new hashes is
 * one process-wide atomic, so needsUpgrade flags stored hashes made with fewer iterations than it.
 */
#include "data/PasswordHash.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <atomic>
#include <stdexcept>

namespace PasswordHash {

namespace {

constexpr auto kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Atomic so that one thread can change the setting while others are hashing.
std::atomic<int> newHashIterations{kDefaultIterations};

QByteArray derive(const QString& secret, const QByteArray& salt, int iterations)
{
    return pbkdf2Sha256(secret.toUtf8(), salt, iterations, kHashBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

int storedIterations(const QStringList& parts)
{
    // Returns 0 for text that is not four $-separated parts with the scheme first, or whose count
    // is not a positive integer. Callers treat 0 as unusable.
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return 0;
    bool ok = false;
    const int count = parts[1].toInt(&ok);
    return ok && count > 0 ? count : 0;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& secret, const QByteArray& salt, int iterations, int length)
{
    // OpenSSL's derivation keeps the keyed HMAC states across iterations,
    // about three times as fast as QPasswordDigestor at the cost we use.
    QByteArray out(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

int iterations()
{
    return newHashIterations.load();
}

void setIterations(int count)
{
    // A count of zero or below falls back to kDefaultIterations.
    newHashIterations.store(count > 0 ? count : kDefaultIterations);
}

QString make(const QString& secret)
{
    return make(secret, iterations());
}

QString make(const QString& secret, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // kSaltBytes / 4 = 4 words of 32 bits fill the 16 bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = derive(secret, salt, iterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isHash(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    return parts.size() == 4 && parts[0] == QLatin1String(kScheme);
}

bool needsUpgrade(const QString& stored)
{
    const int count = storedIterations(stored.trimmed().split(QLatin1Char('$')));
    return count > 0 && count < iterations();
}

bool verify(const QString& secret, const QString& stored)
{
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    const int count = storedIterations(parts);
    if (count == 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    return sameBytes(derive(secret, salt, count), expected);
}

} // namespace PasswordHash
