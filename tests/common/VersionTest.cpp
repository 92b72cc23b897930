/*
 * Checks that the running program reports a four-part version beginning with its major.minor text,
 * and that a file without version data reports no version.
 */
#include "common/Version.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(Version, TheProgramsOwnVersionAndNoneForOtherFiles)
{
    const QString full = GetFileVersionText();
    EXPECT_EQ(full.split(QLatin1Char('.')).size(), 4) << full.toStdString();
    EXPECT_TRUE(full.startsWith(GetMajorMinorVersion() + QLatin1Char('.')));
    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath()), full);
    EXPECT_EQ(GetMajorMinorVersion(QStringLiteral("/etc/hostname")), QString());
}
