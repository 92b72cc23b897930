// Opening amounts, advances and income / expenses on screen: the dialog's
// checks and saves, confirming from the dialog and the list, and the list's
// refusals.

#include "bills/TradeBillFixture.h"

#include "money/MoneyRecordDialog.h"
#include "money/MoneyRecordList.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

// Runs as admin with rights loaded. Partners are set to zero and B1 starts at 0, so the balances
// read after a confirm equal the amounts posted.
class MoneyRecordScreens : public TradeBillFixture {
protected:
    MoneyRecordScreens()
    {
        appContext().op.code = QStringLiteral("admin");
        t.dm.loadRights();
        t.exec("UPDATE ZLCUSTOM SET YSMONEY=0, YFMONEY=0");
        t.exec("INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) VALUES ('B1', '现金', TRUE, "
               "0, 0)");
    }
    // Finds the record kind by its menu item and dereferences the result without a check.
    static const MoneyRecordKinds::Kind& kind(const char* menuItem)
    {
        return *MoneyRecordKinds::find(QString::fromLatin1(menuItem));
    }
    Decimal value(const char* sql) { return t.scalar(QString::fromUtf8(sql)).toDecimal(); }
};

// The checks run in order, partner, handler, amount, and each warning stops the save before the
// next field is looked at.
TEST_F(MoneyRecordScreens, AnOpeningReceivableIsCheckedSavedOncePerPartner)
{
    TfrmMoneyRecordBill dialog(t.dm, kind("mmInitGetMoney"));
    inScreen([&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新增记录"));
        EXPECT_EQ(dialog.edtMoney->text(), QStringLiteral("0"));
        dialog.btnSave->click();
        ui.expectWarning(QStringLiteral("往来单位不能为空。"));
        dialog.edtCustom->setText(QStringLiteral("C001)客户甲"));
        dialog.btnSave->click();
        ui.expectWarning(QStringLiteral("经办人不能为空。"));
        dialog.edtEmp->setText(QStringLiteral("李四"));
        dialog.btnSave->click();
        ui.expectWarning(QStringLiteral("请正确输入期初金额。"));
        dialog.edtMoney->setText(QStringLiteral("120.5"));
        dialog.btnSave->click();
        // After a save the dialog is ready for the next record, so partner, handler and amount are
        // entered again for the second try.
        ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        // the same partner again
        dialog.edtCustom->setText(QStringLiteral("C001)客户甲"));
        dialog.edtEmp->setText(QStringLiteral("李四"));
        dialog.edtMoney->setText(QStringLiteral("5"));
        dialog.btnSave->click();
        // Only one opening amount per partner: the second save for C001 is refused and the sum
        // stays 120.5.
        ui.expectWarning(QStringLiteral("本往来单位已经录入期初，不需要再录。"));
    });
    dialog.AddRecord();
    EXPECT_EQ(value("SELECT SUM(BILLMONEY) FROM INITMONEY WHERE BILLTYPE=1"), Decimal::parse(u"120.5"));
    EXPECT_EQ(t.scalar("SELECT BILLCODE FROM INITMONEY").toString(), QStringLiteral("YS.20240315-00001"));

    // a receipt line names it: neither edited nor deleted
    t.exec("INSERT INTO SKFKBILL_2 (BILLCODE, BUSBILLCODE, BILLTYPE, GETEDMONEY, SH) VALUES ('SK.1', "
           "'YS.20240315-00001', '期初应收款', 1, 1)");
    TfrmMoneyRecordList list(t.dm, kind("mmInitGetMoney"));
    ASSERT_EQ(list.records().rowCount(), 1);
    list.EditRecord();
    ui.expectWarning(QStringLiteral("不能修改，原因：在销售收款单中已有本单据的收款记录"));
    list.DelRecord();
    ui.expectWarning(QStringLiteral("不能删除，原因：在销售收款单中已有本单据的收款记录"));
}

TEST_F(MoneyRecordScreens, AnAdvanceIsADraftUntilConfirmedAndTheListCancelsIt)
{
    TfrmMoneyRecordBill dialog(t.dm, kind("mmYsMoney"));
    inScreen([&] {
        // Confirming before any save is refused.
        dialog.btnConfirm->click();
        ui.expectWarning(QStringLiteral("单据未保存，不能执行审核过程。"));
        dialog.btnSave->click();
        ui.expectWarning(QStringLiteral("结算帐户不能为空。"));
        // For an advance the account is checked first, then the partner, after the handler and
        // amount are filled in.
        dialog.cbbBank->setCurrentIndex(dialog.cbbBank->findText(QStringLiteral("B1)现金")));
        dialog.edtEmp->setText(QStringLiteral("李四"));
        dialog.edtMoney->setText(QStringLiteral("300"));
        dialog.btnSave->click();
        ui.expectWarning(QStringLiteral("请选择往来单位。"));
        dialog.edtCustom->setText(QStringLiteral("C001)客户甲"));
        dialog.btnSave->click();
        // The save leaves a draft; only the confirm posts 300 to C001's advance and to B1.
        ui.expectInfo(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
        dialog.btnConfirm->click();
        ui.expectInfo(QStringLiteral("单据审核成功,本单已生效！"));
    });
    dialog.AddRecord();
    EXPECT_EQ(value("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C001'"), Decimal::fromInt(300));
    EXPECT_EQ(value("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'"), Decimal::fromInt(300));

    TfrmMoneyRecordList list(t.dm, kind("mmYsMoney"));
    ASSERT_EQ(list.records().rowCount(), 1);
    list.EditRecord();
    // A confirmed record cannot be edited until it is cancelled, and confirming it again is
    // refused.
    ui.expectWarning(QStringLiteral("本单据已审核，修改失败，请作去审处理后再修改。"));
    list.ConfirRecord();
    ui.expectWarning(QStringLiteral("此单据已经处于审核状态，不需执行此操作。"));
    // Cancelling takes the 300 back off both the partner's advance and the account.
    list.CancelRecord();
    ui.expectInfo(QStringLiteral("单据去审核成功。"));
    EXPECT_EQ(value("SELECT YSMONEY FROM ZLCUSTOM WHERE CUSCODE='C001'"), Decimal());
    EXPECT_EQ(value("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'"), Decimal());
    // The Yes answer is queued first, because the delete asks before it removes the record.
    ui.queueYes();
    list.DelRecord();
    ui.expectQuestion(QStringLiteral("是否要删除当前选中的预收款信息。"));
    EXPECT_EQ(list.records().rowCount(), 0);
}

TEST_F(MoneyRecordScreens, IncomeAndExpensesMoveTheAccountByTheirType)
{
    TfrmMoneyRecordList list(t.dm, kind("mmSZMoney"));
    for (const auto& [code, type, amount] :
         {std::tuple{"SZ.1", "日常收入", "80"}, std::tuple{"SZ.2", "日常支出", "30"}})
        t.exec("INSERT INTO SZBILL (BILLCODE, SZTYPE, FEETYPE, BANKCODE, BANKNAME, BILLMONEY, ISSH) VALUES (:c, :t, "
               "'杂费', 'B1', '现金', :m, FALSE)",
               {{"c", code}, {"t", type}, {"m", Decimal::parse(QString::fromLatin1(amount))}});
    // Under the expense filter only SZ.2 is listed, so the confirm applies to the expense.
    list.rbExpense->click();
    ASSERT_EQ(list.records().rowCount(), 1);
    list.ConfirRecord();
    ui.expectInfo(QStringLiteral("单据审核成功。"));
    list.rbAll->click();
    ASSERT_EQ(list.records().rowCount(), 2);
    // Under all records SZ.2 comes first and SZ.1 second.
    list.grid->setCurrentRow(1); // SZ.1, the income (newest number first)
    list.ConfirRecord();
    ui.expectInfo(QStringLiteral("单据审核成功。"));
    // The account moves by each record's type: 80 in − 30 out = 50.
    EXPECT_EQ(value("SELECT BANKMONEY FROM ZLBANK WHERE BANKCODE='B1'"), Decimal::fromInt(50));
}

} // namespace

#include "money/PartnerStatement.h"

#include <QCheckBox>

namespace {

// XS.9 is owed 100 with 40 received, leaving 60 outstanding. The partner field is enabled only
// once its filter is checked, and filtering by name leaves that one partner's row.
TEST_F(MoneyRecordScreens, TheStatementListsOnePartnerWhenItsFilterIsOn)
{
    t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, CUSNAME, DDATE, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY, "
           "ISSH) VALUES ('XS.9', 'XS', 'C001', '客户甲', '2024-03-05', 100, 0, 100, 40, TRUE)");
    t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, CUSNAME, DDATE, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY, "
           "ISSH) VALUES ('XS.8', 'XS', 'C002', '客户乙', '2024-03-05', 10, 0, 10, 0, TRUE)");
    TfrmPartnerStatement report(t.dm, Statements::receivables());
    EXPECT_EQ(report.windowTitle(), QStringLiteral("客户应收款统计"));
    ASSERT_EQ(report.rows().rowCount(), 2);
    EXPECT_FALSE(report.edtPartner->isEnabled());
    report.chkPartner->setChecked(true);
    report.edtPartner->setText(QStringLiteral("客户甲"));
    report.btnCount->click();
    ASSERT_EQ(report.rows().rowCount(), 1);
    EXPECT_EQ(report.rows().row(0)[u"NOGETMONEY"].toDecimal(), Decimal::fromInt(60));
}

} // namespace

#include "money/BankDetail.h"

namespace {

// B1 from the fixture and B2 each give an opening row, plus B2's income: 3 rows. Choosing B2
// leaves its opening row and its income, and RefreshRecord with an empty code lists all three
// again.
TEST_F(MoneyRecordScreens, TheAccountDetailListsEveryAccountOrTheChosenOne)
{
    t.exec(
        "INSERT INTO ZLBANK (BANKCODE, BANKNAME, BANKSTATE, INITMONEY, BANKMONEY) VALUES ('B2', '银行', TRUE, 7, 0)");
    t.exec(
        "INSERT INTO SZBILL (BILLCODE, SZTYPE, BANKCODE, BANKNAME, BILLMONEY, ISSH, DDATE) VALUES ('SZ.1', '日常收入', "
        "'B2', '银行', 3, TRUE, '2024-03-02')");
    TfrmBankDetail report(t.dm);
    EXPECT_EQ(report.rows().rowCount(), 3); // two opening amounts and the income
    report.cbbBank->setCurrentIndex(report.cbbBank->findText(QStringLiteral("B2)银行")));
    report.btnQuery->click();
    EXPECT_EQ(report.rows().rowCount(), 2);
    report.RefreshRecord(QString());
    EXPECT_EQ(report.rows().rowCount(), 3);
}

} // namespace
