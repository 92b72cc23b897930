// The account-set screen of the local kind and its dialogs, driven through
// the scripted host.

#include "app/Unit_AddDB.h"
#include "app/Unit_NetConfig.h"
#include "app/Unit_SelectDB.h"
#include "app/Unit_YunConfig.h"
#include "data/IniFile.h"
#include "data/PasswordHash.h"
#include "data/TemplateBuilder.h"
#include "data/fb/Statement.h"
#include "support/ScriptedHost.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class AccountSetScreen : public ::testing::Test {
protected:
    // The screen works on the program's own context, as it does in the program.
    AccountSetScreen()
    {
        resetAppContext();
        // appContext() hands back one shared context by reference, so it is reset here and again
        // in the destructor; without that, a catalogue or chosen account set left by one test
        // would reach the next.
        QFile::copy(TestProgramFolder::templateFile(),
                    folder.dataDir() + QString::fromLatin1(TemplateBuilder::kTemplateFileName));
        app.programDir = folder.path();
        // Settings are the defaults read for the temporary folder; the tests that add, delete or
        // show the demo button rely on these leaving the management buttons visible, unlike the
        // server kinds tested below.
        app.settings = SysSettings::readDefaults(folder.path());
    }

    // Fills the new-account-set dialog when it opens and presses 确定.
    ScriptedHost::ModalScript addDialog(const QString& name, const QString& note = {})
    {
        // The script fills name and note and clicks 确定, then reports whether the click really
        // accepted the dialog, so a name the dialog rejects reaches the screen as a cancel.
        return [name, note](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmAddDB&>(d);
            dialog.edtName->setText(name);
            dialog.memNote->setPlainText(note);
            dialog.btnOK->click();
            return dialog.result() == QDialog::Accepted;
        };
    }

    bool create(TfrmSelectDB& screen, const QString& name, const QString& note = {})
    {
        // The script is queued before addClicked because the dialog opens modally inside that
        // call; the success message it raises is left for the caller to take with expectInfo.
        ui.queueModal(addDialog(name, note));
        screen.addClicked();
        // Rows are matched against the trimmed name because the screen stores names trimmed: " 门店A
        // " becomes the row "门店A".
        for (const auto& r : screen.rows())
            if (r.name == name.trimmed())
                return true;
        return false;
    }

    // Selects the first row whose name matches exactly and returns its index, or -1 when none
    // does.
    int selectByName(TfrmSelectDB& screen, const QString& name)
    {
        for (int i = 0; i < static_cast<int>(screen.rows().size()); ++i)
            if (screen.rows()[i].name == name) {
                screen.selectRow(i);
                return i;
            }
        return -1;
    }

    // Resets before the folder member is destroyed, so a catalogue left attached by a test is
    // closed first.
    ~AccountSetScreen() override { resetAppContext(); }

    // The scripted host answers modal dialogs and questions from queued scripts and records every
    // message; each test takes them in order with the expect calls, and expectNothingMore checks
    // that none is left over.
    ScriptedHost ui;
    TestProgramFolder folder;
    AppContext& app = appContext();
};

TEST_F(AccountSetScreen, NewAccountSetNamesAreCheckedBeforeAnyCopy)
{
    TfrmSelectDB screen(app);
    ASSERT_TRUE(screen.openCatalogue());
    ASSERT_TRUE(create(screen, QStringLiteral(" 门店A "), QStringLiteral("主店账套")));
    ui.expectInfo(QStringLiteral("建立账套成功。"));

    struct Case {
        const char* name;
        const char* warning;
    };
    // Every case must be refused before any file is copied: a blank name, the reserved built-in
    // name, names whose file already exists (HolmSale included, which this test never creates),
    // and names with path characters or "..".
    const Case cases[] = {
        {"   ", "请输入账套名称，请使用数字或字母。"},
        {"holmsale.fdb", "该名称为系统内置账套，不能使用这个名称，请重新输入。"},
        {"门店A", "该账套文件已存在，请重新输入。"},
        {"HolmSale", "该账套文件已存在，请重新输入。"},
        {"../escape", "账套名称不能包含 \\ / : * ? \" < > | 或“..”，请重新输入。"},
        {"a/b", "账套名称不能包含 \\ / : * ? \" < > | 或“..”，请重新输入。"},
    };
    for (const Case& c : cases) {
        bool accepted = true;
        // The script records whether 确定 closed the dialog, then returns false so the screen sees a
        // cancel and the next case starts from a fresh dialog.
        ui.queueModal([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmAddDB&>(d);
            dialog.edtName->setText(QString::fromUtf8(c.name));
            dialog.btnOK->click();
            accepted = dialog.result() == QDialog::Accepted;
            return false; // then cancelled
        });
        screen.addClicked();
        // Each refusal must raise exactly one warning, taken here before the next case runs.
        ui.expectWarning(QString::fromUtf8(c.warning));
        EXPECT_FALSE(accepted) << c.name << ": the dialog must stay open";
    }
    ui.expectNothingMore();
    ASSERT_EQ(screen.rows().size(), 1u);
    const AccountSetRow& row = screen.rows().front();
    EXPECT_EQ(row.name, QStringLiteral("门店A"));
    EXPECT_EQ(row.note, QStringLiteral("主店账套"));
    // A new account set gets today's date and a password hash that verifies against 958, the
    // default the delete prompt names.
    EXPECT_EQ(row.date, QDate::currentDate());
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("958"), row.passwordHash));
    EXPECT_TRUE(QFile::exists(folder.dataDir() + QStringLiteral("门店A.FDB")));
    // The "../escape" case must not have written a file into the program folder.
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("escape.FDB")));
    EXPECT_EQ(screen.grid->item(0, 0)->text(), QStringLiteral("门店A"));
}

// Enter walks the form field by field, the description included: it neither
// starts a new line there nor closes the dialog.
TEST_F(AccountSetScreen, EnterInTheNewAccountSetDialogMovesToTheNextField)
{
    TfrmSelectDB screen(app);
    ASSERT_TRUE(screen.openCatalogue());
    // The dialog is shown and activated before the key events, because focus only moves between
    // widgets of a visible, active window.
    ui.queueModal([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmAddDB&>(d);
        dialog.show();
        dialog.activateWindow();
        const auto enter = [](QWidget* w, Qt::Key key) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(w, &press);
        };
        dialog.edtName->setFocus();
        dialog.edtName->setText(QStringLiteral("门店B"));
        enter(dialog.edtName, Qt::Key_Return);
        EXPECT_EQ(dialog.focusWidget(), dialog.memNote);
        dialog.memNote->setPlainText(QStringLiteral("分店"));
        // Both the main Return key and the keypad Enter key must leave the note text unchanged,
        // move focus to 确定 and keep the dialog open.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            dialog.memNote->setFocus();
            enter(dialog.memNote, key);
            EXPECT_EQ(dialog.memNote->toPlainText(), QStringLiteral("分店"));
            EXPECT_EQ(dialog.focusWidget(), dialog.btnOK);
            EXPECT_TRUE(dialog.isVisible()); // not accepted
        }
        // Returning false cancels, so no row may appear and no message be raised.
        return false;
    });
    screen.addClicked();
    ui.expectNothingMore();
    EXPECT_TRUE(screen.rows().empty());
}

TEST_F(AccountSetScreen, AFailedDemoLeavesNothingBehind)
{
    TfrmSelectDB screen(app);
    ASSERT_TRUE(screen.openCatalogue());
    ASSERT_FALSE(screen.btnDemo->isHidden());
    // With the template gone, the demo copy fails; the check on files named 演示账套* shows that no
    // partial copy is left behind.
    QFile::remove(folder.dataDir() + QString::fromLatin1(TemplateBuilder::kTemplateFileName));
    screen.btnDemo->click();
    ui.expectError(QStringLiteral("建立演示账套失败。无法复制账套模板。"));
    EXPECT_TRUE(screen.rows().empty());
    EXPECT_EQ(QDir(folder.dataDir()).entryList({QStringLiteral("演示账套*")}, QDir::Files), QStringList());
}

TEST_F(AccountSetScreen, EnteringNeedsAnAccountSetButNoPassword)
{
    TfrmSelectDB screen(app);
    ASSERT_TRUE(screen.openCatalogue());
    // With an empty catalogue, entering is refused with an error and CanLogin stays false.
    screen.loginClicked();
    ui.expectError(QStringLiteral("当前没有账套信息，不能进入系统。"));
    EXPECT_FALSE(screen.CanLogin());

    ASSERT_TRUE(create(screen, QStringLiteral("练习账套")));
    ui.expectInfo(QStringLiteral("建立账套成功。"));
    selectByName(screen, QStringLiteral("练习账套"));
    // A double-click on the row enters at once; the loop below checks that no askText request,
    // that is no password prompt, was made.
    emit screen.grid->cellDoubleClicked(0, 0);
    EXPECT_TRUE(screen.CanLogin());
    EXPECT_EQ(app.accountSetName, QStringLiteral("练习账套"));
    // The catalogue attachment stays open after entering.
    EXPECT_TRUE(app.catalogue.isValid()); // kept for the data module to close
    ui.expectNothingMore();
    for (const QString& r : ui.requests())
        EXPECT_FALSE(r.startsWith(QStringLiteral("askText"))) << r.toStdString();
}

TEST_F(AccountSetScreen, DeletingAsksAndChecksThePassword)
{
    TfrmSelectDB screen(app);
    ASSERT_TRUE(screen.openCatalogue());
    // Deleting with no rows gives a warning and asks nothing.
    screen.deleteClicked();
    ui.expectWarning(QStringLiteral("当前没有账套信息。"));
    ASSERT_TRUE(create(screen, QStringLiteral("A")));
    ASSERT_TRUE(create(screen, QStringLiteral("B")));
    ui.expectInfo(QStringLiteral("建立账套成功。"));
    ui.expectInfo(QStringLiteral("建立账套成功。"));
    const QString fileA = folder.dataDir() + QStringLiteral("A.FDB");

    // 否 ends it; a wrong password keeps file and row
    selectByName(screen, QStringLiteral("A"));
    // 否 ends the deletion at the question; no password is asked.
    ui.queueNo();
    screen.deleteClicked();
    ui.expectQuestion(QStringLiteral("是否真的要删除当前选中的账套文件：[ A ]"));
    // 是 followed by a wrong password: the warning follows, and the file and both rows are kept.
    ui.queueYes().queueText(QStringLiteral("959"));
    screen.deleteClicked();
    ui.expectQuestion(QStringLiteral("是否真的要删除当前选中的账套文件：[ A ]"));
    ui.expectWarning(QStringLiteral("您提供的账套密码不正确，不能删除。"));
    // The last request recorded is the password prompt, whose text names 958 as the default.
    EXPECT_EQ(ui.requests().back(), QStringLiteral("askText:账套密码|输入账套密码:(默认为 958)"));
    EXPECT_TRUE(QFile::exists(fileA));
    EXPECT_EQ(screen.rows().size(), 2u);

    // a file in use is not deleted and keeps its row
    {
        // While this embedded attachment is open, the file is in use; the password " 958 " is
        // accepted despite its blanks, so the failure comes from the deletion itself, not from the
        // check.
        fb::Database inUse =
            fb::Database::attach(fb::ConnectionParams::embedded(fileA, TestProgramFolder::embeddedUser()));
        ui.queueYes().queueText(QStringLiteral(" 958 "));
        screen.deleteClicked();
        ui.expectQuestion(QStringLiteral("是否真的要删除当前选中的账套文件：[ A ]"));
        ui.expectError(QStringLiteral("删除账套失败。"));
        EXPECT_TRUE(QFile::exists(fileA));
        EXPECT_EQ(screen.rows().size(), 2u);
    }

    // Once the attachment's scope has ended, the correct password deletes both the file and its
    // row without raising a message.
    ui.queueYes().queueText(QStringLiteral("958"));
    screen.deleteClicked();
    ui.expectQuestion(QStringLiteral("是否真的要删除当前选中的账套文件：[ A ]"));
    ui.expectNothingMore();
    EXPECT_FALSE(QFile::exists(fileA));
    ASSERT_EQ(screen.rows().size(), 1u);
    EXPECT_EQ(screen.rows().front().name, QStringLiteral("B"));

    // the file vanished behind the program's back
    QFile::remove(folder.dataDir() + QStringLiteral("B.FDB"));
    screen.deleteClicked();
    ui.expectError(QStringLiteral("当前选中的账套文件不存在，删除失败。"));
}

TEST_F(AccountSetScreen, PasswordChangeNeedsTheOldOneAndTwoEqualNewOnes)
{
    TfrmSelectDB screen(app);
    ASSERT_TRUE(screen.openCatalogue());
    ASSERT_TRUE(create(screen, QStringLiteral("A")));
    ui.expectInfo(QStringLiteral("建立账套成功。"));
    selectByName(screen, QStringLiteral("A"));

    // Three text prompts answer in order: old password, new password, new password again. Here the
    // two new ones differ.
    ui.queueText(QStringLiteral("958")).queueText(QStringLiteral("abc")).queueText(QStringLiteral("abd"));
    screen.passwordClicked();
    ui.expectWarning(QStringLiteral("两次输入的新密码不一样，请重新输入。"));
    // Here the old password is wrong while the two new ones match; the stored hash must still
    // verify against 958.
    ui.queueText(QStringLiteral("957")).queueText(QStringLiteral("abc")).queueText(QStringLiteral("abc"));
    screen.passwordClicked();
    ui.expectWarning(QStringLiteral("输入的账套旧密码不正确，请重试。"));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("958"), screen.rows().front().passwordHash));

    // The new password is trimmed, so " 新密码 " and "新密码" count as equal; the stored value is a hash
    // that does not contain the text.
    ui.queueText(QStringLiteral("958")).queueText(QStringLiteral(" 新密码 ")).queueText(QStringLiteral("新密码"));
    screen.passwordClicked();
    ui.expectInfo(QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("新密码"), screen.rows().front().passwordHash));
    EXPECT_FALSE(screen.rows().front().passwordHash.contains(QStringLiteral("新密码")));

    // Deleting with the new password succeeds, so the change also governs deletion.
    ui.queueYes().queueText(QStringLiteral("新密码"));
    screen.deleteClicked();
    ui.expectQuestion(QStringLiteral("是否真的要删除当前选中的账套文件：[ A ]"));
    ui.expectNothingMore();
    EXPECT_TRUE(screen.rows().empty());
}

TEST_F(AccountSetScreen, CatalogueFailuresEndTheProgram)
{
    // An unknown dbType makes openCatalogue fail with the "no such connection type" warning; the
    // inner scope destroys that screen before the second one is built.
    app.dbType = 555;
    {
        TfrmSelectDB screen(app);
        EXPECT_FALSE(screen.openCatalogue());
        ui.expectWarning(QStringLiteral("没有该软件连接类型"));
    }
    app.dbType = SysSettings::DbLocal;
    QFile::remove(folder.dataDir() + QString::fromLatin1(TemplateBuilder::kCatalogueFileName));
    TfrmSelectDB screen(app);
    EXPECT_FALSE(screen.openCatalogue());
    const auto m = ui.takeMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, MessageKind::Warning);
    EXPECT_TRUE(m->text.startsWith(QStringLiteral("连接到账套管理文件失败。"))) << m->text.toStdString();
    // The prefix "连接到账套管理文件失败。" is 12 characters long, so a longer text shows that a cause follows
    // it.
    EXPECT_GT(m->text.size(), 12);
    EXPECT_FALSE(app.catalogue.isValid());
}

TEST_F(AccountSetScreen, ServerKindsHideTheManagementButtons)
{
    app.dbType = SysSettings::DbLanServer;
    TfrmSelectDB screen(app);
    // isVisibleTo is used because the screen is never shown; under the LAN kind only the login
    // button remains.
    EXPECT_TRUE(screen.btnLogin->isVisibleTo(&screen));
    EXPECT_FALSE(screen.btnAdd->isVisibleTo(&screen));
    EXPECT_FALSE(screen.btnDel->isVisibleTo(&screen));
    EXPECT_FALSE(screen.btnPwd->isVisibleTo(&screen));
    EXPECT_FALSE(screen.btnDemo->isVisibleTo(&screen));
}

TEST(ServerSettingsDialogs, LanSettingsHaveTheirOwnDefaultsChecksAndStorage)
{
    ScriptedHost ui;
    TestProgramFolder folder;
    TfrmNetConfig dialog(folder.path());
    EXPECT_EQ(dialog.height(), TfrmNetConfig::kShortHeight);
    EXPECT_EQ(dialog.edtPort->text(), QStringLiteral("9296"));
    EXPECT_EQ(dialog.edtUser->text(), QStringLiteral("sa"));
    EXPECT_EQ(dialog.edtPassword->text(), QStringLiteral("958"));
    EXPECT_EQ(dialog.edtServer->text(), QStringLiteral("127.0.0.1"));
    // the user and password appear whole with 更多, and are hidden, not squeezed, without it
    EXPECT_TRUE(dialog.grpMore->isHidden());
    dialog.btnMore->click();
    EXPECT_EQ(dialog.height(), TfrmNetConfig::kTallHeight);
    EXPECT_FALSE(dialog.grpMore->isHidden());
    dialog.show();
    // Once shown, the user and password fields must be at least as tall as their size hint.
    for (QLineEdit* e : {dialog.edtUser, dialog.edtPassword})
        EXPECT_GE(e->height(), e->sizeHint().height()) << e->objectName().toStdString();
    dialog.btnMore->click();
    EXPECT_EQ(dialog.height(), TfrmNetConfig::kShortHeight);
    EXPECT_TRUE(dialog.grpMore->isHidden());
    dialog.hide();

    struct Case {
        QLineEdit* empty;
        const char* warning;
    };
    const Case cases[] = {
        {dialog.edtServer, "服务器名或IP地址不能为空。"},
        {dialog.edtPort, "请输入服务器端口号。"},
        {dialog.edtUser, "数据库用户名不能为空。默认为：SYSDBA"},
    };
    // Each required field is blanked in turn, with spaces that count as empty, and the original
    // text is restored afterwards; because every save is refused, no settings file may exist
    // afterwards.
    for (const Case& c : cases) {
        const QString kept = c.empty->text();
        c.empty->setText(QStringLiteral("  "));
        dialog.btnSave->click();
        ui.expectWarning(QString::fromUtf8(c.warning));
        c.empty->setText(kept);
    }
    EXPECT_FALSE(QFile::exists(SysSettings::filePath(folder.path())));

    // On a valid save the server and password are trimmed, and the password is written encoded
    // with SysSettings::encodePassword rather than as typed.
    dialog.edtServer->setText(QStringLiteral(" 192.168.1.20 "));
    dialog.edtPort->setText(QStringLiteral("3050"));
    dialog.edtUser->setText(QStringLiteral("SYSDBA"));
    dialog.edtPassword->setText(QStringLiteral(" 秘密 "));
    dialog.btnSave->click();
    ui.expectInfo(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const SysSettings s = SysSettings::load(folder.path());
    EXPECT_EQ(s.serverIP, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(s.serverPort, QStringLiteral("3050"));
    EXPECT_EQ(s.pwd, QStringLiteral("秘密"));
    IniFile ini(SysSettings::filePath(folder.path()));
    ini.load();
    EXPECT_EQ(ini.value(SettingKeys::Servercfg, SettingKeys::PWD), SysSettings::encodePassword(QStringLiteral("秘密")));
}

TEST(ServerSettingsDialogs, CloudKeyIsStoredOnOneLine)
{
    ScriptedHost ui;
    TestProgramFolder folder;
    TfrmYunConfig dialog(folder.path());
    // Whitespace alone counts as no key.
    dialog.memKey->setPlainText(QStringLiteral(" \n "));
    dialog.btnSave->click();
    ui.expectInfo(QStringLiteral("请输入密匙。"));
    // Line breaks in the key, both CRLF and LF, are removed before it is stored, and a new dialog
    // shows the one-line form.
    dialog.memKey->setPlainText(QStringLiteral("MSAy\r\nIDMg\n"));
    dialog.btnSave->click();
    ui.expectInfo(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    EXPECT_EQ(SysSettings::load(folder.path()).ukey, QStringLiteral("MSAyIDMg"));
    TfrmYunConfig again(folder.path());
    EXPECT_EQ(again.memKey->toPlainText(), QStringLiteral("MSAyIDMg"));
}

TEST(CloudKey, NeedsFiveBlankSeparatedFields)
{
    struct Case {
        const char* plain;
        bool usable;
        const char* host;
        const char* password;
    };
    const Case cases[] = {
        {"k1 k2 k3 cloud.example.cn pw9", true, "cloud.example.cn", "pw9"},
        {"k1 k2 k3 10.1.2.3 pw x y", true, "10.1.2.3", "pw"},
        {"k1 k2 k3 host", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto target = decodeCloudKey(QString::fromLatin1(QByteArray(c.plain).toBase64()));
        EXPECT_EQ(target.has_value(), c.usable) << c.plain;
        if (target) {
            EXPECT_EQ(target->host, QString::fromLatin1(c.host));
            EXPECT_EQ(target->password, QString::fromLatin1(c.password));
        }
    }
}

} // namespace
