// The sales delivery bill on a real account set: filling lines from the
// pickers and the scanner, the keyboard, the save-and-confirm sequence with
// its settings, confirmation into stock, copy and edit, and every refusal.

#include "TradeBillFixture.h"
#include "bills/BillEntryScreens.h"
#include "bills/BillScreens.h"
#include "bills/NumericKeypad.h"
#include "bills/TradeBillPosting.h"
#include "bills/TradeBillStore.h"
#include "bills/Unit_SXCHBill.h"
#include "bills/Unit_SXTHBill.h"
#include "bills/Unit_BillList.h"
#include "data/ModuleCatalogue.h"
#include "data/fb/Statement.h"
#include "framework/DataGrid.h"
#include "framework/PickerRegistry.h"
#include "framework/ScreenRegistry.h"
#include "framework/Unit_QueryPrice.h"
#include "framework/Unit_SelectCustom.h"
#include "framework/Unit_SelectDBill.h"
#include "framework/Unit_SelectEmp.h"
#include "framework/Unit_SelectSp.h"
#include "framework/Unit_strGridColSet.h"
#include "masterdata/MasterDataScreens.h"
#include "masterdata/Unit_EditCkInfo.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace BillLines;

namespace {

// Fixture for the sales delivery bill tests. Most tests build a TfrmSXCHBill on the fixture's data
// module t.dm and pass their checks to inScreen. They then open the screen with AddRecord,
// EditRecord, CopyRecord or ViewRecord. Finally ui.expectNothingMore fails the test if any
// scripted message or question was left unconsumed.
class SalesBill : public TradeBillFixture {};

TEST_F(SalesBill, PickedGoodsTakeTheSalePriceOrTheAverageCost)
{
    // Runs the same script twice. With iOutPriceInCos at 0 a picked good takes its sale price
    // 12.50, and at 1 it takes its average cost 7.50. The cost column shows 7.50 either way.
    for (const int atCost : {0, 1}) {
        appContext().settings.iOutPriceInCos = atCost;
        TfrmSXCHBill f(t.dm);
        // The body passed to inScreen runs while the AddRecord call after it shows the screen, so
        // the checks inside see a live new bill.
        inScreen([&] {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("新建销售送货单"));
            // The same date appears in every generated bill code in these tests, XS.20240315-…
            EXPECT_EQ(f.dtpDate->date(), QDate(2024, 3, 15));
            EXPECT_EQ(f.edtEmp->text(), QStringLiteral("李四"));
            EXPECT_EQ(f.cbbCK->currentText(), QStringLiteral("主仓库"));
            EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("0.00"));
            EXPECT_EQ(f.edtBillQty->text(), QStringLiteral("0"));
            EXPECT_FALSE(f.btnGoods->isHidden()); // at the first line's code cell

            // The goods button refuses until a customer is chosen, and the refusal is an
            // information box rather than a warning.
            f.btnGoods->click();
            ui.expectInfo(QStringLiteral("请选择客户。"));
            chooseCustomer(f);
            pickNext({QStringLiteral("G1")});
            f.btnGoods->click();
            QStringList shown;
            for (int c = 1; c < 15; ++c)
                shown << cell(f, 0, c);
            const QString price = atCost ? QStringLiteral("7.50") : QStringLiteral("12.50");
            EXPECT_EQ(shown, (QStringList{"G1", "钢笔", "标准", "支", "6901", "英雄", "黑", "1", price, "1", price,
                                          price, "", "7.50"}));
            // After a pick the cursor lands on the quantity cell of the filled line, ready for
            // typing.
            EXPECT_EQ(f.grid->currentRow(), 0);
            EXPECT_EQ(f.grid->currentColumn(), ColQty);
            EXPECT_EQ(f.edtBillQty->text(), QStringLiteral("1"));
            // Header totals follow the lines at once: one line of 1 × price gives both the bill
            // amount and the receivable.
            EXPECT_EQ(f.edtBillMoney->text(), price);
            EXPECT_EQ(f.edtYsMoney->text(), price);

            // Several goods go to empty lines; the current line keeps its goods.
            pickNext({QStringLiteral("G2"), QStringLiteral("G3")});
            f.btnGoods->click();
            EXPECT_EQ(cell(f, 0, ColCode), QStringLiteral("G1"));
            EXPECT_EQ(cell(f, 1, ColCode), QStringLiteral("G2"));
            EXPECT_EQ(cell(f, 2, ColCode), QStringLiteral("G3"));
            EXPECT_EQ(f.GetGridRowCount(), 3);

            // With the warehouse cleared, the picker refuses; hidePopup then closes the warehouse
            // list in case the refusal opened it.
            f.cbbCK->setCurrentIndex(-1);
            f.activateCell(0, ColName); // a double click does what the button does
            ui.expectInfo(QStringLiteral("请选择仓库。"));
            f.cbbCK->hidePopup();
        });
        f.AddRecord();
        // Each pass gets its own screen, and all messages from one pass must be consumed before
        // the next pass starts.
        ui.expectNothingMore();
    }
}

TEST_F(SalesBill, ScanningTheSameBarcodeTwiceAddsOneToTheLine)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        f.edtSN->setText(QStringLiteral("6901"));
        // Scanning before a customer is chosen is refused just like the goods button.
        emit f.edtSN->returnPressed();
        ui.expectInfo(QStringLiteral("请选择客户。"));
        chooseCustomer(f);
        // Two returns with 6901 still in the field: the first adds G1 with quantity 1, and the
        // second finds G1 on the bill and raises it to 2. That gives 2 × 12.50 = 25.00, and no
        // second line appears.
        emit f.edtSN->returnPressed();
        emit f.edtSN->returnPressed();
        EXPECT_EQ(cell(f, 0, ColQty), QStringLiteral("2"));
        EXPECT_EQ(cell(f, 0, ColMoney), QStringLiteral("25.00"));
        EXPECT_EQ(cell(f, 1, ColCode), QString());
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("25.00"));

        f.edtSN->setText(QStringLiteral("0000"));
        // An unknown barcode warns and adds nothing to the grid.
        emit f.edtSN->returnPressed();
        ui.expectWarning(QStringLiteral("系统找不到该商品条码，请确认商品资料中是否已录入该条码。"));

        // Two goods share a barcode: the picker shows just those.
        f.edtSN->setText(QStringLiteral("6909"));
        // The handler returns false, dismissing the picker as if it were cancelled, so the grid
        // keeps only its G1 line.
        ui.queueModal([](QDialog& d) {
            auto& p = dynamic_cast<TfrmSelectSp&>(d);
            EXPECT_EQ(p.dataSet().rowCount(), 2);
            return false;
        });
        emit f.edtSN->returnPressed();
        EXPECT_EQ(f.GetGridRowCount(), 1);
        // With the choice scripted, the same barcode now lands G5 on the next empty line at its
        // own price 1.60.
        pickNext({QStringLiteral("G5")});
        emit f.edtSN->returnPressed();
        EXPECT_EQ(cell(f, 1, ColCode), QStringLiteral("G5"));
        EXPECT_EQ(cell(f, 1, ColPrice), QStringLiteral("1.60"));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, EnterWalksTheColumnsAndSavesFromTheLastRow)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
        // Enter from each column lands on the next one the user types in: quantity 8 to price 9,
        // discount 10 and price after discount 11. From 11 it skips the amount 12 and goes
        // straight to the note 13, and Enter on the amount also goes to the note.
        const std::pair<int, int> walk[] = {{8, 9}, {9, 10}, {10, 11}, {11, 13}, {12, 13}};
        for (const auto& [from, to] : walk) {
            f.gridEnter(0, from);
            EXPECT_EQ(f.grid->currentRow(), 0);
            EXPECT_EQ(f.grid->currentColumn(), to) << "from " << from;
        }
        f.gridEnter(0, ColNote);
        EXPECT_EQ(f.grid->currentRow(), 1);
        EXPECT_EQ(f.grid->currentColumn(), ColCode);

        // A code typed in column 1: the picker over the goods that match.
        ASSERT_TRUE(f.typeCell(1, ColCode, QStringLiteral("铅")));
        // Only one good matches the typed text, so the picker holds a single row.
        ui.queueModal([](QDialog& d) {
            auto& p = dynamic_cast<TfrmSelectSp&>(d);
            EXPECT_EQ(p.dataSet().rowCount(), 1);
            p.selectClicked(); // nothing selected: the current row
            return true;
        });
        f.gridEnter(1, ColCode);
        EXPECT_EQ(cell(f, 1, ColCode), QStringLiteral("G2"));
        EXPECT_EQ(cell(f, 1, ColName), QStringLiteral("铅笔"));
        // After a typed code is resolved, the cursor moves to quantity just as after a pick.
        EXPECT_EQ(f.grid->currentColumn(), ColQty);

        // Enter on the note of the very last grid row saves the bill. The queued No answers the
        // confirm question, so the bill is saved but not confirmed.
        ui.queueNo();
        f.gridEnter(f.grid->rowCount() - 1, ColNote);
        ui.expectQuestion(kAskConfirm);
        // A saved bill locks its save button.
        EXPECT_FALSE(f.btnSave->isEnabled());
    });
    f.AddRecord();
    // BUSBILL_2 holds the lines: G1 and G2 are stored, and the 198 empty rows are not.
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM BUSBILL_2").toInt(), 2);
    ui.expectNothingMore();
}

TEST_F(SalesBill, SaveSequenceFollowsTheSettingsAndTheRightToConfirm)
{
    // Each case gives the SaveAndSh and SavedPopPrint settings, whether the operator holds the
    // confirm right and the answer to the confirm question. It also gives the messages expected in
    // order and whether the bill ends confirmed.
    struct Case {
        int saveAndSh;
        int popPrint;
        bool mayConfirm;
        bool answer; // to the question, where it is asked
        std::vector<ScriptedHost::Message> messages;
        bool confirmed;
    };
    // Expected information boxes share the information title; only their text differs.
    const auto info = [](const char* text) { return ScriptedHost::Message{MessageKind::Info, kInfoTitle, text}; };
    const ScriptedHost::Message ask{MessageKind::Question, kQuestionTitle, kAskConfirm};
    // With SaveAndSh 0 and the right, the question decides the outcome. With SaveAndSh 1 the bill
    // is confirmed without asking. Without the right only the save is reported, whatever the
    // settings. SavedPopPrint decides printing alone, even for bills left unconfirmed.
    const Case cases[] = {
        {0, 0, true, false, {ask}, false},
        {0, 1, true, false, {ask}, false},
        {0, 0, true, true, {ask, info("审核成功"), info("单据信息已审核入账成功。")}, true},
        {0, 1, true, true, {ask, info("审核成功"), info("单据信息已审核入账成功。")}, true},
        {1, 0, true, false, {info("审核成功"), info("单据信息已保存并审核入账成功。")}, true},
        {1, 1, true, false, {info("审核成功"), info("单据信息已保存并审核入账成功。")}, true},
        {0, 1, false, false, {info("单据保存成功。")}, false},
        {1, 0, false, false, {info("单据保存成功。")}, false},
    };
    QStringList printed;
    // The print hook records kind and code instead of printing, so each case can check which bill
    // went to print.
    ScreenRegistry::setPrintBill(
        [&](Tdm&, QWidget*, const QString& kind, const QString& code) { printed << kind + QLatin1Char(' ') + code; });
    // n counts saves across the cases. Every case stores one bill, so the codes run from
    // XS.20240315-00001 to -00008.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SaveAndSh " << c.saveAndSh << " SavedPopPrint " << c.popPrint
                                        << (c.mayConfirm ? " may confirm" : " may not confirm"));
        appContext().settings.saveAndSh = c.saveAndSh;
        appContext().settings.savedPopPrint = c.popPrint;
        // admin with freshly loaded rights may confirm; operatorWithout removes btnConfir from the
        // rights, which disables the confirm button.
        if (c.mayConfirm) {
            appContext().op.code = QStringLiteral("admin");
            t.dm.loadRights();
        } else {
            operatorWithout({QStringLiteral("btnConfir")});
        }
        printed.clear();
        const Decimal before = stock("G1");
        TfrmSXCHBill f(t.dm);
        QString code;
        inScreen([&] {
            EXPECT_EQ(f.btnConfir->isEnabled(), c.mayConfirm);
            chooseCustomer(f);
            line(f, 0, QStringLiteral("G1"), QStringLiteral("2"));
            // The question is only asked for SaveAndSh 0 with the right, so an answer is queued
            // only then.
            if (c.saveAndSh == 0 && c.mayConfirm)
                c.answer ? ui.queueYes() : ui.queueNo();
            // Wait texts accumulate over the whole test. Remembering the count before the click
            // lets the checks below look only at what this save showed.
            const size_t waits = ui.waitTexts().size();
            f.btnSave->click();
            code = f.edtBillCode->text();
            // arg(++n, 5, 10, '0') pads the counter to five digits, so n of 3 gives -00003.
            EXPECT_EQ(code, QStringLiteral("XS.20240315-%1").arg(++n, 5, 10, QLatin1Char('0')));
            // Messages are taken in order, and each must match its kind, title and text exactly.
            for (const auto& m : c.messages) {
                const auto got = ui.takeMessage();
                ASSERT_TRUE(got.has_value()) << m.text.toStdString();
                EXPECT_EQ(*got, m) << got->text.toStdString();
            }
            EXPECT_EQ(ui.waitTexts().at(waits), QStringLiteral("正在存入数据，请稍后..."));
            // Searches only this save's wait texts for the confirming one. It appears exactly in
            // the cases that end confirmed.
            const bool confirmWait = std::find(ui.waitTexts().begin() + static_cast<long>(waits), ui.waitTexts().end(),
                                               QStringLiteral("正在审核数据，请稍后..."))
                                     != ui.waitTexts().end();
            EXPECT_EQ(confirmWait, c.confirmed);
            // Every wait opened during the save has been closed again.
            EXPECT_EQ(ui.waitDepth(), 0);
            EXPECT_TRUE(f.FIfsave);
            // FisSh follows the right to confirm, not the outcome: it is true for the declined
            // cases too.
            EXPECT_EQ(f.FisSh, c.mayConfirm);
            EXPECT_FALSE(f.btnSave->isEnabled());
            EXPECT_FALSE(f.grid->isEnabled());
            EXPECT_TRUE(f.btnAdd->isEnabled());
            // The confirmed stamp shows exactly when the save confirmed the bill.
            EXPECT_EQ(f.lblStampConfirmed->isHidden(), !c.confirmed);

            // "新建" starts the next bill; "审核" as the save left it possible.
            f.btnAdd->click();
            EXPECT_FALSE(f.FIfsave);
            EXPECT_FALSE(f.btnAdd->isEnabled());
            EXPECT_TRUE(f.btnSave->isEnabled());
            EXPECT_EQ(f.btnConfir->isEnabled(), c.mayConfirm);
            EXPECT_TRUE(f.grid->isEnabled());
            EXPECT_EQ(f.GetGridRowCount(), 0);
            EXPECT_TRUE(f.edtBillCode->text().isEmpty());
        });
        f.AddRecord();
        // Printing is checked once the screen has closed. There is one call with kind XS and this
        // bill's code when SavedPopPrint is 1, and none otherwise.
        EXPECT_EQ(printed, c.popPrint ? QStringList{QStringLiteral("XS ") + code} : QStringList{});
        EXPECT_EQ(header(code, "ISSH").toBool(), c.confirmed);
        // The stock of G1 drops by the 2 sold only when the bill was confirmed.
        EXPECT_EQ(stock("G1"), c.confirmed ? before - Decimal::fromInt(2) : before);
        ui.expectNothingMore();
    }
}

TEST_F(SalesBill, ConfirmFromTheScreenPostsStockAndLeavesTheBillUnsettled)
{
    TfrmSXCHBill f(t.dm);
    QString code;
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("3"));
        line(f, 2, QStringLiteral("G2"), QStringLiteral("4")); // no stock row yet
        f.edtYhMoney->setText(QStringLiteral("45.5"));
        // setText does not emit textEdited, so rebateEdited is called directly to recalculate the
        // receivable.
        f.rebateEdited();
        EXPECT_EQ(f.edtYsMoney->text(), QStringLiteral("0.00")); // 37.50 + 8.00 - 45.5

        f.btnConfir->click();
        // Confirming an unsaved bill is refused with a warning.
        ui.expectWarning(QStringLiteral("单据未保存，不能执行审核过程。"));
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        code = f.edtBillCode->text();
        // Saving alone leaves the stock of 10 for G1 untouched.
        EXPECT_EQ(stock("G1"), Decimal::fromInt(10));

        f.btnConfir->click();
        ui.expectInfo(QStringLiteral("审核成功"));
        ui.expectInfo(QStringLiteral("审核成功，本单据已生效！"));
        // The confirm button's wait text uses an ASCII comma, while the save path's wait text uses
        // a full-width one, so each check matches its own string.
        EXPECT_EQ(ui.waitTexts().back(), QStringLiteral("正在审核数据,请稍后..."));
        // After confirming, neither save nor confirm is possible, and only a new bill can be
        // started.
        EXPECT_FALSE(f.btnConfir->isEnabled());
        EXPECT_FALSE(f.btnSave->isEnabled());
        EXPECT_TRUE(f.btnAdd->isEnabled());
        EXPECT_FALSE(f.lblStampConfirmed->isHidden());
    });
    f.AddRecord();
    // G1 goes from 10 to 10 − 3 = 7. G2 had no stock row, so confirming gives it one at 0 − 4.
    EXPECT_EQ(stock("G1"), Decimal::fromInt(7));
    EXPECT_EQ(stock("G2"), Decimal::fromInt(-4));
    EXPECT_TRUE(header(code, "ISSH").toBool());
    // The confirming operator is stored as SHMAN; here that is the logged-in operator.
    EXPECT_EQ(header(code, "SHMAN").toString(), QStringLiteral("张三"));
    EXPECT_EQ(header(code, "YSMONEY").toDecimal(), Decimal());
    EXPECT_FALSE(header(code, "ISOVER").toBool()); // nothing to collect, still unsettled from here
    ui.expectNothingMore();
}

TEST_F(SalesBill, ABillConfirmedElsewhereMeanwhileIsNotPostedAgain)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("3"));
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        // The bill is marked confirmed in storage between the save and the confirm, without the
        // screen knowing.
        t.exec("UPDATE BUSBILL SET ISSH=TRUE WHERE BILLCODE=:c", {{"c", f.edtBillCode->text()}});
        f.btnConfir->click();
        // one box, with the reason
        ui.expectWarning(QStringLiteral("单据已经处于审核状态，不需执行此操作。"));
        // The stamp stays hidden and stock stays at 10, so nothing is posted a second time.
        EXPECT_TRUE(f.lblStampConfirmed->isHidden());
    });
    f.AddRecord();
    EXPECT_EQ(stock("G1"), Decimal::fromInt(10));
    ui.expectNothingMore();
}

TEST_F(SalesBill, ABillChangedElsewhereSinceTheSaveIsNotPostedAndTheUserIsTold)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("2"));
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        // another workstation saves 5 over the 2 this screen still shows
        t.exec("UPDATE BUSBILL_2 SET SPQTY=5 WHERE BILLCODE=:c", {{"c", f.edtBillCode->text()}});
        f.btnConfir->click();
        // The screen notices the stored lines no longer match what it saved, and it refuses to
        // confirm.
        ui.expectWarning(QStringLiteral("该单据已在其他地方被修改，请关闭后重新打开再审核。"));
        EXPECT_TRUE(f.lblStampConfirmed->isHidden());
        // The refusal leaves the bill unconfirmed in storage as well.
        EXPECT_FALSE(header(f.edtBillCode->text(), "ISSH").toBool());
    });
    f.AddRecord();
    EXPECT_EQ(stock("G1"), Decimal::fromInt(10));
    ui.expectNothingMore();
}

TEST_F(SalesBill, TextThatIsNoNumberIsRefusedAtTheCell)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
        // Each text is refused with a warning naming it, and the cell keeps 1. Exponent notation
        // such as 1e5 also counts as no number.
        for (const char* bad : {"abc", "1.2.3", "--1", "1e5"}) {
            EXPECT_FALSE(f.typeCell(0, ColQty, QString::fromLatin1(bad)));
            ui.expectWarning(QStringLiteral("“%1”不是有效的数字，请重新输入。").arg(QString::fromLatin1(bad)));
            EXPECT_EQ(cell(f, 0, ColQty), QStringLiteral("1"));
        }
        // Spaces around a number are trimmed before it is taken; the amount is 2.5 × 12.50 =
        // 31.25.
        EXPECT_TRUE(f.typeCell(0, ColQty, QStringLiteral(" 2.5 ")));
        EXPECT_EQ(cell(f, 0, ColQty), QStringLiteral("2.5")); // kept, though quantities show no decimals
        EXPECT_EQ(cell(f, 0, ColMoney), QStringLiteral("31.25"));
        // Read-only columns refuse typing: both the name and the cost.
        EXPECT_FALSE(f.typeCell(0, ColName, QStringLiteral("改名"))); // read-only column
        EXPECT_FALSE(f.typeCell(0, ColCost, QStringLiteral("1")));

        // An amount typed on the line is worked back to its prices.
        f.typeCell(0, ColDiscount, QStringLiteral("0.8"));
        f.typeCell(0, ColQty, QStringLiteral("4"));
        f.typeCell(0, ColMoney, QStringLiteral("50"));
        EXPECT_EQ(cell(f, 0, ColJkPrice), QStringLiteral("12.50"));
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("15.63")); // 15.625, half away from zero

        // An invalid rebate stops the save before anything is stored, and the save button stays
        // enabled.
        f.edtYhMoney->setText(QStringLiteral("1..2"));
        f.btnSave->click();
        ui.expectWarning(QStringLiteral("优惠金额“1..2”不是有效的数字，请重新输入。"));
        EXPECT_TRUE(f.btnSave->isEnabled());
    });
    f.AddRecord();
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM BUSBILL").toInt(), 0);
    ui.expectNothingMore();
}

TEST_F(SalesBill, TwoHundredLinesAndNoMore)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        // The grid always offers 200 rows, numbered 1 to 200.
        EXPECT_EQ(f.grid->rowCount(), 200);
        EXPECT_EQ(cell(f, 199, ColNo), QStringLiteral("200"));
        chooseCustomer(f);
        // Fills rows 0 to 198 with codes, leaving only row 199 empty.
        for (int row = 0; row < 199; ++row)
            f.grid->setCellText(row, ColCode, QStringLiteral("X%1").arg(row));
        // Row 5 is current and holds a code, so picked goods go to empty rows. G1 takes row 199,
        // while G2 finds no room and the truncation warning is shown.
        f.clickCell(5, ColCode);
        pickNext({QStringLiteral("G1"), QStringLiteral("G2")});
        f.btnGoods->click();
        ui.expectWarning(kTruncated);
        EXPECT_EQ(cell(f, 199, ColCode), QStringLiteral("G1"));
        EXPECT_EQ(cell(f, 5, ColCode), QStringLiteral("X5"));

        f.edtSN->setText(QStringLiteral("6903"));
        // 6903 is a good not on the bill and no empty row is left, so it is refused with the same
        // warning.
        emit f.edtSN->returnPressed();
        ui.expectWarning(kTruncated);
        EXPECT_EQ(f.GetGridRowCount(), 200);
        f.edtSN->setText(QStringLiteral("6901")); // on the bill already: one more
        emit f.edtSN->returnPressed();
        // G1 sits on row 199, so the scan raises its quantity there to 2.
        EXPECT_EQ(cell(f, 199, ColQty), QStringLiteral("2"));

        // Adding a row grows the grid to 201 rows and numbers the new one 201, so the next scan
        // has room for G3.
        f.miAddRow->trigger();
        EXPECT_EQ(f.grid->rowCount(), 201);
        EXPECT_EQ(cell(f, 200, ColNo), QStringLiteral("201"));
        f.edtSN->setText(QStringLiteral("6903"));
        emit f.edtSN->returnPressed();
        EXPECT_EQ(cell(f, 200, ColCode), QStringLiteral("G3"));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, CopyMakesANewBillWithTheSameLines)
{
    // savedBill stores a bill with the given lines. It takes number -00001, so the copy gets
    // -00002.
    const QString source =
        savedBill({{QStringLiteral("G1"), QStringLiteral("3")}, {QStringLiteral("G2"), QStringLiteral("5")}});
    // The own code, date and note are changed on the source so the copy shows which of them it
    // keeps.
    t.exec("UPDATE BUSBILL SET MYBILLCODE='自编1', DDATE='2024-03-01', BILLNOTE='加急' WHERE BILLCODE=:c",
           {{"c", source}});
    TfrmSXCHBill f(t.dm);
    QString copy;
    inScreen([&] {
        // A copy opens as a new bill: no code, own code cleared, today's date. It takes over the
        // customer, note and lines, giving 3 × 12.50 + 5 × 2.00 = 47.50.
        EXPECT_EQ(f.windowTitle(), QStringLiteral("新建销售送货单"));
        EXPECT_TRUE(f.edtBillCode->text().isEmpty());
        EXPECT_TRUE(f.edtMyBillCode->text().isEmpty());
        EXPECT_EQ(f.dtpDate->date(), QDate(2024, 3, 15));
        EXPECT_EQ(f.edtCustom->text(), QStringLiteral("C001)客户甲"));
        EXPECT_EQ(f.edtNote->text(), QStringLiteral("加急"));
        EXPECT_EQ(f.GetGridRowCount(), 2);
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("47.50"));
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        copy = f.edtBillCode->text();
    });
    f.CopyRecord(source);
    EXPECT_EQ(copy, QStringLiteral("XS.20240315-00002"));
    // Every listed line field, including the line numbers SH, is stored on the copy exactly as on
    // the source.
    for (const char* column : {"SPCODE", "SPQTY", "SPPRICE", "JK", "SPMONEY", "SPINPRICE", "SH"})
        EXPECT_EQ(stored(copy, column), stored(source, column)) << column;
    EXPECT_EQ(header(source, "MYBILLCODE").toString(), QStringLiteral("自编1"));
    EXPECT_EQ(header(copy, "MYBILLCODE").toString(), QString());
    EXPECT_EQ(header(copy, "DDATE").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(header(copy, "BILLNOTE").toString(), QStringLiteral("加急"));
    ui.expectNothingMore();
}

TEST_F(SalesBill, EditReplacesTheLinesAllOrNothing)
{
    const QString code = savedBill({{QStringLiteral("G1"), QStringLiteral("3")},
                                    {QStringLiteral("G2"), QStringLiteral("5")},
                                    {QStringLiteral("G3"), QStringLiteral("1")}});
    // INPUTDATE is read before editing to show that an edit keeps it.
    const QString inputDate = header(code, "INPUTDATE").toString();
    {
        TfrmSXCHBill f(t.dm);
        inScreen([&] {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("编辑销售送货单"));
            EXPECT_EQ(f.edtBillCode->text(), code);
            // Clearing the whole grid is not offered while editing.
            EXPECT_FALSE(f.miClearGrid->isEnabled());
            EXPECT_EQ(cell(f, 1, ColQty), QStringLiteral("5"));
            f.clickCell(1, ColName);
            ui.queueYes();
            f.miDeleteRow->trigger();
            ui.expectQuestion(QStringLiteral("是否要删除选中的信息行？删除后不能恢复。"));
            EXPECT_EQ(cell(f, 1, ColNo), QStringLiteral("3"));
            EXPECT_EQ(cell(f, 1, ColCode), QStringLiteral("G3"));
            EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("46.50"));
            // Quantity 4 on G1 gives 4 × 12.50 + 9.00 = 59, the BILLMONEY stored below.
            f.typeCell(0, ColQty, QStringLiteral("4"));
            ui.queueNo();
            f.btnSave->click();
            ui.expectQuestion(kAskConfirm);
            EXPECT_FALSE(f.btnAdd->isEnabled()); // "新建" follows only a new bill
        });
        f.EditRecord(code);
    }
    EXPECT_EQ(stored(code, "SPCODE"), (QStringList{"G1", "G3"}));
    // The stored line numbers keep the gap left by the deletion.
    EXPECT_EQ(stored(code, "SH"), (QStringList{"1", "3"}));
    EXPECT_EQ(stored(code, "SPQTY"), (QStringList{"4", "1"}));
    EXPECT_EQ(header(code, "BILLMONEY").toDecimal(), Decimal::parse(u"59"));
    EXPECT_EQ(header(code, "INPUTDATE").toString(), inputDate);

    // A line that cannot be stored: the header change and the old lines stay.
    {
        TfrmSXCHBill f(t.dm);
        inScreen([&] {
            f.edtNote->setText(QStringLiteral("改过"));
            line(f, 2, QStringLiteral("G2"), QStringLiteral("1"));
            ASSERT_TRUE(f.typeCell(2, ColNote, QString(1100, QChar(0x4E2D)))); // longer than the column
            // Storing fails: a warning starting with 提示： carries the reason, then the error box
            // follows, and the save button stays enabled for another try.
            f.btnSave->click();
            const auto warning = ui.takeMessage();
            ASSERT_TRUE(warning.has_value());
            EXPECT_EQ(warning->kind, MessageKind::Warning);
            EXPECT_TRUE(warning->text.startsWith(QStringLiteral("提示："))) << warning->text.toStdString();
            ui.expectError(QStringLiteral("保存失败"));
            EXPECT_TRUE(f.btnSave->isEnabled());
        });
        f.EditRecord(code);
    }
    // The failed save changed nothing, so neither the new line nor the note reached storage.
    EXPECT_EQ(stored(code, "SPCODE"), (QStringList{"G1", "G3"}));
    EXPECT_EQ(header(code, "BILLNOTE").toString(), QString());

    // Confirmed by another workstation while the screen was open.
    {
        TfrmSXCHBill f(t.dm);
        inScreen([&] {
            f.typeCell(0, ColQty, QStringLiteral("9"));
            // The bill is marked confirmed after the screen opened, so saving refuses and reports
            // failure.
            t.exec("UPDATE BUSBILL SET ISSH=TRUE WHERE BILLCODE=:c", {{"c", code}});
            f.btnSave->click();
            ui.expectWarning(QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"));
            ui.expectError(QStringLiteral("保存失败"));
        });
        f.EditRecord(code);
    }
    EXPECT_TRUE(header(code, "ISSH").toBool());
    // The typed quantity 9 was not stored.
    EXPECT_EQ(stored(code, "SPQTY"), (QStringList{"4", "1"}));

    // A bill that is gone shows nothing.
    TfrmSXCHBill gone(t.dm);
    // Editing a code that does not exist shows no message at all.
    gone.EditRecord(QStringLiteral("XS.19990101-00001"));
    ui.expectNothingMore();
}

TEST_F(SalesBill, StockWarningAsksForEachLineOverTheStock)
{
    // iStockTip 1 turns on the stock question at save, and G2 is given a stock of 3.
    appContext().settings.iStockTip = 1;
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓库', 'G2', 3)");
    const QString ask = QStringLiteral("商品【G2】的当前出库数量大于该商品的库存数量，是否继续保存该单据？");
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("10")); // exactly the stock
        line(f, 1, QStringLiteral("G2"), QStringLiteral("2"));  // within it on its own
        // 5 exceeds the 3 in stock, so this line brings the single stock question.
        line(f, 2, QStringLiteral("G2"), QStringLiteral("5"));
        // Answering No to the stock question stops the save: nothing is stored and save stays
        // enabled.
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(ask);
        EXPECT_TRUE(f.btnSave->isEnabled());
        EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM BUSBILL").toInt(), 0);
        // Yes to the stock question lets the save go on, and the No then answers the confirm
        // question that follows.
        ui.queueYes().queueNo();
        f.btnSave->click();
        ui.expectQuestion(ask);
        ui.expectQuestion(kAskConfirm);
    });
    f.AddRecord();
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM BUSBILL").toInt(), 1);
    ui.expectNothingMore();
}

TEST_F(SalesBill, ChecksBeforeSavingStopWithTheirWarning)
{
    // Each case spoils one requirement of a valid bill and names the expected warning. picker
    // marks the cases where a picker dialog also opens, which the queued handler dismisses.
    struct Case {
        const char* warning;
        std::function<void(TfrmSXCHBill&)> spoil;
        bool picker;
    };
    // A blank employee counts as missing, and a line without price or without code counts as
    // incomplete.
    const Case cases[] = {
        {"请选择经手人。", [](TfrmSXCHBill& f) { f.edtEmp->setText(QStringLiteral(" ")); }, true},
        {"请选择客户。", [](TfrmSXCHBill& f) { f.edtCustom->clear(); }, true},
        {"请选择仓库", [](TfrmSXCHBill& f) { f.cbbCK->setCurrentIndex(-1); }, false},
        {"表格中的商品资料填写不完整。如：数量、单价等商品信息",
         [](TfrmSXCHBill& f) { f.grid->setCellText(0, ColPrice, QString()); }, false},
        {"表格中的商品资料填写不完整。如：数量、单价等商品信息",
         [](TfrmSXCHBill& f) { f.grid->setCellText(0, ColCode, QString()); }, false},
    };
    for (const Case& c : cases) {
        TfrmSXCHBill f(t.dm);
        inScreen([&] {
            chooseCustomer(f);
            line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
            c.spoil(f);
            if (c.picker)
                ui.queueModal([](QDialog&) { return false; });
            f.btnSave->click();
            ui.expectWarning(QString::fromUtf8(c.warning));
            // Closes the warehouse list in case a check opened it.
            f.cbbCK->hidePopup();
            EXPECT_TRUE(f.btnSave->isEnabled());
        });
        f.AddRecord();
    }
    // None of the cases stored a bill.
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM BUSBILL").toInt(), 0);
    ui.expectNothingMore();
}

TEST_F(SalesBill, PickedEmployeeAndCustomerFillTheHeader)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        ui.queueModal([](QDialog& d) {
            // Select with no row chosen takes the picker's current row, here the employee 赵六 and
            // then customer C001.
            dynamic_cast<TfrmSelectEmp&>(d).btnSelect->click();
            return true;
        });
        f.btnEmp->click();
        EXPECT_EQ(f.edtEmp->text(), QStringLiteral("赵六"));
        ui.queueModal([](QDialog& d) {
            dynamic_cast<TfrmSelectCustom&>(d).btnSelect->click();
            return true;
        });
        f.btnCustom->click();
        EXPECT_EQ(f.edtCustom->text(), QStringLiteral("C001)客户甲"));
        // Choosing the customer also fills the address, contact and phone.
        EXPECT_EQ(f.edtAddr->text(), QStringLiteral("东街1号"));
        EXPECT_EQ(f.edtMan->text(), QStringLiteral("王五"));
        EXPECT_EQ(f.edtPhone->text(), QStringLiteral("555"));
        // headerFromScreen splits the shown "C001)客户甲" at the bracket into customer code and name.
        const auto h = f.headerFromScreen(QStringLiteral("X"));
        EXPECT_EQ(h.cusCode, QStringLiteral("C001"));
        EXPECT_EQ(h.cusName, QStringLiteral("客户甲"));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, WholeBillDiscountRebateAndWhatIsStored)
{
    TfrmSXCHBill f(t.dm);
    QString code;
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("2"));
        line(f, 1, QStringLiteral("G2"), QStringLiteral("1"));
        f.edtDiscount->setText(QStringLiteral("0.8"));
        // textEdited is emitted by hand because setText does not emit it. The whole-bill discount
        // 0.8 goes onto every line: G1 gives 12.50 × 0.8 = 10.00 and G2 gives 2.00 × 0.8 = 1.60.
        // The bill total is then 2 × 10.00 + 1.60 = 21.60.
        emit f.edtDiscount->textEdited(f.edtDiscount->text());
        EXPECT_EQ(cell(f, 0, ColDiscount), QStringLiteral("0.8"));
        EXPECT_EQ(cell(f, 0, ColJkPrice), QStringLiteral("10.00"));
        EXPECT_EQ(cell(f, 1, ColMoney), QStringLiteral("1.60"));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("21.60"));
        f.edtYhMoney->setText(QStringLiteral("30"));
        // A rebate of 30 gives a receivable of 21.60 − 30 = −8.40, so a negative receivable is
        // accepted.
        emit f.edtYhMoney->textEdited(f.edtYhMoney->text());
        EXPECT_EQ(f.edtYsMoney->text(), QStringLiteral("-8.40"));
        // A blank freight field is written back as 0 on save, and the invoice code is trimmed
        // before it is stored.
        f.edtWlMoney->clear();
        f.edtFpCode->setText(QStringLiteral(" FP-9 "));
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        EXPECT_EQ(f.edtWlMoney->text(), QStringLiteral("0"));
        code = f.edtBillCode->text();
    });
    f.AddRecord();
    // Money fields are compared as decimals, so the stored 21.6 matches the shown 21.60.
    const struct {
        const char* column;
        const char* value;
    } money[] = {{"BILLQTY", "3"},    {"BILLMONEY", "21.6"}, {"YHMONEY", "30"},
                 {"YSMONEY", "-8.4"}, {"WLMONEY", "0"},      {"GETEDMONEY", "0"}};
    for (const auto& m : money)
        EXPECT_EQ(header(code, m.column).toDecimal(), Decimal::parse(QString::fromLatin1(m.value))) << m.column;
    EXPECT_EQ(header(code, "BILLTYPE").toString(), QStringLiteral("XS"));
    EXPECT_EQ(header(code, "CUSCODE").toString(), QStringLiteral("C001"));
    EXPECT_EQ(header(code, "CUSNAME").toString(), QStringLiteral("客户甲"));
    EXPECT_EQ(header(code, "CKNAME").toString(), QStringLiteral("主仓库"));
    EXPECT_EQ(header(code, "BILLMAN").toString(), QStringLiteral("李四"));
    EXPECT_EQ(header(code, "FPCODE").toString(), QStringLiteral("FP-9"));
    EXPECT_EQ(header(code, "OPERMAN").toString(), QStringLiteral("张三"));
    EXPECT_EQ(header(code, "DDATE").toDate(), QDate(2024, 3, 15));
    EXPECT_FALSE(header(code, "ISSH").toBool());
    EXPECT_FALSE(header(code, "ISOVER").toBool());
    EXPECT_FALSE(header(code, "ISPRINT").toBool());
    EXPECT_EQ(stored(code, "JK"), (QStringList{"0.8", "0.8"}));
    // Cost is stored per line: 7.5 for G1, giving 2 × 7.5 = 15, and 0 for G2.
    EXPECT_EQ(stored(code, "SPINPRICE"), (QStringList{"7.5", "0"}));
    EXPECT_EQ(stored(code, "SPINMONEY"), (QStringList{"15", "0"}));
    ui.expectNothingMore();
}

TEST_F(SalesBill, RecentPricesOfTheCustomerReplaceTheLinePrice)
{
    {
        TfrmSXCHBill f(t.dm);
        inScreen([&] {
            // A first bill for customer C001 sells G1 at 11, which gives the price history
            // something to show.
            chooseCustomer(f);
            line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
            f.typeCell(0, ColPrice, QStringLiteral("11"));
            ui.queueNo();
            f.btnSave->click();
            ui.expectQuestion(kAskConfirm);
        });
        f.AddRecord();
    }
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        // The price button shows only on the price column. It refuses first without a customer and
        // then without goods on the line.
        f.clickCell(0, ColPrice);
        EXPECT_FALSE(f.btnPrice->isHidden());
        f.btnPrice->click();
        ui.expectInfo(QStringLiteral("请选择客户。"));
        chooseCustomer(f);
        f.btnPrice->click();
        ui.expectInfo(QStringLiteral("请选择该行的商品信息。"));
        line(f, 0, QStringLiteral("G1"), QStringLiteral("2"));
        f.clickCell(0, ColPrice);
        // The history holds the one earlier sale; choosing it sets 11.00, so the amount becomes 2
        // × 11.00 = 22.00.
        ui.queueModal([](QDialog& d) {
            auto& p = dynamic_cast<TfrmQueryPrice&>(d);
            EXPECT_EQ(p.fdQueryPrice().rowCount(), 1);
            p.btnSelect->click();
            return true;
        });
        f.btnPrice->click();
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("11.00"));
        EXPECT_EQ(cell(f, 0, ColMoney), QStringLiteral("22.00"));
        // On the quantity column both pick buttons hide.
        f.clickCell(0, ColQty);
        EXPECT_TRUE(f.btnPrice->isHidden());
        EXPECT_TRUE(f.btnGoods->isHidden());
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, ViewShowsTheBillReadOnly)
{
    const QString code = savedBill({{QStringLiteral("G1"), QStringLiteral("3")}});
    // Confirms through the posting code from the list side, so the screen opens an already
    // confirmed bill.
    ASSERT_EQ(TradeBillPosting::confirm(t.db(), code, QStringLiteral("张三"), TradeBillPosting::Source::List),
              TradeBillPosting::Outcome::Done);
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("查看销售送货单"));
        EXPECT_FALSE(f.lblStampConfirmed->isHidden());
        // Every changing action is disabled, and the cells refuse typing.
        EXPECT_FALSE(f.btnSave->isEnabled());
        EXPECT_FALSE(f.btnConfir->isEnabled());
        EXPECT_FALSE(f.btnAdd->isEnabled());
        EXPECT_FALSE(f.miAddRow->isEnabled());
        EXPECT_FALSE(f.miDeleteRow->isEnabled());
        EXPECT_FALSE(f.miClearGrid->isEnabled());
        f.clickCell(0, ColCode);
        EXPECT_TRUE(f.btnGoods->isHidden());
        EXPECT_FALSE(f.typeCell(0, ColQty, QStringLiteral("5")));
        EXPECT_EQ(cell(f, 0, ColQty), QStringLiteral("3"));
        EXPECT_EQ(cell(f, 0, ColMoney), QStringLiteral("37.50"));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("37.50"));
    });
    f.ViewRecord(code);
    TfrmSXCHBill missing(t.dm);
    missing.ViewRecord(QStringLiteral("XS.19990101-00001")); // shows nothing
    ui.expectNothingMore();
}

TEST_F(SalesBill, GridMenuDeletesAddsClearsAndCopies)
{
    TfrmSXCHBill f(t.dm);
    QString code;
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
        line(f, 1, QStringLiteral("G2"), QStringLiteral("1"));
        line(f, 2, QStringLiteral("G3"), QStringLiteral("1"));

        // The clipboard holds the column titles and the three filled lines, separated by CRLF.
        // Empty rows are not copied, and each copied line ends with a tab.
        f.miCopyGrid->trigger();
        const QStringList copied = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        ASSERT_EQ(copied.size(), 4);
        EXPECT_TRUE(
            copied[0].startsWith(QStringLiteral("商品编码\t商品名称\t规格型号\t单位\t条形码\t品牌\t颜色\t数量\t")));
        EXPECT_EQ(copied[1], QStringLiteral("G1\t钢笔\t标准\t支\t6901\t英雄\t黑\t1\t12.50\t1\t12.50\t12.50\t\t7.50\t"));

        // No keeps the row. Yes then removes it, leaving 199 rows numbered 1, 3, 4 and a total of
        // 12.50 + 9.00 = 21.50.
        f.clickCell(1, ColCode);
        ui.queueNo();
        f.miDeleteRow->trigger();
        ui.expectQuestion(QStringLiteral("是否要删除选中的信息行？删除后不能恢复。"));
        EXPECT_EQ(f.grid->rowCount(), 200);
        ui.queueYes();
        f.miDeleteRow->trigger();
        ui.expectQuestion(QStringLiteral("是否要删除选中的信息行？删除后不能恢复。"));
        EXPECT_EQ(f.grid->rowCount(), 199);
        EXPECT_EQ((QStringList{cell(f, 0, ColNo), cell(f, 1, ColNo), cell(f, 2, ColNo)}), (QStringList{"1", "3", "4"}));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("21.50"));
        // The added row carries on the numbering as 201, not 200.
        f.miAddRow->trigger();
        EXPECT_EQ(cell(f, 199, ColNo), QStringLiteral("201"));

        // Answering No leaves both lines in place.
        ui.queueNo();
        f.miClearGrid->trigger();
        ui.expectQuestion(QStringLiteral("确定要清除表格中的数据吗？"));
        EXPECT_EQ(f.GetGridRowCount(), 2);

        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        code = f.edtBillCode->text();
        f.btnAdd->click();
        line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
        // Yes clears every line, but the rows keep their numbers and the amount goes back to 0.00.
        ui.queueYes();
        f.miClearGrid->trigger();
        ui.expectQuestion(QStringLiteral("确定要清除表格中的数据吗？"));
        EXPECT_EQ(f.GetGridRowCount(), 0);
        EXPECT_EQ(cell(f, 2, ColNo), QStringLiteral("3"));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("0.00"));
    });
    f.AddRecord();
    // The saved bill kept G1 and G3 with their numbers 1 and 3; clearing the next bill did not
    // touch it.
    EXPECT_EQ(stored(code, "SPCODE"), (QStringList{"G1", "G3"}));
    EXPECT_EQ(stored(code, "SH"), (QStringList{"1", "3"}));
    ui.expectNothingMore();
}

TEST_F(SalesBill, WarehouseListOffersTheWarehousesInUseAndANewOne)
{
    registerMasterDataScreens(t.dm); // "==新增仓库==" opens the warehouse dialog through the registry
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        // FillCkInfo puts the new-warehouse entry first, then the warehouses in use, and leaves
        // out 旧仓. The selection stays on 主仓库.
        f.FillCkInfo(f.cbbCK);
        QStringList items;
        for (int i = 0; i < f.cbbCK->count(); ++i)
            items << f.cbbCK->itemText(i);
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0], QStringLiteral("==新增仓库=="));
        EXPECT_TRUE(items.contains(QStringLiteral("主仓库")));
        EXPECT_TRUE(items.contains(QStringLiteral("分仓")));
        EXPECT_FALSE(items.contains(QStringLiteral("旧仓")));
        EXPECT_EQ(f.cbbCK->currentText(), QStringLiteral("主仓库"));

        // The warehouse dialog saves 新仓. After it closes the list goes back to 主仓库, and refilling
        // the list shows the new warehouse.
        ui.queueModal([&](QDialog& d) {
            auto& w = dynamic_cast<TfrmEditCkInfo&>(d);
            w.edtCode->setText(QStringLiteral("新仓"));
            w.edtMan->setText(QStringLiteral("王"));
            w.cbbState->setCurrentIndex(0);
            w.btnSave->click();
            ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
            return false;
        });
        f.cbbCK->setCurrentIndex(0);
        emit f.cbbCK->activated(0);
        EXPECT_EQ(f.cbbCK->currentText(), QStringLiteral("主仓库"));
        f.FillCkInfo(f.cbbCK);
        EXPECT_GE(f.cbbCK->findText(QStringLiteral("新仓")), 0);
        EXPECT_EQ(f.cbbCK->currentText(), QStringLiteral("主仓库"));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, WindowSizeAndColumnWidthsAreRemembered)
{
    {
        TfrmSXCHBill f(t.dm);
        inScreen([&] {
            // The size, the column width and the hidden colour column are written to
            // GridDB/frmSXCHBill.ini under the test folder by the time the screen closes.
            f.resize(1000, 700);
            f.grid->setColumnWidth(ColName, 222);
            // The column set dialog unticks colour; Yes confirms the change, then a success box
            // follows.
            ui.queueModal([&](QDialog& d) {
                auto& set = dynamic_cast<TfrmstrGridColSet&>(d);
                for (int r = 0; r < set.list->rowCount(); ++r)
                    if (set.list->item(r, 0)->text() == QStringLiteral("颜色"))
                        set.list->item(r, 0)->setCheckState(Qt::Unchecked);
                ui.queueYes();
                set.btnSave->click();
                ui.expectQuestion(QStringLiteral("确定要设置当前表格列参数吗？"));
                ui.expectInfo(QStringLiteral("设置成功。"));
                return true;
            });
            f.miColSet->trigger();
            EXPECT_TRUE(f.grid->isColumnHidden(ColColour));
        });
        f.AddRecord();
    }
    EXPECT_TRUE(QFile::exists(t.folder.path() + QStringLiteral("GridDB/frmSXCHBill.ini")));
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        EXPECT_EQ(f.size(), QSize(1000, 700));
        EXPECT_EQ(f.grid->columnWidth(ColName), 222);
        EXPECT_TRUE(f.grid->isColumnHidden(ColColour));
        // The cost column is hidden with no setting at all, while the note stays visible.
        EXPECT_TRUE(f.grid->isColumnHidden(ColCost));
        EXPECT_FALSE(f.grid->isColumnHidden(ColNote));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, KeypadShowsAndHides)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        EXPECT_TRUE(f.keypad->isHidden());
        // Ticking the box shows the keypad; its own close button hides it and unticks the box.
        f.chkKeypad->setChecked(true);
        EXPECT_FALSE(f.keypad->isHidden());
        f.keypad->btnClose->click();
        EXPECT_TRUE(f.keypad->isHidden());
        EXPECT_FALSE(f.chkKeypad->isChecked());
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, PrintingWaitsForThePrintScreenAndNeedsASavedBill)
{
    {
        TfrmSXCHBill f(t.dm);
        // With no print hook registered, the print button stays disabled.
        inScreen([&] { EXPECT_FALSE(f.btnPrint->isEnabled()); });
        f.AddRecord();
    }
    QStringList printed;
    ScreenRegistry::setPrintBill(
        [&](Tdm&, QWidget*, const QString& kind, const QString& code) { printed << kind + QLatin1Char(' ') + code; });
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        // Printing an unsaved bill reports an error. After saving, the menu item prints kind XS
        // with the bill's code, which is recorded once the screen has closed.
        f.btnPrint->click();
        ui.expectError(QStringLiteral("单据不存在，原因：没保存或已被删除。"));
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        f.miPrintBill->trigger();
    });
    f.AddRecord();
    EXPECT_EQ(printed, QStringList{QStringLiteral("XS XS.20240315-00001")});
    ui.expectNothingMore();
}

TEST_F(SalesBill, TheSalesListOpensTheRegisteredScreen)
{
    // After registration the XS entry offers add, edit, view and copy, and the list's buttons open
    // the bill screen through it.
    registerBillEntryScreens();
    const BillScreens::EntryScreen* entry = BillScreens::entry(QStringLiteral("XS"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->add && entry->edit && entry->view && entry->copy);
    TfrmSXCH list(t.dm);
    EXPECT_TRUE(list.btnAdd->isEnabled());
    // The add button opens the bill modally. After one save the list shows one bill, and edit
    // reopens it titled as an edit.
    ui.queueModal([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmSXCHBill&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("新建销售送货单"));
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        return false;
    });
    list.btnAdd->click();
    ASSERT_EQ(list.bills().rowCount(), 1);
    ui.queueModal([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("编辑销售送货单"));
        return false;
    });
    list.btnEdit->click();
    ui.expectNothingMore();
}

TEST_F(SalesBill, LinesFromAnEarlierPurchaseOrStockInBill)
{
    // Sets up a confirmed purchase bill JH-1 with one G3 line and a stock-in bill RK-1 with one G2
    // line at price 1.2345.
    t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH) VALUES ('JH-1', 'JH', '2024-03-02', TRUE)");
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SPNOTE, SPINPRICE, "
           "SH) VALUES ('JH-1', 'G3', '毛笔', 4, 5, 0.85, 4.25, 17, '样品', 6.5, 1)");
    t.exec("INSERT INTO RKBILL (BILLCODE, BILLTYPE, DDATE) VALUES ('RK-1', 'RK', '2024-03-03')");
    t.exec("INSERT INTO RKBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, SPMONEY, SH) "
           "VALUES ('RK-1', 'G2', '铅笔', 2, 1.2345, 2.469, 1)");
    const auto chooseAll = [](QDialog& d) {
        auto& p = dynamic_cast<TfrmSelectDBill&>(d);
        p.selectAll();
        p.okClicked();
        return true;
    };
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        line(f, 5, QStringLiteral("G1"), QStringLiteral("1")); // replaced by the taken lines
        ui.queueModal(chooseAll);
        // Taking all lines from the purchase replaces the grid with one line carrying the stored
        // quantity, price, discount, price after discount, amount, note and cost. Spec through
        // colour stay empty.
        f.miFromPurchase->trigger();
        EXPECT_EQ(f.GetGridRowCount(), 1);
        QStringList shown;
        for (int c = 0; c < 15; ++c)
            shown << cell(f, 0, c);
        EXPECT_EQ(shown, (QStringList{"1", "G3", "毛笔", "", "", "", "", "", "4", "5.00", "0.85", "4.25", "17.00",
                                      "样品", "6.50"}));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("17.00"));

        ui.queueModal(chooseAll);
        // The stock-in lines replace the purchase line. Price and cost show 1.2345 unrounded,
        // while the price after discount shows 1.23. The amount 2.46 equals 2 × 1.23, not the
        // stored 2.469.
        f.miFromStockIn->trigger();
        shown.clear();
        for (int c = 8; c < 15; ++c)
            shown << cell(f, 0, c);
        // discount 1, the unit price as price after discount and as cost
        EXPECT_EQ(shown, (QStringList{"2", "1.2345", "1", "1.23", "2.46", "", "1.2345"}));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, ANewBillThatCannotBeStoredLeavesNothing)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
        line(f, 1, QStringLiteral("G2"), QStringLiteral("1"));
        // 1100 characters overflow the note column, so storing fails and nothing is stored.
        ASSERT_TRUE(f.typeCell(1, ColNote, QString(1100, QChar(0x4E2D))));
        f.btnSave->click();
        const auto warning = ui.takeMessage();
        ASSERT_TRUE(warning.has_value());
        EXPECT_EQ(warning->kind, MessageKind::Warning);
        EXPECT_TRUE(warning->text.startsWith(QStringLiteral("提示："))) << warning->text.toStdString();
        ui.expectError(QStringLiteral("保存失败"));
        EXPECT_TRUE(f.edtBillCode->text().isEmpty()); // that number was never used
        EXPECT_TRUE(f.btnSave->isEnabled());
        EXPECT_FALSE(f.FIfsave);
        EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM BUSBILL").toInt(), 0);

        // With a short note the save succeeds and takes -00001, the first number.
        f.typeCell(1, ColNote, QStringLiteral("短"));
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        EXPECT_EQ(f.edtBillCode->text(), QStringLiteral("XS.20240315-00001"));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, CaptionsFollowTheUsersNames)
{
    // Goods captions apply to the grid titles with their spaces trimmed. A BUSBILL caption applies
    // only when tagged SXCH, so the one tagged CKJH leaves 应收金额 in place.
    t.dm.captions().add({QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE"), QStringLiteral("货号"), QString()});
    t.dm.captions().add({QStringLiteral("ZLSPINFO"), QStringLiteral("SPQTY"), QStringLiteral(" 件数 "), QString()});
    t.dm.captions().add(
        {QStringLiteral("BUSBILL"), QStringLiteral("CUSNAME"), QStringLiteral("购货单位"), QStringLiteral("SXCH")});
    t.dm.captions().add({QStringLiteral("BUSBILL"), QStringLiteral("YSMONEY"), QStringLiteral("应付"),
                         QStringLiteral("CKJH")}); // another list's caption
    TfrmSXCHBill f(t.dm);
    // The code title is already set when the screen is built, before it shows.
    EXPECT_EQ(f.grid->title(ColCode), QStringLiteral("货号"));
    inScreen([&] {
        EXPECT_EQ(f.grid->title(ColQty), QStringLiteral("件数"));
        EXPECT_EQ(f.grid->title(ColPrice), QStringLiteral("单价"));
        QStringList labels;
        for (QLabel* l : f.findChildren<QLabel*>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("购货单位")));
        EXPECT_FALSE(labels.contains(QStringLiteral("客户名称")));
        EXPECT_TRUE(labels.contains(QStringLiteral("应收金额")));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, KeysTypedInACellEditorAreTakenOnEnter)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
        f.clickCell(0, ColQty);
        // The cell editor is a line edit with a validator. Enter commits 3, recalculates the
        // amount to 3 × 12.50 = 37.50 and moves on to price.
        f.grid->startEditing();
        auto* editor = qobject_cast<QLineEdit*>(f.grid->indexWidget(f.grid->currentIndex()));
        ASSERT_NE(editor, nullptr);
        EXPECT_NE(editor->validator(), nullptr); // digits, point and sign only
        editor->setText(QStringLiteral("3"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(editor, &enter);
        QCoreApplication::processEvents();
        EXPECT_EQ(cell(f, 0, ColQty), QStringLiteral("3"));
        EXPECT_EQ(cell(f, 0, ColMoney), QStringLiteral("37.50"));
        EXPECT_EQ(f.grid->currentColumn(), ColPrice);
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(SalesBill, EscCancelsTheCellEditAndNeverClosesTheBill)
{
    TfrmSXCHBill f(t.dm);
    int rejected = 0;
    QObject::connect(&f, &QDialog::rejected, [&] { ++rejected; });
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("1"));
        f.clickCell(0, ColQty);
        f.grid->startEditing();
        auto* editor = qobject_cast<QLineEdit*>(f.grid->indexWidget(f.grid->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("3"));
        // Esc closes the editor and drops its text; a second Esc on the grid does not reject the
        // dialog.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &esc);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.grid->indexWidget(f.grid->currentIndex()), nullptr) << "the cell edit is closed";
        EXPECT_EQ(cell(f, 0, ColQty), QStringLiteral("1")) << "the typed 3 is dropped";
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f.grid, &again);
        EXPECT_EQ(rejected, 0);
        EXPECT_EQ(cell(f, 0, ColCode), QStringLiteral("G1")) << "the unsaved bill is still there";
    });
    f.AddRecord();
    EXPECT_EQ(rejected, 0);
    ui.expectNothingMore();
}

TEST_F(SalesBill, EnterWalksTheTwelveColumnLayoutOfAReturn)
{
    // The return screen's grid has twelve columns, so Enter walks from 8 to 11 and then wraps from
    // 11 to the next row's code.
    TfrmSXTHBill f(t.dm);
    inScreen([&] {
        const std::pair<int, int> walk[] = {{8, 9}, {9, 10}, {10, 11}};
        for (const auto& [from, to] : walk) {
            f.gridEnter(0, from);
            EXPECT_EQ(f.grid->currentColumn(), to) << "from " << from;
        }
        f.gridEnter(0, 11);
        EXPECT_EQ(f.grid->currentRow(), 1);
        EXPECT_EQ(f.grid->currentColumn(), ColCode);
    });
    f.AddRecord();
    ui.expectNothingMore();
}

} // namespace
