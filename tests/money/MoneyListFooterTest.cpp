// The footer of the money record lists totals what adds up: income and
// expenses each on their own, never one sum of both.

#include "bills/TradeBillFixture.h"

#include "framework/DataGrid.h"
#include "money/MoneyRecordList.h"

#include <QRadioButton>

namespace {

// Reuses the trade bill fixture; the account B1 and the SZBILL rows are inserted below.
class MoneyListFooter : public TradeBillFixture {};

TEST_F(MoneyListFooter, IncomeAndExpensesAreTotalledApart)
{
    // Three unconfirmed records: incomes of 80 and 12.5 (92.5 together) and one expense of 30.
    for (const auto& [code, type, amount] : {std::tuple{"SZ.1", "日常收入", "80"}, std::tuple{"SZ.2", "日常支出", "30"},
                                            std::tuple{"SZ.3", "日常收入", "12.5"}})
        t.exec("INSERT INTO SZBILL (BILLCODE, SZTYPE, FEETYPE, BANKCODE, BANKNAME, BILLMONEY, ISSH) VALUES (:c, :t, "
               "'杂费', 'B1', '现金', :m, FALSE)",
               {{"c", code}, {"t", type}, {"m", Decimal::parse(QString::fromLatin1(amount))}});
    TfrmMoneyRecordList list(t.dm, *MoneyRecordKinds::find(QStringLiteral("mmSZMoney")));
    TDataGrid& grid = *list.grid;
    // Each row's amount sits in BILLMONEY and again under SRMONEY or ZCMONEY by its type; the
    // asserts check that the split columns exist before they are used as indices.
    const int amount = grid.columnIndex(u"BILLMONEY");
    const int income = grid.columnIndex(u"SRMONEY");
    const int expense = grid.columnIndex(u"ZCMONEY");
    ASSERT_GE(income, 0);
    ASSERT_GE(expense, 0);
    EXPECT_EQ(grid.columnTitle(income), QStringLiteral("收入金额"));
    EXPECT_EQ(grid.columnTitle(expense), QStringLiteral("支出金额"));
    struct Case {
        QRadioButton* choice;
        const char* income;
        const char* expense;
    };
    // Each filter totals only the rows it shows; e.g. under income only, the expense total is 0.
    const Case cases[] = {{list.rbAll, "92.5", "30"}, {list.rbIncome, "92.5", "0"}, {list.rbExpense, "0", "30"}};
    for (const Case& c : cases) {
        c.choice->click();
        // The amount column mixes incomes and expenses, so it must carry neither a footer sum nor
        // footer text under any filter.
        EXPECT_FALSE(grid.columnFooterSum(amount)) << c.choice->text().toStdString();
        EXPECT_TRUE(grid.footerText(amount).isEmpty());
        EXPECT_EQ(grid.footerSum(income), Decimal::parse(QString::fromLatin1(c.income))) << c.choice->text().toStdString();
        EXPECT_EQ(grid.footerSum(expense), Decimal::parse(QString::fromLatin1(c.expense)))
            << c.choice->text().toStdString();
    }
    // Each row shows its amount under its own kind too.
    list.rbAll->click();
    // Rows are listed SZ.3, SZ.2, SZ.1, so row 1 is the expense of 30: its income cell is empty
    // and its expense cell shows the same text as the amount.
    const int row = 1; // SZ.2, newest number first
    EXPECT_EQ(grid.cellText(row, income), QString());
    EXPECT_EQ(grid.cellText(row, expense), grid.cellText(row, amount));
}

} // namespace
