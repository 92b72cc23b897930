// The bill-list base and the report base on small concrete screens over the
// trade bills.

#include "common/Common.h"
#include "framework/DataGrid.h"
#include "framework/UnitBaseDataManager.h"
#include "framework/UnitBaseQueryManagerForm.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// A concrete sales list over BUSBILL bills of type XS, with a line grid over BUSBILL_2 for the
// current bill; it counts searches and views so the tests can see which hooks ran.
class SalesList : public TfrmBaseDataLeftManager {
public:
    explicit SalesList(Tdm& dm)
        : TfrmBaseDataLeftManager(dm), bills(QStringLiteral("SELECT  * FROM BUSBILL WHERE BILLTYPE='XS'")),
          lines(QStringLiteral("SELECT * FROM BUSBILL_2 WHERE BILLCODE=:code ORDER BY SH"))
    {
        setObjectName(QStringLiteral("frmSXCH"));
        setWindowTitle(QStringLiteral("销售送货管理"));
        dm.CalcFields(bills);
        setDataSet(&bills);
        lineGrid->setDataSet(&lines);
        // The first search runs inside the constructor, so rows are already there for the current
        // month.
        startSearch();
    }
    void SearchRecord(const QDate& begin, const QDate& end, const QString& field, const QString& value, bool like,
                      TBillState state) override
    {
        TSearchObj s{begin, end, field, value, like, state};
        ResetPage();
        // The SQL keeps only its part before WHERE, adds the date, field and state condition,
        // repeats the XS filter and sorts newest code first; ResetPage comes before loadPage so
        // that each new query starts from the first page.
        bills.setSql(SqlBeforeWhere(bills.sql()) + ListSearch::billCondition(QStringLiteral("DDATE"), s)
                     + QStringLiteral(" AND BILLTYPE='XS' ORDER BY BILLCODE DESC"));
        loadPage();
        ++searches;
    }
    void loadLines(int row) override
    {
        lines.close();
        // A negative row leaves the lines closed; the grid is refreshed in either case.
        if (row >= 0) {
            lines.setParams({{QStringLiteral("code"), bills.row(row)[u"BILLCODE"].toString()}});
            lines.open(dm_.db());
        }
        lineGrid->refresh();
    }
    void ViewRecord() override { ++views; }
    QStringList codes() const
    {
        QStringList out;
        for (const auto& r : bills.rows())
            out << r[u"BILLCODE"].toString();
        return out;
    }
    DataSet bills;
    DataSet lines;
    int searches = 0;
    int views = 0;

protected:
    void FillComboBoxField(std::vector<TFieldObj>& fields) override
    {
        // Index 0 of the field combo is CUSNAME, which the keyword test relies on.
        fields.push_back({QStringLiteral("CUSNAME"), QStringLiteral("客户名称")});
        fields.push_back({QStringLiteral("BILLCODE"), QStringLiteral("单据编号")});
    }
};

class BillList : public ::testing::Test {
protected:
    BillList()
    {
        // Fixing the clock at 2024-03-15 makes March 2024 the current month.
        t.dm.today = [] { return QDate(2024, 3, 15); }; // the data module's clock
        const struct {
            const char* code;
            QDate date;
            const char* customer;
            bool confirmed;
        } bills[] = {
            {"XS.20240305-00001", QDate(2024, 3, 5), "李记商行", true},
            {"XS.20240306-00001", QDate(2024, 3, 6), "王氏超市", false},
            {"XS.20240229-00001", QDate(2024, 2, 29), "李记商行", false},
            {"XS.20230310-00001", QDate(2023, 3, 10), "李记商行", true},
            {"XT.20240305-00001", QDate(2024, 3, 5), "李记商行", true},
        };
        // Four XS bills are inserted (two in March 2024, one on 2024-02-29, one in March 2023)
        // plus one XT bill; BILLTYPE is the code's first two characters, so the XT bill never
        // shows in the list.
        for (const auto& b : bills)
            t.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSNAME, ISSH, YSMONEY) "
                                  "VALUES (:c, :t, :d, :n, :s, 10)"),
                   {{"c", QString::fromUtf8(b.code)},
                    {"t", QString::fromUtf8(b.code).left(2)},
                    {"d", b.date},
                    {"n", QString::fromUtf8(b.customer)},
                    {"s", b.confirmed}});
        // Only the bill dated 2024-03-06 has a line.
        t.exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SH) VALUES ('XS.20240306-00001', 'S1', 1)"));
    }
    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(BillList, OpensOnTheCurrentMonthNewestFirst)
{
    SalesList list(t.dm);
    // Only the two March XS bills show, with 0306 first; it is unconfirmed and owns the single
    // line, which is loaded because the first row is current.
    EXPECT_EQ(list.codes(), (QStringList{"XS.20240306-00001", "XS.20240305-00001"}));
    EXPECT_EQ(list.dtpBegin->date(), QDate(2024, 3, 1));
    EXPECT_EQ(list.dtpEnd->date(), QDate(2024, 3, 31));
    EXPECT_EQ(list.cbbYear->currentText(), QStringLiteral("今年"));
    EXPECT_EQ(list.cbbMonth->currentText(), QStringLiteral("3月份"));
    // the first bill's lines; unconfirmed bills drawn red
    EXPECT_EQ(list.lines.rowCount(), 1);
    EXPECT_TRUE(list.grid->model()->isUnconfirmed(0));
    EXPECT_FALSE(list.grid->model()->isUnconfirmed(1));
    EXPECT_FALSE(list.grid->cellText(0, list.grid->columnIndex(u"NOGET")).isEmpty());
}

TEST_F(BillList, StateFilterSurvivesAMonthChange)
{
    SalesList list(t.dm);
    list.rbUnconfirmed->click();
    EXPECT_EQ(list.codes(), QStringList{QStringLiteral("XS.20240306-00001")});
    // The unconfirmed filter is kept when the month changes; February ends on the 29th because
    // 2024 is a leap year.
    list.monthChosen(QStringLiteral("2月份"));
    EXPECT_EQ(list.dtpEnd->date(), QDate(2024, 2, 29));
    EXPECT_EQ(list.codes(), QStringList{QStringLiteral("XS.20240229-00001")});
    list.yearChosen(QStringLiteral("上一年"));
    // With 上一年 the 2023 bill shows only once the state filter is back to all.
    EXPECT_TRUE(list.codes().isEmpty()); // 2023 holds only a confirmed one
    list.rbAll->click();
    EXPECT_EQ(list.codes(), QStringList{QStringLiteral("XS.20230310-00001")});
}

TEST_F(BillList, KeywordSearchUsesTheChosenFieldAndKeepsItAfterwards)
{
    SalesList list(t.dm);
    // A partial match on CUSNAME finds one bill; with 精确 checked, the same partial text finds
    // none.
    list.cbbField->setCurrentIndex(0);
    list.edtKey->setText(QStringLiteral("王氏"));
    list.btnSearch->click();
    EXPECT_EQ(list.codes(), QStringList{QStringLiteral("XS.20240306-00001")});
    list.chkExact->setChecked(true);
    list.btnSearch->click();
    EXPECT_TRUE(list.codes().isEmpty());
    // Index -1 keeps CUSNAME, so the full name finds only the March XS bill of that customer: the
    // February one lies outside the month, and the XT one is not a sale.
    list.cbbField->setCurrentIndex(-1); // no choice keeps the field
    list.edtKey->setText(QStringLiteral("李记商行"));
    list.btnSearch->click();
    EXPECT_EQ(list.codes(), QStringList{QStringLiteral("XS.20240305-00001")});
}

TEST_F(BillList, MenuAndDoubleClickFollowTheToolbar)
{
    SalesList list(t.dm);
    // A double-click views the row only while btnView is enabled, and so does the 查看单据 menu
    // action, which is why views stays at 1.
    emit list.grid->rowDoubleClicked(0);
    EXPECT_EQ(list.views, 1);
    list.btnView->setEnabled(false);
    emit list.grid->rowDoubleClicked(0);
    for (QAction* a : list.popup->actions())
        if (a->text() == QStringLiteral("查看单据"))
            a->trigger();
    EXPECT_EQ(list.views, 1);
    EXPECT_FALSE(list.CheckSKFKBill(QStringLiteral("XS.20240305-00001")));
    t.exec(QStringLiteral("INSERT INTO SKFKBILL_2 (BILLCODE, BUSBILLCODE) VALUES ('SK.1', 'XS.20240305-00001')"));
    // CheckSKFKBill is true once a payment line refers to the bill, and the code padded with
    // blanks still matches.
    EXPECT_TRUE(list.CheckSKFKBill(QStringLiteral(" XS.20240305-00001 ")));
}

// A report over BUSBILL whose refresh limits DDATE to the chosen dates; it counts views and
// prints.
class Report : public TfrmBaseQueryLeftManager {
public:
    explicit Report(Tdm& dm)
        : TfrmBaseQueryLeftManager(dm), data(QStringLiteral("SELECT BILLCODE, YSMONEY FROM BUSBILL"))
    {
        setDataSet(&data);
    }
    void RefreshRecord() override
    {
        data.setSql(QStringLiteral("SELECT BILLCODE, YSMONEY, ISSH FROM BUSBILL WHERE DDATE BETWEEN ")
                    + ListSearch::dateLiteral(dtpBegin->date()) + QStringLiteral(" AND ")
                    + ListSearch::dateLiteral(dtpEnd->date()));
        ResetPage();
        loadPage();
    }
    void ViewRecord() override { ++views; }
    void PrintRecord() override { ++prints; }
    DataSet data;
    int views = 0;
    int prints = 0;
};

TEST_F(BillList, ReportsRefuseToViewExportOrPrintNothing)
{
    Report report(t.dm);
    EXPECT_EQ(report.dtpBegin->date(), QDate(2024, 3, 1));
    const struct {
        QPushButton* button;
        const char* warning;
    } cases[] = {
        {report.btnView, "没有数据可查看。"},
        {report.btnExport, "没有数据可导出。"},
        {report.btnPrint, "没有数据可打印。"},
    };
    // Before 统计 is pressed, the data set is empty, so view, export and print each give one
    // warning.
    for (const auto& c : cases) {
        c.button->click();
        ui.expectWarning(QString::fromUtf8(c.warning));
    }
    report.btnCount->click();
    // March 2024 holds three bills once the type is no longer filtered: the two XS bills and the
    // XT bill.
    EXPECT_EQ(report.data.rowCount(), 3);
    report.btnView->click();
    report.btnPrint->click();
    emit report.grid->rowDoubleClicked(0);
    // btnView and the double-click each add a view; print adds one print, and no message is
    // raised.
    EXPECT_EQ(report.views, 2);
    EXPECT_EQ(report.prints, 1);
    ui.expectNothingMore();
}

} // namespace
