// The partner list "客户供应商资料管理" and the partner dialog over a real
// account set.

#include "GoodsTestData.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "masterdata/InactiveRowDelegate.h"
#include "masterdata/Unit_EditCustom.h"
#include "masterdata/Unit_ZlCustom.h"
#include "support/ScriptedHost.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace GoodsTestData;

namespace {

const QString kSaved = "保存成功，可继续录入下笔记录。";

class CustomScreens : public ::testing::Test {
protected:
    CustomScreens()
    {
        // Page size 50 puts every row on one page, and the money format gives two decimals.
        appContext().settings.iPageSize = 50;
        appContext().settings.moneySet = "0.00";
        addClasses(t, "ZLCUSTOMCLASS");
        // C1 is in class 4 and C2 in class 3, with C2 stopped.
        addPartner(t, "C1", "甲公司", 4);
        addPartner(t, "C2", "乙公司", 3, false);
    }
    // Clears the import hook, so a later test never calls a lambda that captured this fixture.
    ~CustomScreens() override { TfrmZlCustom::openImport = nullptr; }
    QStringList codes(const TfrmZlCustom& list) { return column(list.dataSet(), u"CUSCODE"); }
    int rowOf(const TfrmZlCustom& list, const QString& code) { return codes(list).indexOf(code); }
    // The class field takes id)name text, here class 3.
    void fillRequired(TfrmEditCustom& d, const QString& name)
    {
        d.edtName->setText(name);
        d.edtClass->setText("3)食品");
    }

    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(CustomScreens, ANewPartnerShowsZeroBalancesAndTheFooterSumsThePage)
{
    t.exec("UPDATE ZLCUSTOM SET YSMONEY=10.5, YFMONEY=3 WHERE CUSCODE='C1'");
    TfrmZlCustom list(t.dm);
    ui.queueModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEditCustom&>(d);
        // A new dialog suggests the first automatic code, and after saving it moves on to K00002
        // for the next entry.
        EXPECT_EQ(dialog.edtCode->text(), "K00001");
        EXPECT_EQ(dialog.cbbState->currentText(), "启用");
        // Padded name and phone show the trimming that appears in the grid.
        fillRequired(dialog, " 丙公司 ");
        dialog.edtPhone->setText(" 0571-1 ");
        dialog.btnSave->click();
        EXPECT_EQ(dialog.edtCode->text(), "K00002");
        return false;
    });
    list.btnAdd->click();
    ui.expectInfo(kSaved);
    ASSERT_EQ(codes(list), (QStringList{"C1", "C2", "K00001"}));
    const int k = rowOf(list, "K00001");
    // A new partner starts with zero balances.
    EXPECT_EQ(list.grid->cellText(k, list.grid->columnIndex(u"YSMONEY")), "0.00");
    EXPECT_EQ(list.grid->cellText(k, list.grid->columnIndex(u"YFMONEY")), "0.00");
    EXPECT_EQ(list.grid->cellText(k, list.grid->columnIndex(u"CUSNAME")), "丙公司");
    EXPECT_EQ(list.grid->cellText(k, list.grid->columnIndex(u"CUSPHONE")), "0571-1");
    // The footer sums the page: C1's 10.50 and 3 plus the new row's zeros.
    EXPECT_EQ(list.grid->footerText(list.grid->columnIndex(u"YSMONEY")), "10.50");
    EXPECT_EQ(list.grid->footerText(list.grid->columnIndex(u"YFMONEY")), "3.00");
    // The pinyin code is generated at save.
    EXPECT_EQ(t.scalar("SELECT IMCODE FROM ZLCUSTOM WHERE CUSCODE='K00001'").toString(), "BGS");
    EXPECT_EQ(list.windowTitle(), "客户供应商资料管理");
    // The stopped partner C2 is drawn grey.
    EXPECT_EQ(list.rowStyle->colourOf(rowOf(list, "C2")), QColor(128, 128, 128));
    EXPECT_EQ(list.tvClass->toolTip(), "右键可进行类别的操作：新增、修改等");
    EXPECT_EQ(list.treeMenu->actions().first()->text(), "刷新类别");
}

TEST_F(CustomScreens, TwoPartnersMayShareAName)
{
    TfrmEditCustom d(t.dm);
    d.prepareAdd();
    fillRequired(d, "甲公司");
    d.btnSave->click();
    ui.expectInfo(kSaved);
    // Only codes must be unique; a second partner may reuse a name.
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSNAME='甲公司'"), 2);
}

TEST_F(CustomScreens, EveryRefusalOfThePartnerDialogStopsTheSave)
{
    struct Case {
        std::function<void(TfrmEditCustom&)> change;
        QString warning;
    };
    // Clicking chkAuto unticks automatic coding and leaves the code empty. Each case spoils one
    // field of a valid form.
    const Case cases[] = {
        {[](TfrmEditCustom& d) { d.chkAuto->click(); }, "编码不能为空。"},
        {[](TfrmEditCustom& d) { d.edtName->clear(); }, "名称不能为空。"},
        {[](TfrmEditCustom& d) { d.cbbState->setCurrentIndex(-1); }, "使用状态不能为空。"},
        {[](TfrmEditCustom& d) { d.edtClass->clear(); }, "所属分类不能为空。"},
        {[](TfrmEditCustom& d) {
             // Unticked, then the code of an existing partner is typed.
             d.chkAuto->click();
             d.edtCode->setText("C1");
         },
         "系统已存在相同的编码，请重新录入。"},
    };
    for (const Case& c : cases) {
        // Set before every dialog so each case starts with automatic coding ticked.
        appContext().settings.autoCusCode = 1;
        TfrmEditCustom d(t.dm);
        d.prepareAdd();
        fillRequired(d, "新单位");
        c.change(d);
        d.btnSave->click();
        ui.expectWarning(c.warning);
        // The warning is the only message, and no save info follows.
        ui.expectNothingMore();
        // Still only the fixture's two partners.
        EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLCUSTOM"), 2) << c.warning.toStdString();
    }
    appContext().settings.autoCusCode = 1;
    TfrmEditCustom d(t.dm);
    d.prepareAdd();
    fillRequired(d, "停用单位");
    d.cbbState->setCurrentText("停用");
    // Choosing the stopped state asks first: No saves nothing, and Yes saves.
    ui.queueNo();
    d.btnSave->click();
    ui.expectQuestion("是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLCUSTOM"), 2);
    ui.queueYes();
    d.btnSave->click();
    ui.expectQuestion("是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？");
    ui.expectInfo(kSaved);
    EXPECT_FALSE(t.scalar("SELECT CUSSTATE FROM ZLCUSTOM WHERE CUSNAME='停用单位'").toBool());
}

TEST_F(CustomScreens, EditingKeepsTheBalancesAndAllowsANewCode)
{
    t.exec("UPDATE ZLCUSTOM SET YSMONEY=8, CUSMAN='张三' WHERE CUSCODE='C1'");
    t.exec("INSERT INTO INITMONEY (BILLCODE, BILLTYPE, CUSCODE, BILLMONEY) VALUES ('QC.1', 1, 'C1', 100)");
    TfrmZlCustom list(t.dm);
    // Selects C1 so edit opens that row.
    list.grid->setCurrentRow(rowOf(list, "C1"));
    ui.queueModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEditCustom&>(d);
        EXPECT_EQ(dialog.windowTitle(), "修改记录");
        EXPECT_EQ(dialog.edtMan->text(), "张三");
        // The class is shown as id)name.
        EXPECT_EQ(dialog.edtClass->text(), "4)可乐");
        // Automatic coding is disabled for an existing code.
        EXPECT_FALSE(dialog.chkAuto->isEnabled());
        EXPECT_FALSE(dialog.btnChangeCode->isHidden());
        dialog.edtMan->setText("李四");
        dialog.btnSave->click();
        return true;
    });
    list.btnEdit->click();
    ui.expectInfo("保存成功，即将关闭该窗口。");
    EXPECT_EQ(t.scalar("SELECT CUSMAN FROM ZLCUSTOM WHERE CUSCODE='C1'").toString(), "李四");
    // The balance survives a save through the dialog.
    EXPECT_EQ(t.scalar("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C1'").toDecimal(), Decimal::fromInt(8));

    TfrmEditCustom d(t.dm);
    ASSERT_TRUE(d.prepareEdit("C1"));
    ui.queueText("C2");
    d.btnChangeCode->click();
    ui.expectWarning("系统已存在该编码，请输入另一个。");
    ui.queueText("C9");
    d.btnChangeCode->click();
    ui.expectInfo("编码修改成功，刷新客户供应商资料窗口将会看到已修改的编码。");
    EXPECT_EQ(d.edtCode->text(), "C9");
    // The opening-balance row follows the new code.
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM INITMONEY WHERE CUSCODE='C9'"), 1);
    EXPECT_EQ(t.scalar("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C9'").toDecimal(), Decimal::fromInt(8));
    ui.expectNothingMore();
}

TEST_F(CustomScreens, APartnerWithOnlyAnOpeningBalanceCannotBeDeleted)
{
    // An opening-balance row alone is enough to block deletion.
    t.exec("INSERT INTO INITMONEY (BILLCODE, BILLTYPE, CUSCODE, BILLMONEY) VALUES ('QC.1', 2, 'C1', 100)");
    TfrmZlCustom list(t.dm);
    list.grid->setCurrentRow(rowOf(list, "C1"));
    list.btnDel->click();
    ui.expectWarning("该往来位已经开始使用，不能删除，如不使用请修改为停用状态。");

    list.grid->setCurrentRow(rowOf(list, "C2"));
    ui.queueNo();
    list.btnDel->click();
    ui.expectQuestion("是否真的要删除当前选中的信息。");
    // Answering No keeps both rows.
    EXPECT_EQ(codes(list).size(), 2);
    ui.queueYes();
    list.btnDel->click();
    ui.expectQuestion("是否真的要删除当前选中的信息。");
    EXPECT_EQ(codes(list), QStringList{"C1"});
    ui.expectNothingMore();
}

TEST_F(CustomScreens, CategoriesSearchAndThePinyinCodes)
{
    TfrmZlCustom list(t.dm);
    list.tvClass->selectId(1); // 饮料 and below: C1 in 可乐
    EXPECT_EQ(codes(list), QStringList{"C1"});
    // Id 0 shows every class.
    list.tvClass->selectId(0);
    EXPECT_EQ(codes(list).size(), 2);

    QStringList fields;
    for (int i = 0; i < list.cbbField->count(); ++i)
        fields << list.cbbField->itemText(i);
    EXPECT_EQ(fields, (QStringList{"编码", "名称", "联系人", "联系地址", "联系电话", "电子邮箱", "网址", "传真",
                                   "开户行", "帐号", "税号", "拼音简码", "备注说明"}));
    // Index 1 is the name field.
    list.cbbField->setCurrentIndex(1);
    list.edtKey->setText("乙");
    list.btnSearch->click();
    EXPECT_EQ(codes(list), QStringList{"C2"});

    // Pinyin codes are generated only for the rows listed, which after the search is C2 alone.
    list.actPinyin->trigger();
    ui.expectInfo("生成拼音简码成功。刷新后可看到效果");
    EXPECT_EQ(t.scalar("SELECT IMCODE FROM ZLCUSTOM WHERE CUSCODE='C2'").toString(), "YGS");
    EXPECT_EQ(t.scalar("SELECT IMCODE FROM ZLCUSTOM WHERE CUSCODE='C1'").toString(), ""); // not on the page

    // Empties the list, so delete, edit and pinyin each give their own warning.
    list.RefreshRecord(" WHERE 1=0");
    list.btnDel->click();
    ui.expectWarning("当前没有记录。");
    list.btnEdit->click();
    ui.expectWarning("当前没有客户资料记录。");
    list.actPinyin->trigger();
    ui.expectWarning("当前没有往来单位记录。");
    // The import button is disabled on an empty list.
    EXPECT_FALSE(list.btnPrint->isEnabled());
    EXPECT_EQ(list.btnPrint->text(), "导入");
    ui.expectNothingMore();
}

TEST_F(CustomScreens, TheImportReloadsTheListWhenItCloses)
{
    // The hook adds C3 where the import window would run.
    TfrmZlCustom::openImport = [&](Tdm&, QWidget*) { addPartner(t, "C3", "导入单位"); };
    TfrmZlCustom list(t.dm);
    ASSERT_TRUE(list.btnPrint->isEnabled());
    list.btnPrint->click();
    // After the hook returns, the list reloads and shows C3.
    EXPECT_TRUE(codes(list).contains("C3"));
}

TEST_F(CustomScreens, DialogLabelsTakeTheTitlesOfTheOpenList)
{
    // A caption for CUSMAN overrides that label, while fields without a caption keep their
    // default.
    t.dm.captions().add({"ZLCUSTOM", "CUSMAN", "业务联系人", ""});
    TfrmZlCustom list(t.dm);
    TfrmEditCustom d(t.dm);
    d.prepareAdd();
    auto labelOf = [&](QWidget* field) {
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->buddy() == field)
                return l->text();
        return QString();
    };
    EXPECT_EQ(labelOf(d.edtMan), "业务联系人");
    EXPECT_EQ(labelOf(d.edtPhone), "联系电话");
    EXPECT_EQ(labelOf(d.edtAccNo), "开户账号");
    EXPECT_EQ(labelOf(d.edtClass), "所属类别"); // not a list column
}

} // namespace
