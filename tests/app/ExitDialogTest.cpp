// The exit dialog and the exit backup of the local kind.

#include "app/UnitMain.h"
#include "app/Unit_Close.h"
#include "data/Compression.h"
#include "data/fb/Statement.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Lists only the plain files of a folder, sorted by name, so a test can count the backups it made
// and read the first one's name.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Each test gets a scripted host that records messages and answers modal dialogs, a fresh test
// data module, and the shared application context whose settings, database kind and operator the
// close dialog reads.
class ExitDialog : public ::testing::Test {
protected:
    ScriptedHost ui;
    TestDataModule t;
    AppContext& app = appContext();
    // The default backup folder, the "Backup/" subfolder of the test program folder. It ends in a
    // slash, so a file name joins it directly.
    QString backupDir() const { return t.folder.path() + QStringLiteral("Backup/"); }
};

TEST_F(ExitDialog, BackupExitLeavesOneCompressedBackupThatRestoresToAWorkingDatabase)
{
    // A row written before the backup. Finding it again in the restored database shows that the
    // backup holds the data as it stood at exit.
    t.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME) VALUES ('备份前的仓库')"));
    // An empty autoDir sends the backup to backupDir(), as the checks below expect.
    app.settings.autoDir.clear();
    TfrmClose dialog(t.dm, app);
    dialog.btnBackupExit->click();
    // After backing up, FisClose is set and the dialog is accepted, so the program may end.
    EXPECT_TRUE(dialog.FisClose);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const QStringList files = filesIn(backupDir());
    // Exactly one file is expected. On failure, the message lists the names that were found.
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(files.front().endsWith(QStringLiteral(".fbz")));
    // The success message carries the full path, which is the default folder followed by the file
    // name.
    ui.expectInfo(QStringLiteral("数据已成功备份至：") + backupDir() + files.front());

    QFile body(backupDir() + files.front());
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    QByteArray bytes = body.readAll();
    // DecompressStream works on bytes in place. The result is written as an .FDB and attached as
    // an embedded database, so a corrupt or partial archive fails either at the attach or at the
    // query.
    ASSERT_TRUE(DecompressStream(bytes));
    const QString restored = t.folder.dataDir() + QStringLiteral("restored.FDB");
    QFile out(restored);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    fb::Database db = fb::Database::attach(fb::ConnectionParams::embedded(restored, TestProgramFolder::embeddedUser()));
    fb::Transaction tr(db);
    EXPECT_TRUE(
        fb::queryOne(tr, QStringLiteral("SELECT CKNAME FROM ZLCKINFO WHERE CKNAME='备份前的仓库'")).has_value());
}

TEST_F(ExitDialog, BackupFolderSettingDecidesWhereOrWhether)
{
    // a folder that does not exist: no backup, the program still ends
    app.settings.autoDir = t.folder.path() + QStringLiteral("nowhere");
    {
        TfrmClose dialog(t.dm, app);
        dialog.btnBackupExit->click();
        EXPECT_TRUE(dialog.FisClose);
        // A missing folder only gives this message. FisClose is still set, so a bad setting never
        // keeps the program open.
        ui.expectInfo(QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
    }
    // an existing folder of the shop's choice
    const QString chosen = t.folder.path() + QStringLiteral("U盘备份");
    // mkpath creates the folder, so the setting names a path that exists.
    QDir().mkpath(chosen);
    app.settings.autoDir = chosen;
    TfrmClose dialog(t.dm, app);
    dialog.btnBackupExit->click();
    const QStringList files = filesIn(chosen);
    ASSERT_EQ(files.size(), 1);
    // chosen has no trailing slash, so the expected path joins it to the file name with '/'.
    ui.expectInfo(QStringLiteral("数据已成功备份至：") + chosen + QLatin1Char('/') + files.front());
    // Once a folder is chosen, nothing is written to the default folder.
    EXPECT_TRUE(filesIn(backupDir()).isEmpty());
}

TEST_F(ExitDialog, ABackupOfTheSameSecondIsNeverOverwritten)
{
    app.settings.autoDir.clear();
    TfrmClose first(t.dm, app);
    first.btnBackupExit->click();
    const QStringList before = filesIn(backupDir());
    ASSERT_EQ(before.size(), 1);
    // Takes the first backup's success message, so the loop below reads only the messages of later
    // attempts.
    ui.takeMessage();
    // the next backup within the same second finds its name taken
    QFile earlier(backupDir() + before.front());
    // Keeps the first backup's bytes, so they can be compared after the later attempts.
    const QByteArray kept = [&] {
        earlier.open(QIODevice::ReadOnly);
        return earlier.readAll();
    }();
    earlier.close();
    // Up to three attempts are made, because an attempt that falls into a later second succeeds
    // under a new name. The loop stops at the first warning, which is the attempt that found the
    // name taken.
    for (int attempt = 0; attempt < 3; ++attempt) {
        TfrmClose again(t.dm, app);
        again.btnBackupExit->click();
        const auto m = ui.takeMessage();
        ASSERT_TRUE(m);
        if (m->kind == MessageKind::Warning) {
            EXPECT_EQ(m->text, QStringLiteral("本次备份不成功，请在系统管理页面手工备份数据。"));
            break;
        }
    }
    QFile check(backupDir() + before.front());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Whatever the attempts did, the first backup is unchanged byte for byte.
    EXPECT_EQ(check.readAll(), kept);
    // Every file left in the folder, including those from later seconds, is an .fbz backup, so a
    // failed attempt leaves no other file behind.
    for (const QString& f : filesIn(backupDir()))
        EXPECT_TRUE(f.endsWith(QStringLiteral(".fbz"))) << f.toStdString();
}

TEST_F(ExitDialog, ServerKindsBackUpForTheAdministratorOnly)
{
    app.dbType = SysSettings::DbLanServer;
    // "Admin" with a capital letter does not match "admin", so this operator is refused.
    app.op.code = QStringLiteral("Admin"); // the check is exact here
    TfrmClose dialog(t.dm, app);
    dialog.btnBackupExit->click();
    ui.expectInfo(QStringLiteral("请使用admin管理员帐号备份。"));
    // A refused backup still lets the program end.
    EXPECT_TRUE(dialog.FisClose);
    // The cloud kind gives the same refusal as the LAN server kind.
    app.dbType = SysSettings::DbCloud;
    TfrmClose cloud(t.dm, app);
    cloud.btnBackupExit->click();
    ui.expectInfo(QStringLiteral("请使用admin管理员帐号备份。"));
}

TEST_F(ExitDialog, TheMainWindowClosesOnlyWhenTheDialogSaysSo)
{
    TfrmMain window(t.dm, app);
    window.tabs()->addTab(new QWidget, QStringLiteral("销售送货管理"));
    // The queued handler stands in for the modal TfrmClose. It clicks btnX and returns false, so
    // the dialog is dismissed without agreeing to close.
    ui.queueModal([](QDialog& d) {
        dynamic_cast<TfrmClose&>(d).btnX->click();
        return false;
    });
    QCloseEvent stay;
    QCoreApplication::sendEvent(&window, &stay);
    // The close event is ignored, and both the home tab and the added tab remain.
    EXPECT_FALSE(stay.isAccepted());
    EXPECT_EQ(window.tabs()->count(), 2);

    ui.queueModal([](QDialog& d) {
        dynamic_cast<TfrmClose&>(d).btnExit->click();
        // Clicking btnExit and returning true lets the close event through.
        return true;
    });
    QCloseEvent leave;
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_TRUE(leave.isAccepted());
    // The last request recorded by the host shows that the dialog was run modally.
    EXPECT_TRUE(ui.requests().back().startsWith(QStringLiteral("runModal:")));
}

TEST_F(ExitDialog, MainWindowTitleAndStatusBar)
{
    app.company.name = QStringLiteral("禾岚商行");
    app.accountSetName = QStringLiteral("门店A");
    app.op = {QStringLiteral("管理员"), QStringLiteral("admin"), QString()};
    TfrmMain window(t.dm, app);
    // Only the product prefix and the bracketed company suffix are checked. The text between them
    // is not.
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("禾岚进销存普及版 ")));
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" - 【禾岚商行】")));
    QStringList texts;
    // Collects the text of every label in the window, the status bar labels among them, so each
    // expected text can be looked up regardless of order.
    for (const QLabel* l : window.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("当前帐套：门店A")));
    EXPECT_TRUE(texts.contains(QStringLiteral("操作员：[admin]管理员")));
    EXPECT_TRUE(texts.contains(QStringLiteral("单机版")));
    EXPECT_EQ(window.tabs()->tabText(0), QStringLiteral("软件首页"));
}

} // namespace
