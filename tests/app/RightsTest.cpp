// Rights of an operator applied to a screen and to the main menu.

#include "data/ModuleCatalogue.h"
#include "framework/DmScreens.h"
#include "support/TestDataModule.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Gives operator `code` a copy of the catalogue, every right allowed except
// the listed module names.
void grant(TestDataModule& t, const QString& code, const QStringList& denied)
{
    // Writes one ZLUSERMODULE row per catalogue module, with CANPOP 0 for a module whose English
    // name is in `denied` and 1 for every other one. QStringList::contains compares with letter
    // case here, so a denied name must be spelled exactly as the catalogue spells it.
    for (const auto& m : ModuleCatalogue::all())
        t.exec(QStringLiteral("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
                              "CANPOP) VALUES (:c, :k, :u, :en, :ch, :f, :p)"),
               {{"c", code},
                {"k", m.mainKey},
                {"u", m.upKey},
                {"en", m.enName},
                {"ch", m.chName},
                {"f", m.ifForm},
                {"p", denied.contains(m.enName) ? 0 : 1}});
}

// The members are built in declaration order, so `widget` exists before the three children are
// parented to it, and destroying a Screen frees them with it. Their object names are the names the
// rights rows are matched against.
struct Screen {
    QWidget widget;
    QPushButton* add = new QPushButton(&widget);
    QPushButton* confirm = new QPushButton(&widget);
    QAction* recount = new QAction(&widget);
    Screen()
    {
        add->setObjectName(QStringLiteral("btnAdd"));
        confirm->setObjectName(QStringLiteral("BTNCONFIR"));
        recount->setObjectName(QStringLiteral("miRecountStock"));
    }
};

TEST(Rights, DeniedControlsOfTheScreensModuleAreDisabled)
{
    TestDataModule t;
    // The denied name "btnConfir" and the control name "BTNCONFIR" differ in letter case, and so
    // do the module names "MMSXCH" and "mmSXCH" below. The control is still disabled, so matching
    // ignores case on both sides.
    grant(t, QStringLiteral("E001"), {QStringLiteral("btnConfir")});
    // The operator is set before loadRights, so the rights that are loaded belong to code E001,
    // the code that grant wrote.
    appContext().op = {QStringLiteral("张三"), QStringLiteral("E001"), QString()};
    t.dm.loadRights();
    Screen sales;
    ModuleIfTrue(t.dm, QStringLiteral("MMSXCH"), &sales.widget); // module names match in any letter case
    EXPECT_TRUE(sales.add->isEnabled());
    EXPECT_FALSE(sales.confirm->isEnabled());
}

TEST(Rights, OnlyTheScreensOwnControlRowsCount)
{
    TestDataModule t;
    // Denied stock recount; the sales screen has no such control row.
    grant(t, QStringLiteral("E001"), {QStringLiteral("miRecountStock")});
    appContext().op = {QStringLiteral("张三"), QStringLiteral("E001"), QString()};
    t.dm.loadRights();
    Screen sales;
    ModuleIfTrue(t.dm, QStringLiteral("mmSXCH"), &sales.widget);
    EXPECT_TRUE(sales.recount->isEnabled());
    Screen stock;
    ModuleIfTrue(t.dm, QStringLiteral("mmViewStock"), &stock.widget);
    EXPECT_FALSE(stock.recount->isEnabled());
}

TEST(Rights, AdministratorInAnyLetterCaseIsNeverRestricted)
{
    TestDataModule t;
    // Both a control and the whole sales module are denied to ADMIN, yet neither the button nor
    // the menu item is disabled.
    grant(t, QStringLiteral("ADMIN"), {QStringLiteral("btnAdd"), QStringLiteral("mmSXCH")});
    appContext().op = {QStringLiteral("管理员"), QStringLiteral("ADMIN"), QString()};
    t.dm.loadRights();
    Screen sales;
    ModuleIfTrue(t.dm, QStringLiteral("mmSXCH"), &sales.widget);
    EXPECT_TRUE(sales.add->isEnabled());
    QAction item;
    item.setObjectName(QStringLiteral("mmSXCH"));
    MenuPop(t.dm, {&item});
    EXPECT_TRUE(item.isEnabled());
}

TEST(Rights, MenuItemsFollowTheScreenRightsAndUnknownItemsStay)
{
    TestDataModule t;
    // Only the sales module is denied. The purchase item, which has a catalogue row, and an item
    // with no row at all are both expected to stay enabled.
    grant(t, QStringLiteral("E001"), {QStringLiteral("mmSXCH")});
    appContext().op = {QStringLiteral("张三"), QStringLiteral("E001"), QString()};
    t.dm.loadRights();
    QAction sales, purchase, other;
    sales.setObjectName(QStringLiteral("mmSXCH"));
    purchase.setObjectName(QStringLiteral("mmCKJH"));
    other.setObjectName(QStringLiteral("mmNotInCatalogue"));
    MenuPop(t.dm, {&sales, &purchase, &other});
    EXPECT_FALSE(sales.isEnabled());
    EXPECT_TRUE(purchase.isEnabled());
    EXPECT_TRUE(other.isEnabled());

    // a new operator without saved rights: every catalogued item is denied
    t.exec(QStringLiteral("UPDATE ZLUSERMODULE SET CANPOP=0"));
    // The rows are read again after the UPDATE, so the second MenuPop call sees every right
    // denied.
    t.dm.loadRights();
    MenuPop(t.dm, {&sales, &purchase, &other});
    EXPECT_FALSE(purchase.isEnabled());
    // The uncatalogued item has no row that could deny it, so it stays enabled even when every
    // other right is 0.
    EXPECT_TRUE(other.isEnabled());
}

} // namespace
