// The menu items of the settings dialog and the maintenance tools.

#include "app/SettingsScreens.h"
#include "app/UnitMain.h"
#include "framework/ScreenRegistry.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QAction>
#include <QDialog>
#include <gtest/gtest.h>

namespace {

class SettingsScreensTest : public ::testing::Test {
protected:
    SettingsScreensTest()
    {
        // ScreenRegistry is shared by all tests. Clearing it on both sides keeps other tests'
        // registrations out of this fixture and this fixture's registrations out of later tests.
        ScreenRegistry::clear();
        registerSettingsScreens();
    }
    ~SettingsScreensTest() override { ScreenRegistry::clear(); }

    TestDataModule t;
};

TEST_F(SettingsScreensTest, MenuItemsOpenTheirDialogs)
{
    ScriptedHost ui;
    TfrmMain window(t.dm, appContext());
    const std::pair<const char*, QString> items[] = {
        {"mmSysSet", QStringLiteral("系统设置")},
        {"mmSQL", QStringLiteral("SQL脚本维护工具")},
        {"mmClean", QStringLiteral("系统初始化")},
    };
    for (const auto& [item, title] : items) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(window.menuItem(QString::fromLatin1(item))->isEnabled());
        QString shown;
        // The handler records the title of the next modal dialog and returns false as its answer,
        // so the loop can compare that title with the one expected for the item.
        ui.queueModal([&shown](QDialog& d) {
            shown = d.windowTitle();
            return false;
        });
        EXPECT_TRUE(window.runMenuItem(QString::fromLatin1(item)));
        EXPECT_EQ(shown, title);
    }
    // Fails if any menu item showed a message or dialog beyond the three that were queued.
    ui.expectNothingMore();
}

TEST_F(SettingsScreensTest, SettingsThatCannotBeLoadedSayTheFormFailed)
{
    ScriptedHost ui;
    TfrmMain window(t.dm, appContext());
    // With ZLCOMPANY gone, the settings dialog cannot load, and the menu item shows the
    // form-failed notice instead of a dialog.
    t.exec(QStringLiteral("DROP TABLE ZLCOMPANY"));
    EXPECT_TRUE(window.runMenuItem(QStringLiteral("mmSysSet")));
    ui.expectInfo(QStringLiteral("打开窗体失败。"));
    ui.expectNothingMore();
}

} // namespace
