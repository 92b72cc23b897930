// The warehouse list and dialog: adding with every refusal, the keeper from
// the employee picker, the default warehouse, editing, renaming (which moves
// every reference or nothing) and deleting only while unused.

#include "data/SysSettings.h"
#include "framework/DataGrid.h"
#include "framework/Unit_SelectEmp.h"
#include "masterdata/Unit_EditCkInfo.h"
#include "masterdata/Unit_ZlCkInfo.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so each test starts with its own scripted host and
// test database.
class Warehouses : public ::testing::Test {
protected:
    void addWarehouse(const QString& name)
    {
        // The keeper 张三 and the in-use state match what fillValid types, so a warehouse added here
        // opens for editing with 张三 and 启用.
        t.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKMAN, CKSTATE) VALUES (:n, '张三', TRUE)"),
               {{"n", name}});
    }
    // One row in every place that names a warehouse.
    void useEverywhere(const QString& name)
    {
        t.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, CKNAME) VALUES ('XS.1', :n)"), {{"n", name}});
        t.exec(QStringLiteral("INSERT INTO RKBILL (BILLCODE, CKNAME) VALUES ('RK.1', :n)"), {{"n", name}});
        t.exec(QStringLiteral("INSERT INTO PDBILL (BILLCODE, CKNAME) VALUES ('PD.1', :n)"), {{"n", name}});
        // A transfer bill names two warehouses, so the name goes into INCK on DB.1 and into OUTCK
        // on DB.2, with '别处' in the other column of each.
        t.exec(QStringLiteral("INSERT INTO DBBILL (BILLCODE, INCK, OUTCK) VALUES ('DB.1', :n, '别处')"), {{"n", name}});
        t.exec(QStringLiteral("INSERT INTO DBBILL (BILLCODE, INCK, OUTCK) VALUES ('DB.2', '别处', :n)"), {{"n", name}});
        t.exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES (:n, 'S1', 5)"), {{"n", name}});
    }
    // Where each reference points now.
    QStringList references()
    {
        QStringList out;
        // The six queries follow the six inserts of useEverywhere in the same order, so a full
        // rename is checked against QStringList(6, newName).
        for (const char* sql :
             {"SELECT CKNAME FROM BUSBILL", "SELECT CKNAME FROM RKBILL", "SELECT CKNAME FROM PDBILL",
              "SELECT INCK FROM DBBILL WHERE BILLCODE='DB.1'", "SELECT OUTCK FROM DBBILL WHERE BILLCODE='DB.2'",
              "SELECT CKNAME FROM STOCKINFO WHERE SPCODE='S1'"})
            out << t.scalar(QString::fromLatin1(sql)).toString();
        return out;
    }
    static void fillValid(TfrmEditCkInfo& d)
    {
        // The spaces around the name and the note are there to show that saving trims them: the
        // row is stored as 总仓 with the note 主仓库.
        d.edtCode->setText(QStringLiteral(" 总仓 "));
        d.edtAddr->setText(QStringLiteral("一楼"));
        d.edtMan->setText(QStringLiteral("张三"));
        d.edtPhone->setText(QStringLiteral("123"));
        d.edtNote->setText(QStringLiteral(" 主仓库 "));
        // Index 0 is the in-use state; the add test reads CKSTATE as true after saving with it.
        d.cbbState->setCurrentIndex(0);
    }
    QStringList names(const TfrmZlCkInfo& list) const
    {
        QStringList out;
        // Names come from the list's data rows rather than the grid's cells.
        for (const auto& r : list.data.rows())
            out << r[u"CKNAME"].toString();
        return out;
    }

    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(Warehouses, AddingSavesTheWarehouseAndCanMakeItTheDefault)
{
    // The spaces around the employee name show that the picker's choice is trimmed before it
    // reaches the keeper field.
    t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', ' 王库管 ', TRUE)"));
    TfrmZlCkInfo list(t.dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("仓库设置"));
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditCkInfo&>(dlg);
        EXPECT_TRUE(d.edtCode->isEnabled());
        EXPECT_TRUE(d.btnRename->isHidden());
        fillValid(d);
        // The picker opens modally from inside the dialog's button handler, so its script must be
        // queued before btnMan is clicked; E1 is the only employee, so btnSelect picks it.
        ui.queueModal([](QDialog& picker) {
            auto& p = dynamic_cast<TfrmSelectEmp&>(picker);
            p.btnSelect->click();
            return true;
        });
        d.btnMan->click();
        EXPECT_EQ(d.edtMan->text(), QStringLiteral("王库管"));
        d.chkDefault->setChecked(true);
        d.btnSave->click();
        // In add mode a save clears the form for the next record, including the default box and
        // the name field.
        ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        EXPECT_FALSE(d.chkDefault->isChecked());
        EXPECT_TRUE(d.edtCode->text().isEmpty());
        return false;
    });
    list.btnAdd->click();
    EXPECT_EQ(names(list), QStringList{QStringLiteral("总仓")});
    const fb::Row& r = list.data.row(0);
    EXPECT_EQ(r[u"CKMAN"].toString(), QStringLiteral("王库管"));
    EXPECT_EQ(r[u"CKNOTE"].toString(), QStringLiteral("主仓库"));
    EXPECT_TRUE(r[u"CKSTATE"].toBool());
    EXPECT_EQ(r[u"OPERMAN"].toString(), QStringLiteral("admin"));
    // The default warehouse changes both in the running settings and in the settings file under
    // the test folder.
    EXPECT_EQ(appContext().settings.defaultCK, QStringLiteral("总仓"));
    EXPECT_EQ(SysSettings::load(t.folder.path()).defaultCK, QStringLiteral("总仓"));
}

// The state needs no choice: a new warehouse, the first and each one after a
// save, starts in use.
TEST_F(Warehouses, ANewWarehouseStartsInUse)
{
    struct Case {
        const char* name;
        const char* state; // chosen by the user; nullptr: as preset
        bool inUse;        // stored
    };
    // The third case follows a save that chose 停用, so it checks that the state goes back to 启用
    // after each save instead of keeping the last choice.
    const Case cases[] = {{"总仓", nullptr, true}, {"分仓", "停用", false}, {"三仓", nullptr, true}};
    TfrmZlCkInfo list(t.dm);
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditCkInfo&>(dlg);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(d.cbbState->currentText(), QStringLiteral("启用"));
            d.edtCode->setText(QString::fromUtf8(c.name));
            d.edtMan->setText(QStringLiteral("张三"));
            if (c.state)
                d.cbbState->setCurrentText(QString::fromUtf8(c.state));
            d.btnSave->click();
            ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        }
        return false;
    });
    list.btnAdd->click();
    // Exactly three info messages were expected inside the dialog; any other message would fail
    // here.
    ui.expectNothingMore();
    for (const Case& c : cases)
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT CKSTATE FROM ZLCKINFO WHERE CKNAME=:n"), {{"n", QString::fromUtf8(c.name)}})
                      .toBool(),
                  c.inUse)
            << c.name;
}

TEST_F(Warehouses, EveryRefusalOfTheDialogInItsOrder)
{
    addWarehouse(QStringLiteral("总仓"));
    // Each case starts from the valid form of fillValid and breaks one rule; the last breaks
    // nothing but the name, since " 总仓 " trims to the existing 总仓 and so hits the duplicate check.
    const struct {
        const char* message;
        std::function<void(TfrmEditCkInfo&)> spoil;
    } cases[] = {
        {"仓库名称不能为空。", [](TfrmEditCkInfo& d) { d.edtCode->setText(QStringLiteral(" ")); }},
        {"仓管员不能为空。", [](TfrmEditCkInfo& d) { d.edtMan->clear(); }},
        {"请选择使用状态。", [](TfrmEditCkInfo& d) { d.cbbState->setCurrentIndex(-1); }},
        {"已存在该仓库名称，请重新输入一个。", [](TfrmEditCkInfo&) {}},
    };
    for (const auto& c : cases) {
        ui.queueModal([&](QDialog& dlg) {
            auto& d = dynamic_cast<TfrmEditCkInfo&>(dlg);
            fillValid(d);
            c.spoil(d);
            d.btnSave->click();
            ui.expectWarning(QString::fromUtf8(c.message));
            return false;
        });
        // The dialog is opened directly through AddRecord, and the script queued just above runs
        // while it is modal.
        TfrmEditCkInfo dialog(t.dm);
        dialog.AddRecord();
    }
}

TEST_F(Warehouses, EditingKeepsTheNameAndSavesTheRest)
{
    addWarehouse(QStringLiteral("总仓"));
    // Setting the running default to this warehouse is what makes the default box start checked in
    // the edit dialog.
    appContext().settings.defaultCK = QStringLiteral("总仓");
    TfrmZlCkInfo list(t.dm);
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditCkInfo&>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改记录"));
        EXPECT_FALSE(d.edtCode->isEnabled());
        EXPECT_FALSE(d.btnRename->isHidden());
        EXPECT_TRUE(d.chkDefault->isChecked());
        EXPECT_EQ(d.edtMan->text(), QStringLiteral("张三"));
        EXPECT_EQ(d.cbbState->currentText(), QStringLiteral("启用"));
        d.edtMan->setText(QStringLiteral("李四"));
        // Index 1 is the stopped state, read back below as CKSTATE false.
        d.cbbState->setCurrentIndex(1);
        d.btnSave->click();
        // In edit mode a save announces that the window will close, unlike the add mode's message
        // about continuing.
        ui.expectInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
        return true;
    });
    list.btnEdit->click();
    EXPECT_EQ(list.data.row(0)[u"CKMAN"].toString(), QStringLiteral("李四"));
    EXPECT_FALSE(list.data.row(0)[u"CKSTATE"].toBool());
}

TEST_F(Warehouses, RenamingMovesBillsTransfersStockAndTheDefault)
{
    addWarehouse(QStringLiteral("总仓"));
    addWarehouse(QStringLiteral("分仓"));
    useEverywhere(QStringLiteral("总仓"));
    appContext().settings.defaultCK = QStringLiteral("总仓");
    TfrmZlCkInfo list(t.dm);
    // The row is looked up by name so that Edit opens 总仓 whichever order the list holds its two
    // rows in.
    const int row = names(list).indexOf(QStringLiteral("总仓"));
    list.grid->setCurrentRow(row);
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditCkInfo&>(dlg);
        // queueText answers the rename prompt; a blank answer changes nothing and shows no
        // message, which expectNothingMore confirms after the dialog closes.
        ui.queueText(QStringLiteral("  "));
        d.btnRename->click(); // blank: nothing
        ui.queueText(QStringLiteral("分仓"));
        d.btnRename->click();
        // 分仓 already exists, so this rename is refused before any table is touched.
        ui.expectWarning(QStringLiteral("系统已存在该名称，请输入另一个。"));
        ui.queueText(QStringLiteral(" 新总仓 "));
        d.btnRename->click();
        // The rename itself closes the dialog as accepted and puts the trimmed new name into the
        // name field.
        ui.expectInfo(QStringLiteral("名称修改成功"));
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("新总仓"));
        EXPECT_EQ(d.result(), QDialog::Accepted);
        return true;
    });
    list.btnEdit->click();
    ui.expectNothingMore();
    EXPECT_EQ(references(), QStringList(6, QStringLiteral("新总仓")));
    // DB.1 had the old name only in INCK, so its OUTCK must stay '别处': the rename changes a column
    // only where it holds the old name.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT OUTCK FROM DBBILL WHERE BILLCODE='DB.1'")).toString(),
              QStringLiteral("别处"));
    EXPECT_TRUE(names(list).contains(QStringLiteral("新总仓")));
    EXPECT_FALSE(names(list).contains(QStringLiteral("总仓")));
    EXPECT_EQ(appContext().settings.defaultCK, QStringLiteral("新总仓"));
    // the box was checked (it was the default), so the file follows too
    EXPECT_EQ(SysSettings::load(t.folder.path()).defaultCK, QStringLiteral("新总仓"));
}

TEST_F(Warehouses, ARenameThatFailsHalfWayChangesNothing)
{
    addWarehouse(QStringLiteral("总仓"));
    useEverywhere(QStringLiteral("总仓"));
    // a stray stock row already under the new name: the stock update breaks
    // the stock key after the bills were moved
    t.exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('新仓', 'S1', 1)"));
    // The default is set to the old name so that the end of the test can show it was not moved by
    // the failed rename.
    appContext().settings.defaultCK = QStringLiteral("总仓");
    TfrmZlCkInfo list(t.dm);
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditCkInfo&>(dlg);
        ui.queueText(QStringLiteral("新仓"));
        d.btnRename->click();
        const auto m = ui.takeMessage();
        // The failure is reported as an info message whose text starts with 错误：, and the dialog
        // stays open and not accepted.
        EXPECT_TRUE(m && m->kind == MessageKind::Info && m->text.startsWith(QStringLiteral("错误：")));
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("总仓"));
        EXPECT_NE(d.result(), QDialog::Accepted);
        return false;
    });
    list.btnEdit->click();
    // Every reference, the list and the default still hold 总仓, so the bills moved before the stock
    // error were put back as well.
    EXPECT_EQ(references(), QStringList(6, QStringLiteral("总仓")));
    EXPECT_EQ(names(list), QStringList{QStringLiteral("总仓")});
    EXPECT_EQ(appContext().settings.defaultCK, QStringLiteral("总仓"));
}

TEST_F(Warehouses, AWarehouseInUseCannotBeDeleted)
{
    addWarehouse(QStringLiteral("总仓"));
    // Each use is inserted alone and its table is emptied again afterwards, so each case checks
    // one reference; DBBILL appears twice to cover both INCK and OUTCK, and the stock row counts
    // even at quantity 0.
    const struct {
        const char* table;
        const char* sql;
    } uses[] = {
        {"BUSBILL", "INSERT INTO BUSBILL (BILLCODE, CKNAME) VALUES ('XS.1', '总仓')"},
        {"RKBILL", "INSERT INTO RKBILL (BILLCODE, CKNAME) VALUES ('RK.1', '总仓')"},
        {"PDBILL", "INSERT INTO PDBILL (BILLCODE, CKNAME) VALUES ('PD.1', '总仓')"},
        {"DBBILL", "INSERT INTO DBBILL (BILLCODE, INCK, OUTCK) VALUES ('DB.1', '总仓', 'x')"},
        {"DBBILL", "INSERT INTO DBBILL (BILLCODE, INCK, OUTCK) VALUES ('DB.1', 'x', '总仓')"},
        {"STOCKINFO", "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('总仓', 'S1', 0)"}, // even at 0
    };
    TfrmZlCkInfo list(t.dm);
    for (const auto& use : uses) {
        SCOPED_TRACE(use.sql);
        t.exec(QString::fromUtf8(use.sql));
        list.btnDel->click();
        ui.expectWarning(QStringLiteral("该仓库已使用，不能删除"));
        EXPECT_EQ(names(list), QStringList{QStringLiteral("总仓")});
        // Emptying the whole table removes this case's reference before the next one; the
        // warehouse row itself stays in ZLCKINFO.
        t.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(use.table)));
    }
}

TEST_F(Warehouses, DeletingTheDefaultWarehouseClearsTheRunningDefault)
{
    addWarehouse(QStringLiteral("总仓"));
    appContext().settings.defaultCK = QStringLiteral("总仓");
    TfrmZlCkInfo list(t.dm);
    // The first question is answered No, so nothing is deleted and the default is kept; the second
    // is answered Yes.
    ui.queueNo();
    list.btnDel->click();
    ui.expectQuestion(QStringLiteral("是否真的要删除该仓库资料。"));
    EXPECT_EQ(appContext().settings.defaultCK, QStringLiteral("总仓"));
    ui.queueYes();
    list.btnDel->click();
    ui.expectQuestion(QStringLiteral("是否真的要删除该仓库资料。"));
    EXPECT_TRUE(appContext().settings.defaultCK.isEmpty());
    EXPECT_TRUE(names(list).isEmpty());

    // With the list now empty, both Edit and Delete stop with the same warning instead of opening
    // a dialog or a question.
    list.btnEdit->click();
    ui.expectWarning(QStringLiteral("当前没有仓库信息。"));
    list.btnDel->click();
    ui.expectWarning(QStringLiteral("当前没有仓库信息。"));
}

} // namespace
