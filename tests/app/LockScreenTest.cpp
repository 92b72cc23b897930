// The lock screen.

#include "app/Operators.h"
#include "app/Unit_LockSys.h"
#include "data/AppContext.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kWrong = QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！");
const QString kRefuseClose = QStringLiteral("请输入正确的密码解锁。");

class LockScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts with operator zs, whose kept password is Secret1.
        appContext().op = {QStringLiteral("张三"), QStringLiteral("zs"), QStringLiteral("Secret1")};
    }

    // The lock as the main window shows it, with the program's end observed
    // rather than carried out.
    std::unique_ptr<TfrmLockSys> openLock()
    {
        auto lock = std::make_unique<TfrmLockSys>(t.dm);
        // Counts calls to exitProgram instead of ending the program.
        lock->exitProgram = [this] { ++exits; };
        lock->show();
        return lock;
    }

    TestDataModule t;
    int exits = 0;
};

TEST_F(LockScreenTest, Layout)
{
    TfrmLockSys lock(t.dm);
    EXPECT_EQ(lock.windowTitle(), QStringLiteral("系统锁定"));
    // The window has no close button.
    EXPECT_FALSE(lock.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(lock.edtPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(lock.edtPassword()->accessibleName(), QStringLiteral("系统已锁定，请输入密码："));
    EXPECT_EQ(lock.btnUnlock()->text(), QStringLiteral("解锁"));
    EXPECT_EQ(lock.btnExit()->text(), QStringLiteral("退出系统"));
    // FIfLocal stays false until the lock is unlocked.
    EXPECT_FALSE(lock.FIfLocal);
}

TEST_F(LockScreenTest, UnlocksWithThePasswordInAnyLetterCase)
{
    struct Case {
        QString typed;
        bool unlocks;
    };
    // Letter case is ignored, but leading or trailing spaces and a missing character all fail, as
    // does empty text against a kept password.
    const Case cases[] = {
        {QStringLiteral("Secret1"), true},
        {QStringLiteral("secret1"), true},
        {QStringLiteral("SECRET1"), true},
        {QStringLiteral(" Secret1"), false},
        {QStringLiteral("Secret1 "), false},
        {QStringLiteral("Secret"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The rule is checked directly through Operators::unlocks, then again through the dialog.
        EXPECT_EQ(Operators::unlocks(c.typed, appContext().op.password), c.unlocks);

        ScriptedHost ui;
        auto lock = openLock();
        // Focus starts on another control, so the check that the password field gets focus back is
        // meaningful.
        lock->btnExit()->setFocus();
        lock->edtPassword()->setText(c.typed);
        lock->btnUnlock()->click();
        if (!c.unlocks) {
            ui.expectWarning(kWrong);
            EXPECT_EQ(lock->focusWidget(), lock->edtPassword());
            // After a wrong password, the whole typed text is selected, so typing again replaces
            // it.
            EXPECT_EQ(lock->edtPassword()->selectedText(), c.typed);
        }
        ui.expectNothingMore();
        // A correct password sets FIfLocal and hides the lock. A wrong one leaves it shown.
        // Neither ends the program.
        EXPECT_EQ(lock->FIfLocal, c.unlocks);
        EXPECT_EQ(lock->isVisible(), !c.unlocks);
        EXPECT_EQ(exits, 0);
    }
}

TEST_F(LockScreenTest, EmptyKeptPasswordUnlocksWithNothingTyped)
{
    // With an empty kept password, an empty field matches it.
    appContext().op.password.clear();
    ScriptedHost ui;
    auto lock = openLock();
    lock->btnUnlock()->click();
    ui.expectNothingMore();
    EXPECT_TRUE(lock->FIfLocal);
    EXPECT_FALSE(lock->isVisible());
}

TEST_F(LockScreenTest, EnterInThePasswordFieldUnlocks)
{
    ScriptedHost ui;
    auto lock = openLock();
    lock->edtPassword()->setFocus();
    lock->edtPassword()->setText(QStringLiteral("secret1"));
    // Return in the password field unlocks the same way as the unlock button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(lock->edtPassword(), &enter);
    ui.expectNothingMore();
    EXPECT_TRUE(lock->FIfLocal);
    EXPECT_FALSE(lock->isVisible());
}

TEST_F(LockScreenTest, RefusesEveryOtherWayOfClosing)
{
    // close, reject and Esc are each tried on a fresh lock.
    const std::pair<const char*, std::function<void(TfrmLockSys&)>> ways[] = {
        {"close", [](TfrmLockSys& l) { l.close(); }},
        {"reject", [](TfrmLockSys& l) { l.reject(); }},
        {"Esc",
         [](TfrmLockSys& l) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&l, &esc);
         }},
    };
    for (const auto& [what, attempt] : ways) {
        SCOPED_TRACE(what);
        ScriptedHost ui;
        auto lock = openLock();
        attempt(*lock);
        ui.expectWarning(kRefuseClose);
        ui.expectNothingMore();
        EXPECT_TRUE(lock->isVisible());
        // After a refused close the lock stays shown and locked, and the program has not ended.
        EXPECT_FALSE(lock->FIfLocal);
        EXPECT_EQ(exits, 0);
    }
}

TEST_F(LockScreenTest, ExitAsksAndEndsOnlyOnYes)
{
    ScriptedHost ui;
    auto lock = openLock();

    // Answering no changes nothing, and the lock stays locked.
    ui.queueNo();
    lock->btnExit()->click();
    ui.expectQuestion(QStringLiteral("退出系统吗？"));
    ui.expectNothingMore();
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(lock->isVisible());
    EXPECT_FALSE(lock->FIfLocal);

    ui.queueYes();
    lock->btnExit()->click();
    ui.expectQuestion(QStringLiteral("退出系统吗？"));
    ui.expectNothingMore();
    // Answering yes calls exitProgram once, then sets FIfLocal and hides the lock.
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(lock->FIfLocal);
    EXPECT_FALSE(lock->isVisible());
}

} // namespace
