// The main window's menu, rights and tab pages.

#include "app/UnitMain.h"
#include "app/Unit_LockSys.h"
#include "data/ModuleCatalogue.h"
#include "framework/ScreenRegistry.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A bare widget that only carries a title; the main window shows that title, trimmed, as the tab's
// text.
class Page : public QWidget {
public:
    explicit Page(const QString& title, QWidget* parent) : QWidget(parent) { setWindowTitle(title); }
};

class MainWindow : public ::testing::Test {
protected:
    // ScreenRegistry is shared across tests. It is emptied before the two screens these tests open
    // are registered, and emptied again on destruction, which also drops any screen a test
    // registers itself.
    MainWindow()
    {
        ScreenRegistry::clear();
        ScreenRegistry::registerScreen(QStringLiteral("mmSXCH"), [](Tdm&, QWidget* parent) {
            return new Page(QStringLiteral(" 销售送货管理 "), parent);
        });
        ScreenRegistry::registerScreen(QStringLiteral("mmCKJH"), [](Tdm&, QWidget* parent) {
            return new Page(QStringLiteral("采购进货管理"), parent);
        });
    }
    ~MainWindow() override { ScreenRegistry::clear(); }

    // Writes one ZLUSERMODULE row per catalogue module, with CANPOP 1 only for names in allowed.
    // It then makes code the current operator and reloads the rights, so the rights follow
    // appContext().op.
    void grant(const QString& code, const QStringList& allowed)
    {
        for (const auto& m : ModuleCatalogue::all())
            t.exec(QStringLiteral("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, IFFORM, CANPOP) "
                                  "VALUES (:c, :k, :u, :n, :f, :p)"),
                   {{"c", code},
                    {"k", m.mainKey},
                    {"u", m.upKey},
                    {"n", m.enName},
                    {"f", m.ifForm},
                    {"p", allowed.contains(m.enName) ? 1 : 0}});
        appContext().op = {QStringLiteral("张三"), code, QString()};
        t.dm.loadRights();
    }

    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(MainWindow, EveryMenuItemIsThereByItsNameAndOnlyWorkingOnesAreEnabled)
{
    TfrmMain window(t.dm, appContext());
    int screens = 0;
    // Each catalogue screen except mmInOutSum must have a menu item whose text is its chName.
    for (const auto& m : ModuleCatalogue::all()) {
        if (m.ifForm != ModuleCatalogue::kScreen || m.enName == QLatin1String("mmInOutSum"))
            continue;
        ++screens;
        QAction* item = window.menuItem(m.enName);
        ASSERT_NE(item, nullptr) << m.enName.toStdString();
        EXPECT_EQ(item->text(), m.chName);
    }
    // The second-level items are exactly these screens and no more.
    EXPECT_EQ(window.secondLevelItems().size(), screens);
    EXPECT_EQ(window.menuItem(QStringLiteral("mmInOutSum")), nullptr);
    EXPECT_TRUE(window.menuItem(QStringLiteral("mmSXCH"))->isEnabled());
    // mmLock is enabled even though no screen is registered for it.
    EXPECT_TRUE(window.menuItem(QStringLiteral("mmLock"))->isEnabled());
    EXPECT_FALSE(window.menuItem(QStringLiteral("mmSpInfo"))->isEnabled()); // its screen is not there yet
    // The day-sale report holds a sub-menu of exactly two third-level entries.
    ASSERT_NE(window.menuItem(QStringLiteral("mmDaySaleReport"))->menu(), nullptr);
    const QList<QAction*> periods = window.menuItem(QStringLiteral("mmDaySaleReport"))->menu()->actions();
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[0]->text(), QStringLiteral("按整单统计"));
    EXPECT_EQ(periods[1]->text(), QStringLiteral("按商品统计"));
}

TEST_F(MainWindow, RightsDisableSecondLevelItemsOnly)
{
    // Only mmCKJH is granted to E1.
    grant(QStringLiteral("E1"), {QStringLiteral("mmCKJH")});
    TfrmMain window(t.dm, appContext());
    EXPECT_FALSE(window.menuItem(QStringLiteral("mmSXCH"))->isEnabled());
    EXPECT_TRUE(window.menuItem(QStringLiteral("mmCKJH"))->isEnabled());
    EXPECT_FALSE(window.menuItem(QStringLiteral("mmLock"))->isEnabled()); // catalogued and not granted
    EXPECT_FALSE(window.menuItem(QStringLiteral("mmDaySaleReport"))->isEnabled());
    // Registering mmDaySale and then building a second window gives the sub-menu entry a screen to
    // open.
    ScreenRegistry::registerScreen(QStringLiteral("mmDaySale"),
                                   [](Tdm&, QWidget* p) { return new Page(QStringLiteral("x"), p); });
    TfrmMain again(t.dm, appContext());
    // the third-level entry itself is never switched by rights
    EXPECT_TRUE(again.menuItem(QStringLiteral("mmDaySaleReport"))->menu()->actions()[1]->isEnabled());
    // Running a denied item opens nothing and reports false.
    EXPECT_FALSE(again.runMenuItem(QStringLiteral("mmSXCH")));

    // "ADMIN" in another letter case is the administrator
    appContext().op.code = QStringLiteral("ADMIN");
    t.dm.loadRights();
    TfrmMain admin(t.dm, appContext());
    EXPECT_TRUE(admin.menuItem(QStringLiteral("mmSXCH"))->isEnabled());
}

TEST_F(MainWindow, OneTabPerScreenAndTheTabRowOnlyAwayFromTheHomePage)
{
    TfrmMain window(t.dm, appContext());
    QTabWidget* tabs = window.tabs();
    // While only the home page is open, the tab row stays hidden.
    EXPECT_FALSE(tabs->tabBar()->isVisibleTo(&window));
    EXPECT_TRUE(window.runMenuItem(QStringLiteral("mmSXCH")));
    window.runMenuItem(QStringLiteral("mmCKJH"));
    window.runMenuItem(QStringLiteral("mmSXCH")); // the open one comes to the front
    // The home page plus two screens makes three tabs. Running mmSXCH a second time added no tab
    // and made index 1 current.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("销售送货管理"));
    EXPECT_TRUE(tabs->tabBar()->isVisibleTo(&window));

    // a double click on the tab row closes the screen in front
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(tabs->tabBar(), &dbl);
    // Delivering the pending events and the deferred deletes lets the close finish before the tabs
    // are counted.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(tabs->count(), 2);
    // The window no longer knows the closed screen.
    EXPECT_EQ(window.openScreen(QStringLiteral("mmSXCH")), nullptr);

    // mmClose closes the screen in front, leaving the home page alone with the tab row hidden.
    window.runMenuItem(QStringLiteral("mmClose"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(tabs->tabBar()->isVisibleTo(&window));
    QApplication::sendEvent(tabs->tabBar(), &dbl); // the home page refuses to close
    EXPECT_EQ(tabs->count(), 1);
}

TEST_F(MainWindow, AboutBoxAndManual)
{
    TfrmMain window(t.dm, appContext());
    QString opened;
    // openUrl is a static hook. Here it captures the path, and at the end it is set back to a
    // no-op so no later test calls a lambda that refers to this test's local.
    TfrmMain::openUrl = [&](const QString& f) { opened = f; };
    EXPECT_TRUE(window.runMenuItem(QStringLiteral("mmHelp")));
    EXPECT_EQ(opened, t.folder.path() + QStringLiteral("manual/index.html"));
    QString version;
    ui.queueModal([&](QDialog& d) {
        // Reads the version label while the about dialog is shown.
        version = d.findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
        return true;
    });
    EXPECT_TRUE(window.runMenuItem(QStringLiteral("mmAbout")));
    EXPECT_TRUE(version.startsWith(QStringLiteral("v1.")));
    TfrmMain::openUrl = [](const QString&) {};
    // the manual ships in the program folder the build lays out
    EXPECT_TRUE(QFile::exists(QStringLiteral(HOLM_TEMPLATE_DIR "/../manual/index.html")));
}

} // namespace

namespace {

TEST_F(MainWindow, LockedItShowsNothingOfTheAccountSet)
{
    TfrmMain window(t.dm, appContext());
    // The window is shown so that isVisible reports how the lock hides and shows its parts.
    window.show();
    ASSERT_TRUE(window.runMenuItem(QStringLiteral("mmSXCH")));
    bool hidden = false;
    ui.queueModal([&](QDialog& d) {
        EXPECT_NE(dynamic_cast<TfrmLockSys*>(&d), nullptr);
        // Checked while the lock dialog is open: the tabs and the menu bar must be hidden then.
        hidden = !window.tabs()->isVisible() && !window.menuBar()->isVisible();
        return false;
    });
    window.runMenuItem(QStringLiteral("mmLock"));
    EXPECT_TRUE(hidden);
    // Both come back once the lock dialog returns.
    EXPECT_TRUE(window.tabs()->isVisible());
    EXPECT_TRUE(window.menuBar()->isVisible());
}

} // namespace
