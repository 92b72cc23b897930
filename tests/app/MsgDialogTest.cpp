// The message window and the wait window.

#include "common/Unit_MsgDialog.h"
#include "common/Unit_Process.h"
#include "common/WidgetUiHost.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Only Question shows the second button and labels OK "是". Only Error gets the red title strip.
TEST(MsgDialog, ButtonsAndTitleStripFollowTheKind)
{
    struct Case {
        MessageKind kind;
        const char* okText;
        bool noVisible;
        bool redStrip;
    };
    const Case cases[] = {
        {MessageKind::Info, "关闭", false, false},
        {MessageKind::Warning, "关闭", false, false},
        {MessageKind::Error, "关闭", false, true},
        {MessageKind::Question, "是", true, false},
    };
    for (const Case& c : cases) {
        TfrmMsgDialog box;
        box.prepare(c.kind, QStringLiteral("标题"), QStringLiteral("一行消息"));
        // okText holds UTF-8 literals, so it is converted with fromUtf8.
        EXPECT_EQ(box.btnOK()->text(), QString::fromUtf8(c.okText));
        EXPECT_EQ(box.btnCancel()->isVisibleTo(&box), c.noVisible);
        EXPECT_EQ(box.findChild<QWidget*>(QStringLiteral("pnlTitle"))->styleSheet().contains(QStringLiteral("#FF1C1C")),
                  c.redStrip);
        EXPECT_EQ(box.titleLabel()->text(), QStringLiteral("标题"));
        EXPECT_EQ(box.messageLabel()->text(), QStringLiteral("一行消息"));
        // the single 关闭 button sits 20 pixels from the right edge
        if (!c.noVisible) {
            // QRect::right() is the last pixel inside, so adding 1 gives the button's outer right
            // edge.
            EXPECT_EQ(box.btnOK()->geometry().right() + 1, box.width() - 20);
        }
    }
}

TEST(MsgDialog, SizeFollowsTheMessage)
{
    TfrmMsgDialog small;
    small.prepare(MessageKind::Info, QStringLiteral("友情提示"), QStringLiteral("建立账套成功。"));
    // A short message gets the base size of 399 by 187.
    EXPECT_EQ(small.size(), QSize(399, 187));

    const QString longText(60, QChar(0x4E2D)); // sixty 中
    TfrmMsgDialog wide;
    wide.prepare(MessageKind::Info, QStringLiteral("友情提示"), longText);
    // A message wider than the base gets the label's preferred width plus 120 pixels.
    EXPECT_EQ(wide.width(), wide.messageLabel()->sizeHint().width() + 120);
    EXPECT_GT(wide.width(), 399);

    TfrmMsgDialog tall;
    tall.prepare(MessageKind::Warning, QStringLiteral("系统警告"), QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
    // Eight lines make the box taller: the label's preferred height plus 100 pixels.
    EXPECT_EQ(tall.height(), tall.messageLabel()->sizeHint().height() + 100);
}

TEST(MsgDialog, AnswersYesOnlyForTheYesButtonOrEnter)
{
    struct Case {
        const char* how;
        std::function<void(TfrmMsgDialog&)> act;
        bool answer;
    };
    const Case cases[] = {
        {"是", [](TfrmMsgDialog& b) { b.btnOK()->click(); }, true},
        {"否", [](TfrmMsgDialog& b) { b.btnCancel()->click(); }, false},
        {"X", [](TfrmMsgDialog& b) { b.btnClose()->click(); }, false},
        {"Enter",
         [](TfrmMsgDialog& b) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(&b, &key);
         },
         true},
        {"Esc",
         [](TfrmMsgDialog& b) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&b, &key);
         },
         false},
    };
    for (const Case& c : cases) {
        TfrmMsgDialog box;
        box.prepare(MessageKind::Question, QStringLiteral("系统询问"), QStringLiteral("是否继续？"));
        // A zero-delay timer runs the action only once ShowMessage's modal loop is running.
        // Without it, ShowMessage would block with nobody to close the box.
        QTimer::singleShot(0, &box, [&] { c.act(box); });
        // The case name is streamed with the failure, so it shows which way of answering went
        // wrong.
        EXPECT_EQ(box.ShowMessage(QStringLiteral("系统询问"), QStringLiteral("是否继续？")), c.answer) << c.how;
    }
}

TEST(ProcessWindow, KeepsItsTextWhenGivenABlankOne)
{
    TfrmProcess wait;
    EXPECT_EQ(wait.text(), QStringLiteral("正在处理，请稍后......"));
    EXPECT_EQ(wait.windowTitle(), QStringLiteral("下载数据"));
    wait.beginWait(QStringLiteral("正在载入账套，请稍后......"));
    EXPECT_TRUE(wait.isVisible());
    // Text of spaces only leaves the previous text in place.
    wait.beginWait(QStringLiteral("   "));
    EXPECT_EQ(wait.text(), QStringLiteral("正在载入账套，请稍后......"));
    wait.EndWait();
    EXPECT_FALSE(wait.isVisible());
}

// The wait windows on screen that the user can see.
int visibleWaitWindows()
{
    // Counts the visible top-level wait windows only. Hidden ones and other windows are ignored.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<TfrmProcess*>(w) && w->isVisible() ? 1 : 0;
    return n;
}

TEST(ProcessWindow, IsClosedBeforeAnyMessageAndComesBackAtTheNextStep)
{
    struct Case {
        const char* what;
        std::function<void(WidgetUiHost&)> show;
    };
    const Case cases[] = {
        {"information",
         [](WidgetUiHost& h) { h.showMessage(MessageKind::Info, kInfoTitle, QStringLiteral("审核成功")); }},
        {"error", [](WidgetUiHost& h) { h.showMessage(MessageKind::Error, kErrorTitle, QStringLiteral("审核失败")); }},
        {"question", [](WidgetUiHost& h) { h.askYesNo(kQuestionTitle, QStringLiteral("是否继续？")); }},
    };
    for (const Case& c : cases) {
        WidgetUiHost host;
        host.beginWait(QStringLiteral("正在审核数据，请稍后..."));
        // A nested step with empty text still shows a single window.
        host.beginWait(QString()); // nested steps
        ASSERT_EQ(visibleWaitWindows(), 1) << c.what;
        int waitWindowsWithTheMessage = -1;
        // The timer fires inside the message's modal loop. It records how many wait windows are
        // visible at that moment, then closes the box with its X button so show() returns.
        QTimer::singleShot(0, [&] {
            waitWindowsWithTheMessage = visibleWaitWindows();
            if (auto* box = qobject_cast<TfrmMsgDialog*>(QApplication::activeModalWidget()))
                box->btnClose()->click();
        });
        c.show(host);
        EXPECT_EQ(waitWindowsWithTheMessage, 0) << c.what;
        // No override cursor is left once the message has been answered.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
        // One beginWait at the same depth brings the wait window back.
        host.beginWait(QStringLiteral("正在载入数据，请稍后......")); // the next step of the same wait
        EXPECT_EQ(visibleWaitWindows(), 1) << c.what;
        // Three beginWait calls are balanced by three endWait calls. The window stays until the
        // last of them.
        host.endWait();
        host.endWait();
        EXPECT_EQ(visibleWaitWindows(), 1) << c.what << ": the outer wait still runs";
        host.endWait();
        EXPECT_EQ(visibleWaitWindows(), 0) << c.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
    }
}

} // namespace
