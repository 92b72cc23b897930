#include "data/PasswordHash.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace PasswordHash {

namespace {

constexpr auto kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::atomic<int> newHashIterations{kDefaultIterations};

// SHA-256 (FIPS 180-4). Our own because PBKDF2 at the cost we need must
// start every iteration from the two keyed midstates of HMAC: through
// QPasswordDigestor a hash at this cost took three times as long.
using State = std::array<std::uint32_t, 8>;

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr State kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

inline std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void compress(State& s, const std::uint32_t block[16])
{
    std::uint32_t w[64];
    std::memcpy(w, block, sizeof(std::uint32_t) * 16);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    s[0] += a; s[1] += b; s[2] += c; s[3] += d; s[4] += e; s[5] += f; s[6] += g; s[7] += h;
}

// Big-endian words of a 64-byte block.
void loadBlock(const unsigned char* bytes, std::uint32_t out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = std::uint32_t(bytes[4 * i]) << 24 | std::uint32_t(bytes[4 * i + 1]) << 16
            | std::uint32_t(bytes[4 * i + 2]) << 8 | std::uint32_t(bytes[4 * i + 3]);
}

// The digest of `data` continued from `state`, which has already taken
// `doneBytes` bytes (a multiple of 64).
State finish(State state, const QByteArray& data, quint64 doneBytes)
{
    QByteArray tail = data;
    const quint64 bits = (doneBytes + quint64(data.size())) * 8;
    tail.append(char(0x80));
    while (tail.size() % 64 != 56)
        tail.append(char(0));
    for (int i = 7; i >= 0; --i)
        tail.append(char((bits >> (8 * i)) & 0xff));
    std::uint32_t block[16];
    for (qsizetype at = 0; at < tail.size(); at += 64) {
        loadBlock(reinterpret_cast<const unsigned char*>(tail.constData() + at), block);
        compress(state, block);
    }
    return state;
}

QByteArray bytesOf(const State& s)
{
    QByteArray out(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = char((s[i] >> (24 - 8 * j)) & 0xff);
    return out;
}

// Digest of a 32-byte message continued from a midstate after one block:
// one compression with the padding written in place.
void digest32(const State& from, const State& message, State& out)
{
    std::uint32_t block[16] = {};
    for (int i = 0; i < 8; ++i)
        block[i] = message[i];
    block[8] = 0x80000000u;
    block[15] = (64 + 32) * 8;
    out = from;
    compress(out, block);
}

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
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return 0;
    bool ok = false;
    const int count = parts[1].toInt(&ok);
    return ok && count > 0 ? count : 0;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& secret, const QByteArray& salt, int iterations, int length)
{
    QByteArray key = secret;
    if (key.size() > 64)
        key = bytesOf(finish(kInitial, key, 0));
    key.resize(64, '\0');
    unsigned char ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) {
        ipad[i] = static_cast<unsigned char>(key[i] ^ 0x36);
        opad[i] = static_cast<unsigned char>(key[i] ^ 0x5c);
    }
    std::uint32_t block[16];
    State inner = kInitial, outer = kInitial;
    loadBlock(ipad, block);
    compress(inner, block);
    loadBlock(opad, block);
    compress(outer, block);

    QByteArray out;
    for (quint32 index = 1; out.size() < length; ++index) {
        QByteArray first = salt;
        for (int i = 3; i >= 0; --i)
            first.append(char((index >> (8 * i)) & 0xff));
        State u;
        digest32(outer, finish(inner, first, 64), u);
        State t = u;
        for (int round = 1; round < iterations; ++round) {
            State mid;
            digest32(inner, u, mid);
            digest32(outer, mid, u);
            for (int i = 0; i < 8; ++i)
                t[i] ^= u[i];
        }
        out += bytesOf(t);
    }
    out.truncate(length);
    return out;
}

int iterations()
{
    return newHashIterations.load();
}

void setIterations(int count)
{
    newHashIterations.store(count > 0 ? count : kDefaultIterations);
}

QString make(const QString& secret)
{
    return make(secret, iterations());
}

QString make(const QString& secret, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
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
