// The trade statistics and profit reports: their statements over a small set
// of bills added up by hand, and the screens.

#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/Decimal.h"
#include "data/fb/Transaction.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/ReportFilters.h"
#include "framework/ScreenRegistry.h"
#include "reports/print/Unit_BillReport.h"
#include "reports/stats/StatsReportScreens.h"
#include "reports/stats/TradeStats.h"
#include "reports/stats/Unit_TradeStat.h"
#include "support/MenuScreen.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// A BUSBILL or RKBILL line; money is the line amount and cost goes to SPINMONEY.
struct Line {
    const char* code;
    const char* qty;
    const char* money;
    const char* cost; // nullptr: no cost stored
};

// One hand-made bill. discount, due and paid are read only for BUSBILL and inOutType only for
// RKBILL; every amount is text parsed on insert.
struct Bill {
    const char* table; // BUSBILL or RKBILL
    const char* type;
    const char* code;
    QDate date;
    const char* partnerCode;
    const char* partner;
    const char* man;
    bool confirmed;
    const char* inOutType;
    // bill, qty, discount, due and paid become BILLMONEY, BILLQTY, YHMONEY, YSMONEY and
    // GETEDMONEY.
    const char* bill, *qty, *discount, *due, *paid;
    std::vector<Line> lines;
};

// March 2024. XS-2 is unconfirmed; XS-4 holds goods GX no longer in the goods
// table; XT-2 returns goods its customer got before the period; XS-9 is in
// April. G1 is in class 102, a subclass of 101; G2 in 101.
class TradeStatsFixture : public ::testing::Test {
protected:
    TradeStatsFixture()
    {
        t.dm.today = [] { return QDate(2024, 3, 15); };
        t.exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (101, 0, '笔')");
        t.exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (102, 101, '钢笔')");
        // Only G1 and G2 are inserted into the goods table; GX, used on XS-4, is not.
        for (const auto& [code, cls] : {std::pair{"G1", 102}, {"G2", 101}})
            t.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPDW, CLASSID, SPSTATE, IMCODE, SPNOTE) "
                   "VALUES (:c, :c, '支', :k, TRUE, '', '')",
                   {{"c", QString::fromLatin1(code)}, {"k", cls}});
        // Every head is stored in warehouse 总仓, so a filter on any other warehouse finds nothing.
        const Bill bills[] = {
            {"BUSBILL", "XS", "XS-1", {2024, 3, 3}, "C001", "客户甲", "李四", true, "", "30", "3", "2", "28", "10",
             {{"G1", "2", "20", "12"}, {"G2", "1", "10", nullptr}}},
            {"BUSBILL", "XS", "XS-2", {2024, 3, 5}, "C002", "O'Brien商行", "王五", false, "", "50", "5", "0", "50", "0",
             {{"G1", "3", "30", "18"}}},
            {"BUSBILL", "XS", "XS-3", {2024, 3, 20}, "C001", "客户甲", "李四", true, "", "15", "1", "0", "15", "15",
             {{"G1", "1", "15", "0"}}},
            {"BUSBILL", "XS", "XS-4", {2024, 3, 21}, "C002", "O'Brien商行", "王五", true, "", "33", "3", "3", "30", "0",
             {{"G2", "2", "24", "16"}, {"GX", "1", "9", "4"}}},
            {"BUSBILL", "XT", "XT-1", {2024, 3, 10}, "C001", "客户甲", "李四", true, "", "10", "1", "0", "10", "0",
             {{"G1", "1", "10", "6"}}},
            {"BUSBILL", "XT", "XT-2", {2024, 3, 11}, "C003", "客户丙", "李四", true, "", "20", "2", "0", "20", "0",
             {{"G2", "2", "20", "14"}}},
            {"BUSBILL", "XS", "XS-9", {2024, 4, 1}, "C001", "客户甲", "李四", true, "", "50", "5", "0", "50", "0",
             {{"G1", "5", "50", "30"}}},
            {"BUSBILL", "JH", "JH-1", {2024, 3, 4}, "S001", "供货商", "李四", true, "", "60", "10", "0", "60", "0",
             {{"G1", "10", "60", nullptr}}},
            {"BUSBILL", "TH", "TH-1", {2024, 3, 6}, "S001", "供货商", "李四", true, "", "12", "2", "0", "12", "0",
             {{"G1", "2", "12", nullptr}}},
            {"RKBILL", "CK", "CK-1", {2024, 3, 7}, "U001", "单位甲", "李四", true, "领用", "24", "4", "", "", "",
             {{"G1", "4", "24", nullptr}}},
            {"RKBILL", "RK", "RK-1", {2024, 3, 8}, "U001", "单位甲", "李四", true, "盘盈", "6", "1", "", "", "",
             {{"G1", "1", "6", nullptr}}},
            {"RKBILL", "RK", "RK-2", {2024, 3, 9}, "U001", "单位甲", "李四", true, "退料", "9", "3", "", "", "",
             {{"G2", "3", "9", nullptr}}},
        };
        for (const Bill& b : bills)
            add(b);
    }

    // Writes one bill, head then lines numbered from 1, in a single committed transaction.
    void add(const Bill& b)
    {
        const auto d = [](const char* v) { return Decimal::parse(QString::fromLatin1(v)); };
        const bool trade = QLatin1String(b.table) == QLatin1String("BUSBILL");
        fb::Transaction tr(t.db());
        fb::Params head = {{"b", QString::fromLatin1(b.code)},     {"t", QString::fromLatin1(b.type)},
                           {"d", b.date},                           {"cc", QString::fromLatin1(b.partnerCode)},
                           {"cus", QString::fromUtf8(b.partner)},   {"man", QString::fromUtf8(b.man)},
                           {"sh", b.confirmed},                     {"bm", d(b.bill)},
                           {"bq", d(b.qty)}};
        // Trade heads also carry the discount, the receivable and the received amount.
        if (trade) {
            head.push_back({"yh", d(b.discount)});
            head.push_back({"ys", d(b.due)});
            head.push_back({"gm", d(b.paid)});
            fb::execute(tr,
                        QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSCODE, CUSNAME, BILLMAN, "
                                       "ISSH, BILLMONEY, BILLQTY, YHMONEY, YSMONEY, GETEDMONEY, CKNAME) "
                                       "VALUES (:b, :t, :d, :cc, :cus, :man, :sh, :bm, :bq, :yh, :ys, :gm, '总仓')"),
                        head);
        } else {
            // RKBILL heads store the in/out type instead; their empty discount, due and paid
            // strings are never parsed.
            head.push_back({"io", QString::fromUtf8(b.inOutType)});
            fb::execute(tr,
                        QStringLiteral("INSERT INTO RKBILL (BILLCODE, BILLTYPE, DDATE, CUSCODE, CUSNAME, BILLMAN, "
                                       "ISSH, BILLMONEY, BILLQTY, INOUTTYPE, CKNAME) "
                                       "VALUES (:b, :t, :d, :cc, :cus, :man, :sh, :bm, :bq, :io, '总仓')"),
                        head);
        }
        int sh = 0;
        for (const Line& l : b.lines) {
            fb::Params p = {{"b", QString::fromLatin1(b.code)}, {"sh", ++sh}, {"c", QString::fromLatin1(l.code)},
                            {"q", d(l.qty)}, {"m", d(l.money)}};
            if (trade) {
                // A nullptr cost binds an empty fb::Value, so SPINMONEY is NULL rather than 0.
                p.push_back({"cost", l.cost ? fb::Value(d(l.cost)) : fb::Value()});
                fb::execute(tr,
                            QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPDW, SPQTY, SPMONEY, "
                                           "SPINMONEY) VALUES (:b, :sh, :c, :c, '支', :q, :m, :cost)"),
                            p);
            } else {
                // RKBILL_2 lines carry no cost column.
                fb::execute(tr,
                            QStringLiteral("INSERT INTO RKBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPDW, SPQTY, SPMONEY) "
                                           "VALUES (:b, :sh, :c, :c, '支', :q, :m)"),
                            p);
            }
        }
        tr.commit();
    }

    // Each row as its `fields` joined by "|".
    QStringList run(const char* item, const QStringList& fields, const QHash<QString, QString>& values = {},
                    BillQueries::ConfirmState state = BillQueries::ConfirmState::Confirmed,
                    TradeStats::Grouping g = TradeStats::Grouping::Partner)
    {
        // The report is looked up by its menu item; the period is fixed to March 2024, which
        // excludes XS-9.
        const BillQueries::BoundQuery q = TradeStats::query(TradeStats::of(QString::fromLatin1(item)),
                                                            QDate(2024, 3, 1), QDate(2024, 3, 31), values, state, g);
        DataSet data(q.sql, q.params);
        data.open(t.db());
        QStringList out;
        for (const fb::Row& r : data.rows()) {
            QStringList cells;
            for (const QString& f : fields) {
                const fb::Value v = r[f];
                // Decimals print through Decimal::toString and other values trimmed; a NULL cost
                // shows up as an empty cell, as in "XS-1|G2|10||10".
                cells << (v.kind() == fb::Value::Kind::Decimal ? v.toDecimal().toString() : v.toString().trimmed());
            }
            out << cells.join(u'|');
        }
        return out;
    }

    TestDataModule t;
};

// Partner, goods, then delivered quantity and money beside the returned quantity and money.
const QStringList kMovement = {"CUSCODE", "SPCODE", "SPQTY", "SPMONEY", "TSPQTY", "TSPMONEY"};

TEST_F(TradeStatsFixture, MovementsSetEachGoodsBesideItsOpposite)
{
    using TradeStats::Grouping;
    using State = BillQueries::ConfirmState;
    // A goods item delivered and returned to one customer gives one row; one
    // only returned gives zeros for the deliveries; GX is not counted.
    EXPECT_EQ(run("mmXSCount", kMovement),
              QStringList({"C001|G1|3|35|1|10", "C001|G2|1|10|0|0", "C002|G2|2|24|0|0", "C003|G2|0|0|2|20"}));
    // By employee, 李四's G2 merges XS-1's delivery (1/10) with XT-2's return (2/20).
    EXPECT_EQ(run("mmXSCount", {"BILLMAN", "SPCODE", "SPQTY", "SPMONEY", "TSPQTY", "TSPMONEY"}, {}, State::Confirmed,
                  Grouping::Employee),
              QStringList({"李四|G1|3|35|1|10", "李四|G2|1|10|2|20", "王五|G2|2|24|0|0"}));
    // By goods, G2 delivers 1 + 2 = 3 for 10 + 24 = 34.
    EXPECT_EQ(run("mmXSCount", {"SPCODE", "SPQTY", "SPMONEY", "TSPQTY", "TSPMONEY"}, {}, State::Confirmed,
                  Grouping::Goods),
              QStringList({"G1|3|35|1|10", "G2|3|34|2|20"}));
    EXPECT_EQ(run("mmXSCount", kMovement, {}, State::Unconfirmed), QStringList({"C002|G1|3|30|0|0"}));
    // All states adds XS-2's C002 G1 row to the four confirmed ones.
    EXPECT_EQ(run("mmXSCount", kMovement, {}, State::All).size(), 5);
    EXPECT_EQ(run("mmXSCount", kMovement, {{"CUSNAME", "O'Brien商行"}}, State::All),
              QStringList({"C002|G1|3|30|0|0", "C002|G2|2|24|0|0"}));
    // The class compares exactly: G1 is in a subclass of 101.
    EXPECT_EQ(run("mmXSCount", {"SPCODE", "SPQTY", "TSPQTY"}, {{"CLASSID", "101"}}, State::Confirmed, Grouping::Goods),
              QStringList({"G2|3|2"}));
    // Every bill is in 总仓, so 分仓 matches nothing.
    EXPECT_EQ(run("mmXSCount", kMovement, {{"CKNAME", "分仓"}}), QStringList());

    // Purchases pair JH-1's 10 for 60 with TH-1's return of 2 for 12.
    EXPECT_EQ(run("mmCKCount", kMovement), QStringList({"S001|G1|10|60|2|12"}));
    // For other bills, CK-1 (out, 4 for 24) fills the first pair, and RK-1 and RK-2 (in) fill the
    // second.
    EXPECT_EQ(run("mmOtherCount", kMovement), QStringList({"U001|G1|4|24|1|6", "U001|G2|0|0|3|9"}));
    // Each type filter binds its own branch only.
    EXPECT_EQ(run("mmOtherCount", kMovement, {{"OUTTYPE", "报废"}}),
              QStringList({"U001|G1|0|0|1|6", "U001|G2|0|0|3|9"}));
    // Only RK-1 is 盘盈, so RK-2 and with it the G2 row drop out; CK-1's out side is unchanged.
    EXPECT_EQ(run("mmOtherCount", kMovement, {{"INTYPE", "盘盈"}}), QStringList({"U001|G1|4|24|1|6"}));
}

// MYMONEY is the line amount less its stored cost, e.g. XS-1 G1 20 − 12 = 8. Return bills do not
// appear, and neither does XS-4's GX line.
TEST_F(TradeStatsFixture, ProfitComesFromTheStoredCosts)
{
    // Unconfirmed XS-2 never counts; a line without cost is all profit.
    EXPECT_EQ(run("mmSpLR", {"BILLCODE", "SPCODE", "SPMONEY", "SPINMONEY", "MYMONEY"}),
              QStringList({"XS-1|G1|20|12|8", "XS-1|G2|10||10", "XS-3|G1|15|0|15", "XS-4|G2|24|16|8"}));
    EXPECT_EQ(run("mmSpLR", {"BILLCODE", "MYMONEY"}, {{"CUSNAME", "O'Brien商行"}}, BillQueries::ConfirmState::All),
              QStringList({"XS-4|8"}));
    // Class 102 and 李四 together leave the G1 lines of XS-1 and XS-3.
    EXPECT_EQ(run("mmSpLR", {"BILLCODE", "SPCODE"}, {{"CLASSID", "102"}, {"BILLMAN", "李四"}}),
              QStringList({"XS-1|G1", "XS-3|G1"}));
    // The bill's receivable less all its lines' costs, GX's too.
    EXPECT_EQ(run("mmBillLR", {"BILLCODE", "YSMONEY", "SPINMONEY", "MYMONEY"}, {}, BillQueries::ConfirmState::All),
              QStringList({"XS-1|28|12|16", "XS-3|15|0|15", "XS-4|30|20|10"}));
    EXPECT_EQ(run("mmBillLR", {"BILLCODE"}, {{"BILLMAN", "王五"}}), QStringList({"XS-4"}));
}

// Only sales heads are summed, e.g. C001 is XS-1 + XS-3: bill 30 + 15 = 45 and received 10 + 15 =
// 25. The returns XT-1 and XT-2 add nothing.
TEST_F(TradeStatsFixture, SumsComeFromTheHeaders)
{
    using State = BillQueries::ConfirmState;
    const QStringList sums = {"BILLMONEY", "BILLQTY", "YHMONEY", "YSMONEY", "GETEDMONEY"};
    EXPECT_EQ(run("mmkhsum", QStringList{"CUSCODE", "CUSNAME"} + sums),
              QStringList({"C001|客户甲|45|4|2|43|25", "C002|O'Brien商行|33|3|3|30|0"}));
    // With all states C002 sums XS-2 and XS-4: 50 + 33 = 83, quantity 8, receivable 80.
    EXPECT_EQ(run("mmkhsum", QStringList{"CUSCODE"} + sums, {{"CUSNAME", "O'Brien商行"}}, State::All),
              QStringList({"C002|83|8|3|80|0"}));
    EXPECT_EQ(run("mmEmpSum", QStringList{"BILLMAN"} + sums),
              QStringList({"李四|45|4|2|43|25", "王五|33|3|3|30|0"}));
    // Unconfirmed, only 王五's XS-2 remains.
    EXPECT_EQ(run("mmEmpSum", QStringList{"BILLMAN"} + sums, {}, State::Unconfirmed), QStringList({"王五|50|5|0|50|0"}));
}

// For every report, filter values, dates and the bill type must be bound parameters rather than
// text in the SQL, and the statement must be ordered.
TEST_F(TradeStatsFixture, EveryValueIsBound)
{
    for (const TradeStats::Report& r : TradeStats::all()) {
        const auto q = TradeStats::query(r, QDate(2024, 1, 1), QDate(2024, 12, 31),
                                         {{"CUSNAME", "O'Brien"}, {"BILLMAN", "王五"}, {"CLASSID", "101"}});
        EXPECT_FALSE(q.sql.contains(u"O'Brien")) << q.sql.toStdString();
        EXPECT_FALSE(q.sql.contains(u"101")) << q.sql.toStdString();
        EXPECT_FALSE(q.sql.contains(u"2024")) << q.sql.toStdString();
        EXPECT_FALSE(q.sql.contains(u"'XS'")) << q.sql.toStdString();
        EXPECT_TRUE(q.sql.contains(u"ORDER BY")) << q.sql.toStdString();
    }
}

// Sets page size and money format and registers the stats screens, so that open can build each
// screen from its menu item.
class TradeStatScreen : public TradeStatsFixture {
protected:
    TradeStatScreen()
    {
        SysSettings& s = appContext().settings;
        s.iPageSize = 50;
        s.moneySet = QStringLiteral("0.00");
        registerStatsReportScreens();
    }
    std::unique_ptr<TfrmTradeStatReport> open(const char* item) { return openMenuScreen<TfrmTradeStatReport>(t.dm, item); }
    // Takes the messages and dialogs the screens raise; expectNothingMore checks that none is left
    // unread.
    ScriptedHost ui;
};

// Each screen fills its grid on opening with March's confirmed rows, so the row counts match the
// statement tests above.
TEST_F(TradeStatScreen, EachReportThroughItsMenuItem)
{
    const struct {
        const char* item;
        const char16_t* title;
        int rows;
        const char16_t* firstColumn;
        const char16_t* grouping; // first choice; nullptr: none
        bool states;
        bool print;
    } cases[] = {
        {"mmXSCount", u"销售送货退货统计表", 4, u"客户编码", u"按客户统计", true, false},
        {"mmCKCount", u"采购进货退货统计表", 1, u"供应商编码", u"按供应商统计", true, false},
        {"mmOtherCount", u"其它入库出库统计表", 2, u"单位编码", u"按往来单位统计", true, false},
        {"mmSpLR", u"商品利润明细", 4, u"业务日期", nullptr, false, false},
        {"mmBillLR", u"整张销售送货单利润统计", 3, u"单据编号", nullptr, false, false},
        {"mmkhsum", u"按客户统计送货", 2, u"客户编码", nullptr, true, true},
        {"mmEmpSum", u"按经手人统计报表", 2, u"经手人", nullptr, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        auto f = open(c.item);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf16(c.title));
        EXPECT_EQ(f->dtpBegin->date(), QDate(2024, 3, 1));
        EXPECT_EQ(f->dtpEnd->date(), QDate(2024, 3, 31));
        EXPECT_EQ(f->rows().rowCount(), c.rows);
        EXPECT_EQ(f->grid->columnTitle(0), QString::fromUtf16(c.firstColumn));
        // The view button is hidden on every screen, and printing is offered only on the two sum
        // reports.
        EXPECT_FALSE(f->btnView->isVisibleTo(f.get()));
        EXPECT_EQ(f->btnPrint->isVisibleTo(f.get()), c.print);
        // Only the three movement reports have a grouping box, and only the reports with states
        // start on confirmed bills.
        ASSERT_EQ(f->cbbGrouping != nullptr, c.grouping != nullptr);
        if (c.grouping) {
            EXPECT_EQ(f->cbbGrouping->accessibleName(), QStringLiteral("统计类型"));
            EXPECT_EQ(f->cbbGrouping->currentText(), QString::fromUtf16(c.grouping));
            EXPECT_FALSE(f->cbbGrouping->isEditable());
        }
        ASSERT_EQ(f->states != nullptr, c.states);
        if (c.states)
            EXPECT_TRUE(f->states->rbConfirmed->isChecked());
    }
    auto bill = open("mmBillLR");
    ASSERT_TRUE(bill->lblNote);
    EXPECT_EQ(bill->lblNote->text(), QStringLiteral("提醒：未审核单据不在统计范围内\n\n            利润=应收金额-成本金额"));
    EXPECT_EQ(open("mmSpLR")->lblNote->text(), QStringLiteral("未审核单据不在统计范围内"));
    ui.expectNothingMore();
}

TEST_F(TradeStatScreen, GroupingShowsOnTheNextRun)
{
    auto f = open("mmXSCount");
    f->cbbGrouping->setCurrentText(QStringLiteral("按商品统计"));
    // Changing the grouping alone does not rerun the report; the old four rows stay until the
    // button is clicked.
    EXPECT_EQ(f->rows().rowCount(), 4) << "nothing runs before 生成报表";
    f->btnCount->click();
    ASSERT_EQ(f->rows().rowCount(), 2);
    EXPECT_EQ(f->grid->columnTitle(0), QStringLiteral("商品编码"));
    EXPECT_EQ(f->grid->columnTitle(f->grid->columnCount() - 1), QStringLiteral("销售退货金额"));
    EXPECT_EQ(f->rows().row(1)[u"SPMONEY"].toDecimal(), Decimal::parse(u"34"));

    // A state option runs at once.
    f->states->rbAll->click();
    EXPECT_EQ(f->rows().rowCount(), 2);
    EXPECT_EQ(f->rows().row(0)[u"SPQTY"].toDecimal(), Decimal::parse(u"6"));

    f->filters->checkBox(QStringLiteral("CUSNAME"))->setChecked(true);
    f->filters->comboBox(QStringLiteral("CUSNAME"))->setEditText(QStringLiteral("O'Brien商行"));
    // The quoted customer name combined with the employee grouping gives 王五's G1 (XS-2) and G2
    // (XS-4) rows.
    f->cbbGrouping->setCurrentText(QStringLiteral("按经手人统计"));
    f->btnCount->click();
    ASSERT_EQ(f->rows().rowCount(), 2);
    EXPECT_EQ(f->grid->columnTitle(0), QStringLiteral("经手人"));
    EXPECT_EQ(f->rows().row(0)[u"BILLMAN"].toString(), QStringLiteral("王五"));
    ui.expectNothingMore();
}

TEST_F(TradeStatScreen, AFailedRunSaysWhichReport)
{
    auto xs = open("mmXSCount");
    auto other = open("mmOtherCount");
    auto line = open("mmSpLR");
    auto bill = open("mmBillLR");
    auto kh = open("mmkhsum");
    auto emp = open("mmEmpSum");
    // The screens were opened and filled before the column rename, so only the reruns below fail.
    t.exec("ALTER TABLE BUSBILL ALTER COLUMN BILLTYPE TO KIND");
    t.exec("ALTER TABLE RKBILL ALTER COLUMN BILLTYPE TO KIND");
    // The movement reports raise a warning that names the report, while the other reports raise an
    // error with their own prefix.
    xs->btnCount->click();
    auto m = ui.takeMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, MessageKind::Warning);
    EXPECT_TRUE(m->text.startsWith(QStringLiteral("生成销售送货退货统计报表出错,请重试："))) << m->text.toStdString();
    EXPECT_EQ(xs->rows().rowCount(), 4) << "the rows shown before stay";
    other->btnCount->click();
    m = ui.takeMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, MessageKind::Warning);
    EXPECT_FALSE(m->text.isEmpty());
    line->btnCount->click();
    ui.expectErrorStartingWith(QStringLiteral("生成商品利润明细出错："));
    bill->btnCount->click();
    ui.expectErrorStartingWith(QStringLiteral("生成送货单利润报表错误："));
    kh->btnCount->click();
    ui.expectErrorStartingWith(QStringLiteral("按客户统计报表出错："));
    emp->btnCount->click();
    ui.expectErrorStartingWith(QStringLiteral("按经手人统计报表出错："));
    ui.expectNothingMore();
}

TEST_F(TradeStatScreen, CustomerSumsPrintThroughTheirTemplate)
{
    auto f = open("mmkhsum");
    bool shown = false;
    // The queued handler checks that printing opens the bill report dialog and closes it by
    // returning false.
    ui.queueModal([&](QDialog& d) {
        EXPECT_TRUE(dynamic_cast<TfrmBillReport*>(&d));
        shown = true;
        return false;
    });
    f->printClicked();
    EXPECT_TRUE(shown);

    // A 2020 period has no bills, so printing only warns and opens no dialog.
    f->dtpBegin->setDate(QDate(2020, 1, 1));
    f->dtpEnd->setDate(QDate(2020, 1, 31));
    f->btnCount->click();
    f->printClicked();
    ui.expectWarning(QStringLiteral("没有数据可打印。"));
    ui.expectNothingMore();
}

} // namespace
