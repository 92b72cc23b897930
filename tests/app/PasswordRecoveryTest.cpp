// Self-service password recovery by hint question.

#include "LoginOperators.h"
#include "app/HintQuestions.h"
#include "app/Operators.h"
#include "app/Unit_GetPassWord.h"
#include "support/ScriptedHost.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace login_test;

namespace {

// One message for a wrong name, question or answer alike, so a refusal does not tell which part
// was wrong.
const QString kFailed = QStringLiteral("密码找回失败，请正确填入您的信息。");
// What ScriptedHost records when the dialog asks for text: the kind of prompt, then its title and
// label.
const QString kAskNew = QStringLiteral("askText:找回密码|请输入新密码：");
const QString kAskAgain = QStringLiteral("askText:找回密码|请再次输入新密码：");

// Each test gets kZhang in a fresh TestDataModule, with the stored password recorded first so that
// any test can prove it unchanged. No current operator is set, because recovery happens before
// login.
class PasswordRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addOperator(t, kZhang);
        passwordBefore = stored(t, kZhang.name, "USERPASSWORD");
    }

    // Fills the three recovery fields. The question is typed through setEditText because the combo
    // box is editable.
    void fill(TfrmGetPassWord& dlg, const QString& name, const QString& question, const QString& answer)
    {
        dlg.edtName()->setText(name);
        dlg.cbbQuestion()->setEditText(question);
        dlg.edtAnswer()->setText(answer);
    }

    // True while kZhang's stored password is byte-for-byte what SetUp read.
    bool passwordUnchanged() { return stored(t, kZhang.name, "USERPASSWORD") == passwordBefore; }

    TestDataModule t;
    QString passwordBefore;
};

TEST_F(PasswordRecoveryTest, Layout)
{
    TfrmGetPassWord dlg(t.dm);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("找回密码"));
    EXPECT_EQ(dlg.edtName()->accessibleName(), QStringLiteral("操作员名称"));
    EXPECT_EQ(dlg.cbbQuestion()->accessibleName(), QStringLiteral("密码提示问题"));
    EXPECT_EQ(dlg.edtAnswer()->accessibleName(), QStringLiteral("密码提示答案"));
    EXPECT_EQ(dlg.btnSubmit()->text(), QStringLiteral("提交(&Y)"));
    EXPECT_EQ(dlg.btnClose()->text(), QStringLiteral("关闭(&C)"));
    EXPECT_TRUE(dlg.cbbQuestion()->isEditable());
    QStringList offered;
    for (int i = 0; i < dlg.cbbQuestion()->count(); ++i)
        offered << dlg.cbbQuestion()->itemText(i);
    // The combo box offers exactly the shared template questions, in their order, and there are
    // ten of them.
    EXPECT_EQ(offered, kHintQuestions);
    EXPECT_EQ(kHintQuestions.size(), 10);
}

// Leaving the name field with an unknown name keeps whatever question was typed. A known name,
// even padded with spaces, replaces it with that operator's stored question. Neither case may
// raise a message.
TEST_F(PasswordRecoveryTest, LeavingTheNameShowsTheOperatorsQuestion)
{
    ScriptedHost ui;
    TfrmGetPassWord dlg(t.dm);
    dlg.cbbQuestion()->setEditText(QStringLiteral("自己写的问题"));
    dlg.edtName()->setText(QStringLiteral("李四"));
    dlg.edtNameExit();
    EXPECT_EQ(dlg.cbbQuestion()->currentText(), QStringLiteral("自己写的问题"));
    dlg.edtName()->setText(QStringLiteral(" 张三 "));
    dlg.edtNameExit();
    EXPECT_EQ(dlg.cbbQuestion()->currentText(), QStringLiteral("我的生日是多少"));
    ui.expectNothingMore();
}

// The blank-field checks run name, then question, then answer, and each puts focus on its field.
// Every other failure shares one message. "ABC" for the answer is refused, so the answer is
// compared case-sensitively. The template admin, with nothing stored, cannot recover at all.
TEST_F(PasswordRecoveryTest, RefusalsInOrderRevealAndChangeNothing)
{
    struct Case {
        QString name;
        QString question;
        QString answer;
        QString warning;
        const char* focus; // object name of the field focused, or nullptr
    };
    const QString q = kZhang.question;
    const Case cases[] = {
        {QString(), QString(), QString(), QStringLiteral("请输入操作员。"), "edtName"},
        {QStringLiteral("   "), q, QStringLiteral("abc"), QStringLiteral("请输入操作员。"), "edtName"},
        {QStringLiteral("张三"), QString(), QString(), QStringLiteral("请输入密码提示问题。"), "cbbQuestion"},
        {QStringLiteral("张三"), q, QStringLiteral("  "), QStringLiteral("请输入密码提示答案。"), "edtAnswer"},
        {QStringLiteral("张三"), q, QStringLiteral("abd"), kFailed, nullptr},
        {QStringLiteral("张三"), q, QStringLiteral("ABC"), kFailed, nullptr},
        {QStringLiteral("张三"), QStringLiteral("我的家乡在那里"), QStringLiteral("abc"), kFailed, nullptr},
        {QStringLiteral("李四"), q, QStringLiteral("abc"), kFailed, nullptr},
        // the template's admin never chose a question or an answer
        {QStringLiteral("admin"), QStringLiteral("我最爱的人是谁"), QStringLiteral("x"), kFailed, nullptr},
    };
    for (const Case& c : cases) {
        // The trace joins the three entries with '|' so a failing case can be told apart.
        SCOPED_TRACE((c.name + QLatin1Char('|') + c.question + QLatin1Char('|') + c.answer).toStdString());
        ScriptedHost ui;
        TfrmGetPassWord dlg(t.dm);
        dlg.show();
        // Focus is parked on the close button so that focus on a field afterwards can only come
        // from the dialog.
        dlg.btnClose()->setFocus();
        fill(dlg, c.name, c.question, c.answer);
        dlg.btnSubmit()->click();
        ui.expectWarning(c.warning);
        ui.expectNothingMore();
        // No text prompt was requested, so the dialog stopped before asking for a new password.
        EXPECT_TRUE(ui.requests().empty()); // no new password asked for
        if (c.focus) {
            EXPECT_EQ(dlg.focusWidget()->objectName(), QString::fromLatin1(c.focus));
        }
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(passwordUnchanged());
        // No message of any refusal may contain the current password.
        for (const auto& m : ui.allMessages())
            EXPECT_FALSE(m.text.contains(kZhang.password));
    }
}

// Name, question and answer are all padded and are accepted once trimmed. The two scripted new
// passwords, " Neu2 " and "Neu2", match after trimming as well.
TEST_F(PasswordRecoveryTest, RightAnswerSetsANewPassword)
{
    ScriptedHost ui;
    TfrmGetPassWord dlg(t.dm);
    dlg.show();
    fill(dlg, QStringLiteral(" 张三 "), QStringLiteral(" 我的生日是多少 "), QStringLiteral(" abc "));
    ui.queueText(QStringLiteral(" Neu2 ")).queueText(QStringLiteral("Neu2"));
    dlg.btnSubmit()->click();
    ui.expectInfo(QStringLiteral("恭喜您！密码已找回成功，新密码已设置，请记住新密码。"));
    ui.expectNothingMore();
    // Exactly the two prompts, new password first and repeat second, with nothing else asked.
    EXPECT_EQ(ui.requests(), (std::vector<QString>{kAskNew, kAskAgain}));
    // Unlike the change dialog, recovery stays open after success.
    EXPECT_TRUE(dlg.isVisible());

    const QString hash = stored(t, kZhang.name, "USERPASSWORD");
    EXPECT_TRUE(PasswordHash::isHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("Neu2")));
    EXPECT_EQ(Operators::checkLogin(t.dm, kZhang.name, QStringLiteral("Neu2")), QStringLiteral("zs"));
    EXPECT_EQ(Operators::checkLogin(t.dm, kZhang.name, kZhang.password), std::nullopt);
}

// Each case scripts how the new-password prompts are answered after a correct answer, and none may
// alter the stored password. Case differences count as a mismatch. Twenty-one characters are
// refused, with twenty given as the limit. Cancelling either prompt ends with no message.
TEST_F(PasswordRecoveryTest, NewPasswordEntriesThatDoNotServeChangeNothing)
{
    struct Case {
        const char* what;
        std::function<void(ScriptedHost&)> answer;
        std::optional<QString> warning;
    };
    const Case cases[] = {
        {"differ", [](ScriptedHost& ui) { ui.queueText(QStringLiteral("a1")).queueText(QStringLiteral("a2")); },
         QStringLiteral("两次输入的新密码不一致，请重新输入。")},
        {"case differs", [](ScriptedHost& ui) { ui.queueText(QStringLiteral("a1")).queueText(QStringLiteral("A1")); },
         QStringLiteral("两次输入的新密码不一致，请重新输入。")},
        {"too long for the login",
         [](ScriptedHost& ui) { ui.queueText(QString(21, QLatin1Char('x'))).queueText(QString(21, QLatin1Char('x'))); },
         QStringLiteral("新密码不能超过20个字符，请重新输入。")},
        {"first cancelled", [](ScriptedHost& ui) { ui.queueCancel(); }, std::nullopt},
        {"second cancelled", [](ScriptedHost& ui) { ui.queueText(QStringLiteral("a1")).queueCancel(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost ui;
        TfrmGetPassWord dlg(t.dm);
        fill(dlg, kZhang.name, kZhang.question, kZhang.answer);
        c.answer(ui);
        dlg.btnSubmit()->click();
        if (c.warning)
            ui.expectWarning(*c.warning);
        ui.expectNothingMore();
        EXPECT_TRUE(passwordUnchanged());
    }
}

// recoverPassword itself re-checks the answer, so a call that bypasses the dialog cannot write a
// password with a wrong answer. It refuses the template admin's empty question and answer too, and
// admin's empty login must still work afterwards.
TEST_F(PasswordRecoveryTest, AnswerIsCheckedAgainWhereThePasswordIsWritten)
{
    EXPECT_FALSE(
        Operators::recoverPassword(t.dm, kZhang.name, kZhang.question, QStringLiteral("abd"), QStringLiteral("x")));
    EXPECT_FALSE(Operators::recoverPassword(t.dm, QStringLiteral("admin"), QString(), QString(), QStringLiteral("x")));
    EXPECT_TRUE(passwordUnchanged());
    EXPECT_TRUE(Operators::checkLogin(t.dm, QStringLiteral("admin"), QString()).has_value());
}

// Return in the name field loads the question and moves focus straight to the answer, past the
// question box. Return in the answer field submits.
TEST_F(PasswordRecoveryTest, EnterWalksFromNameToAnswerAndSubmits)
{
    ScriptedHost ui;
    TfrmGetPassWord dlg(t.dm);
    dlg.show();
    dlg.edtName()->setFocus();
    dlg.edtName()->setText(kZhang.name);
    // A separate event is built for each key press rather than resending one.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg.edtName(), &enter);
    EXPECT_EQ(dlg.focusWidget(), dlg.edtAnswer());
    EXPECT_EQ(dlg.cbbQuestion()->currentText(), kZhang.question);

    dlg.edtAnswer()->setText(QStringLiteral("wrong"));
    QKeyEvent enterAgain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg.edtAnswer(), &enterAgain);
    ui.expectWarning(kFailed);
    ui.expectNothingMore();
}

} // namespace
