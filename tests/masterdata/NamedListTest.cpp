// The named lists (TfrmGroup with TfrmEditType) and how the screens of this
// folder are connected to the menu and the employee picker.

#include "app/UnitMain.h"
#include "framework/DataGrid.h"
#include "framework/PickerRegistry.h"
#include "framework/ScreenRegistry.h"
#include "masterdata/MasterDataScreens.h"
#include "masterdata/NamedListKinds.h"
#include "masterdata/Unit_EditEmployee.h"
#include "masterdata/Unit_EditType.h"
#include "masterdata/Unit_Group.h"
#include "masterdata/Unit_ZlBank.h"
#include "masterdata/Unit_ZlCkInfo.h"
#include "masterdata/Unit_ZlEmployee.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class NamedLists : public ::testing::Test {
protected:
    // Lists the TYPENAME of each row in the group's data set, in order, so a test can compare the
    // list without reading the grid.
    QStringList texts(const TfrmGroup& g) const
    {
        QStringList out;
        for (const auto& r : g.data.rows())
            out << r[u"TYPENAME"].toString();
        return out;
    }
    // Sends only a key press, with no release, straight to the widget. The tests use this single
    // press to trigger saving.
    static void pressEnter(QWidget* w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }

    // The scripted host answers the message boxes and modal dialogs that the screens open.
    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(NamedLists, EveryKindHasItsCaption)
{
    const QStringList captions = {"商品颜色管理", "商品品牌管理", "规格型号管理", "出库类型管理",
                                  "入库类型管理", "计量单位管理", "结算方式管理", "送货方式管理",
                                  "送货车号管理", "入库类型管理", "出库类型管理", "费用类型管理"};
    // There are twelve kinds, numbered from 1. Kinds 4 and 11 share a caption, and so do 5 and 10,
    // so a caption does not identify a kind on its own.
    ASSERT_EQ(NamedListKinds::all().size(), 12u);
    for (int kind = 1; kind <= 12; ++kind)
        EXPECT_EQ(NamedListKinds::captionOf(kind), captions[kind - 1]) << kind;
    // A number past the last kind gives an empty caption instead of failing.
    EXPECT_TRUE(NamedListKinds::captionOf(13).isEmpty());
}

TEST_F(NamedLists, TheSameTextMayBeAddedTwiceAndChoosingReturnsTheCurrentRow)
{
    TfrmGroup g(t.dm);
    // This outer handler runs while ShowME holds the list open. The inner one, queued inside it,
    // handles the edit dialog that btnAdd opens.
    ui.queueModal([&](QDialog&) {
        EXPECT_EQ(g.windowTitle(), QStringLiteral("商品颜色管理"));
        EXPECT_EQ(g.grid->columnTitle(0), QStringLiteral("名称"));
        EXPECT_TRUE(texts(g).isEmpty());
        ui.queueModal([&](QDialog& dlg) {
            auto& d = dynamic_cast<TfrmEditType&>(dlg);
            pressEnter(d.edtCode); // Enter saves
            // Enter on an empty name is refused with a warning and stays in the dialog.
            ui.expectWarning(QStringLiteral("名称不能为空。"));
            // The padded " 红色 " is stored trimmed, and the second "红色" is accepted even though it
            // is equal. So the list ends with two identical entries.
            for (const char* colour : {" 红色 ", "红色", "蓝色"}) {
                d.edtCode->setText(QString::fromUtf8(colour));
                pressEnter(d.edtCode);
                ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
                EXPECT_TRUE(d.edtCode->text().isEmpty()); // ready for the next name
            }
            return false;
        });
        g.btnAdd->click();
        // Entries appear in the order they were added, duplicates included.
        EXPECT_EQ(texts(g), (QStringList{QStringLiteral("红色"), QStringLiteral("红色"), QStringLiteral("蓝色")}));
        // Row 2 is "蓝色", the third entry added. Choosing it copies its text to FClassName.
        g.grid->setCurrentRow(2);
        g.btnSelect->click();
        return true;
    });
    g.ShowME(NamedListKinds::kColor);
    EXPECT_EQ(g.FClassName, QStringLiteral("蓝色"));
    EXPECT_FALSE(g.data.isOpen()); // closing closes the list
    // All three rows are stored under TYPE 1, the colour kind's number, not just shown in the
    // list.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM ZLTYPE WHERE \"TYPE\"=1")).toInt(), 3);

    // another kind does not see these
    ui.queueModal([&](QDialog&) {
        EXPECT_EQ(g.windowTitle(), QStringLiteral("送货车号管理"));
        EXPECT_TRUE(texts(g).isEmpty());
        g.btnSelect->click(); // nothing to choose
        g.btnClose->click();
        return false;
    });
    // The same TfrmGroup, reopened for another kind, loads only that kind's rows. FClassName ends
    // empty although the previous showing set it to "蓝色".
    g.ShowME(NamedListKinds::kCarNo);
    EXPECT_TRUE(g.FClassName.isEmpty());
}

TEST_F(NamedLists, EditingAndDeletingAnEntry)
{
    // Two spec entries (TYPE 3) are seeded directly in the table.
    t.exec(QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('大号', 3)"));
    t.exec(QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('小号', 3)"));
    TfrmGroup g(t.dm);
    // openList loads the kind without showing the window, so the buttons can be clicked at once.
    g.openList(NamedListKinds::kSpec);
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditType&>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改记录"));
        EXPECT_EQ(d.edtCode->text(), QStringLiteral("大号"));
        d.edtCode->setText(QStringLiteral(" 特大号 "));
        d.btnSave->click();
        ui.expectInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
        return true;
    });
    // Editing opens on the current row, which is the first one, "大号". The padded new text is
    // stored trimmed, as on adding.
    g.btnEdit->click();
    EXPECT_EQ(texts(g), (QStringList{QStringLiteral("特大号"), QStringLiteral("小号")}));

    g.grid->setCurrentRow(1);
    // queueNo answers the coming confirmation with no, so both rows stay.
    ui.queueNo();
    g.btnDel->click();
    ui.expectQuestion(QStringLiteral("确定要删除选中的项目吗？"));
    EXPECT_EQ(texts(g).size(), 2);
    ui.queueYes();
    // With row 1 current, yes removes "小号" and leaves the edited entry.
    g.btnDel->click();
    ui.expectQuestion(QStringLiteral("确定要删除选中的项目吗？"));
    EXPECT_EQ(texts(g), QStringList{QStringLiteral("特大号")});
    ui.queueYes();
    g.btnDel->click();
    ui.expectQuestion(QStringLiteral("确定要删除选中的项目吗？"));
    EXPECT_TRUE(texts(g).isEmpty());

    // Editing with no rows warns instead of opening the dialog.
    g.btnEdit->click();
    ui.expectWarning(QStringLiteral("当前没有数据。"));
}

// The registries are cleared before registering and again afterwards, so the entries of one test
// never reach another.
class Registration : public NamedLists {
protected:
    Registration()
    {
        ScreenRegistry::clear();
        PickerRegistry::clear();
        registerMasterDataScreens(t.dm);
    }
    ~Registration() override
    {
        ScreenRegistry::clear();
        PickerRegistry::clear();
    }
};

TEST_F(Registration, MenuItemsOpenTheirScreensAndLists)
{
    const struct {
        const char* item;
        const char* caption;
    } screens[] = {{"mmEmp", "员工资料管理"}, {"mmCkInfo", "仓库设置"}, {"mmZlBank", "结算帐户管理"}};
    for (const auto& s : screens) {
        const auto* factory = ScreenRegistry::screen(QLatin1String(s.item));
        ASSERT_NE(factory, nullptr) << s.item;
        // The factory returns a new widget, which the unique_ptr then owns and deletes.
        std::unique_ptr<QWidget> screen((*factory)(t.dm, nullptr));
        EXPECT_EQ(screen->windowTitle(), QString::fromUtf8(s.caption));
    }

    TfrmMain main(t.dm, appContext());
    // Maps each menu item to a kind number. Kinds 4, 5 and 12 have no item here, and the in/out
    // items use 10 and 11 rather than the same-captioned 4 and 5.
    const struct {
        const char* item;
        int kind;
    } lists[] = {{"mmColor", 1},  {"mmPinPai", 2}, {"mmSpKG", 3},     {"mmDW", 6},     {"mmMoneyType", 7},
                 {"mmShType", 8}, {"mmCarNO", 9},  {"mmOutType", 11}, {"mmInType", 10}};
    for (const auto& l : lists) {
        const auto* command = ScreenRegistry::command(QLatin1String(l.item));
        ASSERT_NE(command, nullptr) << l.item;
        // Counting the handler's runs fails a command that shows no list, or shows one twice.
        int shown = 0;
        ui.queueModal([&](QDialog& d) {
            auto& g = dynamic_cast<TfrmGroup&>(d);
            EXPECT_EQ(g.FType, l.kind) << l.item;
            EXPECT_EQ(g.windowTitle(), NamedListKinds::captionOf(l.kind));
            ++shown;
            return false;
        });
        (*command)(t.dm, &main);
        EXPECT_EQ(shown, 1) << l.item;
    }
}

TEST_F(Registration, TheEmployeePickerAddsThroughTheEmployeeDialog)
{
    // The picker must already have an add function registered before it is called.
    ASSERT_TRUE(PickerRegistry::addEmployee());
    ui.queueModal([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmEditEmployee&>(dlg);
        d.edtName->setText(QStringLiteral("新人"));
        d.cbbSex->setCurrentIndex(0);
        d.cbbState->setCurrentIndex(0);
        d.edtClass->setText(QStringLiteral("1)x"));
        d.btnSave->click();
        ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        return false;
    });
    // The result is true even though the handler returns false. It reports whether a record was
    // saved, not how the dialog closed. The record, typed without a code, is stored as E00001.
    EXPECT_TRUE(PickerRegistry::addEmployee()(nullptr));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT EMPNAME FROM ZLEMPLOYEE WHERE EMPCODE='E00001'")).toString(),
              QStringLiteral("新人"));
    ui.queueModal([](QDialog&) { return false; });
    EXPECT_FALSE(PickerRegistry::addEmployee()(nullptr)); // closed without saving
}

} // namespace
