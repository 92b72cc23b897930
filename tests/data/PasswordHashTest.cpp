#include "data/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHash, VerifiesOnlyTheSecretItWasMadeFrom)
{
    const QString secrets[] = {QString(), QStringLiteral("958"), QStringLiteral("Abc!._~9"), QStringLiteral("我的密码")};
    for (const QString& secret : secrets) {
        const QString stored = PasswordHash::make(secret, 1000);
        EXPECT_TRUE(PasswordHash::isHash(stored));
        EXPECT_FALSE(stored.contains(secret.isEmpty() ? QStringLiteral("$$") : secret)) << "secret kept in clear";
        EXPECT_TRUE(PasswordHash::verify(secret, stored));
        for (const QString& other : secrets) {
            if (other != secret) {
                EXPECT_FALSE(PasswordHash::verify(other, stored));
            }
        }
        EXPECT_FALSE(PasswordHash::verify(secret.toUpper() + QStringLiteral("x"), stored));
    }
}

TEST(PasswordHash, SameSecretGetsADifferentSaltEachTime)
{
    EXPECT_NE(PasswordHash::make(QStringLiteral("958"), 1000), PasswordHash::make(QStringLiteral("958"), 1000));
}

TEST(PasswordHash, DamagedOrPlainStoredValuesNeverVerify)
{
    const QString good = PasswordHash::make(QStringLiteral("958"), 1000);
    const QString bad[] = {
        QStringLiteral("958"), QString(), QStringLiteral("pbkdf2-sha256$x$AAAA$BBBB"),
        QStringLiteral("pbkdf2-sha256$0$") + good.section(QLatin1Char('$'), 2),
        good.section(QLatin1Char('$'), 0, 2) + QStringLiteral("$AAAA"),
        QStringLiteral("md5$1000$") + good.section(QLatin1Char('$'), 2),
    };
    for (const QString& stored : bad)
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("958"), stored)) << stored.toStdString();
}

} // namespace
