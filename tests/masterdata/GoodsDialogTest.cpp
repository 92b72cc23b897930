// The goods dialog: automatic codes, the checks before a save and their
// texts, saving new and edited goods, and the change of a code.

#include "GoodsTestData.h"
#include "data/SysSettings.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/Unit_ClassSelect.h"
#include "masterdata/Unit_EditSp.h"
#include "masterdata/Unit_ZlSp.h"
#include "support/ScriptedHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <gtest/gtest.h>

using namespace GoodsTestData;

namespace {

// The text shown after each save in add mode, where the dialog stays open for the next goods.
const QString kSaved = "保存成功，可继续录入下笔记录。";

class GoodsDialog : public ::testing::Test {
protected:
    // The fixture adds the goods categories. Prices show two decimals and counts none: for example
    // a blank limit shows as "0" and a limit of 100 as "100".
    GoodsDialog()
    {
        addClasses(t, "ZLSPCLASS");
        appContext().settings.priceSet = "0.00";
        appContext().settings.countSet = "0.";
    }
    // chooseNamedListEntry is static; resetting it stops a hook set in one test from enabling the
    // picker buttons in the next.
    ~GoodsDialog() override { TfrmEditSp::chooseNamedListEntry = nullptr; }
    // A new goods with everything that is required.
    void fillRequired(TfrmEditSp& d, const QString& name)
    {
        d.edtName->setText(name);
        d.edtClass->setText("3)食品");
    }
    QString stored(const QString& column, const QString& code)
    {
        return t.scalar(QStringLiteral("SELECT %1 FROM ZLSPINFO WHERE SPCODE=:c").arg(column), {{"c", code}})
            .toString();
    }

    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(GoodsDialog, AutomaticCodesFollowOneAnotherAndAreTakenAfreshWhenSaving)
{
    TfrmEditSp d(t.dm);
    // Automatic codes are on by default, so the first code on an empty table is S00001, the
    // change-code button is hidden and the state starts in use.
    d.prepareAdd();
    EXPECT_EQ(d.windowTitle(), "新增记录");
    EXPECT_TRUE(d.chkAuto->isChecked());
    EXPECT_FALSE(d.edtCode->isEnabled());
    EXPECT_TRUE(d.btnChangeCode->isHidden());
    EXPECT_EQ(d.edtCode->text(), "S00001");
    EXPECT_EQ(d.cbbState->currentText(), "启用");

    fillRequired(d, "可口可乐");
    // The pinyin code follows the name as soon as it is typed: 可口可乐 becomes KKKL.
    EXPECT_EQ(d.edtIMCode->text(), "KKKL");
    d.btnSave->click();
    ui.expectInfo(kSaved);
    EXPECT_EQ(stored("SPNAME", "S00001"), "可口可乐");
    EXPECT_EQ(stored("IMCODE", "S00001"), "KKKL");
    EXPECT_EQ(stored("OPERMAN", "S00001"), "admin");
    EXPECT_EQ(stored("INPUTDATE", "S00001"), stored("LASTDATE", "S00001"));
    EXPECT_EQ(t.scalar("SELECT CLASSID FROM ZLSPINFO WHERE SPCODE='S00001'").toInt(), 3);
    // The dialog stays open, empty, with the next code.
    EXPECT_EQ(d.edtCode->text(), "S00002");
    EXPECT_TRUE(d.edtName->text().isEmpty());
    EXPECT_TRUE(d.edtClass->text().isEmpty());

    // Another workstation saves S00002 meanwhile: this one gets S00003.
    addGoods(t, "S00002", "别处录入的商品");
    fillRequired(d, "雪碧");
    d.btnSave->click();
    ui.expectInfo(kSaved);
    EXPECT_EQ(stored("SPNAME", "S00003"), "雪碧");
    EXPECT_EQ(d.edtCode->text(), "S00004");
    EXPECT_TRUE(d.savedAny());
    ui.expectNothingMore();
}

TEST_F(GoodsDialog, TheAutomaticCodeBoxIsKeptInTheSettings)
{
    TfrmEditSp d(t.dm);
    d.prepareAdd();
    // Unchecking writes autoSpCode 0 both to the running settings and to the settings file, and
    // empties the code box for typing.
    d.chkAuto->click();
    EXPECT_TRUE(d.edtCode->isEnabled());
    EXPECT_TRUE(d.edtCode->text().isEmpty());
    EXPECT_EQ(appContext().settings.autoSpCode, 0);
    EXPECT_EQ(SysSettings::load(t.folder.path()).autoSpCode, 0);
    // The typed code is trimmed to A-1. In manual mode the box is cleared after the save instead
    // of being given a next code.
    d.edtCode->setText(" A-1 ");
    fillRequired(d, "手工编码");
    d.btnSave->click();
    ui.expectInfo(kSaved);
    EXPECT_EQ(stored("SPNAME", "A-1"), "手工编码");
    EXPECT_TRUE(d.edtCode->text().isEmpty());

    // A new dialog reads the saved setting and starts with automatic codes off. Checking the box
    // again gives S00001, since A-1 leaves that code free.
    TfrmEditSp next(t.dm);
    next.prepareAdd();
    EXPECT_FALSE(next.chkAuto->isChecked());
    EXPECT_TRUE(next.edtCode->text().isEmpty());
    next.chkAuto->click();
    EXPECT_EQ(next.edtCode->text(), "S00001");
    EXPECT_FALSE(next.edtCode->isEnabled());
    EXPECT_EQ(SysSettings::load(t.folder.path()).autoSpCode, 1);
}

TEST_F(GoodsDialog, EveryRefusalStopsTheSaveWithItsText)
{
    // G1 可乐 with specification 500ml is the row that the duplicate cases run into.
    addGoods(t, "G1", "可乐", 1, true, "500ml");
    struct Case {
        const char* why;
        std::function<void(TfrmEditSp&)> change;
        QString warning;
    };
    // Each case breaks exactly one thing in an otherwise valid goods. Unchecking the automatic
    // code empties the code, which counts as a blank code. The padded " 可乐 " is trimmed before the
    // name comparison.
    const Case cases[] = {
        {"blank code", [](TfrmEditSp& d) { d.chkAuto->click(); }, "商品编码不能为空。"},
        {"blank name", [](TfrmEditSp& d) { d.edtName->setText("  "); }, "商品名称不能为空。"},
        {"blank category", [](TfrmEditSp& d) { d.edtClass->clear(); }, "该商品所属类别不能为空。"},
        {"blank state", [](TfrmEditSp& d) { d.cbbState->setCurrentIndex(-1); }, "使用状态不能为空。"},
        {"typed code taken",
         [](TfrmEditSp& d) {
             d.chkAuto->click();
             d.edtCode->setText("G1");
         },
         "注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，请重新录入。"},
        {"same name",
         [](TfrmEditSp& d) {
             appContext().settings.sameSpName = 1;
             d.edtName->setText(" 可乐 ");
         },
         "已存在相同商品名称， 不能录入。"},
        {"same specification",
         [](TfrmEditSp& d) {
             appContext().settings.sameSpKg = 1;
             d.edtKg->setText("500ml");
         },
         "已存在相同商品规格， 不能录入。"},
    };
    for (const Case& c : cases) {
        // Every case starts again from automatic codes on and both duplicate checks off, because
        // the cases themselves switch those settings on.
        appContext().settings.autoSpCode = 1;
        appContext().settings.sameSpName = 0;
        appContext().settings.sameSpKg = 0;
        TfrmEditSp d(t.dm);
        d.prepareAdd();
        fillRequired(d, "新商品");
        c.change(d);
        d.btnSave->click();
        ui.expectWarning(c.warning);
        ui.expectNothingMore();
        // Only G1 is in the table, so no refused save added a row.
        EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO"), 1) << c.why;
    }
    // Without the settings the same name and specification are welcome.
    appContext().settings.sameSpName = 0;
    appContext().settings.sameSpKg = 0;
    TfrmEditSp d(t.dm);
    d.prepareAdd();
    fillRequired(d, "可乐");
    d.edtKg->setText("500ml");
    d.btnSave->click();
    ui.expectInfo(kSaved);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPNAME='可乐'"), 2);
}

TEST_F(GoodsDialog, DisablingAsksAndNumbersAreRoundedToTheirFormats)
{
    TfrmEditSp d(t.dm);
    d.prepareAdd();
    fillRequired(d, "旧款");
    d.cbbState->setCurrentText("停用");
    ui.queueNo();
    // Answering No to the disabling question saves nothing. By then the blank number fields
    // already show zeros in their formats: "0.00" for the price and "0" for the count.
    d.btnSave->click();
    ui.expectQuestion("是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO"), 0);
    // blank numbers became zeros in their formats
    EXPECT_EQ(d.edtInPrice->text(), "0.00");
    EXPECT_EQ(d.edtHi->text(), "0");

    // 3.456 at the price format "0.00" is stored as 3.46, and 2.5 at the count format "0." is
    // stored as 3.
    d.edtOutPrice->setText("3.456");
    d.edtLow->setText("2.5");
    ui.queueYes();
    d.btnSave->click();
    ui.expectQuestion("是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？");
    ui.expectInfo(kSaved);
    EXPECT_EQ(t.scalar("SELECT SPOUTPRICE FROM ZLSPINFO").toDecimal(), Decimal::parse(u"3.46"));
    EXPECT_EQ(t.scalar("SELECT SPLOW FROM ZLSPINFO").toDecimal(), Decimal::fromInt(3)); // half away from zero
    EXPECT_FALSE(t.scalar("SELECT SPSTATE FROM ZLSPINFO").toBool());
    // After the save the state goes back to in use, so the next goods does not start disabled.
    EXPECT_EQ(d.cbbState->currentText(), "启用"); // the next goods starts in use

    // the key filter lets digits and the point through, nothing else
    int pos = 0;
    QString letters = "1a";
    EXPECT_EQ(d.edtInPrice->validator()->validate(letters, pos), QValidator::Invalid);
    // two points pass the filter but are no number
    fillRequired(d, "新款");
    // "1.2.3" gets past the key filter, but the save fails to read it as a number and warns with a
    // message that begins with "提示：", so the count stays at 1.
    d.edtInPrice->setText("1.2.3");
    d.btnSave->click();
    const auto warning = ui.takeMessage();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->kind, MessageKind::Warning);
    EXPECT_TRUE(warning->text.startsWith("提示：")) << warning->text.toStdString();
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO"), 1);
}

// A typed figure is stored as the screens show it at its format: half away from zero.
TEST_F(GoodsDialog, TypedFiguresAreStoredAsTheyAreShown)
{
    struct Case {
        const char* priceSet;
        const char* countSet;
        const char* typed;
        const char* price; // stored SPOUTPRICE
        const char* limit; // stored SPHI
    };
    // Each figure is rounded half away from zero at its own format. For example 0.125 becomes 0.13
    // at "0.00" but 0 at "0." and 0.1 at "0.0"; 1.25 becomes 1 at "0" and 1.3 at "0.0"; 1.0005
    // becomes 1.001 at "0.000" and is kept at "0.0000".
    const Case cases[] = {
        {"0.00", "0", "2.5", "2.5", "3"},           {"0.00", "0.", "0.125", "0.13", "0"},
        {"0.0", "0.00", "0.125", "0.1", "0.13"},    {"0", "0.0", "1.25", "1", "1.3"},
        {"0.000", "0.0000", "1.0005", "1.001", "1.0005"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        appContext().settings.priceSet = c.priceSet;
        appContext().settings.countSet = c.countSet;
        TfrmEditSp d(t.dm);
        d.prepareAdd();
        // Each goods gets its own name, so each case reads back only its own row.
        const QString name = QStringLiteral("商品%1").arg(++n);
        fillRequired(d, name);
        d.edtOutPrice->setText(c.typed);
        d.edtHi->setText(c.typed);
        d.btnSave->click();
        ui.expectInfo(kSaved);
        const auto value = [&](const char* column) {
            return t.scalar(QStringLiteral("SELECT %1 FROM ZLSPINFO WHERE SPNAME=:n").arg(column), {{"n", name}})
                .toDecimal();
        };
        EXPECT_EQ(value("SPOUTPRICE"), Decimal::parse(QString::fromUtf8(c.price)));
        EXPECT_EQ(value("SPHI"), Decimal::parse(QString::fromUtf8(c.limit)));
    }
}

TEST_F(GoodsDialog, EditingLoadsTheGoodsAndSavesItWithItsStockCopies)
{
    // G1 has category 4, stored prices and limits, a pinyin code and a fixed input time, plus one
    // stock row and one bill line that carry its name.
    t.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, CLASSID, SPSTATE, SPINPRICE, SPOUTPRICE, SPHI, SPLOW, "
           "IMCODE, INPUTDATE) VALUES ('G1', '可乐', '500ml', '瓶', 4, TRUE, 2, 3.5, 100, 10, 'KL', '2024-01-02 "
           "08:00:00')");
    addGoods(t, "G2", "雪碧");
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('主仓', 'G1', '可乐', 5)");
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME) VALUES ('XS.1', 'G1', '可乐')");
    // The same-name check is on, yet the edit below may take 雪碧, the name of G2.
    appContext().settings.sameSpName = 1;

    TfrmEditSp d(t.dm);
    // In edit mode the code is locked but can be changed through its button, and the numbers are
    // shown in their formats: 3.5 as "3.50" and 100 as "100".
    ASSERT_TRUE(d.prepareEdit("G1"));
    EXPECT_EQ(d.windowTitle(), "修改记录");
    EXPECT_FALSE(d.chkAuto->isEnabled());
    EXPECT_FALSE(d.btnChangeCode->isHidden());
    EXPECT_FALSE(d.edtCode->isEnabled());
    EXPECT_EQ(d.edtCode->text(), "G1");
    EXPECT_EQ(d.edtClass->text(), "4)可乐");
    EXPECT_EQ(d.edtOutPrice->text(), "3.50");
    EXPECT_EQ(d.edtHi->text(), "100");
    EXPECT_EQ(d.edtIMCode->text(), "KL");
    EXPECT_EQ(d.cbbState->currentText(), "启用");

    d.edtName->setText("雪碧"); // an existing name is allowed when editing
    d.edtDw->setText("罐");
    d.btnSave->click();
    ui.expectInfo("保存成功，即将关闭该窗口。");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(stored("SPNAME", "G1"), "雪碧");
    // The edit keeps the original input time, and the stock copy takes the new name and unit. The
    // bill line keeps the name it was written with.
    EXPECT_EQ(stored("INPUTDATE", "G1"), "2024-01-02 08:00:00");
    EXPECT_EQ(t.scalar("SELECT SPNAME || SPDW FROM STOCKINFO WHERE SPCODE='G1'").toString(), "雪碧罐");
    EXPECT_EQ(t.scalar("SELECT SPNAME FROM BUSBILL_2 WHERE SPCODE='G1'").toString(), "可乐");
}

TEST_F(GoodsDialog, AnEditWhoseStockCopyCannotBeWrittenChangesNothing)
{
    addGoods(t, "G1", "可乐");
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('主仓', 'G1', '可乐', 5)");
    TfrmEditSp d(t.dm);
    ASSERT_TRUE(d.prepareEdit("G1"));
    // 600 characters fit the goods row but not the stock copy, so the whole save is refused with a
    // warning that begins with "提示：".
    d.edtName->setText(QString(600, QChar(0x6C34))); // fits the goods row, not the stock copy
    d.edtNote->setText("新备注");
    d.btnSave->click();
    const auto warning = ui.takeMessage();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->kind, MessageKind::Warning);
    EXPECT_TRUE(warning->text.startsWith("提示：")) << warning->text.toStdString();
    ui.expectNothingMore();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(stored("SPNAME", "G1"), "可乐");
    // The note was changed in the same save, yet it is not stored either, and the stock copy keeps
    // its old name.
    EXPECT_EQ(stored("SPNOTE", "G1"), "");
    EXPECT_EQ(t.scalar("SELECT SPNAME FROM STOCKINFO WHERE SPCODE='G1'").toString(), "可乐");
}

TEST_F(GoodsDialog, ChangingTheCodeMovesEveryReferenceOrRefusesATakenCode)
{
    addGoods(t, "G1", "可乐");
    addGoods(t, "G2", "雪碧");
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'G1', 5)");
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE) VALUES ('XS.1', 'G1')");
    t.exec("INSERT INTO PDBILL_2 (BILLCODE, SPCODE) VALUES ('PD.1', 'G1')");
    TfrmEditSp d(t.dm);
    ASSERT_TRUE(d.prepareEdit("G1"));

    // A blank answer and a cancelled prompt both end without any message; only the taken code G2
    // below draws a warning.
    ui.queueText("  ");
    d.btnChangeCode->click(); // blank: nothing
    ui.queueCancel();
    d.btnChangeCode->click();
    ui.queueText("G2");
    d.btnChangeCode->click();
    ui.expectWarning("系统已存在该编码，请输入另一个。");
    // The last request recorded is the prompt itself: its title, then its text.
    EXPECT_EQ(ui.requests().back(), "askText:编码修改|请输入一个新的编码");

    // The answer is trimmed to G9, and the goods row, the stock row and both bill tables all move
    // from G1 to G9.
    ui.queueText(" G9 ");
    d.btnChangeCode->click();
    ui.expectInfo("编码修改成功，刷新商品资料窗口将会看到已修改的编码。");
    EXPECT_EQ(d.edtCode->text(), "G9");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='G9'"), 1);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='G9'"), 1);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM BUSBILL_2 WHERE SPCODE='G9'"), 1);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM PDBILL_2 WHERE SPCODE='G9'"), 1);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='G1'"), 0);

    // a failure half-way is reported and changes nothing
    TfrmEditSp again(t.dm);
    ASSERT_TRUE(again.prepareEdit("G9"));
    // A 1600-character code fails part of the way through. It is reported as information beginning
    // with "错误：", the bill line still holds G9, and the dialog keeps G9.
    ui.queueText(QString(1600, QLatin1Char('X')));
    again.btnChangeCode->click();
    const auto info = ui.takeMessage();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, MessageKind::Info);
    EXPECT_TRUE(info->text.startsWith("错误：")) << info->text.toStdString();
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM BUSBILL_2 WHERE SPCODE='G9'"), 1);
    EXPECT_EQ(again.edtCode->text(), "G9");
    ui.expectNothingMore();
}

TEST_F(GoodsDialog, PickerButtonsFillTheirFields)
{
    TfrmEditSp d(t.dm);
    // With no named-list hook set, the unit and colour pickers stay disabled.
    EXPECT_FALSE(d.btnDw->isEnabled()); // the named lists are not connected yet
    EXPECT_FALSE(d.btnColor->isEnabled());

    std::vector<int> asked;
    // The hook gets the list kind of the button clicked, and an empty answer means nothing was
    // chosen, so the field is left as it was.
    TfrmEditSp::chooseNamedListEntry = [&](int kind, QWidget*) {
        asked.push_back(kind);
        return kind == 3 ? QString() : QStringLiteral("条目%1").arg(kind);
    };
    TfrmEditSp e(t.dm);
    e.prepareAdd();
    for (QPushButton* b : {e.btnDw, e.btnKg, e.btnPinPai, e.btnColor}) {
        ASSERT_TRUE(b->isEnabled());
        b->click();
    }
    // Clicking the unit, specification, brand and colour buttons in that order asks for kinds 6,
    // 3, 2 and 1.
    EXPECT_EQ(asked, (std::vector<int>{6, 3, 2, 1}));
    EXPECT_EQ(e.edtDw->text(), "条目6");
    EXPECT_TRUE(e.edtKg->text().isEmpty()); // nothing chosen
    EXPECT_EQ(e.edtPinPai->text(), "条目2");
    EXPECT_EQ(e.edtColor->text(), "条目1");

    ui.queueModal([](QDialog& dialog) {
        auto& picker = dynamic_cast<TfrmClassSelect&>(dialog);
        // The category picker opens on the goods class table; choosing id 5 fills the field with
        // "5)果汁".
        EXPECT_EQ(picker.FTableName, "ZlSpClass");
        picker.tvClass->selectId(5);
        picker.btnSelect->click();
        return true;
    });
    e.btnClass->click();
    EXPECT_EQ(e.edtClass->text(), "5)果汁");
}

TEST_F(GoodsDialog, LabelsTakeTheTitlesOfTheOpenList)
{
    {
        TfrmEditSp alone(t.dm);
        alone.prepareAdd();
        // With no list open the first label keeps its default caption.
        EXPECT_EQ(alone.findChild<QLabel*>()->text(), "商品编码");
    }
    // The new caption only reaches the dialog once a goods list is open; fields without a caption
    // keep their default labels.
    t.dm.captions().add({"ZLSPINFO", "SPINPRICE", "进价", ""});
    TfrmZlSp list(t.dm);
    TfrmEditSp d(t.dm);
    d.prepareAdd();
    // Finds the label whose buddy is the given field, so the check does not depend on the order of
    // the labels.
    auto labelOf = [&](QWidget* field) {
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->buddy() == field)
                return l->text();
        return QString();
    };
    EXPECT_EQ(labelOf(d.edtInPrice), "进价");
    EXPECT_EQ(labelOf(d.edtOutPrice), "预设出库价");
    EXPECT_EQ(labelOf(d.edtKg), "规格型号");
    EXPECT_EQ(labelOf(d.edtName), "商品名称");
}

} // namespace
