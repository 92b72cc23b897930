// Changing one's own hint question and answer.

#include "LoginOperators.h"
#include "app/HintQuestions.h"
#include "app/Operators.h"
#include "app/Unit_ModWenTi.h"
#include "data/AppContext.h"
#include "support/ScriptedHost.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace login_test;

namespace {

// The only message a successful hint change may show.
const QString kChanged = QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。");
// One warning shared by a wrong password, a wrong old question and a wrong old answer, so the
// dialog never tells which of them was wrong.
const QString kRefused = QStringLiteral("密码或密码提示问题错误，请重新输入。");

// One set of entries for the hint dialog, in the order the form shows its fields.
struct Entry {
    QString password;
    QString oldQuestion;
    QString oldAnswer;
    QString newQuestion;
    QString newAnswer;
};

// Questions go in through setEditText because both combo boxes are editable, so any typed question
// is possible, not only the listed ones.
void fill(TfrmModWenTi& dlg, const Entry& e)
{
    dlg.edtPassword()->setText(e.password);
    dlg.cbbOldQuestion()->setEditText(e.oldQuestion);
    dlg.edtOldAnswer()->setText(e.oldAnswer);
    dlg.cbbNewQuestion()->setEditText(e.newQuestion);
    dlg.edtNewAnswer()->setText(e.newAnswer);
}

// kZhang is added and made the current operator for each test. Stored question and answer are read
// by the tests that need them.
class PasswordHintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addOperator(t, kZhang);
        appContext().op = {kZhang.name, QStringLiteral("zs"), kZhang.password};
    }

    TestDataModule t;
};

TEST_F(PasswordHintTest, ShowsTheOperatorAndTheirQuestion)
{
    ScriptedHost ui;
    // Construction alone must raise no message. It fills the old question from the operator's
    // record and leaves the new one blank.
    TfrmModWenTi dlg(t.dm);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("修改当前操作员的密码提示问题"));
    EXPECT_EQ(dlg.edtOperator()->text(), kZhang.name);
    EXPECT_TRUE(dlg.edtOperator()->isReadOnly());
    EXPECT_EQ(dlg.edtPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.cbbOldQuestion()->currentText(), kZhang.question);
    EXPECT_EQ(dlg.cbbNewQuestion()->currentText(), QString());
    // The new-question list holds exactly the shared template questions.
    EXPECT_EQ(dlg.cbbNewQuestion()->count(), kHintQuestions.size());
    EXPECT_TRUE(dlg.cbbNewQuestion()->isEditable());
    EXPECT_EQ(dlg.edtPassword()->accessibleName(), QStringLiteral("操作员密码"));
    EXPECT_EQ(dlg.cbbOldQuestion()->accessibleName(), QStringLiteral("旧的密码问题"));
    EXPECT_EQ(dlg.edtOldAnswer()->accessibleName(), QStringLiteral("旧的密码答案"));
    EXPECT_EQ(dlg.cbbNewQuestion()->accessibleName(), QStringLiteral("新的密码问题"));
    EXPECT_EQ(dlg.edtNewAnswer()->accessibleName(), QStringLiteral("新的密码答案"));
    EXPECT_EQ(dlg.btnOK()->text(), QStringLiteral("确定(&Y)"));
    EXPECT_EQ(dlg.btnCancel()->text(), QStringLiteral("取消(&C)"));
    ui.expectNothingMore();
}

// Every refusal must leave the stored question and answer unchanged and keep the dialog open.
TEST_F(PasswordHintTest, RefusalsChangeNothing)
{
    const QString q = kZhang.question;
    const QString nq = QStringLiteral("我的家乡在那里");
    struct Case {
        const char* what;
        QString operatorName;
        Entry entry;
        QString warning;
    };
    // The first case has every entry right but no current operator, so the empty-operator check
    // comes first. An unknown operator gets the same general refusal as a wrong password, so the
    // dialog does not reveal whether a name exists.
    const Case cases[] = {
        {"no operator",
         QString(),
         {kZhang.password, q, kZhang.answer, nq, QStringLiteral("杭州")},
         QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。")},
        {"wrong password",
         kZhang.name,
         {QStringLiteral("secret1"), q, kZhang.answer, nq, QStringLiteral("杭州")},
         kRefused},
        {"wrong old question",
         kZhang.name,
         {kZhang.password, QStringLiteral("我的生日"), kZhang.answer, nq, QStringLiteral("杭州")},
         kRefused},
        {"wrong old answer",
         kZhang.name,
         {kZhang.password, q, QStringLiteral("ABC"), nq, QStringLiteral("杭州")},
         kRefused},
        {"empty old answer", kZhang.name, {kZhang.password, q, QString(), nq, QStringLiteral("杭州")}, kRefused},
        {"unknown operator",
         QStringLiteral("李四"),
         {QString(), QString(), QString(), nq, QStringLiteral("杭州")},
         kRefused},
    };
    // Read once before the loop, since no case may write and one baseline therefore serves all of
    // them.
    const QString questionBefore = stored(t, kZhang.name, "USERWENTI");
    const QString answerBefore = stored(t, kZhang.name, "USERDAAN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost ui;
        // The session password is left as kZhang.password, so only the name and the typed entries
        // decide each case.
        appContext().op.name = c.operatorName;
        TfrmModWenTi dlg(t.dm);
        dlg.show();
        fill(dlg, c.entry);
        dlg.btnOK()->click();
        ui.expectWarning(c.warning);
        ui.expectNothingMore();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(stored(t, kZhang.name, "USERWENTI"), questionBefore);
        EXPECT_EQ(stored(t, kZhang.name, "USERDAAN"), answerBefore);
    }
}

TEST_F(PasswordHintTest, NewAnswerIsStoredHashedAndServesRecovery)
{
    ScriptedHost ui;
    TfrmModWenTi dlg(t.dm);
    dlg.show();
    // Every entry carries surrounding spaces and the change still succeeds, so each one is
    // trimmed. The question is stored as "我的家乡在那里" and the answer is stored as a hash of "杭州".
    fill(dlg, {QStringLiteral(" Secret1 "), kZhang.question, QStringLiteral(" abc "),
               QStringLiteral(" 我的家乡在那里 "), QStringLiteral(" 杭州 ")});
    dlg.btnOK()->click();
    ui.expectInfo(kChanged);
    ui.expectNothingMore();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    EXPECT_EQ(stored(t, kZhang.name, "USERWENTI"), QStringLiteral("我的家乡在那里"));
    const QString answer = stored(t, kZhang.name, "USERDAAN");
    // Only the answer is hashed; the question is kept as plain text so it can be shown again.
    EXPECT_TRUE(PasswordHash::isHash(answer));
    EXPECT_FALSE(answer.contains(QStringLiteral("杭州")));
    // Recovery works with the new pair and no longer with the old one.
    EXPECT_TRUE(Operators::checkRecovery(t.dm, kZhang.name, QStringLiteral("我的家乡在那里"), QStringLiteral("杭州")));
    EXPECT_FALSE(Operators::checkRecovery(t.dm, kZhang.name, kZhang.question, kZhang.answer));
    // the password itself is untouched
    EXPECT_TRUE(Operators::checkLogin(t.dm, kZhang.name, kZhang.password).has_value());
}

// The template's admin has an empty password and no question or answer. Giving empty values for
// all three is accepted, so an empty stored value matches an empty entry.
TEST_F(PasswordHintTest, FirstQuestionOfTheTemplatesAdmin)
{
    ScriptedHost ui;
    appContext().op = {QStringLiteral("admin"), QStringLiteral("admin"), QString()};
    TfrmModWenTi dlg(t.dm);
    // With no question stored, the old-question field starts blank.
    EXPECT_EQ(dlg.cbbOldQuestion()->currentText(), QString());
    fill(dlg, {QString(), QString(), QString(), QStringLiteral("我最爱的人是谁"), QStringLiteral("小红")});
    dlg.btnOK()->click();
    ui.expectInfo(kChanged);
    ui.expectNothingMore();
    EXPECT_TRUE(Operators::checkRecovery(t.dm, QStringLiteral("admin"), QStringLiteral("我最爱的人是谁"),
                                         QStringLiteral("小红")));
}

} // namespace
