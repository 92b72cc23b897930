// The receipt and payment screens through the scripted host: picking open
// documents, the checks of a save, confirming into the balances, and the list.

#include "bills/TradeBillFixture.h"

#include "bills/Unit_BillList.h"
#include "framework/Unit_SelectBill.h"
#include "framework/Unit_SelectCustom.h"
#include "money/MoneyScreens.h"
#include "money/SettlementBillForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

namespace {

using namespace SettlementLines;

// Adds to the trade bill fixture an operator admin with rights loaded, customer C001 with an
// advance received of 50 and none paid, and account B1 at zero. It also seeds three confirmed open
// documents: sales XS.1 of 100 and XS.2 of 80, and return XT.1 of 30.
class SettlementScreens : public TradeBillFixture {
protected:
    SettlementScreens()
    {
        appContext().op.code = QStringLiteral("admin");
        t.dm.loadRights();
        appContext().settings.saveAndSh = 0;
        appContext().settings.savedPopPrint = 0;
        t.exec("UPDATE ZLCUSTOM SET YSMONEY=50, YFMONEY=0 WHERE CUSCODE='C001'");
        t.exec("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) VALUES ('B1', '现金', TRUE, "
               "0, 0)");
        for (const auto& [code, type, due] :
             {std::tuple{"XS.1", "XS", "100"}, std::tuple{"XT.1", "XT", "30"}, std::tuple{"XS.2", "XS", "80"}})
            t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSCODE, CUSNAME, ISSH, BILLMONEY, YHMONEY, "
                   "YSMONEY, GETEDMONEY, ISOVER) VALUES (:c, :t, '2024-03-10', 'C001', '客户甲', TRUE, :m, 0, :m, 0, "
                   "FALSE)",
                   {{"c", code}, {"t", type}, {"m", Decimal::parse(QString::fromLatin1(due))}});
    }
    // The next open-bill picker chooses these documents.
    void pickBills(const QStringList& codes)
    {
        // Queues a handler for the next modal dialog, which must be the bill picker. It selects
        // each row whose trimmed BILLCODE is in codes and presses select; a code the picker does
        // not offer is simply not chosen.
        ui.queueModal([codes](QDialog& d) {
            auto& p = dynamic_cast<TfrmSelectBill&>(d);
            std::vector<int> rows;
            for (int r = 0; r < p.dataSet().rowCount(); ++r)
                if (codes.contains(p.dataSet().row(r)[u"BILLCODE"].toString().trimmed()))
                    rows.push_back(r);
            p.grid->setSelectedRows(rows);
            p.selectClicked();
            return true;
        });
    }
    // Reads one column of one BUSBILL row. column is pasted into the SQL text, so it must be a
    // real column name, while the code is bound as a parameter.
    fb::Value bill(const char* code, const char* column)
    {
        return t.scalar(QStringLiteral("SELECT %1 FROM BUSBILL WHERE BILLCODE=:c").arg(QString::fromLatin1(column)),
                        {{"c", code}});
    }
};

TEST_F(SettlementScreens, AReceiptSettlesTheChosenBillsAndMovesTheAccount)
{
    TfrmSettlementBillForm f(t.dm, QStringLiteral("SK"), nullptr);
    inScreen([&] {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("新建销售收款单"));
        EXPECT_EQ(f.grid->titles().value(ColAmount), QStringLiteral("本次收款"));
        // The goods button warns first when no customer is chosen yet.
        f.btnGoods->click();
        ui.expectWarning(QStringLiteral("请选择本次收款的客户。"));
        // A save checks the account, then the customer, then the grid, and gives one warning per
        // attempt, so each click here moves one check further.
        f.btnSave->click();
        ui.expectWarning(QStringLiteral("请选择结算帐户。"));
        f.cbbBank->setCurrentIndex(f.cbbBank->findText(QStringLiteral("B1)现金")));
        f.btnSave->click();
        ui.expectWarning(QStringLiteral("请选择待收款的客户。"));
        f.edtCustom->setText(QStringLiteral("C001)客户甲"));
        f.btnSave->click();
        ui.expectWarning(QStringLiteral("表格中的业务单据信息填写不完整。"));

        f.clickCell(0, ColDocument);
        pickBills({QStringLiteral("XS.1"), QStringLiteral("XT.1")});
        f.btnGoods->click();
        // The return shows −30 outstanding, so the receipt totals 100 − 30 = 70.
        EXPECT_EQ(f.grid->cellText(1, ColOutstanding), QStringLiteral("-30.00"));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("70.00"));
        // the same bill again is refused with its number
        f.clickCell(2, ColDocument);
        pickBills({QStringLiteral("XS.1")});
        f.btnGoods->click();
        ui.expectWarning(QStringLiteral("表格中已存在相同业务单据信息，请重新选择。单号：XS.1"));
        // 60 on XS.1 less the 30 of the return brings the total to 30.
        ASSERT_TRUE(f.typeCell(0, ColAmount, QStringLiteral("60")));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("30.00"));
        // Text that is not a number is refused with a warning and typeCell returns false.
        EXPECT_FALSE(f.typeCell(0, ColAmount, QStringLiteral("6x")));
        ui.expectWarning(QStringLiteral("“6x”不是有效的数字，请重新输入。"));

        // The answer is queued before the click because the confirm question is modal.
        ui.queueYes();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        ui.expectInfo(QStringLiteral("审核成功"));
        ui.expectInfo(QStringLiteral("单据信息已审核入账成功。"));
    });
    f.AddRecord();
    // After confirming, XS.1 has 60 of 100 received and stays open, XT.1 is fully settled at 30,
    // and the account holds 60 − 30 = 30.
    EXPECT_EQ(bill("XS.1", "GETEDMONEY").toDecimal(), Decimal::fromInt(60));
    EXPECT_FALSE(bill("XS.1", "ISOVER").toBool());
    EXPECT_EQ(bill("XT.1", "GETEDMONEY").toDecimal(), Decimal::fromInt(30));
    EXPECT_TRUE(bill("XT.1", "ISOVER").toBool());
    EXPECT_EQ(t.scalar("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'").toDecimal(), Decimal::fromInt(30));
}

// 120 against 100 owed: a no to the overpay question leaves the bill unsaved, with an empty bill
// code. Two yeses pass the overpay question and the confirm question, and the full 120 is taken
// while XS.1 stays open.
TEST_F(SettlementScreens, MoreThanIsStillOwedIsAskedAtSaveAndThenTaken)
{
    TfrmSettlementBillForm f(t.dm, QStringLiteral("SK"), nullptr);
    inScreen([&] {
        f.cbbBank->setCurrentIndex(0);
        f.edtCustom->setText(QStringLiteral("C001)客户甲"));
        f.clickCell(0, ColDocument);
        pickBills({QStringLiteral("XS.1")});
        f.btnGoods->click();
        ASSERT_TRUE(f.typeCell(0, ColAmount, QStringLiteral("120"))); // 100 outstanding
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(QStringLiteral("本次收款大于未收金额，是否继续？"));
        EXPECT_TRUE(f.edtBillCode->text().isEmpty());
        ui.queueYes();
        ui.queueYes();
        f.btnSave->click();
        ui.expectQuestion(QStringLiteral("本次收款大于未收金额，是否继续？"));
        ui.expectQuestion(kAskConfirm);
        ui.expectInfo(QStringLiteral("审核成功"));
        ui.expectInfo(QStringLiteral("单据信息已审核入账成功。"));
    });
    f.AddRecord();
    EXPECT_EQ(bill("XS.1", "GETEDMONEY").toDecimal(), Decimal::fromInt(120));
    EXPECT_FALSE(bill("XS.1", "ISOVER").toBool());
}

// With the advance: 80 due on XS.2 against an advance of 50 is refused at save. 50 is accepted and
// comes out of the advance, not the account.
TEST_F(SettlementScreens, AnAdvanceCoversOnlyWhatItHolds)
{
    TfrmSettlementBillForm f(t.dm, QStringLiteral("SK"), nullptr);
    inScreen([&] {
        f.cbbBank->setCurrentIndex(0);
        ui.queueModal([](QDialog& d) {
            dynamic_cast<TfrmSelectCustom&>(d).btnSelect->click();
            return true;
        });
        f.btnCustom->click();
        EXPECT_EQ(f.edtCustom->text(), QStringLiteral("C001)客户甲"));
        EXPECT_EQ(f.edtAdvance->text(), QStringLiteral("50.00"));
        f.chkAdvance->setChecked(true);
        f.clickCell(0, ColDocument);
        pickBills({QStringLiteral("XS.2")});
        f.btnGoods->click();
        f.btnSave->click();
        ui.expectWarning(QStringLiteral("客户预收款余额不足结算本次单据，请取消使用预收款结算。"));
        ASSERT_TRUE(f.typeCell(0, ColAmount, QStringLiteral("50")));
        ui.queueYes();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        ui.expectInfo(QStringLiteral("审核成功"));
        ui.expectInfo(QStringLiteral("单据信息已审核入账成功。"));
    });
    f.AddRecord();
    EXPECT_EQ(t.scalar("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C001'").toDecimal(), Decimal());
    EXPECT_EQ(t.scalar("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'").toDecimal(), Decimal());
    EXPECT_EQ(bill("XS.2", "GETEDMONEY").toDecimal(), Decimal::fromInt(50));

    // the list cancels it back, then deletes it
    registerMoneyScreens();
    // The list screen is built from the registry by its screen code, so registerMoneyScreens must
    // run first.
    QWidget* page = (*ScreenRegistry::screen(QStringLiteral("mmSXSK")))(t.dm, nullptr);
    auto* list = dynamic_cast<TfrmBillList*>(page);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("销售收款单管理"));
    list->RefreshRecord();
    ASSERT_EQ(list->bills().rowCount(), 1);
    // A confirmed receipt cannot be deleted from the list. Cancelling it returns the 50 to the
    // advance and clears XS.2, after which delete goes through on a yes.
    list->DelRecord();
    ui.expectWarning(QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
    list->CancelRecord();
    ui.expectInfo(QStringLiteral("去审核成功"));
    EXPECT_EQ(t.scalar("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C001'").toDecimal(), Decimal::fromInt(50));
    EXPECT_EQ(bill("XS.2", "GETEDMONEY").toDecimal(), Decimal());
    ui.queueYes();
    list->DelRecord();
    ui.expectQuestion(QStringLiteral("是否要删除当前选中的单据？"));
    EXPECT_EQ(list->bills().rowCount(), 0);
    // The page was created with no parent, so the test deletes it itself.
    delete page;
}

} // namespace
