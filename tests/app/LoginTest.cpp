// The login: the operator rules it stands on and the dialog itself.

#include "LoginOperators.h"
#include "app/Operators.h"
#include "app/Unit_GetPassWord.h"
#include "app/Unit_Login.h"
#include "data/AppContext.h"
#include "data/SysSettings.h"
#include "support/ScriptedHost.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace login_test;

namespace {

// Each test gets its own TestDataModule holding the template's admin plus 张三 and 停用. appContext()
// is one shared object, so SetUp resets the settings and the current operator that an earlier test
// may have left behind.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are created in this test's folder before they are loaded, so load reads
        // this folder's file, and checks that reload from t.folder later see only what the dialog
        // wrote there.
        SysSettings::createIfMissing(t.folder.path());
        appContext().settings = SysSettings::load(t.folder.path());
        appContext().op = {};
        addOperator(t, kZhang);
        addOperator(t, kStopped);
    }

    // Changes only the in-memory setting, never the file; WrongPasswordKeepsTheDialogOpen relies
    // on the file still naming admin after calling it.
    void setLastLoginUser(const QString& name) { appContext().settings.lastLoginUser = name; }

    TestDataModule t;
};

TEST_F(LoginTest, APasswordHashedAtTheOldCostIsStoredAgainAtTheNewCostOnLogin)
{
    // Keeps the cost in force so it can be set back once the upgraded hash has been read; the last
    // login then runs at that lower cost and must still accept the hash made at 40000.
    const int lowered = PasswordHash::iterations();
    // Stores 张三's password hashed at 20000 rounds, below the 40000 set next, so a correct login
    // has a reason to hash it again.
    t.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERPASSWORD=:p WHERE USERNAME=:n"),
           {{QStringLiteral("p"), PasswordHash::make(QStringLiteral("Secret1"), 20000)},
            {QStringLiteral("n"), kZhang.name}});
    PasswordHash::setIterations(40000); // stands for the program's cost, which is above the old one
    EXPECT_FALSE(Operators::checkLogin(t.dm, kZhang.name, QStringLiteral("wrong")));
    // The hash starts with the scheme and its round count, so this prefix shows the cost of the
    // hash still stored.
    EXPECT_TRUE(stored(t, kZhang.name, "USERPASSWORD").startsWith(QStringLiteral("pbkdf2-sha256$20000$")))
        << "a wrong password changes nothing";
    // kZhang's code is stored as "zs  " with two spaces, yet the login answers "zs", so the code
    // comes back trimmed.
    EXPECT_EQ(Operators::checkLogin(t.dm, kZhang.name, QStringLiteral("Secret1")), QStringLiteral("zs"));
    const QString upgraded = stored(t, kZhang.name, "USERPASSWORD");
    PasswordHash::setIterations(lowered);
    EXPECT_TRUE(upgraded.startsWith(QStringLiteral("pbkdf2-sha256$40000$"))) << upgraded.toStdString();
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Secret1"), upgraded));
    EXPECT_EQ(Operators::checkLogin(t.dm, kZhang.name, QStringLiteral("Secret1")), QStringLiteral("zs"));
}

// A password emptied with the SQL tool (or NULL) is the empty password; the
// first login stores it as a hash, and a wrong one changes nothing.
TEST_F(LoginTest, AnEmptiedStoredPasswordIsTheEmptyPasswordAndIsHashedAtLogin)
{
    // set is SQL text spliced into the statement rather than a bound value, so NULL reaches the
    // column as a real NULL and '' as an empty string.
    struct Case {
        const char* set; // SQL value of USERPASSWORD
        const char* typed;
        bool logsIn;
    };
    // A stored '', '  ' or NULL all count as the empty password, and typing two spaces matches it
    // just as typing nothing does; any non-empty password against an emptied one fails.
    const Case cases[] = {
        {"''", "", true}, {"'  '", "  ", true}, {"NULL", "", true}, {"''", "x", false}, {"NULL", "Secret1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " / " + c.typed);
        t.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERPASSWORD=%1 WHERE USERCODE='zs'").arg(QLatin1String(c.set)));
        const QString before = stored(t, kZhang.name, "USERPASSWORD");
        const auto code = Operators::checkLogin(t.dm, kZhang.name, QString::fromUtf8(c.typed));
        const QString after = stored(t, kZhang.name, "USERPASSWORD");
        if (c.logsIn) {
            EXPECT_EQ(code, QStringLiteral("zs"));
            EXPECT_TRUE(PasswordHash::isHash(after)) << after.toStdString();
            // Even when '  ' was stored and typed, the new hash verifies the empty string, so the
            // spaces are trimmed before hashing.
            EXPECT_TRUE(PasswordHash::verify(QString(), after));
            EXPECT_EQ(Operators::checkLogin(t.dm, kZhang.name, QString()), QStringLiteral("zs")); // and again
            EXPECT_FALSE(Operators::checkLogin(t.dm, kZhang.name, QStringLiteral("x")));
        } else {
            EXPECT_FALSE(code);
            // A refused login leaves the column exactly as it was, still '' or NULL and unhashed.
            EXPECT_EQ(after, before);
        }
    }
}

TEST_F(LoginTest, RuleAcceptsOnlyAnActiveOperatorWithTheirPassword)
{
    struct Case {
        QString name;
        QString password;
        std::optional<QString> code;
    };
    // admin has the empty password and names are trimmed. 张三's password is trimmed of spaces and
    // tabs but compared case by case. 停用 is refused even with its right password, and an unknown
    // name is refused too. std::nullopt means refused.
    const Case cases[] = {
        {QStringLiteral("admin"), QString(), QStringLiteral("admin")},
        {QStringLiteral("admin"), QStringLiteral("   "), QStringLiteral("admin")},
        {QStringLiteral(" admin "), QString(), QStringLiteral("admin")},
        {QStringLiteral("admin"), QStringLiteral("x"), std::nullopt},
        {QStringLiteral("张三"), QStringLiteral("Secret1"), QStringLiteral("zs")},
        {QStringLiteral("张三"), QStringLiteral("  Secret1\t"), QStringLiteral("zs")},
        {QStringLiteral("张三"), QStringLiteral("secret1"), std::nullopt},
        {QStringLiteral("张三"), QStringLiteral("SECRET1"), std::nullopt},
        {QStringLiteral("张三"), QStringLiteral("Secret"), std::nullopt},
        {QStringLiteral("张三"), QString(), std::nullopt},
        {QStringLiteral("停用"), QStringLiteral("pw"), std::nullopt},
        {QStringLiteral("李四"), QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + QLatin1Char('|') + c.password).toStdString());
        EXPECT_EQ(Operators::checkLogin(t.dm, c.name, c.password), c.code);
    }
}

TEST_F(LoginTest, RuleListsOnlyOperatorsWhoMayLogIn)
{
    // 停用 is left out; the order is admin, then 张三.
    EXPECT_EQ(Operators::loginNames(t.dm), (QStringList{QStringLiteral("admin"), QStringLiteral("张三")}));
}

TEST_F(LoginTest, OpensWithTheLastOperatorAndAnEmptyPassword)
{
    ScriptedHost ui;
    // The padded name still selects 张三, so the remembered name is trimmed before it is looked up
    // in the list.
    setLastLoginUser(QStringLiteral(" 张三 "));
    TfrmLogin dlg(t.dm);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("系统登陆"));
    EXPECT_FALSE(dlg.CanLogin());
    EXPECT_EQ(dlg.cbbUser()->currentText(), QStringLiteral("张三"));
    // The list cannot be edited, so only a listed operator can be chosen.
    EXPECT_FALSE(dlg.cbbUser()->isEditable());
    EXPECT_EQ(dlg.edtPassword()->text(), QString());
    EXPECT_EQ(dlg.edtPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.edtPassword()->maxLength(), 20);
    EXPECT_EQ(dlg.edtPassword()->accessibleName(), QStringLiteral("密    码"));
    EXPECT_EQ(dlg.cbbUser()->accessibleName(), QStringLiteral("操作员"));
    EXPECT_EQ(dlg.btnLogin()->text(), QStringLiteral("登 陆(&L)"));
    EXPECT_EQ(dlg.btnExit()->text(), QStringLiteral("退 出(&C)"));
    EXPECT_EQ(dlg.btnGetPassWord()->text(), QStringLiteral("找回密码"));
    EXPECT_EQ(dlg.focusWidget(), dlg.edtPassword());
    // Building the dialog must not show any message.
    ui.expectNothingMore();
}

TEST_F(LoginTest, StoppedOperatorIsNeitherListedNorOffered)
{
    ScriptedHost ui;
    setLastLoginUser(QStringLiteral("停用"));
    TfrmLogin dlg(t.dm);
    // The remembered name is not in the list, so nothing is selected and the list holds only admin
    // and 张三.
    EXPECT_EQ(dlg.cbbUser()->findText(QStringLiteral("停用")), -1);
    EXPECT_EQ(dlg.cbbUser()->count(), 2);
    EXPECT_EQ(dlg.cbbUser()->currentText(), QString());
    ui.expectNothingMore();
}

TEST_F(LoginTest, OpeningTheListReadsTheOperatorsAgain)
{
    ScriptedHost ui;
    TfrmLogin dlg(t.dm);
    // The dialog was built before these changes. Only opening the list reloads it, which adds 王五
    // and drops 张三, who is now stopped.
    addOperator(t, {QStringLiteral("王五"), QStringLiteral("ww"), QStringLiteral("p"), 1, {}, {}});
    t.exec(QStringLiteral("UPDATE ZLUSERINFO SET USESTATE=0 WHERE USERNAME='张三'"));
    dlg.cbbUser()->showPopup();
    dlg.cbbUser()->hidePopup();
    QStringList listed;
    for (int i = 0; i < dlg.cbbUser()->count(); ++i)
        listed << dlg.cbbUser()->itemText(i);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("admin"), QStringLiteral("王五")}));
    EXPECT_EQ(dlg.cbbUser()->currentText(), QStringLiteral("admin"));
    ui.expectNothingMore();
}

TEST_F(LoginTest, SuccessKeepsTheOperatorAndRemembersTheName)
{
    struct Case {
        QString name;
        QString typed;
        CurrentOperator kept;
    };
    const Case cases[] = {
        {QStringLiteral("admin"), QString(), {QStringLiteral("admin"), QStringLiteral("admin"), QString()}},
        {QStringLiteral("张三"),
         QStringLiteral("  Secret1  "),
         {QStringLiteral("张三"), QStringLiteral("zs"), QStringLiteral("Secret1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ScriptedHost ui;
        setLastLoginUser(QStringLiteral("nobody"));
        appContext().op = {};
        TfrmLogin dlg(t.dm);
        dlg.cbbUser()->setCurrentIndex(dlg.cbbUser()->findText(c.name));
        dlg.edtPassword()->setText(c.typed);
        dlg.btnLogin()->click();

        EXPECT_TRUE(dlg.CanLogin());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(appContext().op.name, c.kept.name);
        EXPECT_EQ(appContext().op.code, c.kept.code);
        EXPECT_EQ(appContext().op.password, c.kept.password);
        // Reloading from the folder shows the name reached the settings file and was not only kept
        // in memory.
        EXPECT_EQ(SysSettings::load(t.folder.path()).lastLoginUser, c.name);
        EXPECT_EQ(appContext().settings.lastLoginUser, c.name);
        // Exactly one wait message was shown, and the wait depth is back to 0, so the message was
        // closed again.
        EXPECT_EQ(ui.waitTexts(), std::vector<QString>{QStringLiteral("正在登入系统...")});
        EXPECT_EQ(ui.waitDepth(), 0);
        ui.expectNothingMore();
    }
}

TEST_F(LoginTest, WrongPasswordKeepsTheDialogOpen)
{
    // Each of these is refused for 张三: a different letter case, a prefix, nothing at all, and the
    // password with an extra character.
    const QString wrong[] = {QStringLiteral("secret1"), QStringLiteral("Secret"), QString(),
                             QStringLiteral("Secret1x")};
    for (const QString& typed : wrong) {
        SCOPED_TRACE(typed.toStdString());
        ScriptedHost ui;
        setLastLoginUser(QStringLiteral("张三"));
        TfrmLogin dlg(t.dm);
        dlg.show();
        dlg.edtPassword()->setText(typed);
        dlg.btnLogin()->click();

        ui.expectInfo(QStringLiteral("操作员或密码不正确。"));
        ui.expectNothingMore();
        EXPECT_FALSE(dlg.CanLogin());
        EXPECT_TRUE(dlg.isVisible());
        // The typed text is selected and focus is back in the password field, ready for a new try.
        EXPECT_EQ(dlg.edtPassword()->selectedText(), typed);
        EXPECT_EQ(dlg.focusWidget(), dlg.edtPassword());
        EXPECT_EQ(appContext().op.name, QString());
        // The file keeps admin, because the refused login wrote nothing and setLastLoginUser
        // changed only memory.
        EXPECT_EQ(SysSettings::load(t.folder.path()).lastLoginUser, QStringLiteral("admin"));
    }
}

TEST_F(LoginTest, EmptyOperatorIsRefusedAndTheListOpens)
{
    ScriptedHost ui;
    setLastLoginUser(QString());
    TfrmLogin dlg(t.dm);
    dlg.show();
    dlg.btnLogin()->click();
    ui.expectInfo(QStringLiteral("操作员名称不能为空。"));
    ui.expectNothingMore();
    // Refusing an empty operator opens the operator list; the test closes it by hand next.
    EXPECT_TRUE(dlg.cbbUser()->view()->isVisible());
    dlg.cbbUser()->hidePopup();
    // No wait message was shown, so the refusal comes before any login attempt.
    EXPECT_TRUE(ui.waitTexts().empty());
    EXPECT_FALSE(dlg.CanLogin());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(LoginTest, EnterInThePasswordFieldLogsIn)
{
    ScriptedHost ui;
    setLastLoginUser(QStringLiteral("张三"));
    TfrmLogin dlg(t.dm);
    dlg.show();
    dlg.edtPassword()->setFocus();
    dlg.edtPassword()->setText(QStringLiteral("Secret1"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The Return key is sent straight to the password field, and no button is clicked.
    QApplication::sendEvent(dlg.edtPassword(), &enter);
    EXPECT_TRUE(dlg.CanLogin());
    EXPECT_EQ(appContext().op.name, QStringLiteral("张三"));
    ui.expectNothingMore();
}

TEST_F(LoginTest, ExitEndsWithoutLogin)
{
    ScriptedHost ui;
    TfrmLogin dlg(t.dm);
    dlg.show();
    dlg.btnExit()->click();
    EXPECT_FALSE(dlg.CanLogin());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    ui.expectNothingMore();
}

TEST_F(LoginTest, FindPasswordOpensTheRecoveryAndReturns)
{
    ScriptedHost ui;
    TfrmLogin dlg(t.dm);
    dlg.show();
    bool opened = false;
    // The callback gets whatever dialog is run modally and only records whether it is the recovery
    // dialog.
    ui.queueModal([&opened](QDialog& d) {
        opened = dynamic_cast<TfrmGetPassWord*>(&d) != nullptr;
        return false;
    });
    dlg.btnGetPassWord()->click();
    EXPECT_TRUE(opened);
    // The host saw one modal request, titled 找回密码. The login dialog stays open afterwards, with no
    // login.
    EXPECT_EQ(ui.requests(), std::vector<QString>{QStringLiteral("runModal:找回密码")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.CanLogin());
    ui.expectNothingMore();
}

} // namespace
