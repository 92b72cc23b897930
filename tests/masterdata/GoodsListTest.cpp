// The goods list "商品资料管理" over a real account set: categories, the
// filter of disabled goods, search, deletion and the batch operations.

#include "GoodsTestData.h"
#include "data/SysSettings.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/PickerRegistry.h"
#include "framework/ScreenRegistry.h"
#include "framework/Unit_ClassSelect.h"
#include "masterdata/GoodsScreens.h"
#include "masterdata/InactiveRowDelegate.h"
#include "masterdata/Unit_EditSp.h"
#include "masterdata/Unit_ZlSp.h"
#include "support/ScriptedHost.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace GoodsTestData;

namespace {

// Drives the goods list screen TfrmZlSp against a test database that the fixture fills, with the
// ScriptedHost member recording each warning, question, text prompt and modal dialog the screen
// raises and supplying the answers queued beforehand. Each test queues its answers (queueYes,
// queueNo, queueText, queueModal) before the action that asks. It then checks the prompts in the
// order they were raised and ends with expectNothingMore, so an extra prompt does not go
// unnoticed. Results are read back both from the screen's loaded data set and by counting rows in
// the tables. The constants hold the prompts that several tests share.
const QString kNoGoods = "当前没有商品记录。";
const QString kWholePage = "是否执行批量操作，执行后将对当前表格中的数据进行设置。";
const QString kSelected = "是否真的要操作当前选中的商品资料。";

class GoodsList : public ::testing::Test {
protected:
    // Page size 50 keeps every goods any test adds on one page. It is set for each test because
    // appContext() is shared and one test lowers it to 3. G1 to G4 go into categories 4, 2, 5 and
    // 3, and the disabled G5 goes directly into 1, which the category test relies on.
    GoodsList()
    {
        appContext().settings.iPageSize = 50;
        addClasses(t, "ZLSPCLASS");
        addGoods(t, "G1", "可口可乐", 4);
        addGoods(t, "G2", "雪碧", 2);
        addGoods(t, "G3", "橙汁", 5);
        addGoods(t, "G4", "饼干", 3);
        addGoods(t, "G5", "停用饮料", 1, false);
    }
    // The import and label hooks are static, so a test that sets them must not leave them for the
    // next one; with null hooks both buttons stay disabled.
    ~GoodsList() override
    {
        TfrmZlSp::openImport = nullptr;
        TfrmZlSp::printLabels = nullptr;
    }
    // Codes come in the order the screen loaded them, so rowOf gives -1 for a code that is not on
    // the current page.
    QStringList codes(const TfrmZlSp& list) { return column(list.dataSet(), u"SPCODE"); }
    int rowOf(const TfrmZlSp& list, const QString& code) { return codes(list).indexOf(code); }
    void addMoreGoods()
    {
        for (int i = 6; i <= 7; ++i)
            addGoods(t, QStringLiteral("G%1").arg(i), QStringLiteral("商品%1").arg(i), 3);
    }

    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(GoodsList, ShowsEveryGoodsWithDisabledOnesInGrey)
{
    TfrmZlSp list(t.dm);
    EXPECT_EQ(list.windowTitle(), "商品资料管理");
    EXPECT_EQ(list.objectName(), "frmZlSp");
    EXPECT_EQ(codes(list), (QStringList{"G1", "G2", "G3", "G4", "G5"}));
    EXPECT_EQ(list.lblCount->text(), "当前5条");
    EXPECT_EQ(list.grid->columnTitle(list.grid->columnIndex(u"SPINPRICE")), "预设入库价");
    EXPECT_EQ(list.grid->columnIndex(u"CLASSID"), -1);
    // G5 was added disabled, so its row is painted grey while enabled goods stay black.
    EXPECT_EQ(list.rowStyle->colourOf(rowOf(list, "G5")), QColor(128, 128, 128));
    EXPECT_EQ(list.rowStyle->colourOf(rowOf(list, "G1")), QColor(Qt::black));
    EXPECT_EQ(list.btnPrint->text(), "导入");
    EXPECT_FALSE(list.btnPrint->isHidden());
    // The select-all and select-none radio buttons appear only in batch mode.
    EXPECT_FALSE(list.rbAll->isVisibleTo(&list));
}

TEST_F(GoodsList, ACategoryListsItsGoodsAndThoseOfEverySubCategory)
{
    TfrmZlSp list(t.dm);
    struct Case {
        int id;
        QStringList codes;
    };
    // A category lists its own goods and those of all its descendants. Category 1 holds 2 (which
    // holds 4) and 5, so it gets G1 in 4, G2 in 2, G3 in 5 and G5 in 1, while G4 in 3 stays out.
    // ID 0, checked last, lists everything. Each selection returns to page 1.
    const Case cases[] = {{1, {"G1", "G2", "G3", "G5"}},
                          {2, {"G1", "G2"}},
                          {4, {"G1"}},
                          {3, {"G4"}},
                          {0, {"G1", "G2", "G3", "G4", "G5"}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(list.tvClass->selectId(c.id));
        EXPECT_EQ(codes(list), c.codes) << c.id;
        EXPECT_EQ(list.lblPage->text(), "第1页");
    }
    // The tree's pop-up item reloads it, back at the root.
    t.exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (3, '糖果')");
    list.treeMenu->actions().first()->trigger();
    EXPECT_EQ(list.treeMenu->actions().first()->text(), "刷新商品类别");
    // The category inserted without an ID gets 6 because addClasses restarted the ID sequence at
    // 5, and all five goods are listed again after the reload.
    EXPECT_NE(list.tvClass->itemOf(6), nullptr);
    EXPECT_EQ(codes(list).size(), 5);
}

TEST_F(GoodsList, HidingDisabledGoodsIsKeptInTheSettings)
{
    {
        TfrmZlSp list(t.dm);
        EXPECT_FALSE(list.chkHideDisabled->isChecked());
        // Ticking the box filters at once and writes spState 1 both to the settings file in
        // t.folder and to the in-memory settings.
        list.chkHideDisabled->setChecked(true);
        EXPECT_EQ(codes(list), (QStringList{"G1", "G2", "G3", "G4"}));
        EXPECT_EQ(SysSettings::load(t.folder.path()).spState, 1);
        EXPECT_EQ(appContext().settings.spState, 1);
        list.tvClass->selectId(1); // the filter stays with a category
        EXPECT_EQ(codes(list), (QStringList{"G1", "G2", "G3"}));
    }
    // A new screen reads the saved state, so the box starts ticked and only four goods load.
    TfrmZlSp reopened(t.dm);
    EXPECT_TRUE(reopened.chkHideDisabled->isChecked());
    EXPECT_EQ(codes(reopened).size(), 4);
    reopened.chkHideDisabled->setChecked(false);
    EXPECT_EQ(codes(reopened).size(), 5);
    EXPECT_EQ(SysSettings::load(t.folder.path()).spState, 0);
}

TEST_F(GoodsList, SearchFieldsComeInOrderWithTheUsersCaptions)
{
    // A caption added for SPKG before the screen opens replaces that field's title both in the
    // search list and in the grid header.
    t.dm.captions().add({"ZLSPINFO", "SPKG", "型号", ""});
    TfrmZlSp list(t.dm);
    QStringList fields;
    for (int i = 0; i < list.cbbField->count(); ++i)
        fields << list.cbbField->itemText(i);
    EXPECT_EQ(fields, (QStringList{"商品编码", "商品名称", "型号", "单位", "品牌名称", "颜色", "条形码", "备注说明",
                                   "拼音简码"}));
    EXPECT_EQ(list.grid->columnTitle(list.grid->columnIndex(u"SPKG")), "型号");
    // Index 1 is the goods name field, and of the five names only G1's contains the key.
    list.cbbField->setCurrentIndex(1);
    list.edtKey->setText("可");
    list.btnSearch->click();
    EXPECT_EQ(codes(list), QStringList{"G1"});
}

TEST_F(GoodsList, OnAnEmptyListEveryOperationWarns)
{
    TfrmZlSp list(t.dm);
    // A condition that matches nothing empties the list without touching the data.
    list.RefreshRecord(" WHERE 1=0");
    const std::function<void()> operations[] = {[&] { list.EditRecord(); },
                                                [&] { list.DelRecord(); },
                                                [&] { list.actDisable->trigger(); },
                                                [&] { list.actEnable->trigger(); },
                                                [&] { list.actUpperLimit->trigger(); },
                                                [&] { list.actLowerLimit->trigger(); },
                                                [&] { list.actClass->trigger(); },
                                                [&] { list.actPinyin->trigger(); }};
    // Each operation, whether called as a method or triggered as a menu action, warns about the
    // empty list and asks nothing more.
    for (const auto& run : operations) {
        run();
        ui.expectWarning(kNoGoods);
    }
    ui.expectNothingMore();
}

TEST_F(GoodsList, DeletingOneGoodsRefusesGoodsWithOnlyAnEmptyStockRowAndAsksFirst)
{
    // A stock row with quantity zero still counts as use, so deleting G1 is refused with a warning
    // and no question.
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'G1', 0)");
    TfrmZlSp list(t.dm);
    list.grid->setCurrentRow(rowOf(list, "G1"));
    list.btnDel->click();
    ui.expectWarning("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");

    list.grid->setCurrentRow(rowOf(list, "G2"));
    // Answering no keeps all five goods; the same question answered yes then deletes G2 from both
    // the list and the table.
    ui.queueNo();
    list.btnDel->click();
    ui.expectQuestion("是否真的要删除当前选中的商品资料。");
    EXPECT_EQ(codes(list).size(), 5);

    ui.queueYes();
    list.btnDel->click();
    ui.expectQuestion("是否真的要删除当前选中的商品资料。");
    EXPECT_EQ(codes(list), (QStringList{"G1", "G3", "G4", "G5"}));
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='G2'"), 0);
    ui.expectNothingMore();
}

TEST_F(GoodsList, BatchDeleteWithOneUsedGoodsDeletesNone)
{
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE) VALUES ('XS.1', 'G3')");
    TfrmZlSp list(t.dm);
    // Entering batch mode shows a hint, reveals the select-all and select-none buttons and turns
    // on multi-select.
    list.chkBatch->setChecked(true);
    ui.expectInfo("多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除");
    EXPECT_TRUE(list.rbAll->isVisibleTo(&list));
    EXPECT_TRUE(list.grid->isMultiSelect());

    // With no row selected, delete reports that and asks nothing.
    list.grid->setSelectedRows({});
    list.btnDel->click();
    ui.expectInfo("请选择需要删除的商品。");

    // G3 has a bill line, so after the confirmation the whole selection is refused and all five
    // rows stay, G2 included.
    list.grid->setSelectedRows({rowOf(list, "G2"), rowOf(list, "G3")});
    ui.queueYes();
    list.btnDel->click();
    ui.expectQuestion("是否真的要删除当前选中的商品资料。");
    ui.expectInfo("所选商品已经在单据中录入使用，不能删除");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO"), 5);

    // rbAll selects every loaded row, five here, and rbNone clears the selection.
    list.rbAll->click();
    EXPECT_EQ(list.grid->selectedRows().size(), 5u);
    list.rbNone->click();
    EXPECT_TRUE(list.grid->selectedRows().empty());
    // With no used goods in the selection, both G2 and G4 are deleted.
    list.grid->setSelectedRows({rowOf(list, "G2"), rowOf(list, "G4")});
    ui.queueYes();
    list.btnDel->click();
    ui.expectQuestion("是否真的要删除当前选中的商品资料。");
    EXPECT_EQ(codes(list), (QStringList{"G1", "G3", "G5"}));

    // Leaving batch mode hides the radio buttons and returns the grid to single selection.
    list.chkBatch->setChecked(false);
    EXPECT_FALSE(list.rbAll->isVisibleTo(&list));
    EXPECT_FALSE(list.grid->isMultiSelect());
    ui.expectNothingMore();
}

TEST_F(GoodsList, WholePageOperationsChangeOnlyTheRowsOfTheCurrentPage)
{
    // Seven goods at three per page make the second page G4, G5 and G6, so the effect of a
    // whole-page operation can be told apart from one on all goods.
    addMoreGoods();
    appContext().settings.iPageSize = 3;
    TfrmZlSp list(t.dm);
    list.btnNext->click(); // G4 G5 G6
    ASSERT_EQ(codes(list), (QStringList{"G4", "G5", "G6"}));
    const QString onPage = "SPCODE IN ('G4', 'G5', 'G6')";

    // A no to the whole-page question cancels. After a yes, enabling the page turns G5 on and
    // leaves all seven enabled.
    ui.queueNo();
    list.actEnable->trigger();
    ui.expectQuestion(kWholePage);
    ui.queueYes();
    list.actEnable->trigger();
    ui.expectQuestion(kWholePage);
    ui.expectInfo("已设置成功");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=TRUE"), 7);
    ui.queueYes();
    // Disabling then hits only the three rows of the page, and the reload keeps the list on page
    // 2.
    list.actDisable->trigger();
    ui.expectQuestion(kWholePage);
    ui.expectInfo("已设置成功");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=FALSE"), 3);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=FALSE AND " + onPage), 3);
    EXPECT_EQ(list.lblPage->text(), "第2页"); // the page stays

    // With countSet at two decimals, the typed 12.345 is stored as 12.35, and only the three page
    // rows get it. The prompt's caption and text are found among the requests the host recorded.
    appContext().settings.countSet = "0.00";
    ui.queueYes().queueText("12.345");
    list.actUpperLimit->trigger();
    ui.expectQuestion(kWholePage);
    ui.expectInfo("已设置成功");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPHI=12.35 AND " + onPage), 3); // half away from zero
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPHI<>0"), 3);
    EXPECT_TRUE(std::find(ui.requests().begin(), ui.requests().end(), "askText:请输入一个数值|请输入一个库存上限数值：")
                != ui.requests().end());

    // A malformed number is reported as an error after the confirmation, and no lower limit is
    // written.
    ui.queueYes().queueText("1..2");
    list.actLowerLimit->trigger();
    ui.expectQuestion(kWholePage);
    ui.expectError("请输入一个合法的数值。");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPLOW<>0"), 0);

    // The queued handler picks category 5 in the picker and returns true. Category 5 then holds
    // the three page rows plus G3, which was added there.
    ui.queueModal([](QDialog& d) {
        auto& picker = dynamic_cast<TfrmClassSelect&>(d);
        picker.tvClass->selectId(5);
        picker.btnSelect->click();
        return true;
    });
    ui.queueYes();
    list.actClass->trigger();
    ui.expectQuestion("是否对当前表格中的商品批量设置分类？");
    ui.expectInfo("已设置成功");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE CLASSID=5"), 4); // G3 was there already
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE CLASSID=5 AND " + onPage), 3);

    ui.queueModal([](QDialog&) { return false; }); // no category chosen: nothing happens
    list.actClass->trigger();

    // Pinyin codes are written without a question and only for the rows of the page, since IMCODE
    // starts empty for every goods; G4's name gives BG.
    list.actPinyin->trigger();
    ui.expectInfo("生成拼音简码成功");
    EXPECT_EQ(t.scalar("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='G4'").toString(), "BG");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE IMCODE<>''"), 3);
    ui.expectNothingMore();
}

TEST_F(GoodsList, BatchModeOperatesOnTheSelectedGoodsOnly)
{
    TfrmZlSp list(t.dm);
    // The check column exists only in batch mode.
    EXPECT_FALSE(list.grid->hasCheckColumn());
    list.chkBatch->setChecked(true);
    ui.expectInfo("多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除");
    EXPECT_TRUE(list.grid->hasCheckColumn());
    // With an empty selection, the batch actions report that before asking anything.
    list.grid->setSelectedRows({});
    list.actDisable->trigger();
    ui.expectInfo("请选择需要操作的商品。");

    // ticked in the check column, no Ctrl or Shift
    list.grid->toggleRowCheck(rowOf(list, "G1"));
    list.grid->toggleRowCheck(rowOf(list, "G3"));
    EXPECT_EQ(list.grid->selectedRows().size(), 2u);
    // A no cancels. After a yes, G1 and G3 join the already disabled G5, three in all, while the
    // list still holds all five goods. The codes are compared sorted, so the row order after the
    // reload does not matter.
    ui.queueNo();
    list.actDisable->trigger();
    ui.expectQuestion(kSelected);
    ui.queueYes();
    list.actDisable->trigger();
    ui.expectQuestion(kSelected);
    ui.expectInfo("修改成功");
    EXPECT_EQ(sorted(column(list.dataSet(), u"SPCODE")), (QStringList{"G1", "G2", "G3", "G4", "G5"}));
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=FALSE AND SPCODE IN ('G1', 'G3', 'G5')"), 3);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=FALSE"), 3);

    // the limits ask first, then take the number, then check the selection
    list.grid->setSelectedRows({rowOf(list, "G2")});
    // The three queued answers are yes to the whole-page question, 8 as the number, and yes to the
    // selection question; only G2, the single selected row, gets 8.
    ui.queueYes().queueText("8").queueYes();
    list.actLowerLimit->trigger();
    ui.expectQuestion(kWholePage);
    ui.expectQuestion(kSelected);
    ui.expectInfo("修改成功");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPLOW=8"), 1);
    EXPECT_EQ(t.scalar("SELECT SPLOW FROM ZLSPINFO WHERE SPCODE='G2'").toDecimal(), Decimal::fromInt(8));
    list.chkBatch->setChecked(false);
    EXPECT_FALSE(list.grid->hasCheckColumn());
    ui.expectNothingMore();
}

TEST_F(GoodsList, ImportAndLabelButtonsWaitForTheirScreens)
{
    {
        TfrmZlSp list(t.dm);
        // With no hooks set, both buttons are disabled.
        EXPECT_FALSE(list.btnPrint->isEnabled());
        EXPECT_FALSE(list.btnPrintLabel->isEnabled());
    }
    int imports = 0;
    int labels = 0;
    // The import hook adds G8, and the list shows it after the click, so the screen reloads once
    // the import returns.
    TfrmZlSp::openImport = [&](Tdm&, QWidget*) {
        ++imports;
        addGoods(t, "G8", "导入的商品", 3);
    };
    TfrmZlSp::printLabels = [&](Tdm&, QWidget*) { ++labels; };
    TfrmZlSp list(t.dm);
    ASSERT_TRUE(list.btnPrint->isEnabled());
    list.btnPrint->click();
    list.btnPrintLabel->click();
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(labels, 1);
    EXPECT_TRUE(codes(list).contains("G8"));
}

TEST_F(GoodsList, AddingAndEditingGoThroughTheGoodsDialog)
{
    TfrmZlSp list(t.dm);
    // The add dialog proposes code S00001 and takes the category as text in the form ID)name.
    // After the save it reports that entry can continue, and the new goods shows up in the list.
    ui.queueModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEditSp&>(d);
        EXPECT_EQ(dialog.windowTitle(), "新增记录");
        EXPECT_EQ(dialog.edtCode->text(), "S00001");
        dialog.edtName->setText("矿泉水");
        dialog.edtClass->setText("3)食品");
        dialog.btnSave->click();
        return false;
    });
    list.btnAdd->click();
    ui.expectInfo("保存成功，可继续录入下笔记录。");
    EXPECT_TRUE(codes(list).contains("S00001"));

    list.grid->setCurrentRow(rowOf(list, "G2"));
    // The edit dialog opens on G2, showing its category 2 as 2)碳酸. Saving reports that the window
    // will close, and the list row shows the new name.
    ui.queueModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEditSp&>(d);
        EXPECT_EQ(dialog.windowTitle(), "修改记录");
        EXPECT_EQ(dialog.edtCode->text(), "G2");
        EXPECT_EQ(dialog.edtName->text(), "雪碧");
        EXPECT_EQ(dialog.edtClass->text(), "2)碳酸");
        dialog.edtName->setText("雪碧汽水");
        dialog.btnSave->click();
        return true;
    });
    // Double-clicking a row opens the editor for that row.
    emit list.grid->rowDoubleClicked(rowOf(list, "G2"));
    ui.expectInfo("保存成功，即将关闭该窗口。");
    EXPECT_EQ(column(list.dataSet(), u"SPNAME")[rowOf(list, "G2")], "雪碧汽水");
    ui.expectNothingMore();
}

TEST_F(GoodsList, RegistrationConnectsTheMenuAndThePickers)
{
    // Both registries are global, so they are cleared before and after the test and no other test
    // sees these entries.
    ScreenRegistry::clear();
    PickerRegistry::clear();
    registerGoodsAndPartnerScreens(t.dm);
    EXPECT_TRUE(ScreenRegistry::has("mmSpInfo"));
    EXPECT_TRUE(ScreenRegistry::has("mmCustom"));
    // The factory registered under mmSpInfo builds a TfrmZlSp; the unique_ptr owns it and frees it
    // before the pickers are tried.
    std::unique_ptr<QWidget> screen((*ScreenRegistry::screen("mmSpInfo"))(t.dm, nullptr));
    EXPECT_NE(dynamic_cast<TfrmZlSp*>(screen.get()), nullptr);
    screen.reset();

    ASSERT_TRUE(PickerRegistry::addGoods());
    ASSERT_TRUE(PickerRegistry::addCustom());
    ui.queueModal([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEditSp&>(d);
        dialog.edtName->setText("新商品");
        dialog.edtClass->setText("1)饮料");
        dialog.btnSave->click();
        return false;
    });
    // The goods picker's add callback returns true after a save in its dialog, while the partner
    // one returns false when its dialog handler returns false without saving.
    EXPECT_TRUE(PickerRegistry::addGoods()(nullptr));
    ui.expectInfo("保存成功，可继续录入下笔记录。");
    ui.queueModal([](QDialog&) { return false; });
    EXPECT_FALSE(PickerRegistry::addCustom()(nullptr));
    ScreenRegistry::clear();
    PickerRegistry::clear();
}

} // namespace
