// The six period sales reports: their statements over a small set of
// deliveries added up by hand, the period shortcuts, and the screens.

#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/Decimal.h"
#include "data/fb/Transaction.h"
#include "reports/sales/PeriodSales.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/ReportFilters.h"
#include "framework/ScreenRegistry.h"
#include "reports/print/Unit_BillReport.h"
#include "reports/sales/SalesReportScreens.h"
#include "reports/sales/Unit_PeriodSale.h"
#include "support/MenuScreen.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// One bill line: a goods code with its quantity and money given as decimal text.
struct Line {
    const char* code;
    const char* qty;
    const char* money;
};

// Deliveries of March 2024 and before: XS-1 and XS-2 both deliver G1 on
// 3 March; XS-2 is unconfirmed, has a partner with a quote and a line of
// goods no longer in the goods table; XT-1 is a return, never counted.
class PeriodSalesFixture : public ::testing::Test {
protected:
    // Pins today to 15 March 2024, so the screens open on March. Class 102 is a child of class
    // 101. G1 is placed in 102 and G2 in 101, and GX never gets a goods row.
    PeriodSalesFixture()
    {
        t.dm.today = [] { return QDate(2024, 3, 15); };
        t.exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (101, 0, '笔')");
        t.exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (102, 101, '钢笔')");
        for (const auto& [code, cls] : {std::pair{"G1", 102}, {"G2", 101}})
            t.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPDW, CLASSID, SPSTATE, IMCODE, SPNOTE) "
                   "VALUES (:c, :c, '支', :k, TRUE, '', '')",
                   {{"c", QString::fromLatin1(code)}, {"k", cls}});
        // Arguments after the partner: bill man, confirmed flag, payment type, then bill money,
        // discount, amount due and amount paid. For XS-1 these are 30, 2, 28 and 10.
        add("XS", "XS-1", {2024, 3, 3}, "客户甲", "李四", true, "现金", "30", "2", "28", "10",
            {{"G1", "2", "20"}, {"G2", "1", "10"}});
        // The quote in the partner name exercises parameter binding, and GX tests lines whose
        // goods are missing from the goods table.
        add("XS", "XS-2", {2024, 3, 3}, "O'Brien商行", "王五", false, "转账", "50", "0", "50", "0",
            {{"G1", "3", "30"}, {"GX", "2", "20"}});
        add("XS", "XS-3", {2024, 3, 20}, "客户甲", "李四", true, "现金", "15", "0", "15", "15", {{"G1", "1", "15"}});
        add("XS", "XS-4", {2024, 2, 29}, "客户甲", "李四", true, "现金", "8", "0", "8", "8", {{"G2", "4", "8"}});
        add("XS", "XS-5", {2023, 12, 31}, "客户甲", "李四", true, "现金", "100", "0", "100", "100",
            {{"G1", "10", "100"}});
        // A return on the same day as XS-1 and XS-2, so any report that counted returns would show
        // it.
        add("XT", "XT-1", {2024, 3, 3}, "客户甲", "李四", true, "现金", "50", "0", "50", "0", {{"G1", "5", "50"}});
    }

    // Writes one BUSBILL header and its BUSBILL_2 lines in one transaction, committed after the
    // last line.
    void add(const char* type, const char* code, const QDate& date, const char* partner, const char* man, bool confirmed,
             const char* moneyType, const char* bill, const char* discount, const char* due, const char* paid,
             const std::vector<Line>& lines)
    {
        // Amounts are parsed from text into Decimal, so the sums compared later are exact.
        const auto d = [](const char* v) { return Decimal::parse(QString::fromLatin1(v)); };
        fb::Transaction tr(t.db());
        fb::execute(tr,
                    QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSCODE, CUSNAME, BILLMAN, ISSH, "
                                   "MONEYTYPE, SHTYPE, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY) "
                                   "VALUES (:b, :t, :d, 'C001', :cus, :man, :sh, :mt, '送货', :bm, :yh, :ys, :gm)"),
                    {{"b", QString::fromLatin1(code)},
                     {"t", QString::fromLatin1(type)},
                     {"d", date},
                     {"cus", QString::fromUtf8(partner)},
                     {"man", QString::fromUtf8(man)},
                     {"sh", confirmed},
                     {"mt", QString::fromUtf8(moneyType)},
                     {"bm", d(bill)},
                     {"yh", d(discount)},
                     {"ys", d(due)},
                     {"gm", d(paid)}});
        // SH numbers each bill's lines from 1 in the order given.
        int sh = 0;
        for (const Line& l : lines)
            fb::execute(tr,
                        QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPDW, SPQTY, SPMONEY) "
                                       "VALUES (:b, :sh, :c, :c, '支', :q, :m)"),
                        {{"b", QString::fromLatin1(code)},
                         {"sh", ++sh},
                         {"c", QString::fromLatin1(l.code)},
                         {"q", d(l.qty)},
                         {"m", d(l.money)}});
        tr.commit();
    }

    // Each row as "key|code|qty|money" per goods, "key|bill|discount|due|paid"
    // per period.
    QStringList run(const PeriodSales::Report& report, const QDate& from, const QDate& to,
                    const QHash<QString, QString>& values = {})
    {
        // The report gives its SQL and bound parameters for the period and filter values. The test
        // runs them directly, without a screen.
        const BillQueries::BoundQuery q = PeriodSales::query(report, from, to, values);
        DataSet data(q.sql, q.params);
        data.open(t.db());
        QStringList out;
        for (const fb::Row& r : data.rows()) {
            // Day reports key rows by a real date, which is formatted as yyyy-MM-dd. Month and
            // year reports key rows by text such as 2024-03 or 2023, which is taken as it is.
            const fb::Value key = r[u"DDATE"];
            QStringList cells{key.kind() == fb::Value::Kind::Date ? key.toDate().toString(u"yyyy-MM-dd")
                                                                  : key.toString()};
            // Per-goods reports are read as code, quantity and money. Per-bill reports are read as
            // bill money, discount, amount due and amount paid.
            const std::vector<const char16_t*> fields =
                report.perGoods ? std::vector<const char16_t*>{u"SPCODE", u"SPQTY", u"SPMONEY"}
                                : std::vector<const char16_t*>{u"BILLMONEY", u"YHMONEY", u"YSMONEY", u"GETEDMONEY"};
            for (const char16_t* f : fields) {
                const fb::Value v = r[f];
                // Decimals go through Decimal::toString so that 5 and 50 compare as written in the
                // cases. Other values are trimmed so that padding does not matter.
                cells << (v.kind() == fb::Value::Kind::Decimal ? v.toDecimal().toString() : v.toString().trimmed());
            }
            out << cells.join(u'|');
        }
        return out;
    }

    TestDataModule t;
};

// Sums traced from the fixture. In March, G1 on 3 March is XS-1's 2 for 20 plus XS-2's 3 for 30,
// giving 5 for 50. The March month row adds XS-3, giving 6 for 65. In 2024, G2 is 1 for 10 plus
// XS-4's 4 for 8, giving 5 for 18. XT-1 appears in no row.
TEST_F(PeriodSalesFixture, EachReportSumsItsPeriods)
{
    const QDate march1(2024, 3, 1), march31(2024, 3, 31), dec1(2023, 12, 1), y2023(2023, 1, 1), end2024(2024, 12, 31);
    const QString unconfirmed = PeriodSales::kUnconfirmed, confirmed = PeriodSales::kConfirmed;
    const struct {
        const char* item;
        QDate from, to;
        QHash<QString, QString> values;
        QStringList rows;
    } cases[] = {
        // Two deliveries of G1 on 3 March give one row; GX is not in the goods table.
        {"mmDaySale", march1, march31, {}, {"2024-03-03|G1|5|50", "2024-03-03|G2|1|10", "2024-03-20|G1|1|15"}},
        {"mmDaySale", march1, march31, {{"ISSH", confirmed}}, {"2024-03-03|G1|2|20", "2024-03-03|G2|1|10", "2024-03-20|G1|1|15"}},
        {"mmDaySale", march1, march31, {{"ISSH", unconfirmed}}, {"2024-03-03|G1|3|30"}},
        {"mmDaySale", march1, march31, {{"BILLMAN", "王五"}}, {"2024-03-03|G1|3|30"}},
        {"mmDaySale", march1, march31, {{"MONEYTYPE", "现金"}, {"SPCODE", "G1"}}, {"2024-03-03|G1|2|20", "2024-03-20|G1|1|15"}},
        {"mmMonthSale", dec1, march31, {}, {"2023-12|G1|10|100", "2024-02|G2|4|8", "2024-03|G1|6|65", "2024-03|G2|1|10"}},
        // The class compares exactly: G1 is in a subclass of 101.
        {"mmMonthSale", dec1, march31, {{"CLASSID", "101"}}, {"2024-02|G2|4|8", "2024-03|G2|1|10"}},
        {"mmMonthSale", dec1, march31, {{"CLASSID", "not a class"}}, {"2023-12|G1|10|100", "2024-02|G2|4|8", "2024-03|G1|6|65", "2024-03|G2|1|10"}},
        {"mmYearSale", y2023, end2024, {}, {"2023|G1|10|100", "2024|G1|6|65", "2024|G2|5|18"}},
        // A bill counts once whatever its lines.
        {"mmDaySaleBill", march1, march31, {}, {"2024-03-03|80|2|78|10", "2024-03-20|15|0|15|15"}},
        {"mmDaySaleBill", march1, march31, {{"CUSNAME", "O'Brien商行"}}, {"2024-03-03|50|0|50|0"}},
        {"mmDaySaleBill", march1, march31, {{"ISSH", confirmed}}, {"2024-03-03|30|2|28|10", "2024-03-20|15|0|15|15"}},
        {"mmMonthSaleBill", dec1, march31, {}, {"2023-12|100|0|100|100", "2024-02|8|0|8|8", "2024-03|95|2|93|25"}},
        {"mmYearSaleBill", y2023, end2024, {}, {"2023|100|0|100|100", "2024|103|2|101|33"}},
        {"mmYearSaleBill", y2023, end2024, {{"ISSH", unconfirmed}}, {"2024|50|0|50|0"}},
    };
    for (const auto& c : cases) {
        // The trace names the menu item and the filter keys used.
        SCOPED_TRACE(std::string(c.item) + " " + QStringList(c.values.keys()).join(u',').toStdString());
        EXPECT_EQ(run(PeriodSales::of(QString::fromLatin1(c.item)), c.from, c.to, c.values), c.rows);
    }
}

// The partner, class id and dates must reach the statement only as parameters. The state filter is
// a fixed choice and appears inline as ISSH=TRUE.
TEST_F(PeriodSalesFixture, EveryValueIsBound)
{
    const auto q = PeriodSales::query(PeriodSales::of(QStringLiteral("mmMonthSale")), QDate(2024, 1, 1),
                                      QDate(2024, 12, 31),
                                      {{"CUSNAME", "O'Brien商行"}, {"CLASSID", "101"}, {"ISSH", PeriodSales::kConfirmed}});
    EXPECT_FALSE(q.sql.contains(u"O'Brien")) << q.sql.toStdString();
    EXPECT_FALSE(q.sql.contains(u"101")) << q.sql.toStdString();
    EXPECT_FALSE(q.sql.contains(u"2024")) << q.sql.toStdString();
    EXPECT_TRUE(q.sql.contains(u"ISSH=TRUE")) << q.sql.toStdString();
}

// Previous and next month step from the end date currently shown, and every other choice counts
// from today. For example, previous month from 31 March 2024 gives 1 to 29 February, and previous
// month from 31 January 2024 crosses into December 2023. The last 6 months from 15 March 2024
// start on 1 October 2023, and the last 10 years from 2024 start in 2015.
TEST(PeriodSalesChoices, SetTheDates)
{
    using PeriodSales::Range;
    const QDate jan(2024, 1, 15), mar(2024, 3, 15);
    const struct {
        bool year;
        const char* choice;
        QDate today, shownEnd;
        Range range;
    } cases[] = {
        {false, "本月", mar, {}, {{2024, 3, 1}, {2024, 3, 31}}},
        {false, "上月", jan, {2024, 1, 31}, {{2023, 12, 1}, {2023, 12, 31}}},
        {false, "下月", jan, {2023, 12, 31}, {{2024, 1, 1}, {2024, 1, 31}}},
        {false, "上月", mar, {2024, 3, 31}, {{2024, 2, 1}, {2024, 2, 29}}},
        {false, "下月", mar, {2024, 1, 31}, {{2024, 2, 1}, {2024, 2, 29}}},
        {false, "近2月", jan, {}, {{2023, 12, 1}, {2024, 1, 31}}},
        {false, "近6月", mar, {}, {{2023, 10, 1}, {2024, 3, 31}}},
        {false, "今年", mar, {}, {{2024, 1, 1}, {2024, 12, 31}}},
        {false, "上半年", mar, {}, {{2024, 1, 1}, {2024, 6, 30}}},
        {false, "下半年", mar, {}, {{2024, 7, 1}, {2024, 12, 31}}},
        {true, "今年", mar, {}, {{2024, 1, 1}, {2024, 12, 31}}},
        {true, "去年", mar, {}, {{2023, 1, 1}, {2023, 12, 31}}},
        {true, "近2年", mar, {}, {{2023, 1, 1}, {2024, 12, 31}}},
        {true, "近10年", mar, {}, {{2015, 1, 1}, {2024, 12, 31}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const QString choice = QString::fromUtf8(c.choice);
        const auto got = c.year ? PeriodSales::yearChoice(choice, c.today)
                                : PeriodSales::monthChoice(choice, c.today, c.shownEnd);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->begin, c.range.begin);
        EXPECT_EQ(got->end, c.range.end);
    }
    // A choice that is not on the list gives an empty result instead of a range.
    EXPECT_FALSE(PeriodSales::monthChoice(QStringLiteral("近3月"), mar, mar));
    // The year selector offers 11 choices ending with the last 10 years, and the day reports have
    // no selector.
    EXPECT_EQ(PeriodSales::selectorChoices(PeriodSales::Period::Year).size(), 11);
    EXPECT_EQ(PeriodSales::selectorChoices(PeriodSales::Period::Year).last(), QStringLiteral("近10年"));
    EXPECT_TRUE(PeriodSales::selectorChoices(PeriodSales::Period::Day).isEmpty());
}

// Adds the page size and money format the screens display with, then registers the sales report
// screens for openMenuScreen.
class PeriodSaleScreen : public PeriodSalesFixture {
protected:
    PeriodSaleScreen()
    {
        SysSettings& s = appContext().settings;
        s.iPageSize = 50;
        s.moneySet = QStringLiteral("0.00");
        registerSalesReportScreens();
    }
    std::unique_ptr<TfrmPeriodSaleReport> open(const char* item) { return openMenuScreen<TfrmPeriodSaleReport>(t.dm, item); }
    ScriptedHost ui;
};

TEST_F(PeriodSaleScreen, EachReportThroughItsMenuItem)
{
    // For each menu item: title, opening dates, row count, first and last column titles,
    // accessible name of the period selector, number of filters, and whether Print shows. Day and
    // month screens open on March and year screens on 2024.
    const struct {
        const char* item;
        const char16_t* title;
        QDate begin, end;
        int rows;
        const char16_t* firstColumn;
        const char16_t* lastColumn;
        const char16_t* selector; // nullptr: none
        int filters;
        bool print;
    } cases[] = {
        {"mmDaySale", u"每日商品送货统计", {2024, 3, 1}, {2024, 3, 31}, 3, u"业务日期", u"商品总金额", nullptr, 12, true},
        {"mmMonthSale", u"每月商品送货统计", {2024, 3, 1}, {2024, 3, 31}, 2, u"月份", u"商品总金额", u"月份选择", 12, true},
        {"mmYearSale", u"年终销售报表", {2024, 1, 1}, {2024, 12, 31}, 2, u"年份", u"商品总金额", u"年份选择", 12, true},
        {"mmDaySaleBill", u"每日商品送货统计", {2024, 3, 1}, {2024, 3, 31}, 2, u"日期", u"已收总金额", nullptr, 3, false},
        {"mmMonthSaleBill", u"每月商品送货统计", {2024, 3, 1}, {2024, 3, 31}, 1, u"月份", u"已收总金额", u"月份选择", 3, false},
        {"mmYearSaleBill", u"年终销售报表", {2024, 1, 1}, {2024, 12, 31}, 1, u"年份", u"已收总金额", u"年份选择", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        auto f = open(c.item);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf16(c.title));
        EXPECT_EQ(f->dtpBegin->date(), c.begin);
        EXPECT_EQ(f->dtpEnd->date(), c.end);
        EXPECT_EQ(f->rows().rowCount(), c.rows);
        EXPECT_EQ(f->grid->columnTitle(0), QString::fromUtf16(c.firstColumn));
        EXPECT_EQ(f->grid->columnTitle(f->grid->columnCount() - 1), QString::fromUtf16(c.lastColumn));
        EXPECT_FALSE(f->btnView->isVisibleTo(f.get()));
        EXPECT_EQ(f->btnPrint->isVisibleTo(f.get()), c.print);
        // The ASSERT stops the case before cbbPeriod is dereferenced on a screen that has no
        // selector.
        ASSERT_EQ(f->cbbPeriod != nullptr, c.selector != nullptr);
        if (c.selector) {
            EXPECT_EQ(f->cbbPeriod->accessibleName(), QString::fromUtf16(c.selector));
            EXPECT_EQ(f->cbbPeriod->currentIndex(), 0);
        }
        // Per-goods reports offer 12 filters and per-bill reports 3.
        EXPECT_EQ(f->filters->filters().size(), size_t(c.filters));
        EXPECT_EQ(f->filters->checkBox(QStringLiteral("ISSH"))->text(), QStringLiteral("审核状态"));
        // Column 0 is the period key. Each later column that carries a footer sum must be
        // formatted as money.
        for (int i = 1; i < f->grid->columnCount(); ++i) {
            const GridColumn& col = f->grid->model()->column(i);
            if (col.footerSum)
                EXPECT_EQ(col.format, GridFormat::Money) << col.field.toStdString();
        }
    }
    ui.expectNothingMore();
}

TEST_F(PeriodSaleScreen, StateAndPartnerFiltersRunOnCount)
{
    // The state combo is a fixed choice: it cannot be edited, stays disabled until its checkbox is
    // ticked, and starts with nothing selected.
    auto f = open("mmDaySaleBill");
    QComboBox* state = f->filters->comboBox(QStringLiteral("ISSH"));
    EXPECT_FALSE(state->isEditable());
    EXPECT_FALSE(state->isEnabled());
    EXPECT_EQ(state->count(), 2);
    EXPECT_EQ(state->currentIndex(), -1);
    f->filters->checkBox(QStringLiteral("ISSH"))->setChecked(true);
    EXPECT_TRUE(state->isEnabled());
    state->setCurrentText(QStringLiteral("未审核"));
    // Picking a value alone does not rerun the report. The 2 rows are still 3 and 20 March.
    EXPECT_EQ(f->rows().rowCount(), 2) << "nothing runs before 生成报表";
    f->btnCount->click();
    ASSERT_EQ(f->rows().rowCount(), 1);
    // XS-2 is the only unconfirmed bill in March, and its bill money is 50.
    EXPECT_EQ(f->rows().row(0)[u"BILLMONEY"].toDecimal(), Decimal::parse(u"50"));

    f->filters->checkBox(QStringLiteral("ISSH"))->setChecked(false);
    f->filters->checkBox(QStringLiteral("CUSNAME"))->setChecked(true);
    f->filters->comboBox(QStringLiteral("CUSNAME"))->setEditText(QStringLiteral("O'Brien商行"));
    f->btnCount->click();
    ASSERT_EQ(f->rows().rowCount(), 1);
    // The partner with the quote has only XS-2 on 3 March.
    EXPECT_EQ(f->rows().row(0)[u"DDATE"].toDate(), QDate(2024, 3, 3));

    // On the month screens the parties come from their pickers only.
    auto month = open("mmMonthSaleBill");
    // The month screens accept parties only from the picker's list, not typed text.
    EXPECT_FALSE(month->filters->comboBox(QStringLiteral("CUSNAME"))->isEditable());
    EXPECT_FALSE(month->filters->comboBox(QStringLiteral("BILLMAN"))->isEditable());
    ui.expectNothingMore();
}

TEST_F(PeriodSaleScreen, ThePeriodSelectorSetsTheDatesOnly)
{
    // The month report opens on March with two goods rows, G1 and G2.
    auto f = open("mmMonthSale");
    ASSERT_EQ(f->rows().rowCount(), 2);
    // Activating a choice only moves the dates. February 2024 has 29 days, and the grid keeps its
    // March rows until Count is clicked.
    emit f->cbbPeriod->textActivated(QStringLiteral("上月"));
    EXPECT_EQ(f->dtpBegin->date(), QDate(2024, 2, 1));
    EXPECT_EQ(f->dtpEnd->date(), QDate(2024, 2, 29));
    EXPECT_EQ(f->rows().rowCount(), 2) << "the grid stays as it was";
    f->btnCount->click();
    ASSERT_EQ(f->rows().rowCount(), 1);
    // Only XS-4 falls in February, so one row keyed 2024-02 remains.
    EXPECT_EQ(f->rows().row(0)[u"DDATE"].toString(), QStringLiteral("2024-02"));

    auto y = open("mmYearSaleBill");
    // The last 2 years from 15 March 2024 span all of 2023 and 2024, giving one row per year.
    emit y->cbbPeriod->textActivated(QStringLiteral("近2年"));
    EXPECT_EQ(y->dtpBegin->date(), QDate(2023, 1, 1));
    EXPECT_EQ(y->dtpEnd->date(), QDate(2024, 12, 31));
    y->btnCount->click();
    EXPECT_EQ(y->rows().rowCount(), 2);
    ui.expectNothingMore();
}

TEST_F(PeriodSaleScreen, AFailedRunKeepsTheRowsAndSaysWhichReport)
{
    auto day = open("mmDaySale");
    auto month = open("mmMonthSaleBill");
    auto year = open("mmYearSale");
    // Renaming BILLTYPE breaks every statement that reads BUSBILL, so all three screens fail on
    // their next run.
    t.exec("ALTER TABLE BUSBILL ALTER COLUMN BILLTYPE TO KIND");
    day->btnCount->click();
    // Each period screen names its own report in the error text, and the grid keeps the rows it
    // showed before.
    ui.expectErrorStartingWith(QStringLiteral("生成每日送货统计报表错误："));
    EXPECT_EQ(day->rows().rowCount(), 3) << "the rows shown before stay";
    month->btnCount->click();
    ui.expectErrorStartingWith(QStringLiteral("生成每月送货统计报表错误："));
    EXPECT_EQ(month->rows().rowCount(), 1);
    year->btnCount->click();
    ui.expectErrorStartingWith(QStringLiteral("生成年终送货统计报表错误："));
    ui.expectNothingMore();
}

// The per-goods day report opens the print dialog with at least one template listed.
TEST_F(PeriodSaleScreen, PrintsPerGoodsThroughItsTemplates)
{
    auto f = open("mmDaySale");
    bool shown = false;
    ui.queueModal([&](QDialog& d) {
        auto& print = dynamic_cast<TfrmBillReport&>(d);
        EXPECT_GE(print.lstReports->rowCount(), 1);
        shown = true;
        return false;
    });
    f->printClicked();
    EXPECT_TRUE(shown);

    // No delivery falls in January 2020, so after Count there is nothing to print and a warning is
    // shown instead of the dialog.
    f->dtpBegin->setDate(QDate(2020, 1, 1));
    f->dtpEnd->setDate(QDate(2020, 1, 31));
    f->btnCount->click();
    f->printClicked();
    ui.expectWarning(QStringLiteral("没有数据可打印。"));
    ui.expectNothingMore();
}

} // namespace
