// "备份当前账套" and "恢复旧的账套" from the system menu.

#include "app/MenuBackup.h"
#include "app/ExitBackup.h"
#include "data/AppContext.h"
#include "data/Compression.h"
#include "data/fb/Transaction.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so to the callers a missing
// file and an empty one look the same.
QByteArray readFile(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The ASSERT_* macros here only return from this void helper. The calling test keeps running, but
// the failure is still recorded against it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

// The generator is seeded with a fixed value, so every call of the same size yields the same bytes
// and a failing candidate fails the same way on every run.
QByteArray randomBytes(qsizetype size)
{
    std::mt19937 generator(7);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(generator() & 0xFF);
    return bytes;
}

// Takes the bytes by value, so the caller's array is not touched. A failed CompressStream is
// recorded with EXPECT rather than stopping the test.
QByteArray compressed(QByteArray bytes)
{
    EXPECT_TRUE(CompressStream(bytes));
    return bytes;
}

// Covers every group and others bit. A file's permissions masked with this coming out empty means
// only its owner has any access.
constexpr QFile::Permissions kGroupOrOthers =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Before each menu call the tests queue the user's choice on ui, then check the messages ui
// received. t holds the test database and its data module, and out is a scratch directory for
// backups and candidate files.
class MenuBackupTest : public ::testing::Test {
protected:
    QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }
    // The ZLSPINFO row count tells which account set is open. Tests insert or delete rows around a
    // backup and a restore, then compare the count to see whether the restore took effect.
    int goodsCount() { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLSPINFO")).toInt(); }
    // Log rows left by restore attempts. The tests expect one more per restore, including refused
    // and cancelled ones.
    int restoresLogged()
    {
        return t.scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04='执行账套恢复操作'")).toInt();
    }
    // dataDir() is joined without a separator, so it has to end in one.
    QString accountSet() { return appContext().dataDir() + QStringLiteral("test.FDB"); }
    // The account-set file as it is on disk, the connection let go meanwhile.
    QByteArray accountSetBytes()
    {
        // Detaching first lets the read see the file as written to disk. Reattaching afterwards
        // keeps later queries on t working.
        t.dm.db().detach();
        const QByteArray bytes = readFile(accountSet());
        t.dm.db().reattach();
        return bytes;
    }

    ScriptedHost ui;
    TestDataModule t;
    QTemporaryDir out;
};

TEST_F(MenuBackupTest, BackupWritesOnlyTheCompressedFileAndRestoreBringsItBack)
{
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('G1', '钢笔')"));
    // a name typed without an extension
    ui.queueFile(out.path() + QStringLiteral("/monday"));
    // No extension was typed, so .fbz is appended. The directory listing below shows that only the
    // compressed file is left, with no plain copy beside it.
    MenuBackup::backup(t.dm, appContext());
    ui.expectInfo(QStringLiteral("已成功备份当前账套。"));
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("monday.fbz")});
    // This query runs through the same connection, so it succeeding shows the backup reattached
    // it.
    EXPECT_EQ(goodsCount(), 1); // the connection is back

    // a name typed with the offered extension is not doubled
    ui.queueFile(out.path() + QStringLiteral("/tuesday.fbz"));
    MenuBackup::backup(t.dm, appContext());
    ui.expectInfo(QStringLiteral("已成功备份当前账套。"));
    EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("monday.fbz"), QStringLiteral("tuesday.fbz")}));

    // Emptying the table means a count of 1 after the restore can only come from monday.fbz.
    t.exec(QStringLiteral("DELETE FROM ZLSPINFO"));
    ui.queueFile(out.path() + QStringLiteral("/monday.fbz"));
    MenuBackup::restore(t.dm, appContext());
    ui.expectInfo(QStringLiteral("数据恢复成功，请重新启动本软件。"));
    // The restore leaves both backups in place and leaves no extracted database beside them.
    EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("monday.fbz"), QStringLiteral("tuesday.fbz")}));
    EXPECT_EQ(goodsCount(), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04='执行账套恢复操作'")).toInt(), 1);
    ui.expectNothingMore();
}

// Each step below fails or is cancelled in a different way. The final expectNothingMore shows that
// every failure produced exactly the messages checked, and goodsCount shows the connection still
// works.
TEST_F(MenuBackupTest, FailuresAreToldAndTheAccountSetStaysUsable)
{
    // a plain copy of the same name is already there: the copy refuses
    QFile clash(out.path() + QStringLiteral("/old.FDB"));
    ASSERT_TRUE(clash.open(QIODevice::WriteOnly));
    clash.write("mine");
    clash.close();
    // The typed name "old" collides with the existing old.FDB, so the backup is refused and the
    // user's file is left as it was.
    ui.queueFile(out.path() + QStringLiteral("/old"));
    MenuBackup::backup(t.dm, appContext());
    ui.expectError(QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("old.FDB")}); // the user's file is kept

    // A cancelled save dialog produces no message at all.
    ui.queueCancel();
    MenuBackup::backup(t.dm, appContext());

    ui.queueFile(out.path() + QStringLiteral("/missing.fbz"));
    MenuBackup::restore(t.dm, appContext());
    ui.expectError(QStringLiteral("源文件不存在。"));

    // a damaged backup: nothing replaced, no temporary file left beside it
    QFile bad(out.path() + QStringLiteral("/bad.fbz"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a backup at all");
    bad.close();
    ui.queueFile(bad.fileName());
    MenuBackup::restore(t.dm, appContext());
    ui.expectError(QStringLiteral("恢复失败。"));
    // Only the two files put here remain, so the failed decompression left no temporary file.
    EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("bad.fbz"), QStringLiteral("old.FDB")}));

    // a cancelled restore still re-opens and logs
    ui.queueCancel();
    MenuBackup::restore(t.dm, appContext());
    EXPECT_EQ(goodsCount(), 0);
    // 3 counts the rows from missing.fbz, bad.fbz and this cancelled restore. Backups add none.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04='执行账套恢复操作'")).toInt(), 3);

    // the account-set file itself gone
    t.dm.db().detach();
    QFile::rename(appContext().dataDir() + QStringLiteral("test.FDB"), out.path() + QStringLiteral("/moved.FDB"));
    MenuBackup::backup(t.dm, appContext());
    ui.expectError(QStringLiteral("源数据文件已经不存在，备份数据失败"));
    QFile::rename(out.path() + QStringLiteral("/moved.FDB"), appContext().dataDir() + QStringLiteral("test.FDB"));
    t.dm.db().reattach();
    ui.expectNothingMore();
}

TEST_F(MenuBackupTest, ARestoredFdbNextToAnFbzOfTheSameNameIsNotTouched)
{
    ui.queueFile(out.path() + QStringLiteral("/week"));
    MenuBackup::backup(t.dm, appContext());
    ui.expectInfo(QStringLiteral("已成功备份当前账套。"));
    // A lower-case .fdb of the same base name as the backup. The restore must neither overwrite it
    // nor remove it.
    QFile own(out.path() + QStringLiteral("/week.fdb"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("the user's own file");
    own.close();
    ui.queueFile(out.path() + QStringLiteral("/week.fbz"));
    MenuBackup::restore(t.dm, appContext());
    ui.expectInfo(QStringLiteral("数据恢复成功，请重新启动本软件。"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the user's own file"));
    EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("week.fbz"), QStringLiteral("week.fdb")}));
}

TEST_F(MenuBackupTest, AnAccountSetStillInUseIsNeitherCopiedNorReplaced)
{
    ui.queueFile(out.path() + QStringLiteral("/good"));
    MenuBackup::backup(t.dm, appContext());
    ui.expectInfo(QStringLiteral("已成功备份当前账套。"));
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('G1', '钢笔')"));
    {
        // While this transaction is open, both the backup and the restore must refuse to touch the
        // file.
        fb::Transaction busy(t.db()); // a transaction still open keeps the file in use
        ui.queueFile(out.path() + QStringLiteral("/busy"));
        MenuBackup::backup(t.dm, appContext());
        ui.expectError(QStringLiteral("备份失败。"));
        ui.queueFile(out.path() + QStringLiteral("/good.fbz"));
        MenuBackup::restore(t.dm, appContext());
        ui.expectError(QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。"));
        busy.rollback();
    }
    // busy.fbz was never created and good.fbz is the only file.
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("good.fbz")});
    // The row inserted after good.fbz was made is still there, so the refused restore did not
    // replace the account set.
    EXPECT_EQ(goodsCount(), 1); // the account set is the one it was
    ui.expectNothingMore();
}

TEST_F(MenuBackupTest, ServerKindsRestoreOnTheServer)
{
    // For a LAN server the restore is refused with a warning, before any file is asked for.
    appContext().dbType = SysSettings::DbLanServer;
    MenuBackup::restore(t.dm, appContext());
    ui.expectWarning(QStringLiteral("提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。"));
    appContext().dbType = SysSettings::DbCloud;
    // On the cloud kind the menu backup shows nothing and asks for no file.
    MenuBackup::backup(t.dm, appContext()); // offered at exit only
    // A LAN-server backup by an operator other than admin is turned away with an info message.
    appContext().op.code = QStringLiteral("E1");
    appContext().dbType = SysSettings::DbLanServer;
    MenuBackup::backup(t.dm, appContext());
    ui.expectInfo(QStringLiteral("请使用admin管理员帐号备份。"));
    // appContext() is shared across tests, so the local kind is put back for the tests that
    // follow.
    appContext().dbType = SysSettings::DbLocal;
    ui.expectNothingMore();
}

// Files that are no account set of this program, or not a whole one, used
// to replace the account set and be reported restored: the data was gone.
TEST_F(MenuBackupTest, ARestoreCandidateThatIsNoWholeAccountSetChangesNothing)
{
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('G1', '钢笔')"));
    // The real account set, read from disk while detached, with one goods row in it.
    const QByteArray database = accountSetBytes();
    const QByteArray half = database.left(database.size() / 2);
    // Another database file from the data directory, which the restore has to tell apart from an
    // account set.
    const QByteArray catalogue = readFile(appContext().dataDir() + QStringLiteral("MUTILDB.FDB"));
    ASSERT_FALSE(catalogue.isEmpty());
    // four bytes stating length 0, then a zlib stream of nothing
    const QByteArray emptyBody = QByteArray::fromHex("0000000078da030000000001");
    ASSERT_EQ(emptyBody.size(), 12);

    const QString notInflated = QStringLiteral("恢复失败。");
    const QString notAnAccountSet = QStringLiteral("数据恢复失败，所选文件不是本软件的账套数据，当前账套没有改动。");
    struct Candidate {
        const char* file;
        QByteArray bytes;
        QString message;
    };
    // The first two fail at decompression and get the plain failure. The rest either inflate or
    // are plain files, so they fail the account-set check and get the message saying the account
    // set is unchanged.
    const Candidate candidates[] = {
        {"noise.fbz", randomBytes(70000), notInflated},
        {"empty-body.fbz", emptyBody, notInflated},
        {"noise-inside.fbz", compressed(randomBytes(70000)), notAnAccountSet},
        {"half-a-set.fbz", compressed(half), notAnAccountSet},
        {"noise.fdb", randomBytes(70000), notAnAccountSet},
        {"empty.fdb", QByteArray(), notAnAccountSet},
        {"half-a-set.fdb", half, notAnAccountSet},
        {"MUTILDB.FDB", catalogue, notAnAccountSet},
    };
    const QStringList dataFiles = filesIn(appContext().dataDir());
    // The log count is taken before the loop, so every candidate must add exactly one row.
    int logged = restoresLogged();
    for (const Candidate& c : candidates) {
        SCOPED_TRACE(c.file);
        const QString path = out.path() + u'/' + QString::fromLatin1(c.file);
        writeFile(path, c.bytes);
        ui.queueFile(path);
        MenuBackup::restore(t.dm, appContext());
        ui.expectError(c.message);
        ui.expectNothingMore();
        // the account set is the one it was, open, and nothing is left beside it
        EXPECT_EQ(goodsCount(), 1);
        EXPECT_EQ(restoresLogged(), ++logged);
        // An unchanged listing of the data directory means no temporary or half-replaced file was
        // left behind.
        EXPECT_EQ(filesIn(appContext().dataDir()), dataFiles);
        // Removing each candidate keeps out to one candidate at a time.
        QFile::remove(path);
    }
}

// A good candidate, as a plain database file this time: the account set is
// replaced, readable by its owner only, and nothing else is left behind.
TEST_F(MenuBackupTest, AWholeAccountSetFileIsRestoredOwnerOnly)
{
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('G1', '钢笔')"));
    const QString copy = out.path() + QStringLiteral("/copy.fdb");
    writeFile(copy, accountSetBytes());
    // Opening the copy to group and others makes the check below show that the restore narrows
    // permissions itself rather than carrying them over.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadGroup | QFile::ReadOther);
    t.exec(QStringLiteral("DELETE FROM ZLSPINFO"));
    // Snapshot taken before the restore, so any file the restore leaves in the data directory is
    // caught.
    const QStringList dataFiles = filesIn(appContext().dataDir());

    ui.queueFile(copy);
    MenuBackup::restore(t.dm, appContext());
    ui.expectInfo(QStringLiteral("数据恢复成功，请重新启动本软件。"));
    EXPECT_EQ(goodsCount(), 1);
    // The restored account set has no group or others bits, even though its source had read bits
    // for both.
    EXPECT_EQ(QFile::permissions(accountSet()) & kGroupOrOthers, QFile::Permissions());
    EXPECT_EQ(filesIn(appContext().dataDir()), dataFiles);
    ui.expectNothingMore();
}

TEST_F(MenuBackupTest, BackupsAndRestoredSetsAreReadableByTheirOwnerOnly)
{
    ui.queueFile(out.path() + QStringLiteral("/menu"));
    MenuBackup::backup(t.dm, appContext());
    ui.expectInfo(QStringLiteral("已成功备份当前账套。"));
    EXPECT_EQ(QFile::permissions(out.path() + QStringLiteral("/menu.fbz")) & kGroupOrOthers, QFile::Permissions());

    // ExitBackup::local writes into settings.autoDir and returns the path it wrote. That path is
    // also quoted in its success message.
    appContext().settings.autoDir = out.path();
    const QString atExit = ExitBackup::local(t.dm, appContext());
    ui.expectInfo(QStringLiteral("数据已成功备份至：") + atExit);
    EXPECT_EQ(QFile::permissions(atExit) & kGroupOrOthers, QFile::Permissions());

    // The account set is widened first, so the check after the restore proves the restore narrowed
    // it.
    QFile::setPermissions(accountSet(), QFile::permissions(accountSet()) | QFile::ReadGroup | QFile::ReadOther);
    ui.queueFile(out.path() + QStringLiteral("/menu.fbz"));
    MenuBackup::restore(t.dm, appContext());
    ui.expectInfo(QStringLiteral("数据恢复成功，请重新启动本软件。"));
    EXPECT_EQ(QFile::permissions(accountSet()) & kGroupOrOthers, QFile::Permissions());
    ui.expectNothingMore();
}

} // namespace

namespace {

// A backup file of `size` bytes that are holes but for its first four (the
// stated length): refused from its header and size, without being read.
void writeSparse(const QString& path, const QByteArray& header, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(header), header.size());
    // resize extends the file to the full size after the short header.
    ASSERT_TRUE(file.resize(size));
}

} // namespace

TEST_F(MenuBackupTest, AHugeBackupIsRefusedFromItsHeader)
{
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('G1', '钢笔')"));
    // 3 << 30 is 3,221,225,472 bytes.
    const qint64 threeGigabytes = qint64(3) << 30;
    const struct {
        const char* file;
        QByteArray header;
    } cases[] = {
        {"zeros.fbz", QByteArray(4, '\0')},                   // a stated length of 0
        {"longer-than-any-stream.fbz", QByteArray::fromHex("00000010")}, // 256 MB stated, 3 GB given
    };
    const QStringList dataFiles = filesIn(appContext().dataDir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = out.path() + u'/' + QString::fromLatin1(c.file);
        writeSparse(path, c.header, threeGigabytes);
        ui.queueFile(path);
        MenuBackup::restore(t.dm, appContext());
        ui.expectError(QStringLiteral("恢复失败。"));
        ui.expectNothingMore();
        EXPECT_EQ(goodsCount(), 1);
        // Neither case leaves anything in the data directory.
        EXPECT_EQ(filesIn(appContext().dataDir()), dataFiles);
        QFile::remove(path);
    }
}

// A folder or a pipe chosen as the backup is refused at once; a pipe would
// otherwise keep the restore waiting for a writer.
TEST_F(MenuBackupTest, WhatIsNotAFileIsRefused)
{
    const QString fifo = out.path() + QStringLiteral("/pipe.fbz");
    // Mode 0600 creates a named pipe that only the owner can use. Opening it for reading would
    // block until some writer opened it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Both the pipe and the out directory itself are offered as the backup to restore.
    for (const QString& path : {fifo, out.path()}) {
        SCOPED_TRACE(path.toStdString());
        ui.queueFile(path);
        MenuBackup::restore(t.dm, appContext());
        ui.expectError(QStringLiteral("数据恢复失败，所选文件不是本软件的账套数据，当前账套没有改动。"));
        ui.expectNothingMore();
    }
}
