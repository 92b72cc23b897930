// Changing one's own password.

#include "LoginOperators.h"
#include "app/Operators.h"
#include "app/Unit_ModPWD.h"
#include "data/AppContext.h"
#include "support/ScriptedHost.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace login_test;

namespace {

// Each test starts from a fresh TestDataModule holding kZhang, who is also made the current
// operator. The stored password is recorded here so that any test can show a refusal wrote
// nothing.
class PasswordChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addOperator(t, kZhang);
        appContext().op = {kZhang.name, QStringLiteral("zs"), kZhang.password};
        // This is read after addOperator, so the baseline is the exact stored value, whatever form
        // the table keeps it in.
        passwordBefore = stored(t, kZhang.name, "USERPASSWORD");
    }

    TestDataModule t;
    QString passwordBefore;
};

TEST_F(PasswordChangeTest, ShowsTheCurrentOperator)
{
    // The dialog is only constructed, not shown, so every field checked below must already be
    // filled by construction.
    TfrmModPWD dlg(t.dm);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("修改当前用户密码"));
    EXPECT_EQ(dlg.edtOperator()->text(), kZhang.name);
    EXPECT_TRUE(dlg.edtOperator()->isReadOnly());
    EXPECT_EQ(dlg.edtOperator()->accessibleName(), QStringLiteral("当前操作员"));
    // All three password fields must mask what is typed.
    for (QLineEdit* masked : {dlg.edtOldPassword(), dlg.edtNewPassword(), dlg.edtNewPassword2()})
        EXPECT_EQ(masked->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.edtOldPassword()->accessibleName(), QStringLiteral("旧密码"));
    EXPECT_EQ(dlg.edtNewPassword()->accessibleName(), QStringLiteral("输入新密码"));
    EXPECT_EQ(dlg.edtNewPassword2()->accessibleName(), QStringLiteral("再次输入新密码"));
    EXPECT_EQ(dlg.btnSave()->text(), QStringLiteral("保存(&S)"));
    EXPECT_EQ(dlg.btnClose()->text(), QStringLiteral("关闭(&C)"));
}

// Each case is wrong at a different stage, and its expected warning shows which check fires first.
// For example, the first case has a wrong old password and differing new ones, yet gets the
// empty-operator warning. So the operator check comes before both of the others.
TEST_F(PasswordChangeTest, RefusalsInOrder)
{
    struct Case {
        QString operatorName;
        QString oldPassword;
        QString newPassword;
        QString repeated;
        QString warning;
        // Object name of the widget that must hold focus afterwards, or nullptr when focus is not
        // checked.
        const char* focus;
        // Whether the repeated new password must end up selected, ready to be retyped.
        bool secondSelected;
    };
    const QString warnDiffer = QStringLiteral("两次输入的新密码不一致，请重新输入。");
    // "secret1" is refused as the old password, while " Secret1 " gets through to the mismatch
    // check. The test therefore expects the old password to be trimmed but compared
    // case-sensitively. "new1" against "NEW1" is refused, so the two new entries are compared
    // case-sensitively too.
    const Case cases[] = {
        {QString(), QStringLiteral("wrong"), QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("当前操作员不能为空。"), nullptr, false},
        {kZhang.name, QStringLiteral("secret1"), QStringLiteral("a"), QStringLiteral("a"),
         QStringLiteral("旧密码不正确。"), "edtOldPassword", false},
        {kZhang.name, QString(), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("旧密码不正确。"),
         "edtOldPassword", false},
        {kZhang.name, QStringLiteral(" Secret1 "), QStringLiteral("new1"), QStringLiteral("new2"), warnDiffer,
         "edtNewPassword2", true},
        {kZhang.name, QStringLiteral("Secret1"), QStringLiteral("new1"), QStringLiteral("NEW1"), warnDiffer,
         "edtNewPassword2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        ScriptedHost ui;
        // Only the name changes per case. The session password stays kZhang.password, which the
        // last check of every case relies on.
        appContext().op.name = c.operatorName;
        TfrmModPWD dlg(t.dm);
        dlg.show();
        // Focus is first parked on the close button, so the focus check below proves the dialog
        // itself moved focus to the failing field.
        dlg.btnClose()->setFocus();
        dlg.edtOldPassword()->setText(c.oldPassword);
        dlg.edtNewPassword()->setText(c.newPassword);
        dlg.edtNewPassword2()->setText(c.repeated);
        dlg.btnSave()->click();
        // Each case reads back from its own ScriptedHost, so a message left over from an earlier
        // case cannot satisfy this one.
        ui.expectWarning(c.warning);
        ui.expectNothingMore();
        if (c.focus) {
            EXPECT_EQ(dlg.focusWidget()->objectName(), QString::fromLatin1(c.focus));
        }
        if (c.secondSelected) {
            EXPECT_EQ(dlg.edtNewPassword2()->selectedText(), c.repeated);
        }
        // A refusal must keep the dialog open, leave the stored password as it was, and leave the
        // session password unchanged.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(stored(t, kZhang.name, "USERPASSWORD"), passwordBefore);
        EXPECT_EQ(appContext().op.password, kZhang.password);
    }
}

TEST_F(PasswordChangeTest, SavesTheNewPasswordHashedAndKeepsItForTheLock)
{
    ScriptedHost ui;
    TfrmModPWD dlg(t.dm);
    dlg.show();
    // The old password and the first new one carry spaces, and the save still succeeds. So both
    // new entries are trimmed before comparison, and what is kept is "Neu2".
    dlg.edtOldPassword()->setText(QStringLiteral(" Secret1 "));
    dlg.edtNewPassword()->setText(QStringLiteral(" Neu2 "));
    dlg.edtNewPassword2()->setText(QStringLiteral("Neu2"));
    dlg.btnSave()->click();
    ui.expectInfo(QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
    ui.expectNothingMore();
    // Success closes the dialog with Accepted, unlike every refusal above.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());

    const QString hash = stored(t, kZhang.name, "USERPASSWORD");
    EXPECT_TRUE(PasswordHash::isHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("Neu2")));
    // The new password now logs in and yields the code "zs" given in SetUp. The password from
    // SetUp no longer logs in.
    EXPECT_EQ(Operators::checkLogin(t.dm, kZhang.name, QStringLiteral("Neu2")), QStringLiteral("zs"));
    EXPECT_EQ(Operators::checkLogin(t.dm, kZhang.name, kZhang.password), std::nullopt);
    // The session keeps the new plain password, not the hash.
    EXPECT_EQ(appContext().op.password, QStringLiteral("Neu2"));
    // the other operators keep theirs
    EXPECT_TRUE(Operators::checkLogin(t.dm, QStringLiteral("admin"), QString()).has_value());

    // a second change in the same run asks for the new one
    ScriptedHost again;
    // A fresh dialog over the same data refuses the SetUp password as the old one. This shows the
    // first save changed what later dialogs check against.
    TfrmModPWD second(t.dm);
    second.edtOldPassword()->setText(kZhang.password);
    second.btnSave()->click();
    again.expectWarning(QStringLiteral("旧密码不正确。"));
    again.expectNothingMore();
}

TEST_F(PasswordChangeTest, OperatorGoneFromTheTableIsAnError)
{
    ScriptedHost ui;
    // The session names an operator with no row in the table. The entered old password equals the
    // session's "p", yet saving ends in an error message rather than a warning. The session
    // password must still be "p" afterwards.
    appContext().op = {QStringLiteral("幽灵"), QStringLiteral("gh"), QStringLiteral("p")};
    TfrmModPWD dlg(t.dm);
    dlg.show();
    dlg.edtOldPassword()->setText(QStringLiteral("p"));
    dlg.edtNewPassword()->setText(QStringLiteral("q"));
    dlg.edtNewPassword2()->setText(QStringLiteral("q"));
    dlg.btnSave()->click();
    ui.expectErrorStartingWith(QStringLiteral("修改失败，错误信息："));
    ui.expectNothingMore();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(appContext().op.password, QStringLiteral("p"));
    // The failed save must not touch any other operator's row either.
    EXPECT_EQ(stored(t, kZhang.name, "USERPASSWORD"), passwordBefore);
}

} // namespace
