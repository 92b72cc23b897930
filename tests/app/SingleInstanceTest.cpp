#include "app/SingleInstance.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QLockFile>
#include <sys/wait.h>
#include <unistd.h>

TEST(SingleInstance, ASecondCopyIsRefusedUntilTheFirstLetsGo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TarnwickApp.lock"));
    SingleInstance first(path);
    SingleInstance second(path);
    EXPECT_TRUE(first.acquire());
    EXPECT_TRUE(first.acquire()); // asking again keeps it
    EXPECT_FALSE(second.acquire());
    first.release(); // a restart lets the new copy in
    EXPECT_TRUE(second.acquire());
}

TEST(SingleInstance, ALockLeftByACrashedCopyIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TarnwickApp.lock"));
    // a copy that dies holding the lock leaves its file behind
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile held(path);
        _exit(held.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFile::exists(path));
    SingleInstance next(path);
    EXPECT_TRUE(next.acquire());
}
