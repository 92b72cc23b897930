// The employee list and dialog: the add cycle with automatic codes, every
// refusal, editing, the default handler, deleting, the department tree and
// the pinyin codes.

#include "data/SysSettings.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/Unit_ClassSelect.h"
#include "masterdata/EmployeeStore.h"
#include "masterdata/InactiveRowDelegate.h"
#include "masterdata/Unit_EditEmployee.h"
#include "masterdata/Unit_ZlEmployee.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The fixture builds a three-department tree before each test. ui and t are declared in that
// order, so both exist by the time the constructor body runs its inserts through t. Tests queue
// answers on ui before the click that needs them, then check each message it recorded.
class Employees : public ::testing::Test {
protected:
    Employees()
    {
        // 销售部 (1) with 一组 (2) below it; 仓储部 (3)
        t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '销售部')"));
        // Department 2 has parent 1, so picking department 1 in the tree later also lists
        // employees filed under 2.
        t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '一组')"));
        // Department 3 sits at the top level beside 1, so its employees never show under 1.
        t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (3, 0, '仓储部')"));
    }
    // Writes the row straight through SQL, so it skips the dialog's checks, the automatic codes
    // and the pinyin code. The sex is always '男性'. employed is bound to the boolean EMPSTATE and
    // defaults to in service.
    void addEmployee(const QString& code, const QString& name, int classId, bool employed = true)
    {
        t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSEX, EMPSTATE, CLASSID) "
                              "VALUES (:c, :n, '男性', :s, :k)"),
               {{"c", code}, {"n", name}, {"s", employed}, {"k", classId}});
    }
    // Fills every field the dialog checks except the code, which the caller sets or leaves to the
    // automatic code. Sex index 1 is stored as '女性' (see the first test). The department text
    // "2)一组" is saved as CLASSID 2. The phone's surrounding spaces are trimmed away on save.
    static void fillValid(TfrmEditEmployee& d)
    {
        d.edtName->setText(QStringLiteral("张三"));
        d.cbbSex->setCurrentIndex(1);
        d.cbbState->setCurrentIndex(0);
        d.edtClass->setText(QStringLiteral("2)一组"));
        d.dtInDate->setDate(QDate(2023, 4, 5));
        d.edtPhone->setText(QStringLiteral(" 13800000000 "));
        d.edtAddr->setText(QStringLiteral("北京"));
        d.memNote->setPlainText(QStringLiteral("老员工"));
    }
    // Reads EMPCODE from every row the list has loaded, in the list's row order, so comparisons
    // also check ordering and the current department filter.
    QStringList codes(const TfrmZlEmployee& list) const
    {
        QStringList out;
        for (const auto& r : list.dataSet().rows())
            out << r[u"EMPCODE"].toString();
        return out;
    }

    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(Employees, ANewEmployeeKeepsTheDialogOpenWithTheNextCode)
{
    // Only the list is built here; the add dialog opens modally from btnAdd, and the lambda queued
    // below runs while it is open.
    TfrmZlEmployee list(t.dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("员工资料管理"));
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditEmployee&>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("新增记录"));
        // On an empty table the first automatic code is E00001, and the code box stays disabled
        // while automatic codes are on.
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("E00001"));
        EXPECT_FALSE(d.edtCode->isEnabled());
        EXPECT_TRUE(d.chkAutoCode->isChecked());
        fillValid(d);
        // the department through its picker
        ui.queueModal([](QDialog& picker) {
            auto& c = dynamic_cast<TfrmClassSelect&>(picker);
            c.tvClass->setCurrentItem(c.tvClass->itemOf(2));
            c.btnSelect->click();
            return true;
        });
        d.btnClass->click();
        EXPECT_EQ(d.edtClass->text(), QStringLiteral("2)一组"));
        // The pinyin code already follows the name 张三 that fillValid set, before any save.
        EXPECT_EQ(d.edtIMCode->text(), QStringLiteral("ZS"));
        // A save in add mode keeps the dialog open: it shows the next code E00002, clears the name
        // and stays in otAdd.
        d.btnSave->click();
        ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("E00002"));
        EXPECT_TRUE(d.edtName->text().isEmpty());
        EXPECT_EQ(d.FOpt, TOpType::otAdd);
        // Even though this handler returns false, the row saved above shows in the list
        // afterwards, as checked below.
        return false;
    });
    list.btnAdd->click();
    // Only the single information message was shown; no warning or question followed.
    ui.expectNothingMore();

    EXPECT_EQ(codes(list), QStringList{QStringLiteral("E00001")}); // the list shows the new employee
    const fb::Row& r = list.dataSet().row(0);
    EXPECT_EQ(r[u"EMPNAME"].toString(), QStringLiteral("张三"));
    EXPECT_EQ(r[u"EMPSEX"].toString(), QStringLiteral("女性"));
    EXPECT_TRUE(r[u"EMPSTATE"].toBool());
    EXPECT_EQ(r[u"EMPINDATE"].toDate(), QDate(2023, 4, 5));
    EXPECT_EQ(r[u"EMPPHONE"].toString(), QStringLiteral("13800000000"));
    EXPECT_EQ(r[u"EMPNOTE"].toString(), QStringLiteral("老员工"));
    EXPECT_EQ(r[u"CLASSID"].toInt(), 2);
    EXPECT_EQ(r[u"IMCODE"].toString(), QStringLiteral("ZS"));
    // The operator name and the input time are filled in by the save and are never typed in the
    // dialog; on a new row INPUTDATE and LASTDATE carry the same value.
    EXPECT_EQ(r[u"OPERMAN"].toString(), QStringLiteral("admin"));
    EXPECT_FALSE(r[u"INPUTDATE"].toString().isEmpty());
    EXPECT_EQ(r[u"INPUTDATE"].toString(), r[u"LASTDATE"].toString());
}

TEST_F(Employees, EveryRefusalOfTheDialogInItsOrder)
{
    // E9 already exists, so the last case can run into a duplicate code.
    addEmployee(QStringLiteral("E9"), QStringLiteral("老王"), 1);
    // With automatic codes off the code box is enabled and starts empty, so each case can type or
    // spoil the code itself.
    appContext().settings.autoEmpCode = 0;
    // Every other field is valid, so each case breaks exactly one field and the dialog shows only
    // that field's message. The duplicate case types " E9 ", which is trimmed before it is
    // compared with the stored E9.
    const struct {
        const char* message;
        std::function<void(TfrmEditEmployee&)> spoil;
    } cases[] = {
        {"工号不能为空。", [](TfrmEditEmployee& d) { d.edtCode->setText(QStringLiteral("  ")); }},
        {"姓名不能为空。", [](TfrmEditEmployee& d) { d.edtName->clear(); }},
        {"请选择性别。", [](TfrmEditEmployee& d) { d.cbbSex->setCurrentIndex(-1); }},
        {"请选择所属分类。", [](TfrmEditEmployee& d) { d.edtClass->clear(); }},
        {"请选择职员状态。", [](TfrmEditEmployee& d) { d.cbbState->setCurrentIndex(-1); }},
        {"系统已存在相同的工号。", [](TfrmEditEmployee& d) { d.edtCode->setText(QStringLiteral(" E9 ")); }},
    };
    // Every case runs in a fresh dialog opened through AddRecord, so nothing carries over from the
    // case before.
    for (const auto& c : cases) {
        ui.queueModal([&](QDialog& dlg) {
            auto& d = dynamic_cast<TfrmEditEmployee&>(dlg);
            EXPECT_TRUE(d.edtCode->isEnabled()); // no automatic code
            EXPECT_TRUE(d.edtCode->text().isEmpty());
            d.edtCode->setText(QStringLiteral("E1"));
            fillValid(d);
            c.spoil(d);
            d.btnSave->click();
            ui.expectWarning(QString::fromUtf8(c.message));
            return false;
        });
        TfrmEditEmployee dialog(t.dm);
        dialog.AddRecord();
    }
    // Only the E9 written by addEmployee remains, so no refused save wrote a row.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLEMPLOYEE")).toInt(), 1);
}

TEST_F(Employees, TheAutomaticCodeBoxIsASettingOfItsOwn)
{
    // Unchecking the box writes autoEmpCode both to the running settings and to the settings file
    // in the test folder. Checking it again writes 1 and fetches a fresh code.
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditEmployee&>(dlg);
        d.chkAutoCode->click(); // off
        EXPECT_TRUE(d.edtCode->isEnabled());
        EXPECT_TRUE(d.edtCode->text().isEmpty());
        EXPECT_EQ(appContext().settings.autoEmpCode, 0);
        EXPECT_EQ(SysSettings::load(t.folder.path()).autoEmpCode, 0);
        d.chkAutoCode->click(); // on again
        EXPECT_FALSE(d.edtCode->isEnabled());
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("E00001"));
        EXPECT_EQ(SysSettings::load(t.folder.path()).autoEmpCode, 1);

        // the code saved is the next free one at the moment of saving
        t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES ('E00001', '别人')"));
        fillValid(d);
        d.btnSave->click();
        ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("E00003"));
        return false;
    });
    TfrmEditEmployee dialog(t.dm);
    dialog.AddRecord();
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT EMPNAME FROM ZLEMPLOYEE WHERE EMPCODE='E00002'")).toString(),
              QStringLiteral("张三"));
}

TEST_F(Employees, TheDefaultHandlerBoxSetsTheSettingAndTheRunningValue)
{
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditEmployee&>(dlg);
        fillValid(d);
        // The padded name is trimmed before it becomes the default handler: " 李四 " is stored as
        // "李四".
        d.edtName->setText(QStringLiteral(" 李四 "));
        d.chkDefault->setChecked(true);
        d.btnSave->click();
        ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        // After the save the box is cleared, so the next employee is not also made the default.
        EXPECT_FALSE(d.chkDefault->isChecked());
        return false;
    });
    TfrmEditEmployee dialog(t.dm);
    dialog.AddRecord();
    EXPECT_EQ(appContext().settings.defaultEmp, QStringLiteral("李四"));
    EXPECT_EQ(SysSettings::load(t.folder.path()).defaultEmp, QStringLiteral("李四"));
}

TEST_F(Employees, EditingLoadsTheRowAllowsANewCodeButNotATakenOne)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), 2);
    addEmployee(QStringLiteral("E2"), QStringLiteral("李四"), 3, false);
    // The default is 张三, so editing 张三's row opens with the default box checked.
    appContext().settings.defaultEmp = QStringLiteral("张三");
    TfrmZlEmployee list(t.dm);
    // Row 0 is E1, since the list shows E1 before E2.
    list.grid->setCurrentRow(0);
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditEmployee&>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改记录"));
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("E1"));
        EXPECT_TRUE(d.edtCode->isEnabled());
        // While editing the code can be typed, but the automatic code box is locked.
        EXPECT_FALSE(d.chkAutoCode->isEnabled());
        EXPECT_TRUE(d.chkDefault->isChecked());
        EXPECT_EQ(d.edtClass->text(), QStringLiteral("2)一组"));
        EXPECT_EQ(d.cbbSex->currentText(), QStringLiteral("男性"));
        EXPECT_EQ(d.cbbState->currentText(), QStringLiteral("在职"));
        d.chkDefault->setChecked(false);
        d.edtCode->setText(QStringLiteral("E2"));
        d.btnSave->click();
        // The duplicate warning in edit mode has its own text, different from the one the add
        // dialog shows.
        ui.expectWarning(QStringLiteral("系统已存在相同工号，请重新输入。"));
        d.edtCode->setText(QStringLiteral("E7"));
        // Index 1 is the not-employed state; the row is later read back with EMPSTATE false.
        d.cbbState->setCurrentIndex(1);
        d.btnSave->click();
        ui.expectInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
        return true;
    });
    list.btnEdit->click();
    // The edited row replaced E1 instead of adding a row; the list reloads and E2 now comes before
    // E7.
    EXPECT_EQ(codes(list), (QStringList{QStringLiteral("E2"), QStringLiteral("E7")}));
    EXPECT_FALSE(t.scalar(QStringLiteral("SELECT EMPSTATE FROM ZLEMPLOYEE WHERE EMPCODE='E7'")).toBool());
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLEMPLOYEE")).toInt(), 2);
    EXPECT_EQ(appContext().settings.defaultEmp, QStringLiteral("张三")); // the box was unchecked

    // the state decides the colour of the row
    EXPECT_TRUE(list.rowStyle->isInactive(0));
    EXPECT_TRUE(list.rowStyle->isInactive(1));
    addEmployee(QStringLiteral("E3"), QStringLiteral("王五"), 3);
    list.RefreshRecord(QString());
    // After the reload the rows are E2, E3 and E7, so row 1 is the employed E3 and is no longer
    // drawn as inactive.
    EXPECT_FALSE(list.rowStyle->isInactive(1));
}

// Sheets imported with the spelling "男姓" / "女姓" show the sex in the
// dialog and save in the dialog's spelling without choosing it again.
TEST_F(Employees, BothSpellingsOfTheSexAreReadAndOneIsStored)
{
    struct Case {
        const char* stored;
        const char* shown; // and stored after the save
    };
    // Each case gives the value stored and the value shown and saved. The padded " 女性 " is
    // trimmed, and a value already in the dialog's spelling stays as it is.
    const Case cases[] = {{"男姓", "男性"}, {"女姓", "女性"}, {" 女性 ", "女性"}, {"男性", "男性"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The table is emptied every round, so E1 is the only row and row 0 is the employee just
        // written.
        t.exec(QStringLiteral("DELETE FROM ZLEMPLOYEE"));
        t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSEX, EMPSTATE, CLASSID) "
                              "VALUES ('E1', '张三', :s, TRUE, 2)"),
               {{"s", QString::fromUtf8(c.stored)}});
        TfrmZlEmployee list(t.dm);
        list.grid->setCurrentRow(0);
        ui.queueModal([&](QDialog& dlg) {
            auto& d = dynamic_cast<TfrmEditEmployee&>(dlg);
            EXPECT_EQ(d.cbbSex->currentText(), QString::fromUtf8(c.shown));
            // The sex is never chosen again; the save writes whatever the dialog read from the
            // stored spelling.
            d.btnSave->click();
            ui.expectInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
            return true;
        });
        list.btnEdit->click();
        ui.expectNothingMore();
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT EMPSEX FROM ZLEMPLOYEE")).toString(), QString::fromUtf8(c.shown));
    }
    // the store writes the one spelling whoever calls it
    EmployeeRecord r;
    r.code = QStringLiteral("E9");
    r.name = QStringLiteral("李四");
    r.sex = QStringLiteral("女姓");
    r.inDate = QDate(2024, 1, 1);
    // The arguments after the record are the operator name and the time written into the row. The
    // record's sex "女姓" still comes back as "女性".
    ASSERT_TRUE(EmployeeStore::insert(t.dm.db(), r, QStringLiteral("admin"), QStringLiteral("2024-01-01 00:00:00")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT EMPSEX FROM ZLEMPLOYEE WHERE EMPCODE='E9'")).toString(),
              QStringLiteral("女性"));
}

TEST_F(Employees, TheDialogTakesTheListsColumnTitles)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), 2);
    TfrmZlEmployee list(t.dm);
    // Only the name column's title is changed, so the dialog's name label follows it while the
    // code label keeps its default "工号".
    list.grid->setColumnTitle(list.grid->columnIndex(u"EMPNAME"), QStringLiteral("员工姓名"));
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditEmployee&>(dlg);
        EXPECT_EQ(d.lblCode->text(), QStringLiteral("工号"));
        EXPECT_EQ(d.findChild<QFormLayout*>()->labelForField(d.edtName)->property("text").toString(),
                  QStringLiteral("员工姓名"));
        return false;
    });
    list.btnEdit->click();
}

TEST_F(Employees, EmptyListsRefuseEditDeleteAndPinyin)
{
    TfrmZlEmployee list(t.dm);
    list.btnEdit->click();
    // Edit and delete share one warning text, while the pinyin action uses its own wording (职员
    // rather than 员工).
    ui.expectWarning(QStringLiteral("当前没有员工记录。"));
    list.btnDel->click();
    ui.expectWarning(QStringLiteral("当前没有员工记录。"));
    list.actPinyin->trigger();
    ui.expectWarning(QStringLiteral("当前没有职员记录。"));
}

TEST_F(Employees, AnEmployeeNamedByBillsCanBeDeleted)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), 1);
    // A bill names 张三 as its handler, yet the delete below goes ahead once it is confirmed.
    t.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLMAN, BILLTYPE) VALUES ('XS.1', '张三', 'XS')"));
    TfrmZlEmployee list(t.dm);
    // The answer is queued before the click, which raises the confirmation; answering No keeps the
    // row.
    ui.queueNo();
    list.btnDel->click();
    ui.expectQuestion(QStringLiteral("是否真的要删除该员工资料。"));
    EXPECT_EQ(codes(list).size(), 1);
    ui.queueYes();
    list.btnDel->click();
    ui.expectQuestion(QStringLiteral("是否真的要删除该员工资料。"));
    EXPECT_TRUE(codes(list).isEmpty());
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLEMPLOYEE")).toInt(), 0);
}

TEST_F(Employees, TheDepartmentTreeListsADepartmentWithThoseBelowIt)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("甲"), 1);
    addEmployee(QStringLiteral("E2"), QStringLiteral("乙"), 2);
    addEmployee(QStringLiteral("E3"), QStringLiteral("丙"), 3);
    TfrmZlEmployee list(t.dm);
    EXPECT_EQ(codes(list).size(), 3);
    // Department 1 shows its own E1 and also E2 from department 2 below it.
    list.tvClass->setCurrentItem(list.tvClass->itemOf(1));
    EXPECT_EQ(codes(list), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
    list.tvClass->setCurrentItem(list.tvClass->itemOf(3));
    EXPECT_EQ(codes(list), QStringList{QStringLiteral("E3")});
    // The root item removes the department filter, so all three rows show again.
    list.tvClass->setCurrentItem(list.tvClass->rootItem());
    EXPECT_EQ(codes(list).size(), 3);

    // a department added elsewhere shows after "刷新类别"
    t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (4, 3, '二组')"));
    // The first action of the tree's menu reloads the tree, so department 4, written straight to
    // the table, now has an item.
    list.treeMenu->actions().first()->trigger();
    EXPECT_NE(list.tvClass->itemOf(4), nullptr);

    // keyword search on the search fields
    list.cbbField->setCurrentIndex(1);
    EXPECT_EQ(list.cbbField->currentText(), QStringLiteral("姓名"));
    list.edtKey->setText(QStringLiteral("乙"));
    list.btnSearch->click();
    EXPECT_EQ(codes(list), QStringList{QStringLiteral("E2")});
}

// The state is a BOOLEAN column: it is searched by the words the list shows.
TEST_F(Employees, SearchingByStateTakesTheWordsTheListShows)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("甲"), 1);
    addEmployee(QStringLiteral("E2"), QStringLiteral("乙"), 2, false);
    addEmployee(QStringLiteral("E3"), QStringLiteral("丙"), 3);
    TfrmZlEmployee list(t.dm);
    // findText returns -1 when the field is missing, which is why the ASSERT below stops the test
    // before any case runs.
    list.cbbField->setCurrentIndex(list.cbbField->findText(QStringLiteral("职员状态")));
    ASSERT_GE(list.cbbField->currentIndex(), 0);
    struct Case {
        const char* key;
        bool exact;
        QStringList codes;
        bool refused = false;
    };
    // The exact words 在职 and 离职 each pick their rows. A partial 离 matches only 离职, and 职 matches
    // both words, so all three rows show. An exact 职 matches neither word: it is refused with a
    // warning, and the list keeps the three rows of the case before.
    const Case cases[] = {
        {"在职", true, {"E1", "E3"}},
        {"离职", true, {"E2"}},
        {"离", false, {"E2"}},
        {"职", false, {"E1", "E2", "E3"}},
        {"职", true, {"E1", "E2", "E3"}, true}, // the list stays as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        list.chkExact->setChecked(c.exact);
        list.edtKey->setText(QString::fromUtf8(c.key));
        list.btnSearch->click();
        if (c.refused)
            ui.expectWarning(QStringLiteral("请输入“在职”或“离职”。"));
        ui.expectNothingMore();
        EXPECT_EQ(codes(list), c.codes);
    }
}

TEST_F(Employees, PinyinCodesAreWrittenForTheLoadedRows)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), 1);
    addEmployee(QStringLiteral("E2"), QStringLiteral("李四"), 1);
    TfrmZlEmployee list(t.dm);
    // The codes go to the table for the rows the list had loaded; 李四 gets LS. The message says the
    // list shows them only after a refresh.
    list.actPinyin->trigger();
    ui.expectInfo(QStringLiteral("生成拼音简码成功。刷新数据后可看到效果"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT IMCODE FROM ZLEMPLOYEE WHERE EMPCODE='E2'")).toString(),
              QStringLiteral("LS"));
}

TEST_F(Employees, ImportStaysDisabledUntilTheImportScreenIsThere)
{
    {
        // Built in its own block with no import screen set, so the import button shows but stays
        // disabled; this list is destroyed before the screen is set.
        TfrmZlEmployee list(t.dm);
        EXPECT_EQ(list.btnPrint->text(), QStringLiteral("导入"));
        EXPECT_FALSE(list.btnPrint->isHidden());
        EXPECT_FALSE(list.btnPrint->isEnabled());
    }
    int opened = 0;
    // importScreen is static and is read when a list is built, so only the list built after this
    // line enables its button.
    TfrmZlEmployee::importScreen = [&](Tdm&, QWidget*) {
        ++opened;
        addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), 1);
    };
    TfrmZlEmployee list(t.dm);
    EXPECT_TRUE(list.btnPrint->isEnabled());
    list.btnPrint->click();
    // The static is reset so that lists in later tests start without an import screen again.
    TfrmZlEmployee::importScreen = nullptr;
    EXPECT_EQ(opened, 1);
    // The screen wrote E1 while the list was open, and the list reloaded after the screen
    // returned.
    EXPECT_EQ(codes(list), QStringList{QStringLiteral("E1")}); // reloaded after the import
}

} // namespace
