// The home page: its tabs, the buttons that run menu items and the rights
// message; the first paint's start tip and stock warning.

#include "app/HomePageLayout.h"
#include "app/UnitMain.h"
#include "app/Unit_StartTip.h"
#include "app/Unit_UI.h"
#include "data/ModuleCatalogue.h"
#include "data/SysSettings.h"
#include "framework/ScreenRegistry.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A minimal screen whose window title is the menu name it was opened for.
class Page : public QWidget {
public:
    explicit Page(const QString& title, QWidget* parent) : QWidget(parent) { setWindowTitle(title); }
};

class HomePage : public ::testing::Test {
protected:
    // Registers factories for exactly four menu names. Buttons for any other menu item have no
    // screen, which is why some buttons below are disabled. The destructor clears the registry, so
    // these registrations do not leak into other tests.
    HomePage()
    {
        ScreenRegistry::clear();
        for (const char* item : {"mmSXCH", "mmCKJH", "mmDaySale", "mmYs"}) {
            const QString name = QString::fromLatin1(item);
            ScreenRegistry::registerScreen(name, [name](Tdm&, QWidget* p) { return new Page(name, p); });
        }
    }
    ~HomePage() override { ScreenRegistry::clear(); }

    // Writes one rights row for operator E1 for each catalogue module, with CANPOP set to 1 only
    // for the names allowed. It then makes E1 the current operator and calls loadRights, after
    // both the rows and the operator are in place.
    void grant(const QStringList& allowed)
    {
        for (const auto& m : ModuleCatalogue::all())
            t.exec(QStringLiteral("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, IFFORM, CANPOP) "
                                  "VALUES ('E1', :k, :u, :n, :f, :p)"),
                   {{"k", m.mainKey},
                    {"u", m.upKey},
                    {"n", m.enName},
                    {"f", m.ifForm},
                    {"p", allowed.contains(m.enName) ? 1 : 0}});
        appContext().op = {QStringLiteral("张三"), QStringLiteral("E1"), QString()};
        t.dm.loadRights();
    }

    // Searches one tab's page for a tool button by its caption. It returns nullptr if there is
    // none, and callers that click straight away rely on the button existing.
    static QToolButton* button(TfrmUI* home, int tab, const QString& caption)
    {
        for (QToolButton* b : home->pages()->widget(tab)->findChildren<QToolButton*>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    ScriptedHost ui;
    TestDataModule t;
};

TEST(HomePageLayout, EveryButtonLeadsToAMenuItemAndTheStartTabFollowsTheSetting)
{
    QStringList items;
    for (const auto& m : ModuleCatalogue::all())
        items << m.enName;
    const QStringList titles = {QStringLiteral("快速入门"), QStringLiteral("基础信息"), QStringLiteral("销售管理"),
                                QStringLiteral("采购管理"), QStringLiteral("仓库管理"), QStringLiteral("财务管理"),
                                QStringLiteral("系统管理")};
    // The expected number of buttons on each tab, in the same order as titles.
    const int buttonCounts[] = {12, 6, 6, 6, 5, 8, 6};
    ASSERT_EQ(HomePageLayout::tabs().size(), titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        const auto& tab = HomePageLayout::tabs()[i];
        EXPECT_EQ(tab.title, titles[i]);
        EXPECT_EQ(tab.buttons.size(), buttonCounts[i]) << i;
        for (const auto& b : tab.buttons) {
            // A button with a popup needs no menu item of its own. Only the entries of its popup
            // must name catalogue items.
            if (b.popup.isEmpty()) {
                EXPECT_TRUE(items.contains(b.menuItem)) << b.menuItem.toStdString();
            }
            for (const auto& e : b.popup)
                EXPECT_TRUE(items.contains(e.menuItem)) << e.menuItem.toStdString();
        }
    }
    const struct {
        int setting;
        int tab;
    } starts[] = {{0, 0}, {1, 1}, {3, 3}, {6, 6}, {7, 2}, {-1, 2}, {99, 2}};
    for (const auto& s : starts)
        EXPECT_EQ(HomePageLayout::startTab(s.setting), s.tab) << s.setting;
}

TEST_F(HomePage, StartsOnTheConfiguredTabAndNeverCloses)
{
    // 4 is inside the range, so the home page starts on tab 4.
    appContext().settings.iDefaultUI = 4;
    TfrmMain window(t.dm, appContext());
    TfrmUI* home = window.homePage();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(window.tabs()->tabText(0), QStringLiteral("软件首页"));
    EXPECT_EQ(home->pages()->currentIndex(), 4);
    // close() returns false, because the home page refuses to close, so the main window keeps its
    // single tab.
    EXPECT_FALSE(home->close());
    EXPECT_EQ(window.tabs()->count(), 1);
}

TEST_F(HomePage, ButtonsRunTheirMenuItemsAndADeniedOneIsAnswered)
{
    // mmCKJH is granted. mmSXCH is registered but not granted.
    grant({QStringLiteral("mmCKJH"), QStringLiteral("mmDaySaleReport")});
    TfrmMain window(t.dm, appContext());
    TfrmUI* home = window.homePage();

    button(home, 3, QStringLiteral("采购进货单"))->click();
    // openScreen returns the screen already open for a menu name, or nullptr if none is open.
    EXPECT_NE(window.openScreen(QStringLiteral("mmCKJH")), nullptr);

    QToolButton* sales = button(home, 2, QStringLiteral("销售送货单"));
    ASSERT_TRUE(sales->isEnabled()); // it has a screen; only the rights say no
    sales->click();
    // A denied click gives the denied error and opens no screen.
    ui.expectError(HomePageLayout::kDeniedText);
    EXPECT_EQ(window.openScreen(QStringLiteral("mmSXCH")), nullptr);

    // nothing to run yet: the button does not pretend, and a click says so
    QToolButton* notYet = button(home, 2, QStringLiteral("销售退货单"));
    EXPECT_FALSE(notYet->isEnabled());
    // click() does nothing on a disabled button, so a raw mouse release is sent to it to reach the
    // not-available message.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(notYet, &release);
    ui.expectInfo(HomePageLayout::kNotAvailableText);

    // the tutorial link runs 操作说明, which this operator may not use
    home->pages()->widget(0)->findChild<QLabel*>(QStringLiteral("lblTutorial"))->linkActivated(QStringLiteral("#"));
    ui.expectError(HomePageLayout::kDeniedText);
    ui.expectNothingMore();
}

TEST_F(HomePage, PeriodReportsOfferBothVariantsUnderThePeriodsRights)
{
    // Only mmDaySaleReport is granted. The test expects it to cover the mmDaySale screen, which
    // the second variant opens.
    grant({QStringLiteral("mmDaySaleReport")});
    TfrmMain window(t.dm, appContext());
    TfrmUI* home = window.homePage();
    QToolButton* reports = button(home, 2, QStringLiteral("查询统计"));
    ASSERT_NE(reports, nullptr);
    ASSERT_NE(reports->menu(), nullptr);
    QMenu* daily = nullptr;
    for (QAction* a : reports->menu()->actions())
        if (a->text() == QStringLiteral("每日商品销售送货统计"))
            daily = a->menu();
    ASSERT_NE(daily, nullptr);
    ASSERT_EQ(daily->actions().size(), 2);
    EXPECT_EQ(daily->actions()[0]->text(), QStringLiteral("按整单统计"));
    // The first variant is disabled. Only the second one can be triggered.
    EXPECT_FALSE(daily->actions()[0]->isEnabled()); // no per-bill report yet
    daily->actions()[1]->trigger();
    EXPECT_NE(window.openScreen(QStringLiteral("mmDaySale")), nullptr);

    // the report list beside the buttons: rows 30 pixels high, the same targets
    auto* list = home->pages()->widget(2)->findChild<QTreeWidget*>(QStringLiteral("lstReports"));
    ASSERT_NE(list, nullptr);
    // Nine report entries are listed beside the buttons.
    EXPECT_EQ(list->topLevelItemCount(), 9);
    QTreeWidgetItem* ys = list->topLevelItem(0);
    EXPECT_EQ(ys->text(0), QStringLiteral("客户应收款统计"));
    EXPECT_EQ(ys->sizeHint(0).height(), 30);
    // Emitting itemClicked stands in for a mouse click. The first entry's target is registered but
    // not granted.
    emit list->itemClicked(ys, 0); // registered, but denied
    ui.expectError(HomePageLayout::kDeniedText);
    ui.expectNothingMore();
}

TEST_F(HomePage, FirstPaintShowsTheStartTipAndStockWarningOnceWhenAsked)
{
    SysSettings& s = appContext().settings;
    int warnings = 0;
    // Replaces the stock warning window with a counter. It is reset at the end, so later tests get
    // the default again.
    TfrmMain::stockWarningWindow = [&](Tdm&, QWidget*) { ++warnings; };
    // G1 has a low mark of 10 but only 2 in stock, so there is something to warn about.
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPSTATE, SPLOW) VALUES ('G1', true, 10)"));
    t.exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓库', 'G1', 2)"));
    s.iShowWarning = 1;
    s.helpTip = 1;
    TfrmMain window(t.dm, appContext());
    QStringList steps;
    // The handler stands in for the start tip. It collects the tip's label texts and ticks
    // chkNoMore before accepting.
    ui.queueModal([&](QDialog& d) {
        for (QLabel* l : d.findChildren<QLabel*>())
            steps << l->text();
        d.findChild<QCheckBox*>(QStringLiteral("chkNoMore"))->setChecked(true);
        return true;
    });
    window.firstShown();
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(steps.contains(QStringLiteral("操作流程：")));
    EXPECT_TRUE(steps.contains(QStringLiteral("第四步：其它项设置")));
    // Ticking chkNoMore writes helpTip 0 to the settings on disk.
    EXPECT_EQ(SysSettings::load(t.folder.path()).helpTip, 0);
    // A second first paint in the same run shows neither the tip nor the warning, and no modal is
    // queued for it.
    window.firstShown(); // both settings are spent for this run
    EXPECT_EQ(warnings, 1);

    // without the tick the tip comes back next time
    SysSettings::writeKey(t.folder.path(), SettingKeys::SysSet, SettingKeys::HelpTip, QStringLiteral("1"));
    s.helpTip = 1;
    ui.queueModal([](QDialog&) { return true; });
    window.firstShown();
    EXPECT_EQ(SysSettings::load(t.folder.path()).helpTip, 1);
    TfrmMain::stockWarningWindow = nullptr;
    ui.expectNothingMore();
}

} // namespace
