// Typing into a shown bill as a user types: reaching a cell by click, Tab,
// Enter or a picker, keys sent to whatever has the focus, and closing the
// window on purpose and by mistake.

#include "TradeBillFixture.h"
#include "bills/BillWindows.h"
#include "bills/Unit_SXCHBill.h"
#include "data/fb/Statement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives a shown bill the way a user would. Events go through sendEvent, so they are handled
// before the call returns, and processEvents then runs whatever the handlers posted.
class BillTyping : public TradeBillFixture {
protected:
    // The bill as a window the user works in.
    static void show(TfrmBaseBillForm& f)
    {
        f.show();
        // Making the bill the active window is what lets focusWidget() return its widgets; without
        // it key() would find no target.
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }

    // Sends a key to whatever widget has the focus, as a press followed by a release.
    static void key(Qt::Key k, const QString& text = {})
    {
        QWidget* target = focused();
        // The ASSERT here ends only this helper, not the test that called it.
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        // The press may move the focus (Tab, Return), so the release goes to the widget focused
        // after it. It is skipped when the press left nothing focused.
        if (QWidget* now = focused()) {
            QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
            QCoreApplication::sendEvent(now, &release);
        }
        QApplication::processEvents();
    }
    static void type(const QString& text)
    {
        for (const QChar c : text) {
            // For digits and letters, the upper-case Unicode value equals the Qt::Key code, e.g.
            // '5' is 0x35, Key_5; '-' maps to Key_Minus the same way. The text keeps the character
            // as typed.
            const Qt::Key k = c == QLatin1Char('.') ? Qt::Key_Period : static_cast<Qt::Key>(c.toUpper().unicode());
            key(k, QString(c));
        }
    }
    static void click(TBillGrid* grid, int row, int column)
    {
        // Item views take mouse input on their viewport, so the cell centre is given in viewport
        // coordinates and mapped to global for the event.
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &press);
        // On release no button is held any more, hence NoButton for the button state.
        QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &release);
        QApplication::processEvents();
    }
};

// The ways the cursor can arrive at the cell before typing.
enum class Reach { Click, TabFromQty, EnterFromQty, AfterPicker, F2 };

TEST_F(BillTyping, TypingOverACellReplacesItsValueAndF2EditsInPlace)
{
    struct Case {
        const char* what;
        Reach reach;
        int column;
        const char* keys;
        const char* stored;
    };
    // Price shows two decimals, so 58 is stored as "58.00". Typing over a selected cell replaces
    // its value, but F2 edits in place: "1" followed by typed "5" gives "15".
    const Case cases[] = {
        {"quantity 1 clicked, 5 typed", Reach::Click, ColQty, "5", "5"},
        {"price 12.50 reached by Tab, 58 typed", Reach::TabFromQty, ColPrice, "58", "58.00"},
        {"price 12.50 reached by Enter, 9.5 typed", Reach::EnterFromQty, ColPrice, "9.5", "9.50"},
        {"discount 1 clicked, 0.9 typed", Reach::Click, ColDiscount, "0.9", "0.9"},
        {"quantity after the picker closed, 5 typed", Reach::AfterPicker, ColQty, "5", "5"},
        {"quantity 1 with F2, 5 typed", Reach::F2, ColQty, "5", "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window per case, so no earlier case leaves state behind.
        TfrmSXCHBill f(t.dm);
        inScreen([&] {
            show(f);
            chooseCustomer(f);
            pickNext({QStringLiteral("G1")});
            f.clickCell(0, ColCode);
            f.btnGoods->click();
            ASSERT_EQ(cell(f, 0, ColQty), QStringLiteral("1"));
            switch (c.reach) {
            case Reach::Click: click(f.grid, 0, c.column); break;
            case Reach::TabFromQty:
                click(f.grid, 0, ColQty);
                key(Qt::Key_Tab);
                break;
            case Reach::EnterFromQty:
                click(f.grid, 0, ColQty);
                key(Qt::Key_Return);
                break;
            case Reach::AfterPicker: break; // the picker leaves the cursor on the quantity
            case Reach::F2:
                click(f.grid, 0, c.column);
                key(Qt::Key_F2);
                break;
            }
            // Checking the column before typing makes a wrong route fail here, rather than quietly
            // editing another cell.
            ASSERT_EQ(f.grid->currentColumn(), c.column);
            type(QString::fromLatin1(c.keys));
            key(Qt::Key_Return);
            EXPECT_EQ(cell(f, 0, c.column), QString::fromLatin1(c.stored));
            f.hide();
        });
        f.AddRecord();
        // Every message box raised in the case must have been expected above.
        ui.expectNothingMore();
    }
}

TEST_F(BillTyping, FiguresThatCannotBeStoredAreRefusedAtTheCell)
{
    struct Case {
        const char* what;
        int column;
        const char* typed;
        const char* refusal;
    };
    // The line is G1 × 2 for 25.00, so 12.50 each. A quantity of 20000000000000 × 12.50 =
    // 250000000000000, over 99999999999999.99, and is refused for its amount even though the
    // quantity itself fits.
    const Case cases[] = {
        {"a discount above 1", ColDiscount, "1.5",
         "第1行的折扣“1.5”不正确：折扣是0到1之间的系数，如九折请输入0.9。"},
        {"a negative discount", ColDiscount, "-0.5",
         "第1行的折扣“-0.5”不正确：折扣是0到1之间的系数，如九折请输入0.9。"},
        {"a quantity whose amount is too large", ColQty, "20000000000000",
         "第1行的数字太大：数量、单价、金额和单据合计都不能超过99999999999999.99。"},
        {"a quantity beyond the stored columns", ColQty, "200000000000000",
         "第1行的数字太大：数量、单价、金额和单据合计都不能超过99999999999999.99。"},
        {"an amount beyond the stored columns", ColMoney, "100000000000000",
         "第1行的数字太大：数量、单价、金额和单据合计都不能超过99999999999999.99。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmSXCHBill f(t.dm);
        inScreen([&] {
            chooseCustomer(f);
            line(f, 0, QStringLiteral("G1"), QStringLiteral("2"));
            const QString before = cell(f, 0, c.column);
            // typeCell returns false for a refused value, and the warning follows.
            EXPECT_FALSE(f.typeCell(0, c.column, QString::fromLatin1(c.typed)));
            ui.expectWarning(QString::fromUtf8(c.refusal));
            // the line and the totals are as they were
            EXPECT_EQ(cell(f, 0, c.column), before);
            // 2 × 12.50 = 25.00 still, on the line and in the bill total.
            EXPECT_EQ(cell(f, 0, ColMoney), QStringLiteral("25.00"));
            EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("25.00"));
        });
        f.AddRecord();
        ui.expectNothingMore();
    }
}

TEST_F(BillTyping, AFreshBillOpensWideEnoughForItsFigures)
{
    // the screens the program runs on, from the smallest it supports
    for (const QSize screen : {QSize(1366, 728), QSize(1024, 728), QSize(1920, 1040)}) {
        SCOPED_TRACE(screen.width());
        TfrmSXCHBill f(t.dm);
        // fitTo receives a rectangle the size of each screen. The window must fit it, with every
        // figure column fully inside the grid and the name column at least 110 wide.
        f.fitTo(QRect(QPoint(), screen));
        show(f);
        EXPECT_LE(f.width(), screen.width());
        EXPECT_LE(f.height(), screen.height());
        // every figure of a line lies inside the grid as it opens
        const int visible = f.grid->viewport()->width();
        for (const int column : {ColQty, ColPrice, ColDiscount, ColJkPrice, ColMoney})
            EXPECT_LE(f.grid->columnViewportPosition(column) + f.grid->columnWidth(column), visible) << column;
        EXPECT_GE(f.grid->columnWidth(ColName), 110);
        f.hide();
    }
}

enum class Closing { Button, WindowX, MainWindow };
enum class Work { Nothing, TypedLine, Saved };

TEST_F(BillTyping, ClosingAChangedBillAsksWhetherToSaveItFirst)
{
    const QString ask = QStringLiteral("单据尚未保存，是否保存？");
    struct Case {
        const char* what;
        Work work;
        Closing closing;
        std::optional<Choice> answer; // none: nothing is asked
        bool closed;
        int billsSaved;
    };
    // closed means the dialog ends as Rejected; billsSaved is the number of BUSBILL rows left
    // afterwards.
    const Case cases[] = {
        {"untouched, 关闭", Work::Nothing, Closing::Button, std::nullopt, true, 0},
        {"saved, the window's X", Work::Saved, Closing::WindowX, std::nullopt, true, 1},
        {"typed, 关闭, 否", Work::TypedLine, Closing::Button, Choice::No, true, 0},
        {"typed, the window's X, 取消", Work::TypedLine, Closing::WindowX, Choice::Cancel, false, 0},
        {"typed, the main window, 取消", Work::TypedLine, Closing::MainWindow, Choice::Cancel, false, 0},
        {"typed, the main window, 是", Work::TypedLine, Closing::MainWindow, Choice::Yes, true, 1},
        {"typed, the main window, 否", Work::TypedLine, Closing::MainWindow, Choice::No, true, 0},
        {"typed, 关闭, 是", Work::TypedLine, Closing::Button, Choice::Yes, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both bill tables are emptied, lines first, so the count at the end reflects only this
        // case.
        t.exec("DELETE FROM BUSBILL_2");
        t.exec("DELETE FROM BUSBILL");
        TfrmSXCHBill f(t.dm);
        bool closedByAll = false;
        inScreen([&] {
            // Constructing the window has already registered it as open.
            EXPECT_EQ(BillWindows::openCount(), 1);
            if (c.work != Work::Nothing) {
                chooseCustomer(f);
                line(f, 0, QStringLiteral("G1"), QStringLiteral("2"));
            }
            if (c.work == Work::Saved) {
                // Saving asks kAskConfirm; the queued No answers it, so the bill is stored but not
                // confirmed.
                ui.queueNo();
                f.btnSave->click();
                ui.expectQuestion(kAskConfirm);
            }
            // The answers are queued before the close begins, since the questions are asked during
            // the close call.
            if (c.answer) {
                switch (*c.answer) {
                case Choice::Yes: ui.queueYes().queueNo(); break; // save, then not confirm
                case Choice::No: ui.queueNo(); break;
                case Choice::Cancel: ui.queueCancel(); break;
                }
            }
            switch (c.closing) {
            case Closing::Button: f.btnClose->click(); break;
            case Closing::WindowX: f.reject(); break; // what the window's close event calls
            case Closing::MainWindow: closedByAll = BillWindows::closeAll(); break;
            }
            // The questions must come in this order: first whether to save, then, after a Yes,
            // whether to confirm.
            if (c.answer) {
                ui.expectQuestion(ask);
                if (*c.answer == Choice::Yes)
                    ui.expectQuestion(kAskConfirm);
            }
            if (c.closing == Closing::MainWindow) {
                // closeAll reports false when the user cancels at the save question.
                EXPECT_EQ(closedByAll, c.closed);
                // the main window closes after its bills: a closed bill is not asked again
                if (c.closed)
                    EXPECT_TRUE(BillWindows::closeAll());
            }
        });
        f.AddRecord();
        // A Rejected result goes together with the bill being closed; after a Cancel the dialog is
        // left without that result.
        EXPECT_EQ(f.result() == QDialog::Rejected, c.closed);
        EXPECT_EQ(BillWindows::openCount(), 0);
        EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM BUSBILL").toInt(), c.billsSaved);
        ui.expectNothingMore();
    }
}

TEST_F(BillTyping, TheLineAndTotalsFollowTheKeysAndEscTakesThemBack)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        show(f);
        chooseCustomer(f);
        // G1 × 2 at 12.50 makes 25.00.
        line(f, 0, QStringLiteral("G1"), QStringLiteral("2"));
        click(f.grid, 0, ColQty);
        // Typing 3 over the 2 updates the line at once: 3 × 12.50 = 37.50, before the cell is
        // left.
        type(QStringLiteral("3"));
        EXPECT_EQ(cell(f, 0, ColMoney), QStringLiteral("37.50")) << "before the cell is left";
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("37.50"));
        // With the 0 the quantity reads 30: 30 × 12.50 = 375.00.
        type(QStringLiteral("0"));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("375.00"));
        // Esc drops the edit and restores quantity 2 and the total of 25.00.
        key(Qt::Key_Escape);
        EXPECT_EQ(cell(f, 0, ColQty), QStringLiteral("2"));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("25.00"));

        // an amount typed works the price back, and a refused one leaves the line
        click(f.grid, 0, ColMoney);
        type(QStringLiteral("30"));
        // An amount of 30 over quantity 2 gives 15.00 as the price.
        EXPECT_EQ(cell(f, 0, ColJkPrice), QStringLiteral("15.00"));
        key(Qt::Key_Return);
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("30.00"));
        click(f.grid, 0, ColQty);
        // A lone "-" is refused when Return commits it; quantity 2 and the total of 30.00 stay.
        type(QStringLiteral("-"));
        key(Qt::Key_Return);
        ui.expectWarning(QStringLiteral("“-”不是有效的数字，请重新输入。"));
        EXPECT_EQ(cell(f, 0, ColQty), QStringLiteral("2"));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("30.00"));
        f.hide();
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(BillTyping, EscNeverAsksAndNeverCloses)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        show(f);
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("2"));
        click(f.grid, 0, ColQty);
        // The first Esc leaves the cell edit; the second reaches the window, which must neither
        // close nor ask anything.
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        f.hide();
    });
    f.AddRecord();
    ui.expectNothingMore();
}

} // namespace
