// The demo account set: built through the account-set screen beside a user's
// set of the same name, then read as a shop would read it, through the stock
// check and the reports. The build takes half a minute, so one test builds
// it once and checks it part by part (ctest runs every test in a process of
// its own).

#include "app/AccountSets.h"
#include "app/Unit_SelectDB.h"
#include "data/DataSet.h"
#include "data/TemplateBuilder.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "demo/DemoAccountSet.h"
#include "demo/DemoShop.h"
#include "masterdata/NamedListKinds.h"
#include "reports/sales/PeriodSales.h"
#include "reports/stats/TradeStats.h"
#include "reports/stock/InOutReports.h"
#include "reports/stock/StockCheck.h"
#include "support/ScriptedHost.h"
#include "support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Everything the one expensive build leaves behind, captured in SetUpTestSuite and read by the
// four checks that follow.
struct Built {
    TestProgramFolder folder;
    // The program's own context: the screen and the build share it as they do
    // in the program.
    AppContext& app = appContext();
    // The date taken just before the build starts, used as the last day of the demo's year.
    QDate lastDay;
    // Every text the wait window showed during the build, in order.
    std::vector<QString> waits;
    // Set names listed on the screen right after the build, before another set is added.
    QStringList rows;
    QString selected;
    // The bytes of the user's own set file before the demo build, compared afterwards to prove it
    // untouched.
    QByteArray usersSetBefore;
    fb::Database demo;
};

// Shared by every test of the suite and null outside it. An ASSERT failing in SetUpTestSuite
// returns early, so this may exist while demo was never opened.
Built* built = nullptr;

// Returns an empty array when the file cannot be opened, so a missing file compares equal only to
// another unreadable one.
QByteArray contentOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DemoSet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resetAppContext();
        built = new Built;
        Built& b = *built;
        // Places the template database in the data directory under the name TemplateBuilder
        // expects.
        QFile::copy(TestProgramFolder::templateFile(),
                    b.folder.dataDir() + QString::fromLatin1(TemplateBuilder::kTemplateFileName));
        // Points the shared context at the temporary folder, so the screen and the build work only
        // inside it.
        b.app.programDir = b.folder.path();
        b.app.settings = SysSettings::readDefaults(b.folder.path());
        ScriptedHost ui;
        TfrmSelectDB screen(b.app);
        ASSERT_TRUE(screen.openCatalogue());
        // The user already keeps books under the demo's name.
        ASSERT_EQ(AccountSets::create(b.app.catalogue, b.app, QStringLiteral("演示账套"), QStringLiteral("我的账")),
                  AccountSets::CreateOutcome::Done);
        ui.expectInfo(QStringLiteral("建立账套成功。"));
        screen.loadList();
        // Snapshot taken after the user's set exists and before the demo build runs.
        b.usersSetBefore = contentOf(AccountSets::localFile(b.app, QStringLiteral("演示账套")));

        ASSERT_FALSE(screen.btnDemo->isHidden());
        // Taken before the click, so every bill dated by the build falls on or before this day.
        b.lastDay = QDate::currentDate();
        screen.btnDemo->click();
        // The demo's usual name is already taken, so the build must choose the next free one,
        // "演示账套2", and say so.
        ui.expectInfo(QStringLiteral("建立演示账套成功：“演示账套2”。选中它后点“登陆账套”即可查看。"));
        ui.expectNothingMore();
        // Read only after the build has finished, so the list holds every stage the window went
        // through.
        b.waits = ui.waitTexts();
        // Rows and selection are captured now, because the set created below would change the
        // list.
        for (const AccountSetRow& r : screen.rows())
            b.rows << r.name;
        if (const AccountSetRow* r = screen.currentRow())
            b.selected = r->name;
        // Opened straight from the folder, apart from the screen's own connection.
        b.demo = b.folder.openAccountSet(QStringLiteral("演示账套2"));
        // the screen goes on working on the catalogue after the build
        ASSERT_TRUE(b.app.catalogue.isValid());
        // A further create after the build shows the screen's catalogue connection still works;
        // this set is not in rows because they were read earlier.
        ASSERT_EQ(AccountSets::create(b.app.catalogue, b.app, QStringLiteral("之后的账套"), QString()),
                  AccountSets::CreateOutcome::Done);
        ui.expectInfo(QStringLiteral("建立账套成功。"));
    }
    static void TearDownTestSuite()
    {
        // Frees the shared build and resets the global context, so later suites start from a reset
        // context.
        delete built;
        built = nullptr;
        resetAppContext();
    }

    void SetUp() override
    {
        // Skips every check rather than running queries against a demo that was never opened.
        if (!built || !built->demo.isValid())
            GTEST_SKIP() << "the demo account set was not built";
    }

    void IsBuiltBesideTheUsersSetAndSelected();
    void HoldsTheShopAndEveryKindOfBillConfirmed();
    void StockMatchesTheConfirmedBills();
    void ReportTotalsEqualTheBillTotals();

    // Twelve calendar months ending with lastDay's month, e.g. lastDay 2026-03-20 gives 2026-03-01
    // minus eleven months, 2025-04-01.
    QDate firstDay() const { return QDate(built->lastDay.year(), built->lastDay.month(), 1).addMonths(-11); }

    fb::Database& db() { return built->demo; }

    // Runs each query in its own read-only transaction committed at once, and returns the first
    // column of the first row, or a null Value when there is no row.
    fb::Value scalar(const QString& sql, const fb::Params& params = {})
    {
        fb::Transaction tr(db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        const auto row = fb::queryOne(tr, sql, params);
        tr.commit();
        return row ? (*row)[0] : fb::Value();
    }
    Decimal number(const QString& sql, const fb::Params& params = {})
    {
        const fb::Value v = scalar(sql, params);
        // Null, as SUM gives over no rows, becomes the default Decimal, so an empty result
        // compares as zero.
        return v.isNull() ? Decimal() : v.toDecimal();
    }

    // The sum of one column over every row a report's statement gives.
    Decimal reportTotal(const BillQueries::BoundQuery& q, const QString& column)
    {
        DataSet data(q.sql, q.params);
        data.open(db());
        Decimal sum;
        for (int i = 0; i < data.rowCount(); ++i)
            if (!data.row(i)[column].isNull())
                sum += data.row(i)[column].toDecimal();
        return sum;
    }
};

} // namespace

void DemoSet::IsBuiltBesideTheUsersSetAndSelected()
{
    const Built& b = *built;
    // Exactly two rows, in this order: the build adds one row and must not rename or duplicate the
    // user's set.
    EXPECT_EQ(b.rows, (QStringList{QStringLiteral("演示账套"), QStringLiteral("演示账套2")}));
    EXPECT_EQ(b.selected, QStringLiteral("演示账套2"));
    // the user's own set is left as it was, and nothing half-built stays behind
    EXPECT_EQ(contentOf(AccountSets::localFile(b.app, QStringLiteral("演示账套"))), b.usersSetBefore);
    // A *.building file left here would mean a half-written database survived the build.
    EXPECT_TRUE(QDir(b.folder.dataDir()).entryList({QStringLiteral("*.building")}, QDir::Files).isEmpty());
    // the wait window says how far it is
    const auto shown = [&](const QString& text) { return std::find(b.waits.begin(), b.waits.end(), text) != b.waits.end(); };
    EXPECT_TRUE(shown(QStringLiteral("正在建立演示账套，请稍候......")));
    EXPECT_TRUE(shown(QStringLiteral("正在建立演示账套，已完成 50%......")));
    EXPECT_TRUE(shown(QStringLiteral("正在建立演示账套，已完成 100%......")));
    // the next one gets the next number
    EXPECT_EQ(AccountSets::freeDemoName(const_cast<fb::Database&>(b.app.catalogue), b.app), QStringLiteral("演示账套3"));
}

void DemoSet::HoldsTheShopAndEveryKindOfBillConfirmed()
{
    // Row counts must match the DemoShop lists exactly; ZLCUSTOM holds customers and suppliers
    // together.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZLSPINFO")).toInt(),
              static_cast<qint64>(DemoShop::goods().size()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZLCUSTOM")).toInt(),
              static_cast<qint64>(DemoShop::customers().size() + DemoShop::suppliers().size()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZLCKINFO")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT FIRST 1 COMPANYNAME FROM ZLCOMPANY")).toString(), DemoShop::companyName());

    struct Case {
        const char* what;
        const char* sql;
        int atLeast;
    };
    // atLeast is a lower bound on the count, except that zero demands exactly none.
    const Case cases[] = {
        {"sales deliveries", "SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE='XS'", 1000},
        {"sales returns", "SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE='XT'", 10},
        {"purchases", "SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE='JH'", 100},
        {"purchase returns", "SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE='TH'", 5},
        {"other stock-in", "SELECT COUNT(*) FROM RKBILL WHERE BILLTYPE='RK'", 10},
        {"other stock-out", "SELECT COUNT(*) FROM RKBILL WHERE BILLTYPE='CK'", 5},
        {"transfers", "SELECT COUNT(*) FROM DBBILL", 50},
        {"stock counts", "SELECT COUNT(*) FROM PDBILL", 3},
        {"receipts", "SELECT COUNT(*) FROM SKFKBILL WHERE BILLTYPE=1", 100},
        {"payments", "SELECT COUNT(*) FROM SKFKBILL WHERE BILLTYPE=2", 20},
        {"opening amounts", "SELECT COUNT(*) FROM INITMONEY", 8},
        {"advances", "SELECT COUNT(*) FROM YSYFMONEY WHERE ISSH=TRUE", 2},
        {"income and expenses", "SELECT COUNT(*) FROM SZBILL WHERE ISSH=TRUE", 40},
        {"unconfirmed bills before the last two days",
         "SELECT (SELECT COUNT(*) FROM BUSBILL WHERE ISSH=FALSE AND DDATE < :d) + (SELECT COUNT(*) FROM "
         "RKBILL WHERE ISSH=FALSE AND DDATE < :d) + (SELECT COUNT(*) FROM DBBILL WHERE ISSH=FALSE AND DDATE < :d) + "
         "(SELECT COUNT(*) FROM PDBILL WHERE ISSH=FALSE) + (SELECT COUNT(*) FROM SKFKBILL WHERE "
         "ISSH=FALSE) FROM RDB$DATABASE",
         0},
        {"sales of the last two days waiting for 审核",
         "SELECT COUNT(*) FROM BUSBILL WHERE ISSH=FALSE AND BILLTYPE='XS' AND DDATE >= :d", 1},
    };
    // d is the day before lastDay, so "DDATE < :d" covers everything before the last two days,
    // e.g. lastDay 2026-03-20 gives d 2026-03-19.
    const fb::Params lastTwoDays{{QStringLiteral("d"), built->lastDay.addDays(-1)}};
    for (const Case& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        // Parameters are bound only where the statement names :d. The PDBILL and SKFKBILL parts
        // have no date filter, so those tables may hold no unconfirmed bill at all.
        const qint64 n = scalar(sql, sql.contains(QLatin1String(":d")) ? lastTwoDays : fb::Params{}).toInt();
        if (c.atLeast == 0)
            EXPECT_EQ(n, 0) << c.what;
        else
            EXPECT_GE(n, c.atLeast) << c.what;
    }
    // the year runs from the first day of the eleventh month back to today
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(DDATE) FROM BUSBILL")).toDate(), firstDay());
    EXPECT_LE(scalar(QStringLiteral("SELECT MAX(DDATE) FROM BUSBILL")).toDate(), built->lastDay);
    // a shop sells from stock it has
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM STOCKINFO WHERE SPQTY < 0")).toInt(), 0);

    // the named lists offer what the goods use
    struct Named {
        int type;
        // A pointer to a Goods member lets one loop collect each of the four attributes in turn.
        QString DemoShop::Goods::*field;
    };
    for (const Named& n : {Named{NamedListKinds::kBrand, &DemoShop::Goods::brand},
                           Named{NamedListKinds::kSpec, &DemoShop::Goods::spec},
                           Named{NamedListKinds::kColor, &DemoShop::Goods::colour},
                           Named{NamedListKinds::kUnit, &DemoShop::Goods::unit}}) {
        QSet<QString> used;
        for (const DemoShop::Goods& g : DemoShop::goods())
            if (!(g.*n.field).isEmpty())
                used.insert(g.*n.field);
        // Without this a kind no goods use would pass the containment check without testing
        // anything.
        ASSERT_FALSE(used.isEmpty()) << n.type;
        QSet<QString> listed;
        fb::Transaction tr(db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        for (const fb::Row& r : fb::query(tr, QStringLiteral("SELECT TYPENAME FROM ZLTYPE WHERE \"TYPE\"=:t"),
                                          {{QStringLiteral("t"), n.type}}))
            listed.insert(r[0].toString());
        tr.commit();
        // QSet::contains with a set holds when every used value is listed; listed values no goods
        // use are allowed.
        EXPECT_TRUE(listed.contains(used)) << n.type;
    }
}

void DemoSet::StockMatchesTheConfirmedBills()
{
    const std::vector<StockCheck::Difference> differences = StockCheck::differences(db());
    // Only the first difference is described, keeping the failure message short.
    EXPECT_TRUE(differences.empty()) << qPrintable(differences.empty() ? QString()
                                                                       : StockCheck::describe(differences.front()));
}

void DemoSet::ReportTotalsEqualTheBillTotals()
{
    const QDate from = firstDay(), to = built->lastDay;
    const fb::Params period{{QStringLiteral("d1"), from}, {QStringLiteral("d2"), to}};
    // Header totals of confirmed bills within the period are the reference figures the reports are
    // held to.
    const Decimal delivered =
        number(QStringLiteral("SELECT SUM(BILLMONEY) FROM BUSBILL WHERE BILLTYPE='XS' AND ISSH=TRUE AND DDATE BETWEEN :d1 AND :d2"),
               period);
    const Decimal returned =
        number(QStringLiteral("SELECT SUM(BILLMONEY) FROM BUSBILL WHERE BILLTYPE='XT' AND ISSH=TRUE AND DDATE BETWEEN :d1 AND :d2"),
               period);
    const Decimal due =
        number(QStringLiteral("SELECT SUM(YSMONEY) FROM BUSBILL WHERE BILLTYPE='XS' AND ISSH=TRUE AND DDATE BETWEEN :d1 AND :d2"),
               period);
    // Cost is summed from the lines of confirmed delivery bills, joined to their headers by
    // BILLCODE.
    const Decimal cost = number(QStringLiteral("SELECT SUM(b.SPINMONEY) FROM BUSBILL a JOIN BUSBILL_2 b ON "
                                               "b.BILLCODE=a.BILLCODE WHERE a.BILLTYPE='XS' AND a.ISSH=TRUE AND a.DDATE BETWEEN :d1 "
                                               "AND :d2"),
                                period);
    // Lower and upper bounds, so the equality checks below cannot pass on an empty or zero-cost
    // demo.
    ASSERT_GT(delivered, Decimal::fromInt(100'000));
    ASSERT_GT(cost, Decimal());
    ASSERT_LT(cost, delivered);

    // every period sales report adds up to the confirmed deliveries' headers
    const auto confirmedOnly = [](const PeriodSales::Report& r) {
        QHash<QString, QString> values;
        for (const auto& f : r.filters)
            if (f.input == PeriodSales::Input::State)
                values.insert(f.key, PeriodSales::kConfirmed);
        return values;
    };
    for (const PeriodSales::Report& r : PeriodSales::all()) {
        // Per-goods reports are summed over their line amounts and the rest over header amounts;
        // both must equal the delivered total.
        const QString column = r.perGoods ? QStringLiteral("SPMONEY") : QStringLiteral("BILLMONEY");
        EXPECT_EQ(reportTotal(PeriodSales::query(r, from, to, confirmedOnly(r)), column), delivered)
            << qPrintable(r.menuItem);
    }
    // The monthly report is looked up only when some period report exists, and its receivable
    // column must equal the confirmed amounts due.
    if (!PeriodSales::all().empty()) {
        const PeriodSales::Report& byPeriod = PeriodSales::of(QStringLiteral("mmMonthSaleBill"));
        EXPECT_EQ(reportTotal(PeriodSales::query(byPeriod, from, to, confirmedOnly(byPeriod)), QStringLiteral("YSMONEY")),
                  due);
    }

    using TradeStats::Grouping;
    struct Case {
        const char* menuItem;
        Grouping grouping;
        const char* column;
        Decimal expected;
    };
    // Each case names a report, a grouping and a column whose total must equal one of the
    // reference figures; the employee grouping's TSPMONEY column is held to the sales returns.
    const Case cases[] = {
        {"mmXSCount", Grouping::Goods, "SPMONEY", delivered},
        {"mmXSCount", Grouping::Partner, "SPMONEY", delivered},
        {"mmXSCount", Grouping::Employee, "TSPMONEY", returned},
        {"mmSpLR", Grouping::Goods, "SPMONEY", delivered},
        {"mmSpLR", Grouping::Goods, "SPINMONEY", cost},
        {"mmBillLR", Grouping::Goods, "BILLMONEY", delivered},
        {"mmBillLR", Grouping::Goods, "SPINMONEY", cost},
        {"mmkhsum", Grouping::Goods, "YSMONEY", due},
        {"mmEmpSum", Grouping::Goods, "BILLMONEY", delivered},
    };
    for (const Case& c : cases) {
        const TradeStats::Report& r = TradeStats::of(QString::fromLatin1(c.menuItem));
        // Every case asks for confirmed bills only, with no other filter.
        EXPECT_EQ(reportTotal(TradeStats::query(r, from, to, {}, BillQueries::ConfirmState::Confirmed, c.grouping),
                              QString::fromLatin1(c.column)),
                  c.expected)
            << c.menuItem << " " << c.column;
    }
    // the line profit is the deliveries less their cost
    EXPECT_EQ(reportTotal(TradeStats::query(TradeStats::of(QStringLiteral("mmSpLR")), from, to, {}),
                          QStringLiteral("MYMONEY")),
              delivered - cost);

    // the year's movements add up to the stock on hand, which began empty
    EXPECT_EQ(reportTotal(InOutReports::summary(from, to, InOutReports::Filter{}), QStringLiteral("THISQTY")),
              number(QStringLiteral("SELECT SUM(SPQTY) FROM STOCKINFO")));
}

// The four parts run in order on the one shared build, each under its own trace, so a failure
// names the part it came from.
TEST_F(DemoSet, IsBuiltBesideTheUsersSetsHoldsAYearOfBillsAndAddsUp)
{
    {
        SCOPED_TRACE("beside the user's set");
        IsBuiltBesideTheUsersSetAndSelected();
    }
    {
        SCOPED_TRACE("the shop and its bills");
        HoldsTheShopAndEveryKindOfBillConfirmed();
    }
    {
        SCOPED_TRACE("stock check");
        StockMatchesTheConfirmedBills();
    }
    {
        SCOPED_TRACE("report totals");
        ReportTotalsEqualTheBillTotals();
    }
}

namespace {

// Each test gets its own folder, template copy and reset context, with no shared build.
class DemoBuild : public ::testing::Test {
protected:
    DemoBuild()
    {
        resetAppContext();
        QFile::copy(TestProgramFolder::templateFile(),
                    folder.dataDir() + QString::fromLatin1(TemplateBuilder::kTemplateFileName));
        app.programDir = folder.path();
        app.settings = SysSettings::readDefaults(folder.path());
    }
    // Resets the global context after each test, so the next one starts from a reset context.
    ~DemoBuild() override { resetAppContext(); }

    // Sorted by name, so the before and after lists compare regardless of the order the directory
    // returns them.
    QStringList dataFiles() const { return QDir(folder.dataDir()).entryList(QDir::Files, QDir::Name); }

    ScriptedHost ui;
    TestProgramFolder folder;
    AppContext& app = appContext();
};

TEST_F(DemoBuild, CancelledLeavesNoFileAndNoRow)
{
    TfrmSelectDB screen(app);
    ASSERT_TRUE(screen.openCatalogue());
    const QStringList before = dataFiles();
    // Cancels when the wait window shows 0%, at the very start of the build.
    ui.cancelWaitAt(QStringLiteral("正在建立演示账套，已完成 0%......"));
    screen.btnDemo->click();
    ui.expectInfo(QStringLiteral("已取消建立演示账套。"));
    ui.expectNothingMore();
    // The data directory must end exactly as it began, with no partial database left behind.
    EXPECT_EQ(dataFiles(), before);
    EXPECT_TRUE(screen.rows().empty());
    EXPECT_TRUE(app.catalogue.isValid());
}

TEST_F(DemoBuild, AbandonedBuildsAreRemovedAndRunningOnesKept)
{
    const QString dir = folder.dataDir();
    // A build file carrying this process's id counts as still running and must be kept.
    const QString own = QStringLiteral("演示账套.FDB.%1.aB3dE9.building").arg(QCoreApplication::applicationPid());
    // One file names an id expected to count as not running and the other names no process at all;
    // both count as abandoned.
    const QStringList dead = {QStringLiteral("演示账套.FDB.999999999.Zx81Qw.building"),
                              QStringLiteral("演示账套2.FDB.building")};
    const QStringList all = QStringList(dead) << own;
    for (const QString& name : all) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    // Returns how many files it removed, here the two abandoned ones.
    EXPECT_EQ(DemoAccountSet::removeAbandonedBuilds(dir), 2);
    for (const QString& name : dead)
        EXPECT_FALSE(QFile::exists(dir + name)) << qPrintable(name);
    EXPECT_TRUE(QFile::exists(dir + own));
    // The template database sits in the same directory and must not be touched.
    EXPECT_TRUE(QFile::exists(dir + QString::fromLatin1(TemplateBuilder::kTemplateFileName)));
}

} // namespace
