/*
 * Checks how PasswordHash makes, recognises, verifies and upgrades stored passwords, and checks
 * the raw pbkdf2Sha256 derivation against fixed vectors. A stored value holds fields separated by
 * '$': a scheme name, an iteration count, then two more fields, as the damaged values below take
 * apart. Two tests change the process-wide iteration setting and restore the saved value at the
 * end, so later tests see the same cost.
 */
#include "data/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHash, VerifiesOnlyTheSecretItWasMadeFrom)
{
    const QString secrets[] = {QString(), QStringLiteral("958"), QStringLiteral("Abc!._~9"),
                               QStringLiteral("我的密码")};
    for (const QString& secret : secrets) {
        const QString stored = PasswordHash::make(secret, 1000);
        EXPECT_TRUE(PasswordHash::isHash(stored));
        // contains() with an empty string is always true, so for the empty secret the check looks
        // for "$$", an empty field, instead.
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
    // The same secret at the same cost must give two different strings, so each call draws its own
    // salt.
    EXPECT_NE(PasswordHash::make(QStringLiteral("958"), 1000), PasswordHash::make(QStringLiteral("958"), 1000));
}

TEST(PasswordHash, DamagedOrPlainStoredValuesNeverVerify)
{
    const QString good = PasswordHash::make(QStringLiteral("958"), 1000);
    // Plain text, empty, a non-numeric count, a zero count, a replaced last field and an unknown
    // scheme; section(…, 2) keeps the third field onwards, so the altered values reuse good's real
    // fields.
    const QString bad[] = {
        QStringLiteral("958"),
        QString(),
        QStringLiteral("pbkdf2-sha256$x$AAAA$BBBB"),
        QStringLiteral("pbkdf2-sha256$0$") + good.section(QLatin1Char('$'), 2),
        good.section(QLatin1Char('$'), 0, 2) + QStringLiteral("$AAAA"),
        QStringLiteral("md5$1000$") + good.section(QLatin1Char('$'), 2),
    };
    for (const QString& stored : bad)
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("958"), stored)) << stored.toStdString();
}

TEST(PasswordHash, NewHashesInTheProgramCostAtLeast600000Iterations)
{
    EXPECT_GE(PasswordHash::kDefaultIterations, 600000);
    const int lowered = PasswordHash::iterations();
    PasswordHash::setIterations(0); // back to the program's own cost
    EXPECT_EQ(PasswordHash::iterations(), PasswordHash::kDefaultIterations);
    PasswordHash::setIterations(lowered);
}

TEST(PasswordHash, DerivationGivesTheKnownAnswers)
{
    struct Case {
        QByteArray secret;
        QByteArray salt;
        int iterations;
        int length;
        const char* hex;
    };
    // RFC 7914 section 11 and the widely published PBKDF2-HMAC-SHA256 vectors.
    const Case cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordHash::pbkdf2Sha256(c.secret, c.salt, c.iterations, c.length).toHex(), QByteArray(c.hex))
            << c.secret.constData() << " " << c.iterations;
}

TEST(PasswordHash, AHashOfTheOldCostStillVerifiesAndAsksForAnUpgrade)
{
    const int lowered = PasswordHash::iterations();
    PasswordHash::setIterations(0);
    // 20000 is below the program's own cost, restored by setIterations(0), so the old hash still
    // verifies but is flagged for upgrade; a value that is not a hash is never flagged.
    const QString old = PasswordHash::make(QStringLiteral("958"), 20000);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("958"), old));
    EXPECT_TRUE(PasswordHash::needsUpgrade(old));
    EXPECT_FALSE(PasswordHash::needsUpgrade(QStringLiteral("pbkdf2-sha256$600000$AAAA$BBBB")));
    EXPECT_FALSE(PasswordHash::needsUpgrade(QStringLiteral("958"))); // not a hash: nothing to upgrade
    PasswordHash::setIterations(lowered);
}

} // namespace
