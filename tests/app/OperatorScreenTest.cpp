// The operator screen: the list, the rights tree, who may change whom, and
// what saving rights and deleting operators store.

#include "OperatorFixture.h"
#include "app/AdminScreens.h"
#include "app/UnitMain.h"
#include "app/Unit_EditUser.h"
#include "app/Unit_UserManager.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/ScreenRegistry.h"
#include "framework/Unit_SelectEmp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

using namespace admin_test;

namespace {

class OperatorScreen : public OperatorTest {
protected:
    // Returns an owning pointer so each screen is destroyed at the end of its test or loop pass.
    std::unique_ptr<TfrmUserManager> open()
    {
        auto screen = std::make_unique<TfrmUserManager>(t.dm);
        screen->show();
        return screen;
    }

    static void select(TfrmUserManager& s, const QString& code)
    {
        // rowOf gives a negative row when the code is not listed. The ASSERT only returns from
        // this helper, so the calling test goes on.
        const int row = s.rowOf(code);
        ASSERT_GE(row, 0) << code.toStdString();
        s.grid->setCurrentRow(row);
    }

    static std::vector<QTreeWidgetItem*> nodes(TfrmUserManager& s)
    {
        std::vector<QTreeWidgetItem*> out;
        // The iterator visits the whole tree depth-first, parents before their children, so nested
        // nodes are included.
        for (QTreeWidgetItemIterator it(s.tvRights); *it; ++it)
            out.push_back(*it);
        return out;
    }

    // Ticks by MAINKEY as the tree shows them.
    static QMap<int, int> ticks(TfrmUserManager& s)
    {
        QMap<int, int> out;
        for (QTreeWidgetItem* n : nodes(s))
            out.insert(n->data(0, Qt::UserRole).toInt(), n->checkState(0) == Qt::Checked ? 1 : 0);
        return out;
    }

    // Finds the MAINKEY of an English module name in the catalogue. An unknown name records a
    // failure and returns -1 instead of aborting the test.
    static int keyOf(const char* enName)
    {
        for (const auto& m : ModuleCatalogue::all())
            if (m.enName == QLatin1String(enName))
                return m.mainKey;
        ADD_FAILURE() << enName;
        return -1;
    }

    // Gives operator `code` every right but the named ones.
    void allowAllBut(const QString& code, const QStringList& denied)
    {
        // Every row is allowed first, and then the named modules are denied by MODULEENNAME.
        t.exec("UPDATE ZLUSERMODULE SET CANPOP=1 WHERE USERCODE=:c", {{"c", code}});
        for (const QString& name : denied)
            t.exec("UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE=:c AND MODULEENNAME=:n",
                   {{"c", code}, {"n", name}});
    }

    // A right whose parent module is gone: it has no place in the tree.
    void addOrphan(const QString& code)
    {
        // MAINKEY 99999 under UPKEY 88888 matches no catalogue entry, so the screen builds no node
        // for it. Its CANPOP of 1 shows whether a save touches it.
        t.exec("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
               "VALUES (:c, 99999, 88888, 'btnGone', '孤立', 2, 1)",
               {{"c", code}});
    }
};

TEST_F(OperatorScreen, ListsOperatorsAndTheRightsTreeOfTheCurrentRow)
{
    const int salesKey = keyOf("mmSXCH");
    // Allows only the mmSXCH node and its btnConfir child for E1, so the tree has exactly two
    // checked nodes.
    t.exec("UPDATE ZLUSERMODULE SET CANPOP=1 WHERE USERCODE='E1' AND (MAINKEY=:k OR (UPKEY=:k AND "
           "MODULEENNAME='btnConfir'))",
           {{"k", salesKey}});
    addOrphan("E1");
    auto s = open();
    EXPECT_EQ(s->windowTitle(), "操作员权限管理");
    const std::vector<std::pair<QPushButton*, const char*>> toolbar = {
        {s->btnAdd, "      新建      "}, {s->btnEdit, "修改"},      {s->btnDel, "删除"},      {s->btnRefresh, "刷新"},
        {s->btnSaveRights, "保存权限"},  {s->btnSelectAll, "全选"}, {s->btnClearAll, "全清"}, {s->btnExit, "退出"}};
    for (const auto& [button, text] : toolbar)
        EXPECT_EQ(button->text(), QString::fromUtf8(text));
    EXPECT_EQ(s->rbExpand->text(), "全部展开");
    EXPECT_EQ(s->rbCollapse->text(), "全部收缩");
    ASSERT_EQ(s->grid->columnCount(), 4);
    const QStringList titles = {"操作员编码", "操作员名称", "状态", "描述说明"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->grid->columnTitle(i), titles[i]);
    // The list holds admin, E1 and E2. The employees E3 and E4 are not operators.
    ASSERT_EQ(s->operators().rowCount(), 3);
    EXPECT_EQ(s->grid->cellText(0, 2), QStringLiteral("使用")); // the state in words, not 1
    EXPECT_EQ(s->grid->currentRow(), 0);
    // On opening, the first row is current and its rights tree is already built.
    EXPECT_EQ(nodes(*s).size(), ModuleCatalogue::all().size()); // the first row's tree is there
    EXPECT_FALSE(ui.waitTexts().empty());

    select(*s, "E1");
    // one node per catalogue row, under its parent; the orphan has none
    ASSERT_EQ(nodes(*s).size(), ModuleCatalogue::all().size());
    EXPECT_EQ(s->nodeOf(99999), nullptr);
    int groups = 0;
    for (const auto& m : ModuleCatalogue::all()) {
        QTreeWidgetItem* n = s->nodeOf(m.mainKey);
        ASSERT_NE(n, nullptr) << m.enName.toStdString();
        EXPECT_EQ(n->text(0), m.chName);
        if (m.upKey == 0) {
            ++groups;
            EXPECT_EQ(n->parent(), nullptr);
        } else {
            ASSERT_NE(n->parent(), nullptr);
            EXPECT_EQ(n->parent(), s->nodeOf(m.upKey));
        }
        const bool allowed = m.mainKey == salesKey || (m.upKey == salesKey && m.enName == "btnConfir");
        EXPECT_EQ(n->checkState(0), allowed ? Qt::Checked : Qt::Unchecked) << m.enName.toStdString();
    }
    // The top-level nodes are exactly the catalogue entries with upKey 0.
    EXPECT_EQ(s->tvRights->topLevelItemCount(), groups);

    // ticking a node leaves its parent and children alone
    QTreeWidgetItem* sales = s->nodeOf(keyOf("mmSXCH"));
    // Unchecking sales leaves its parent unchecked and its checked 审核 child still checked, so the
    // check state does not propagate in either direction.
    sales->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(sales->parent()->checkState(0), Qt::Unchecked);
    EXPECT_EQ(sales->child(0)->checkState(0), Qt::Unchecked);
    for (int i = 0; i < sales->childCount(); ++i) {
        if (sales->child(i)->text(0) == "审核") {
            EXPECT_EQ(sales->child(i)->checkState(0), Qt::Checked);
        }
    }
    sales->setCheckState(0, Qt::Checked);
    EXPECT_EQ(sales->parent()->checkState(0), Qt::Unchecked);
    EXPECT_EQ(sales->child(0)->checkState(0), Qt::Unchecked);

    s->rbExpand->click();
    for (QTreeWidgetItem* n : nodes(*s)) {
        if (n->childCount() > 0) {
            EXPECT_TRUE(n->isExpanded()) << n->text(0).toStdString();
        }
    }
    // Selecting E2 rebuilds the tree, and the expand option is applied again to the new nodes.
    select(*s, "E2"); // a reload keeps the chosen option
    EXPECT_TRUE(s->tvRights->topLevelItem(0)->isExpanded());
    s->rbCollapse->click();
    for (QTreeWidgetItem* n : nodes(*s))
        EXPECT_FALSE(n->isExpanded()) << n->text(0).toStdString();
}

TEST_F(OperatorScreen, ToolbarRefusals)
{
    allowAllBut("E1", {});
    struct Case {
        const char* current;
        const char* selected; // nullptr: no row
        // A pointer to member chooses the toolbar button, so one loop covers every button.
        QPushButton* TfrmUserManager::*button;
        QString warning;
    };
    using S = TfrmUserManager;
    const QString notAdmin = "不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。";
    const Case cases[] = {
        {"admin", nullptr, &S::btnEdit, "请选中表格中的操作员。"},
        {"admin", nullptr, &S::btnDel, "请选择一个操作员。"},
        {"E1", "E2", &S::btnEdit, "您不是系统管理员，不能修改其它操作员信息。"},
        {"E1", "admin", &S::btnEdit, "您不是系统管理员，不能修改其它操作员信息。"},
        {"E1", "E2", &S::btnDel, notAdmin},
        {"E1", "E1", &S::btnDel, notAdmin},
        {"E1", "E2", &S::btnSaveRights, "您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。"},
        {"E1", "admin", &S::btnSaveRights, "当前选中的为系统管理员，不能更改权限。"},
        {"E1", "E2", &S::btnSelectAll, "您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。"},
        {"E1", "E2", &S::btnClearAll, "您不是管理员，不能更改其它操作员信息，请联系管理员来操作。"},
        {"admin", "admin", &S::btnDel, "系统内置的管理员帐号不能删除。"},
        {"ADMIN", "admin", &S::btnDel, "系统内置的管理员帐号不能删除。"},
        {"admin", "admin", &S::btnSaveRights, "当前选中的为系统管理员，不能更改权限。"},
        {"ADMIN", "admin", &S::btnSelectAll, "当前选中的为系统管理员，具有最高权限，不需再执行此操作。"},
        {"admin", "admin", &S::btnClearAll, "系统管理员为内置账号，不能修改权限。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " / " + (c.selected ? c.selected : "-") + " / "
                     + c.warning.toStdString());
        // Each case logs in and opens a fresh screen, so the buttons' enabled states follow that
        // login. E1 holds every right from allowAllBut.
        login(c.current);
        auto s = open();
        if (c.selected)
            select(*s, c.selected);
        else
            s->grid->setCurrentRow(-1);
        const QMap<int, int> shown = ticks(*s);
        // The button must be enabled, or the click would be ignored and no warning would show.
        ASSERT_TRUE(((*s).*(c.button))->isEnabled());
        ((*s).*(c.button))->click();
        ui.expectWarning(c.warning);
        ui.expectNothingMore();
        // A refused action must leave the tree's ticks as they were before the click.
        EXPECT_EQ(ticks(*s), shown);
    }
    // After all the cases, nobody was deleted, admin's rights stay all allowed and E2's stay all
    // denied.
    EXPECT_EQ(operatorRows("E2"), 1);
    EXPECT_EQ(operatorRows("admin"), 1);
    for (int canPop : storedRights("admin"))
        EXPECT_EQ(canPop, 1);
    for (int canPop : storedRights("E2"))
        EXPECT_EQ(canPop, 0);
}

TEST_F(OperatorScreen, SaveRightsStoresExactlyTheTicksOfTheTree)
{
    addOrphan("E1");
    auto s = open();
    select(*s, "E1");
    // Ticks the sales group, the sales node, the operator screen and the first child of the sales
    // node.
    for (const char* name : {"grpSales", "mmSXCH", "mmOperMan"})
        s->nodeOf(keyOf(name))->setCheckState(0, Qt::Checked);
    s->nodeOf(keyOf("mmSXCH"))->child(0)->setCheckState(0, Qt::Checked);

    // Answering No stores nothing, so the orphan's row is still E1's only allowed right.
    ui.queueNo();
    s->btnSaveRights->click();
    ui.expectQuestion("确定要更改操作员：张三 的权限吗？");
    EXPECT_EQ(storedRights("E1").values().count(1), 1); // the orphan's only

    ui.queueYes();
    s->btnSaveRights->click();
    ui.expectQuestion("确定要更改操作员：张三 的权限吗？");
    ui.expectInfo("操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。");
    QMap<int, int> expected = ticks(*s);
    // The orphan has no node, so the save leaves its row at 1 and the expected map adds it by
    // hand.
    expected.insert(99999, 1); // no node, left as it was
    EXPECT_EQ(storedRights("E1"), expected);
    EXPECT_EQ(expected.value(keyOf("mmSXCH")), 1);
    for (int canPop : storedRights("E2"))
        EXPECT_EQ(canPop, 0);

    // at his next login the menu follows
    login("E1");
    QAction sales, purchase;
    sales.setObjectName("mmSXCH");
    purchase.setObjectName("mmCKJH");
    MenuPop(t.dm, {&sales, &purchase});
    EXPECT_TRUE(sales.isEnabled());
    EXPECT_FALSE(purchase.isEnabled());
    // Restores the administrator login for the clicks that follow on the still-open screen.
    login("admin");

    // 全选 and 全清 change the tree only; saving stores them
    for (auto [button, value] : {std::pair{s->btnSelectAll, 1}, {s->btnClearAll, 0}}) {
        button->click();
        for (int tick : ticks(*s))
            EXPECT_EQ(tick, value);
        ui.queueYes();
        s->btnSaveRights->click();
        ui.expectQuestion("确定要更改操作员：张三 的权限吗？");
        ui.expectInfo("操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。");
        expected = ticks(*s);
        expected.insert(99999, 1);
        EXPECT_EQ(storedRights("E1"), expected);
    }

    // the operator removed by another workstation meanwhile
    s->btnSelectAll->click();
    // E1 is deleted while the screen still shows him, so the confirmed save reports an error and
    // creates no rights rows.
    OperatorAdmin::deleteOperator(t.dm, "E1");
    ui.queueYes();
    s->btnSaveRights->click();
    ui.expectQuestion("确定要更改操作员：张三 的权限吗？");
    ui.expectError("保存操作员权限失败，请重试。");
    ui.expectNothingMore();
    EXPECT_EQ(rightsRows("E1"), 0);
}

TEST_F(OperatorScreen, AnOperatorWhoMayUseTheScreenChangesOnlyHimself)
{
    allowAllBut("E1", {});
    // E1 holds every right, including mmOperMan, so he may save his own rights: he clears all and
    // then ticks only mmOperMan.
    login("E1", "张三");
    auto s = open();
    select(*s, "E1");
    s->btnClearAll->click();
    s->nodeOf(keyOf("mmOperMan"))->setCheckState(0, Qt::Checked);
    ui.queueYes();
    s->btnSaveRights->click();
    ui.expectQuestion("确定要更改操作员：张三 的权限吗？");
    ui.expectInfo("操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。");
    EXPECT_EQ(storedRights("E1").value(keyOf("mmOperMan")), 1);
    EXPECT_EQ(storedRights("E1").value(keyOf("mmSXCH")), 0);

    // his own entry opens for editing
    QString title;
    // Captures the title of the dialog that the edit click opens for his own row.
    ui.queueModal([&title](QDialog& d) {
        title = d.windowTitle();
        return false;
    });
    s->btnEdit->click();
    EXPECT_EQ(title, "修改操作员");
    ui.expectNothingMore();
}

TEST_F(OperatorScreen, DeniedControlsAreOffAndTheDoubleClickRespectsThem)
{
    // Denying btnAdd, btnEdit and btnDel by name disables those buttons, while the other toolbar
    // buttons stay enabled.
    allowAllBut("E1", {"btnAdd", "btnEdit", "btnDel"});
    login("E1");
    auto s = open();
    EXPECT_FALSE(s->btnAdd->isEnabled());
    EXPECT_FALSE(s->btnEdit->isEnabled());
    EXPECT_FALSE(s->btnDel->isEnabled());
    EXPECT_TRUE(s->btnSaveRights->isEnabled());
    EXPECT_TRUE(s->btnRefresh->isEnabled());
    const int row = s->rowOf("E1");
    // btnEdit is denied, so the double-click on a row must open nothing.
    emit s->grid->rowDoubleClicked(row);
    EXPECT_TRUE(ui.requests().empty());

    login("admin");
    auto a = open();
    EXPECT_TRUE(a->btnDel->isEnabled());
    select(*a, "E2");
    QString name;
    // For admin, the double-click on E2 opens the edit dialog filled with E2's name.
    ui.queueModal([&name](QDialog& d) {
        name = dynamic_cast<TfrmEditUser&>(d).edtUser->text();
        return false;
    });
    emit a->grid->rowDoubleClicked(a->rowOf("E2"));
    EXPECT_EQ(name, "李四");
}

TEST_F(OperatorScreen, DeleteRemovesTheOperatorWithHisRights)
{
    const qint64 e1Rights = rightsRows("E1");
    auto s = open();
    select(*s, "E2");
    // Answering No keeps the row. The next click, answered Yes, deletes E2 with his rights, spares
    // E1's rights and drops E2 from the list, leaving 2 rows.
    ui.queueNo();
    s->btnDel->click();
    ui.expectQuestion("确定要从系统中删除操作员：李四 吗？");
    EXPECT_EQ(operatorRows("E2"), 1);

    ui.queueYes();
    s->btnDel->click();
    ui.expectQuestion("确定要从系统中删除操作员：李四 吗？");
    ui.expectInfo("已成功删除该操作员。");
    EXPECT_EQ(operatorRows("E2"), 0);
    EXPECT_EQ(rightsRows("E2"), 0);
    EXPECT_EQ(rightsRows("E1"), e1Rights);
    EXPECT_EQ(s->rowOf("E2"), -1);
    EXPECT_EQ(s->operators().rowCount(), 2);

    // removed by another workstation meanwhile
    select(*s, "E1");
    // E1 is removed from the database while the screen still lists him, so the confirmed delete
    // reports an error.
    OperatorAdmin::deleteOperator(t.dm, "E1");
    ui.queueYes();
    s->btnDel->click();
    ui.expectQuestion("确定要从系统中删除操作员：张三 吗？");
    ui.expectError("删除失败，请重试。");
    ui.expectNothingMore();
}

TEST_F(OperatorScreen, AddingAndEditingRefreshTheList)
{
    auto s = open();
    // Fills the add dialog by clicking btnSelect in the employee picker. The new code is whichever
    // of E3 and E4 the picker had current, so either is accepted.
    ui.queueModal([this](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEditUser&>(d);
        EXPECT_EQ(dialog.windowTitle(), "新增操作员");
        ui.queueModal([](QDialog& p) {
            dynamic_cast<TfrmSelectEmp&>(p).btnSelect->click();
            return true;
        });
        dialog.btnSelectEmp->click();
        dialog.cbbState->setCurrentIndex(0);
        dialog.cbbQuestion->setEditText("我的生日是多少");
        dialog.edtAnswer->setText("1");
        dialog.btnSave->click();
        return false;
    });
    s->btnAdd->click();
    ui.expectInfo("添加操作员成功，请返回操作员管理界面分配权限。");
    // The list grows to 4 rows with the new operator selected, and every right in his tree is
    // unticked.
    ASSERT_EQ(s->operators().rowCount(), 4);
    const int added = s->grid->currentRow();
    const QString code = s->operators().row(added)[u"USERCODE"].toString();
    EXPECT_TRUE(code == "E3" || code == "E4") << code.toStdString();
    for (int tick : ticks(*s))
        EXPECT_EQ(tick, 0);

    select(*s, "E2");
    // Changes only E2's note. The list reloads with the new note and keeps E2 as the current row.
    ui.queueModal([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEditUser&>(d);
        dialog.memNote->setPlainText("调岗");
        dialog.btnSave->click();
        return false;
    });
    s->btnEdit->click();
    ui.expectInfo("修改用户成功，请您记住该用户的新信息。");
    EXPECT_EQ(s->grid->currentRow(), s->rowOf("E2"));
    EXPECT_EQ(s->operators().row(s->rowOf("E2"))[u"USERNOTE"].toString(), "调岗");

    // 刷新 shows what others changed
    t.exec("UPDATE ZLUSERINFO SET USERNOTE='外部' WHERE USERCODE='E1'");
    s->btnRefresh->click();
    EXPECT_EQ(s->operators().row(s->rowOf("E1"))[u"USERNOTE"].toString(), "外部");
    EXPECT_EQ(s->grid->currentRow(), s->rowOf("E2"));
    ui.expectNothingMore();
}

TEST_F(OperatorScreen, OpensFromItsMenuItemAndExitClosesIt)
{
    // The registry is cleared before and after, so registrations do not leak between tests.
    ScreenRegistry::clear();
    registerOperatorScreens();
    {
        TfrmMain window(t.dm, appContext());
        ASSERT_TRUE(window.runMenuItem("mmOperMan"));
        QTabWidget* tabs = window.tabs();
        // Opening the menu item adds a second tab after the one already there, titled with the
        // screen's caption.
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(1), "操作员权限管理");
        auto* screen = dynamic_cast<TfrmUserManager*>(window.openScreen("mmOperMan"));
        ASSERT_NE(screen, nullptr);
        screen->btnExit->click();
        // Sending the posted DeferredDelete events completes the close that the exit click
        // started, so the tab count drops back to 1.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(tabs->count(), 1);
        // After the close, openScreen finds no screen for mmOperMan.
        EXPECT_EQ(window.openScreen("mmOperMan"), nullptr);
    }
    ScreenRegistry::clear();
}

} // namespace
