// "备份当前账套" and "恢复旧的账套" from the system menu.

#include "app/MenuBackup.h"
#include "data/Compression.h"
#include "data/AppContext.h"
#include "data/fb/Transaction.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MenuBackupTest : public ::testing::Test {
protected:
    QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }
    int goodsCount() { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLSPINFO")).toInt(); }

    ScriptedHost ui;
    TestDataModule t;
    QTemporaryDir out;
};

TEST_F(MenuBackupTest, BackupWritesOnlyTheCompressedFileAndRestoreBringsItBack)
{
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('G1', '钢笔')"));
    // a name typed without an extension
    ui.queueFile(out.path() + QStringLiteral("/monday"));
    MenuBackup::backup(t.dm, appContext());
    ui.expectInfo(QStringLiteral("已成功备份当前账套。"));
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("monday.fbz")});
    EXPECT_EQ(goodsCount(), 1); // the connection is back

    // a name typed with the offered extension is not doubled
    ui.queueFile(out.path() + QStringLiteral("/tuesday.fbz"));
    MenuBackup::backup(t.dm, appContext());
    ui.expectInfo(QStringLiteral("已成功备份当前账套。"));
    EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("monday.fbz"), QStringLiteral("tuesday.fbz")}));

    t.exec(QStringLiteral("DELETE FROM ZLSPINFO"));
    ui.queueFile(out.path() + QStringLiteral("/monday.fbz"));
    MenuBackup::restore(t.dm, appContext());
    ui.expectInfo(QStringLiteral("数据恢复成功，请重新启动本软件。"));
    EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("monday.fbz"), QStringLiteral("tuesday.fbz")}));
    EXPECT_EQ(goodsCount(), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04='执行账套恢复操作'")).toInt(), 1);
    ui.expectNothingMore();
}

TEST_F(MenuBackupTest, FailuresAreToldAndTheAccountSetStaysUsable)
{
    // a plain copy of the same name is already there: the copy refuses
    QFile clash(out.path() + QStringLiteral("/old.FDB"));
    ASSERT_TRUE(clash.open(QIODevice::WriteOnly));
    clash.write("mine");
    clash.close();
    ui.queueFile(out.path() + QStringLiteral("/old"));
    MenuBackup::backup(t.dm, appContext());
    ui.expectError(QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("old.FDB")}); // the user's file is kept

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
    EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("bad.fbz"), QStringLiteral("old.FDB")}));

    // a cancelled restore still re-opens and logs
    ui.queueCancel();
    MenuBackup::restore(t.dm, appContext());
    EXPECT_EQ(goodsCount(), 0);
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
        fb::Transaction busy(t.db()); // a transaction still open keeps the file in use
        ui.queueFile(out.path() + QStringLiteral("/busy"));
        MenuBackup::backup(t.dm, appContext());
        ui.expectError(QStringLiteral("备份失败。"));
        ui.queueFile(out.path() + QStringLiteral("/good.fbz"));
        MenuBackup::restore(t.dm, appContext());
        ui.expectError(QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。"));
        busy.rollback();
    }
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("good.fbz")});
    EXPECT_EQ(goodsCount(), 1); // the account set is the one it was
    ui.expectNothingMore();
}

TEST_F(MenuBackupTest, ServerKindsRestoreOnTheServer)
{
    appContext().dbType = SysSettings::DbLanServer;
    MenuBackup::restore(t.dm, appContext());
    ui.expectWarning(QStringLiteral("提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。"));
    appContext().dbType = SysSettings::DbCloud;
    MenuBackup::backup(t.dm, appContext()); // offered at exit only
    appContext().op.code = QStringLiteral("E1");
    appContext().dbType = SysSettings::DbLanServer;
    MenuBackup::backup(t.dm, appContext());
    ui.expectInfo(QStringLiteral("请使用admin管理员帐号备份。"));
    appContext().dbType = SysSettings::DbLocal;
    ui.expectNothingMore();
}

} // namespace
