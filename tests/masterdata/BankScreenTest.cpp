// The settlement-account list and dialog: the current balance, every
// refusal, the code change (which moves every money bill or nothing) and
// deleting only while unused.

#include "data/fb/Statement.h"
#include "framework/DataGrid.h"
#include "masterdata/Unit_EditBank.h"
#include "masterdata/Unit_ZlBank.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Shares one scripted host, whose queued answers act for the user at each dialog and message box,
// and one test data module that both the screens and the direct SQL checks read.
class Accounts : public ::testing::Test {
protected:
    // Inserts an in-use account straight into ZLBANK. BANKMONEY holds what money bills have
    // already moved, so the list's current balance is INITMONEY plus BANKMONEY: init 10 with moved
    // -2.5 shows 7.50.
    void addAccount(const QString& code, const QString& init, const QString& moved = QStringLiteral("0"))
    {
        t.exec(QStringLiteral("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) "
                              "VALUES (:c, '现金', TRUE, :i, :m)"),
               {{"c", code}, {"i", Decimal::parse(init)}, {"m", Decimal::parse(moved)}});
    }
    // Looks the column up by field name, so the checks do not depend on the grid's column order.
    static QString cell(const TfrmZlBank& list, int row, QStringView field)
    {
        return list.grid->cellText(row, list.grid->columnIndex(field));
    }
    // Leaves every field valid, so each test spoils only what it checks. The spaces around code
    // and name must be trimmed, as the stored 001 and name later show.
    static void fillValid(TfrmEditBank& d)
    {
        d.edtCode->setText(QStringLiteral(" 001 "));
        d.edtName->setText(QStringLiteral(" 现金 "));
        d.edtInitMoney->setText(QStringLiteral("100"));
        d.edtNote->setText(QStringLiteral("柜台"));
        d.cbbState->setCurrentIndex(0);
    }

    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(Accounts, TheCurrentBalanceFollowsTheOpeningBalance)
{
    TfrmZlBank list(t.dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("结算帐户管理"));
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditBank&>(dlg);
        // A new account has no stored code to change yet, so the code-change button stays hidden.
        EXPECT_TRUE(d.btnChangeCode->isHidden());
        fillValid(d);
        d.btnSave->click();
        ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        return false;
    });
    list.btnAdd->click();
    ASSERT_EQ(list.data.rowCount(), 1);
    EXPECT_EQ(cell(list, 0, u"BANKCODE"), QStringLiteral("001"));
    EXPECT_EQ(cell(list, 0, u"INITMONEY"), QStringLiteral("100.00"));
    // The grid shows 100.00 although the stored BANKMONEY is 0, because the shown current balance
    // is opening balance plus money moved.
    EXPECT_EQ(cell(list, 0, u"BANKMONEY"), QStringLiteral("100.00"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT BANKMONEY FROM ZLBANK")).toDecimal(), Decimal());
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT BANKNAME FROM ZLBANK")).toString(), QStringLiteral("现金"));

    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditBank&>(dlg);
        // When editing, the code field is locked and the code changes only through the code-change
        // button.
        EXPECT_FALSE(d.edtCode->isEnabled());
        EXPECT_FALSE(d.btnChangeCode->isHidden());
        EXPECT_EQ(d.edtInitMoney->text(), QStringLiteral("100.00"));
        d.edtInitMoney->setText(QStringLiteral("150.005")); // rounded half away to the money format
        d.btnSave->click();
        ui.expectInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
        return true;
    });
    list.btnEdit->click();
    // 150.005 becomes 150.01, and the current balance follows the new opening balance.
    EXPECT_EQ(cell(list, 0, u"INITMONEY"), QStringLiteral("150.01"));
    EXPECT_EQ(cell(list, 0, u"BANKMONEY"), QStringLiteral("150.01"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT INITMONEY FROM ZLBANK")).toDecimal(), Decimal::parse(u"150.01"));

    // movements of the money bills add to it; the footer totals the page
    addAccount(QStringLiteral("002"), QStringLiteral("10"), QStringLiteral("-2.5"));
    // The refresh picks up the row inserted directly into the table.
    list.btnRefresh->click();
    EXPECT_EQ(cell(list, 1, u"BANKMONEY"), QStringLiteral("7.50"));
    // Footer: current 150.01 + 7.50 = 157.51 and opening 150.01 + 10 = 160.01.
    EXPECT_EQ(list.grid->footerText(list.grid->columnIndex(u"BANKMONEY")), QStringLiteral("157.51"));
    EXPECT_EQ(list.grid->footerText(list.grid->columnIndex(u"INITMONEY")), QStringLiteral("160.01"));
}

// As with warehouses: a new account, the first and each one after a save,
// starts in use, so the first save needs no choice of state.
TEST_F(Accounts, ANewAccountStartsInUse)
{
    struct Case {
        const char* code;
        const char* state; // chosen by the user; nullptr: as preset
        bool inUse;        // stored
    };
    // Only the middle entry chooses the stopped state. The third shows that the preset returns to
    // in use after a stopped save.
    const Case cases[] = {{"001", nullptr, true}, {"002", "停用", false}, {"003", nullptr, true}};
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditBank&>(dlg);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            // Checked before every entry, not only the first.
            EXPECT_EQ(d.cbbState->currentText(), QStringLiteral("启用"));
            d.edtCode->setText(QString::fromLatin1(c.code));
            d.edtName->setText(QStringLiteral("现金"));
            if (c.state)
                d.cbbState->setCurrentText(QString::fromUtf8(c.state));
            d.btnSave->click();
            ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        }
        return false;
    });
    TfrmEditBank dialog(t.dm);
    dialog.AddRecord();
    // The three saves show exactly the three queued info messages.
    ui.expectNothingMore();
    for (const Case& c : cases)
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT BANKSTATE FROM ZLBANK WHERE BANKCODE=:c"),
                           {{"c", QString::fromLatin1(c.code)}})
                      .toBool(),
                  c.inUse)
            << c.code;
}

TEST_F(Accounts, EveryRefusalOfTheDialogInItsOrder)
{
    // Holds code 001. The last case spoils nothing and still collides with it, because the padded
    // " 001 " is trimmed before the duplicate check.
    addAccount(QStringLiteral("001"), QStringLiteral("0"));
    const struct {
        const char* message;
        std::function<void(TfrmEditBank&)> spoil;
    } cases[] = {
        {"帐户编码不能为空。", [](TfrmEditBank& d) { d.edtCode->clear(); }},
        {"帐户名称不能为空。", [](TfrmEditBank& d) { d.edtName->setText(QStringLiteral("  ")); }},
        {"请选择使用状态。", [](TfrmEditBank& d) { d.cbbState->setCurrentIndex(-1); }},
        {"已存在该结算帐户编码，请重新输入一个。", [](TfrmEditBank&) {}},
    };
    for (const auto& c : cases) {
        // The callback holds `c` by reference. That works because AddRecord below runs it within
        // this same loop pass.
        ui.queueModal([&](QDialog& dlg) {
            auto& d = dynamic_cast<TfrmEditBank&>(dlg);
            fillValid(d);
            // Each case spoils one field of an otherwise valid form, so exactly one warning is
            // expected.
            c.spoil(d);
            d.btnSave->click();
            ui.expectWarning(QString::fromUtf8(c.message));
            return false;
        });
        // A fresh dialog per case, so no entry from an earlier case carries over.
        TfrmEditBank dialog(t.dm);
        dialog.AddRecord();
    }

    // a blank opening balance is 0; one that is no number is refused
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditBank&>(dlg);
        fillValid(d);
        d.edtCode->setText(QStringLiteral("002"));
        d.edtInitMoney->setText(QStringLiteral("1.2.3"));
        d.btnSave->click();
        const auto m = ui.takeMessage();
        // Only the prefix is checked for an opening balance that does not parse as a number.
        EXPECT_TRUE(m && m->kind == MessageKind::Warning && m->text.startsWith(QStringLiteral("提示：")));
        // Clearing the field lets the same entry save, and a blank balance is stored as zero.
        d.edtInitMoney->clear();
        d.btnSave->click();
        ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        return false;
    });
    TfrmEditBank dialog(t.dm);
    dialog.AddRecord();
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT INITMONEY FROM ZLBANK WHERE BANKCODE='002'")).toDecimal(), Decimal());
}

TEST_F(Accounts, ChangingTheCodeMovesEveryMoneyBill)
{
    // The opening balance 5 on 001 must survive the code change.
    addAccount(QStringLiteral("001"), QStringLiteral("5"));
    addAccount(QStringLiteral("002"), QStringLiteral("0"));
    // One bill in each of the three money tables points at 001.
    t.exec(QStringLiteral("INSERT INTO YSYFMONEY (BILLCODE, BANKCODE) VALUES ('YS.1', '001')"));
    t.exec(QStringLiteral("INSERT INTO SZBILL (BILLCODE, BANKCODE) VALUES ('SZ.1', '001')"));
    t.exec(QStringLiteral("INSERT INTO SKFKBILL (BILLCODE, BANKCODE) VALUES ('SK.1', '001')"));
    TfrmZlBank list(t.dm);
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditBank&>(dlg);
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("001"));
        // A cancelled prompt changes nothing and shows no message.
        ui.queueCancel();
        d.btnChangeCode->click(); // nothing
        ui.queueText(QStringLiteral("002"));
        d.btnChangeCode->click();
        // 002 already exists, so the change is refused.
        ui.expectWarning(QStringLiteral("系统已存在该编码，请输入另一个。"));
        // Padded to show that the new code is trimmed before it is checked and stored.
        ui.queueText(QStringLiteral(" 101 "));
        d.btnChangeCode->click();
        ui.expectInfo(QStringLiteral("编码修改成功，刷新资料窗口将会看到已修改的编码。"));
        // The dialog shows the new code at once, without reopening.
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("101"));
        return true;
    });
    list.btnEdit->click();
    ui.expectNothingMore();
    // Every money table now points at 101.
    for (const char* table : {"YSYFMONEY", "SZBILL", "SKFKBILL"})
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT BANKCODE FROM %1").arg(QLatin1String(table))).toString(),
                  QStringLiteral("101"))
            << table;
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT INITMONEY FROM ZLBANK WHERE BANKCODE='101'")).toDecimal(),
              Decimal::parse(u"5"));
    // Sorted so the check ignores the list's row order.
    QStringList shown{cell(list, 0, u"BANKCODE"), cell(list, 1, u"BANKCODE")};
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("002"), QStringLiteral("101")}));
}

TEST_F(Accounts, ACodeChangeThatFailsHalfWayChangesNothing)
{
    addAccount(QStringLiteral("001"), QStringLiteral("0"));
    t.exec(QStringLiteral("INSERT INTO YSYFMONEY (BILLCODE, BANKCODE) VALUES ('YS.1', '001')"));
    t.exec(QStringLiteral("INSERT INTO SKFKBILL (BILLCODE, BANKCODE) VALUES ('SK.1', '001')"));
    TfrmZlBank list(t.dm);
    // Another workstation changes the account and commits while the code
    // change waits for its row: the bills were already moved, the account
    // row then conflicts.
    fb::Database other = t.folder.openAccountSet();
    // This uncommitted update locks row 001 until the thread commits it.
    fb::Transaction busy(other);
    fb::execute(busy, QStringLiteral("UPDATE ZLBANK SET BANKNAME='银行' WHERE BANKCODE='001'"));
    std::thread committer([&] {
        // The delay lets the code change move the bills and then wait on the locked account row
        // before the commit makes it conflict.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        busy.commit();
    });
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditBank&>(dlg);
        ui.queueText(QStringLiteral("101"));
        d.btnChangeCode->click();
        const auto m = ui.takeMessage();
        // The failure reaches the user as an info message with the error prefix, and the code
        // field keeps 001.
        EXPECT_TRUE(m && m->kind == MessageKind::Info && m->text.startsWith(QStringLiteral("错误：")));
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("001"));
        return false;
    });
    list.btnEdit->click();
    // Joined before the checks so the other transaction has ended.
    committer.join();
    // Both bill tables still hold 001: the bills moved before the conflict were undone together
    // with the account row.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT BANKCODE FROM YSYFMONEY")).toString(), QStringLiteral("001"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT BANKCODE FROM SKFKBILL")).toString(), QStringLiteral("001"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT BANKCODE FROM ZLBANK")).toString(), QStringLiteral("001"));
}

TEST_F(Accounts, AnAccountInUseCannotBeDeleted)
{
    addAccount(QStringLiteral("001"), QStringLiteral("0"));
    TfrmZlBank list(t.dm);
    // One table at a time: insert a referring row, see the delete refused, then remove the row so
    // the next table is tested alone.
    for (const char* table : {"YSYFMONEY", "SZBILL", "SKFKBILL"}) {
        SCOPED_TRACE(table);
        t.exec(QStringLiteral("INSERT INTO %1 (BILLCODE, BANKCODE) VALUES ('B.1', '001')").arg(QLatin1String(table)));
        // The list is not refreshed, so the refusal comes from the bill tables as they are at
        // delete time.
        list.btnDel->click();
        ui.expectWarning(QStringLiteral("本帐户已经在单据中使用，不能删除。"));
        t.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    // With no bill left, the confirmation is answered yes.
    ui.queueYes();
    list.btnDel->click();
    ui.expectQuestion(QStringLiteral("是否真的要删除该结算帐户资料。"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLBANK")).toInt(), 0);
    // The row leaves both the table and the list.
    EXPECT_EQ(list.data.rowCount(), 0);

    // On an empty list, edit and delete each warn instead of acting.
    list.btnEdit->click();
    ui.expectWarning(QStringLiteral("当前没有结算帐户信息。"));
    list.btnDel->click();
    ui.expectWarning(QStringLiteral("当前没有结算帐户信息。"));
}

} // namespace
