// The bill detail reports ("明细报表") over a real account set: one row per
// bill line with its bill, the confirmation option, the filters as bound
// values and "查看" opening the bill read-only.

#include "reports/detail/BillDetailReport.h"
#include "bills/BillEntryScreens.h"
#include "bills/StockBillPosting.h"
#include "bills/StockBillStore.h"
#include "bills/TradeBillFixture.h"
#include "bills/TradeBillPosting.h"
#include "bills/TradeBillStore.h"
#include "framework/ClassTreeWidget.h"
#include "framework/ReportFilters.h"
#include "framework/Unit_ClassSelect.h"
#include "framework/Unit_SelectCustom.h"
#include "framework/Unit_SelectEmp.h"
#include "masterdata/Unit_Group.h"
#include "reports/detail/DetailReportScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <memory>

namespace {

using BillDetailKinds::Filter;
using BillDetailKinds::State;

const QDate kBillDay(2024, 3, 10);

// Fixture that gives the goods a two-level class tree and saves bills of any kind through the real
// stores and posting. Each report therefore reads rows the same way it would over bills entered on
// screen.
class BillDetail : public TradeBillFixture {
protected:
    // G4 is never given a class here, so its CLASSID comes back empty in the first test's fourth
    // row. A class filter of 1 must leave G1 and G3 out even though 笔 sits under 文具.
    BillDetail()
    {
        // 笔 is a sub-class of 文具: G1 and G3 are pens, G2 is only 文具.
        t.exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '文具')");
        t.exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '笔')");
        t.exec("UPDATE ZLSPINFO SET CLASSID=2 WHERE SPCODE IN ('G1', 'G3')");
        t.exec("UPDATE ZLSPINFO SET CLASSID=1 WHERE SPCODE='G2'");
    }

    // Reads the goods row in its own short transaction and turns it into the goods part of a bill
    // line. The code must exist in ZLSPINFO, because the query result is dereferenced without a
    // check.
    GoodsItem item(const QString& code)
    {
        fb::Transaction tr(t.db());
        const auto r = fb::queryOne(tr, "SELECT * FROM ZLSPINFO WHERE SPCODE=:c", {{"c", code}});
        tr.commit();
        return PickedGoods::fromRow(*r);
    }

    // A saved bill of `kind` on kBillDay with two of each goods at 5,
    // confirmed through the real posting when asked.
    QString save(const QString& kind, const QStringList& goods, bool confirmed,
                 const QString& customer = QStringLiteral("客户甲"),
                 const QString& warehouse = QStringLiteral("主仓库"))
    {
        // The kind's head table picks the store: BUSBILL kinds go through the trade store and
        // posting, and every other kind goes through the stock store.
        const BillKinds::Kind& k = BillKinds::of(kind);
        // The counter is zero-padded to five digits after the kind's prefix and the day, so the
        // third bill saved in a test ends in -00003. Codes saved later in a test sort after
        // earlier ones, which the row order checks rely on.
        const QString code = k.prefix + QStringLiteral("20240310-%1").arg(++bills_, 5, 10, QLatin1Char('0'));
        const QString who = QStringLiteral("张三");
        const QString now = QStringLiteral("2024-03-10 09:00:00");
        // Every line is 2 at 5, making 10. Three goods therefore make a bill of quantity 6 and
        // money 30, the 30.00 checked as BILLMONEY on the first row.
        const Decimal two = Decimal::fromInt(2), five = Decimal::fromInt(5), ten = Decimal::fromInt(10);
        // Lines are numbered from 1 in the order given. The report sorts by b.SH inside a bill, so
        // G1, G2, G3 come back in that order.
        int sh = 0;
        if (k.headTable == u"BUSBILL") {
            TradeBillStore::Header h;
            h.billCode = code;
            h.billType = k.code;
            h.date = kBillDay;
            h.cusCode = QStringLiteral("C001");
            h.cusName = customer;
            h.billMan = QStringLiteral("赵六");
            h.ckName = warehouse;
            h.moneyType = QStringLiteral("现金");
            h.shType = QStringLiteral("自提");
            std::vector<TradeLine> lines;
            for (const QString& g : goods) {
                TradeLine l;
                // Assigning through the GoodsItem base copies only the goods fields onto the line.
                // The price, quantity and money set below stay the line's own.
                static_cast<GoodsItem&>(l) = item(g);
                l.sh = ++sh;
                l.price = l.jkPrice = five;
                l.qty = two;
                l.discount = Decimal::fromInt(1);
                l.money = ten;
                lines.push_back(l);
                h.billQty = h.billQty + two;
                h.billMoney = h.billMoney + ten;
            }
            // The amount receivable is set to the bill total so the header is consistent before
            // saving.
            h.ysMoney = h.billMoney;
            EXPECT_EQ(TradeBillStore::insertNew(t.db(), h, lines, who, now), TradeBillStore::Outcome::Saved);
            // Only a confirmed bill reads 已审核 in the report, and only it is kept by the confirmed
            // option. The posting runs with the List source for that reason.
            if (confirmed)
                EXPECT_EQ(TradeBillPosting::confirm(t.db(), code, who, TradeBillPosting::Source::List),
                          TradeBillPosting::Outcome::Done);
        } else {
            // The stock header is filled for every stock kind at once: partner, in/out type and
            // both warehouses. ckName and inCk share `warehouse`, and outCk is 分仓, the value the
            // DB case binds as OUTCK.
            StockBillStore::Header h;
            h.billCode = code;
            h.date = kBillDay;
            h.billMan = QStringLiteral("赵六");
            h.cusCode = QStringLiteral("C001");
            h.cusName = customer;
            h.inOutType = QStringLiteral("赠品");
            h.ckName = h.inCk = warehouse;
            h.outCk = QStringLiteral("分仓");
            std::vector<StockLine> lines;
            for (const QString& g : goods) {
                StockLine l;
                static_cast<GoodsItem&>(l) = item(g);
                l.sh = ++sh;
                // Count layout lines carry a counted and a book quantity of 2 with no price, and
                // add nothing to the header totals. All other layouts price their lines like trade
                // bills.
                if (k.layout == BillKinds::Layout::Count) {
                    l.counted = l.qty = two;
                } else {
                    l.price = five;
                    l.qty = two;
                    l.money = ten;
                    h.billQty = h.billQty + two;
                    h.billMoney = h.billMoney + ten;
                }
                lines.push_back(l);
            }
            EXPECT_EQ(StockBillStore::insertNew(t.db(), k, h, lines, who, now), StockBillStore::Outcome::Saved);
            if (confirmed)
                EXPECT_EQ(StockBillPosting::confirm(t.db(), k, code, who), StockPosting::Outcome::Done);
        }
        return code;
    }

    // Collects one field from every row of the report's data, trimmed of surrounding spaces so
    // padded values compare with plain strings.
    static QStringList column(TfrmBillDetailReport& r, const char* field)
    {
        QStringList out;
        for (const fb::Row& row : r.rows().rows())
            out << row[QString::fromLatin1(field)].toString().trimmed();
        return out;
    }
    // Reads the grid's display text rather than the data, so the date format, two decimals and the
    // state words are what get checked.
    static QString shown(TfrmBillDetailReport& r, int row, const char* field)
    {
        return r.grid->cellText(row, r.grid->columnIndex(QString::fromLatin1(field)));
    }

    // gtest builds a fresh fixture for each test, so bill numbering restarts at 1 in every test.
    int bills_ = 0;
};

TEST_F(BillDetail, EveryReportListsEachLineWithItsBillAndFollowsTheStateOption)
{
    // Both registries must be filled before the factory lookup below. Viewing a row also opens a
    // bill entry screen.
    registerBillEntryScreens();
    registerDetailReportScreens();
    // One case per report kind. It gives the menu module, the column count, the last header column
    // before SPCODE, the titles that total in the footer, and the report's own warning and error
    // wording.
    const struct Case {
        const char* kind;
        const char* className;
        const char* caption;
        const char* module;
        int columns;
        const char* firstTitle;
        const char* lastHeadTitle; // the header's last column, before the goods code
        QStringList sums;
        const char* nothingToView;
        const char* failed;
    } cases[] = {
        {"XS",
         "TfrmSXCHDetail",
         "销售送货明细表",
         "mmSXCHDetail",
         44,
         "单据编号",
         "送货车号",
         {"数量", "金额"}, // a price has no total
         "当前没有送货单明细报表。",
         "生成销售送货单明细报表出错："},
        {"XT",
         "TfrmSXTHDetail",
         "销售退货明细表",
         "mmSXTHDetail",
         37,
         "单据编号",
         "仓库名称",
         {"数量", "金额"},
         "当前没有销售退货单明细报表。",
         "生成销售退货单明细报表出错："},
        {"JH",
         "TfrmCKJHDetail",
         "采购进货明细表",
         "mmCKJHDetail",
         43,
         "单据编码",
         "优惠金额",
         {"数量", "金额"},
         "当前没有采购单明细报表。",
         "生成采购单明细报表出错："},
        {"TH",
         "TfrmCKTHDetail",
         "采购退货明细表",
         "mmCKTHDetail",
         37,
         "单据编码",
         "仓库名称",
         {"数量", "金额"},
         "当前没有采购退货单明细报表。",
         "生成采购退货单明细报表出错："},
        {"RK",
         "TfrmSPRKDetail",
         "其它入库明细表",
         "mmSPRKDetail",
         32,
         "单据编码",
         "仓库名称",
         {"数量", "金额"},
         "当前没有其它入库单明细报表。",
         "生成其它入库单明细报表出错："},
        {"CK",
         "TfrmSPCKDetail",
         "其它出库明细表",
         "mmSPCKDetail",
         32,
         "单据编码",
         "仓库名称",
         {},
         "当前没有其它出库单明细报表。",
         "生成其它出库单明细报表出错："},
        {"PD",
         "TfrmKCPDDetail",
         "仓库盘点明细表",
         "mmKCPDDetail",
         24,
         "单据编号",
         "仓库名称",
         {},
         "当前没有仓库盘点单明细报表。",
         "生成仓库盘点单明细报表出错："},
        {"DB",
         "TfrmCKDBDetail",
         "仓库调货明细表",
         "mmCKDBDetail",
         27,
         "单据编号",
         "单据数量",
         {},
         "当前没有调货单明细报表。",
         "生成仓库调货单明细报表出错："},
    };
    // The table must cover every report kind, so a kind added later fails here until it gets a
    // case.
    ASSERT_EQ(BillDetailKinds::all().size(), std::size(cases));
    for (const Case& c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        SCOPED_TRACE(c.kind);
        const BillKinds::Kind& k = BillKinds::of(kind);
        const BillDetailKinds::Report& report = BillDetailKinds::of(kind);
        EXPECT_EQ(report.className, QString::fromLatin1(c.className));
        // Each kind gets a confirmed three-line bill and then an unconfirmed one-line bill of G4.
        // Saving them in that order makes the confirmed code sort first.
        const QString confirmed = save(kind, {"G1", "G2", "G3"}, true);
        const QString open = save(kind, {"G4"}, false);

        // The menu item opens the report.
        const ScreenRegistry::ScreenFactory* factory = ScreenRegistry::screen(QString::fromLatin1(c.module));
        ASSERT_NE(factory, nullptr);
        // The screen is built on the data module with no parent, and the unique_ptr owns it for
        // this pass of the loop.
        std::unique_ptr<QWidget> screen((*factory)(t.dm, nullptr));
        auto* r = dynamic_cast<TfrmBillDetailReport*>(screen.get());
        ASSERT_NE(r, nullptr);
        // The object name is the class name without its leading T.
        EXPECT_EQ(QLatin1Char('T') + r->objectName(), QString::fromLatin1(c.className));
        EXPECT_EQ(r->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(r->btnPrint->isHidden());
        // The period opens as 1 to 31 March 2024, which holds kBillDay, so the report runs with
        // rows straight away.
        EXPECT_EQ(r->dtpBegin->date(), QDate(2024, 3, 1));
        EXPECT_EQ(r->dtpEnd->date(), QDate(2024, 3, 31));

        // Columns: the header's, then the line's, with their sums.
        ASSERT_EQ(r->grid->columnCount(), c.columns);
        EXPECT_EQ(r->grid->columnTitle(0), QString::fromUtf8(c.firstTitle));
        // SPCODE is the first line column, so the column just before it is the header's last one.
        const int goodsCode = r->grid->columnIndex(u"SPCODE");
        EXPECT_EQ(r->grid->columnTitle(goodsCode), QStringLiteral("商品编码"));
        EXPECT_EQ(r->grid->columnTitle(goodsCode - 1), QString::fromUtf8(c.lastHeadTitle));
        // Gathers, in column order, the titles of the columns that sum in the footer. The footer
        // is shown only when at least one column sums, which is why CK, PD and DB have it hidden.
        QStringList sums;
        for (int i = 0; i < r->grid->columnCount(); ++i)
            if (r->grid->columnFooterSum(i))
                sums << r->grid->columnTitle(i);
        EXPECT_EQ(sums, c.sums);
        EXPECT_EQ(r->grid->isFooterVisible(), !c.sums.isEmpty());

        // Three lines, three rows, each with its bill; then the open bill.
        EXPECT_EQ(column(*r, "BILLCODE"), (QStringList{confirmed, confirmed, confirmed, open}));
        EXPECT_EQ(column(*r, "SPCODE"), (QStringList{"G1", "G2", "G3", "G4"}));
        EXPECT_EQ(column(*r, "BILLMAN"), (QStringList{"赵六", "赵六", "赵六", "赵六"}));
        // G2's class is 1, the pens' class is 2, and G4 has none.
        EXPECT_EQ(column(*r, "CLASSID"), (QStringList{"2", "1", "2", ""}));
        EXPECT_EQ(shown(*r, 0, "DDATE"), QStringLiteral("2024-03-10"));
        EXPECT_EQ(shown(*r, 0, "ISSH"), QStringLiteral("已审核"));
        EXPECT_EQ(shown(*r, 3, "ISSH"), QStringLiteral("未审核"));
        if (k.layout == BillKinds::Layout::Count) {
            EXPECT_EQ(shown(*r, 0, "SPPDQTY"), QStringLiteral("2"));
            EXPECT_EQ(shown(*r, 0, "SPQTY"), QStringLiteral("2"));
        } else {
            EXPECT_EQ(shown(*r, 0, "SPQTY"), QStringLiteral("2"));
            EXPECT_EQ(shown(*r, 0, "SPPRICE"), QStringLiteral("5.00"));
            EXPECT_EQ(shown(*r, 0, "SPMONEY"), QStringLiteral("10.00"));
            // BILLMONEY is the header total repeated on each line: three lines at 10 make 30.00.
            EXPECT_EQ(shown(*r, 0, "BILLMONEY"), QStringLiteral("30.00"));
        }

        // A change of the option runs the report at once.
        r->states->rbUnconfirmed->click();
        EXPECT_EQ(column(*r, "BILLCODE"), QStringList{open});
        r->states->rbConfirmed->click();
        EXPECT_EQ(column(*r, "BILLCODE"), (QStringList{confirmed, confirmed, confirmed}));
        r->states->rbAll->click();
        EXPECT_EQ(r->rows().rowCount(), 4);

        // "查看" opens the bill of the row read-only; a double click too.
        r->grid->setCurrentRow(1);
        // The first pass opens the bill with the button and the second with a double click. Each
        // queued script checks the read-only entry dialog and returns false to close it.
        for (int i = 0; i < 2; ++i) {
            ui.queueModal([&](QDialog& d) {
                auto& entry = dynamic_cast<TfrmBaseBillForm&>(d);
                EXPECT_EQ(entry.windowTitle(), k.viewCaption());
                EXPECT_EQ(entry.edtBillCode->text(), confirmed);
                EXPECT_FALSE(entry.btnSave->isEnabled());
                return false;
            });
            if (i == 0)
                r->btnView->click();
            else
                emit r->grid->rowDoubleClicked(1);
        }

        // A period without bills: nothing to view, in the report's words.
        r->dtpBegin->setDate(QDate(2024, 3, 11));
        r->btnCount->click();
        EXPECT_TRUE(r->rows().isEmpty());
        r->btnView->click();
        ui.expectWarning(QString::fromUtf8(c.nothingToView));

        // A statement the engine refuses is reported in the report's words.
        t.exec("ALTER TABLE ZLSPINFO ALTER COLUMN CLASSID TO CLASSNO");
        r->btnCount->click();
        ui.expectErrorStartingWith(QString::fromUtf8(c.failed));
        t.exec("ALTER TABLE ZLSPINFO ALTER COLUMN CLASSNO TO CLASSID");
        // Each kind must leave no message unchecked before the next one starts.
        ui.expectNothingMore();
    }
    // Clearing the registry lets later tests start without these screens.
    ScreenRegistry::clear();
}

TEST_F(BillDetail, ConditionsAreBoundInTheirOrder)
{
    // One value for every filter. The partner has outer spaces and an apostrophe, so both the
    // trimming and the binding show up in the parameters.
    const BillDetailKinds::Values all = {
        {Filter::Partner, QStringLiteral(" O'Brien ")}, {Filter::Employee, QStringLiteral("赵六")},
        {Filter::MoneyType, QStringLiteral("现金")},    {Filter::ShType, QStringLiteral("自提")},
        {Filter::InOutType, QStringLiteral("赠品")},    {Filter::SpCode, QStringLiteral("G1")},
        {Filter::SpName, QStringLiteral("钢笔")},       {Filter::SpKg, QStringLiteral("标准")},
        {Filter::SpPinPai, QStringLiteral("英雄")},     {Filter::SpColor, QStringLiteral("黑")},
        {Filter::SpSn, QStringLiteral("6901")},         {Filter::GoodsClass, QStringLiteral("2")},
        {Filter::Warehouse, QStringLiteral("主仓库")},  {Filter::InCk, QStringLiteral("分仓")},
        {Filter::OutCk, QStringLiteral("主仓库")},
    };
    // The join and the date range are shared by every kind. Kind-specific conditions follow it in
    // filter order, with the state last before the ordering.
    const QString head =
        QStringLiteral("a.BILLCODE=b.BILLCODE AND b.SPCODE=c.SPCODE AND a.DDATE BETWEEN :dt1 AND :dt2");
    const QString order = QStringLiteral(" ORDER BY a.DDATE, a.BILLCODE, b.SH");
    const QString goods = QStringLiteral(" AND b.SPCODE = :spCode AND b.SPNAME = :spName AND b.SPKG = :spKg AND "
                                         "b.SPPINPAI = :spPinPai AND b.SPCOLOR = :spColor AND b.SPSN = :spSn AND "
                                         "c.CLASSID = :classId");
    // XS and CK share their head tables with other kinds, so they add a BILLTYPE condition, while
    // PD and DB have tables of their own. Each kind keeps only the filters it has: money and
    // delivery type for trade bills, in/out type for CK, no partner for PD and DB, and INCK/OUTCK
    // instead of CKNAME for DB. Confirmed adds ISSH=TRUE, Unconfirmed adds ISSH=FALSE, and All
    // adds no state condition.
    const struct {
        const char* kind;
        State state;
        QString sql;
    } cases[] = {
        {"XS", State::Confirmed,
         "SELECT a.*, b.*, c.CLASSID FROM BUSBILL a, BUSBILL_2 b, ZLSPINFO c WHERE a.BILLTYPE=:billType AND " + head
             + " AND a.CUSNAME = :cusName AND a.BILLMAN = :billMan AND a.MONEYTYPE = :moneyType AND a.SHTYPE = :shType"
             + goods + " AND a.CKNAME = :ckName AND a.ISSH=TRUE" + order},
        {"CK", State::Unconfirmed,
         "SELECT a.*, b.*, c.CLASSID FROM RKBILL a, RKBILL_2 b, ZLSPINFO c WHERE a.BILLTYPE=:billType AND " + head
             + " AND a.CUSNAME = :cusName AND a.BILLMAN = :billMan AND a.INOUTTYPE = :inOutType" + goods
             + " AND a.CKNAME = :ckName AND a.ISSH=FALSE" + order},
        {"PD", State::All,
         "SELECT a.*, b.*, c.CLASSID FROM PDBILL a, PDBILL_2 b, ZLSPINFO c WHERE " + head + " AND a.BILLMAN = :billMan"
             + goods + " AND a.CKNAME = :ckName" + order},
        {"DB", State::All,
         "SELECT a.*, b.*, c.CLASSID FROM DBBILL a, DBBILL_2 b, ZLSPINFO c WHERE " + head + " AND a.BILLMAN = :billMan"
             + goods + " AND a.INCK = :inCk AND a.OUTCK = :outCk" + order},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto& report = BillDetailKinds::of(QString::fromLatin1(c.kind));
        // The statement is built without a database, so this test checks only the SQL text and the
        // bound values.
        const BillQueries::BoundQuery q = BillDetailKinds::query(report, QDate(2024, 3, 1), kBillDay, all, c.state);
        EXPECT_EQ(q.sql, c.sql);
        // Values travel as parameters, trimmed; the class as its number.
        QHash<QString, fb::Value> params;
        // The parameter list is copied into a hash so values can be looked up by name. A repeated
        // name would keep the later value.
        for (const auto& [name, value] : q.params)
            params.insert(name, value);
        EXPECT_EQ(params.value(QStringLiteral("dt2")).toDate(), kBillDay);
        EXPECT_EQ(params.value(QStringLiteral("classId")).kind(), fb::Value::Kind::Int);
        EXPECT_EQ(params.value(QStringLiteral("classId")).toInt(), 2);
        if (params.contains(QStringLiteral("cusName")))
            EXPECT_EQ(params.value(QStringLiteral("cusName")).toString(), QStringLiteral("O'Brien"));
        // No quote character anywhere in the SQL shows that O'Brien went in as a parameter rather
        // than as text.
        EXPECT_FALSE(q.sql.contains(u'\''));
    }
    // Blank values add no condition.
    const auto bare =
        BillDetailKinds::query(BillDetailKinds::of(QStringLiteral("JH")), kBillDay, kBillDay,
                               {{Filter::Partner, QStringLiteral("  ")}, {Filter::SpCode, QString()}}, State::All);
    EXPECT_FALSE(bare.sql.contains(QStringLiteral("CUSNAME")));
    EXPECT_FALSE(bare.sql.contains(QStringLiteral(":spCode")));
    EXPECT_EQ(bare.params.size(), 3u);
}

TEST_F(BillDetail, FiltersNarrowTheRowsByExactValues)
{
    // A customer whose name holds an apostrophe, so a bill can carry that name.
    t.exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('C002', 'O''Brien 商行', TRUE)");
    // Four rows in all: quoted/G1 and branch/G3 unconfirmed, and plain/G2 and plain/G3 confirmed.
    // Only branch is in 分仓.
    const QString quoted = save(QStringLiteral("XS"), {"G1"}, false, QStringLiteral("O'Brien 商行"));
    const QString plain = save(QStringLiteral("XS"), {"G2", "G3"}, true);
    const QString branch = save(QStringLiteral("XS"), {"G3"}, false, QStringLiteral("客户甲"), QStringLiteral("分仓"));
    // Building the report runs it at once, so all four rows are present before any click.
    TfrmSXCHDetail r(t.dm);
    ASSERT_EQ(r.rows().rowCount(), 4);

    const struct {
        const char* key;
        const char* value;
        QStringList lines; // bill and goods of each row
    } cases[] = {
        {"CUSNAME", "O'Brien 商行", {quoted + "/G1"}},
        {"CUSNAME", "O'Brien", {}},                                                      // whole names only
        {"CUSNAME", "", {quoted + "/G1", plain + "/G2", plain + "/G3", branch + "/G3"}}, // ticked but empty
        {"SPCODE", " G3 ", {plain + "/G3", branch + "/G3"}},
        {"SPNAME", "铅笔", {plain + "/G2"}},
        {"SPSN", "6901", {quoted + "/G1"}},
        {"BILLMAN", "李四", {}},
        {"MONEYTYPE", "现金", {quoted + "/G1", plain + "/G2", plain + "/G3", branch + "/G3"}},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(QString(key + QLatin1Char('=') + QString::fromUtf8(c.value)).toStdString());
        r.filters->checkBox(key)->setChecked(true);
        r.filters->comboBox(key)->setEditText(QString::fromUtf8(c.value));
        r.btnCount->click();
        QStringList lines;
        for (const fb::Row& row : r.rows().rows())
            lines << row[u"BILLCODE"].toString() + QLatin1Char('/') + row[u"SPCODE"].toString();
        EXPECT_EQ(lines, c.lines);
        // Each filter is unticked after its case so conditions do not pile up from case to case.
        r.filters->checkBox(key)->setChecked(false);
    }
    // A value left in an unticked filter counts for nothing.
    r.filters->comboBox(QStringLiteral("CUSNAME"))->setEditText(QStringLiteral("nobody"));
    r.btnCount->click();
    EXPECT_EQ(r.rows().rowCount(), 4);

    // The class is the exact class: the pens of its sub-class stay out.
    QCheckBox* byClass = r.filters->checkBox(QStringLiteral("CLASSID"));
    QComboBox* classes = r.filters->comboBox(QStringLiteral("CLASSID"));
    byClass->setChecked(true);
    // Class 1 returns only G2, even though G1 and G3 belong to its sub-class. Class 2 returns the
    // three pen lines.
    for (const auto& [id, lines] : {std::pair{1, QStringList{plain + "/G2"}},
                                    std::pair{2, QStringList{quoted + "/G1", plain + "/G3", branch + "/G3"}}}) {
        // Opening the combo's popup runs the class picker instead of a list. The queued script
        // picks the id and accepts, and the combo then shows it as "id)name".
        ui.queueModal([id](QDialog& d) {
            auto& picker = dynamic_cast<TfrmClassSelect&>(d);
            picker.tvClass->selectId(id);
            picker.btnSelect->click();
            return true;
        });
        classes->showPopup();
        EXPECT_EQ(classes->currentText(), id == 1 ? QStringLiteral("1)文具") : QStringLiteral("2)笔"));
        r.btnCount->click();
        QStringList shown;
        for (const fb::Row& row : r.rows().rows())
            shown << row[u"BILLCODE"].toString() + QLatin1Char('/') + row[u"SPCODE"].toString();
        EXPECT_EQ(shown, lines) << id;
    }
    byClass->setChecked(false);

    // The warehouse is chosen from the list of warehouses.
    r.filters->checkBox(QStringLiteral("CKNAME"))->setChecked(true);
    QComboBox* warehouses = r.filters->comboBox(QStringLiteral("CKNAME"));
    EXPECT_FALSE(warehouses->isEditable());
    ASSERT_GE(warehouses->findText(QStringLiteral("分仓")), 0);
    warehouses->setCurrentIndex(warehouses->findText(QStringLiteral("分仓")));
    r.states->rbUnconfirmed->click();
    EXPECT_EQ(r.rows().rowCount(), 1);
    EXPECT_EQ(r.rows().row(0)[u"BILLCODE"].toString(), branch);
    ui.expectNothingMore();
}

TEST_F(BillDetail, EachFilterIsTickedThenChosenWithItsPicker)
{
    // The name-list picker hook opens the group list on the asked kind and returns the chosen
    // name. The colour filter below goes through it.
    PickerRegistry::setChooseNamedEntry([this](int kind, QWidget* parent) {
        TfrmGroup list(t.dm, parent);
        list.ShowME(kind);
        return list.FClassName;
    });
    // A colour entry of TYPE 1 for the colour picker to find.
    t.exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('星空蓝', 1)");
    // Captions are keyed by table, field and kind, and an empty kind applies to every report. The
    // customer column therefore reads 顾客 for sales and 厂商 for purchases, and SPCODE reads 物料编号
    // everywhere.
    t.dm.captions().add({"BUSBILL", "CUSNAME", "顾客", "SXCH"});
    t.dm.captions().add({"BUSBILL", "CUSNAME", "厂商", "CKJH"});
    t.dm.captions().add({"ZLSPINFO", "SPCODE", "物料编号", ""});
    {
        // The user's captions name the filters and the columns; each report
        // takes its own kind's.
        TfrmCKJHDetail purchases(t.dm);
        // A kind with no stored caption keeps the report's default wording, as the stock-in
        // report's 对方单位 shows.
        EXPECT_EQ(purchases.filters->checkBox(QStringLiteral("CUSNAME"))->text(), QStringLiteral("厂商"));
        TfrmSPRKDetail stockIn(t.dm);
        EXPECT_EQ(stockIn.filters->checkBox(QStringLiteral("CUSNAME"))->text(), QStringLiteral("对方单位"));
    }
    TfrmSXCHDetail r(t.dm);
    EXPECT_EQ(r.filters->checkBox(QStringLiteral("CUSNAME"))->text(), QStringLiteral("顾客"));
    EXPECT_EQ(r.grid->columnTitle(r.grid->columnIndex(u"CUSNAME")), QStringLiteral("顾客"));
    EXPECT_EQ(r.grid->columnTitle(r.grid->columnIndex(u"SPCODE")), QStringLiteral("物料编号"));
    QStringList keys, captions;
    // Filters come in a fixed order, and each combo stays disabled until its box is ticked. The
    // accessible name is the caption with spaces removed, so "经  手 人" becomes "经手人".
    for (const ReportFilters::Filter& f : r.filters->filters()) {
        keys << f.key;
        captions << r.filters->checkBox(f.key)->text();
        EXPECT_FALSE(r.filters->comboBox(f.key)->isEnabled()) << f.key.toStdString();
        EXPECT_EQ(r.filters->comboBox(f.key)->accessibleName(), QString(f.caption).remove(u' '));
    }
    EXPECT_EQ(keys, (QStringList{"CUSNAME", "BILLMAN", "MONEYTYPE", "SHTYPE", "SPCODE", "SPNAME", "SPKG", "SPPINPAI",
                                 "SPCOLOR", "SPSN", "CLASSID", "CKNAME"}));
    EXPECT_EQ(captions, (QStringList{"顾客", "经  手 人", "结算方式", "送货方式", "物料编号", "货品名称", "货品规格",
                                     "品牌名称", "颜色名称", "条形码", "商品类别", "仓库名称"}));

    // Ticks the filter, then queues the picker script before opening the popup. The popup runs the
    // picker modally, so the script must already be waiting. It returns the value the filter then
    // holds.
    const auto choose = [&](const char* key, ScriptedHost::ModalScript script) {
        const QString k = QString::fromLatin1(key);
        r.filters->checkBox(k)->setChecked(true);
        EXPECT_TRUE(r.filters->comboBox(k)->isEnabled());
        ui.queueModal(std::move(script));
        r.filters->comboBox(k)->showPopup();
        return r.filters->value(k);
    };
    EXPECT_EQ(choose("CUSNAME",
                     [](QDialog& d) {
                         auto& p = dynamic_cast<TfrmSelectCustom&>(d);
                         p.grid->setCurrentRow(0);
                         p.btnSelect->click();
                         return true;
                     }),
              QStringLiteral("客户甲"));
    EXPECT_EQ(choose("BILLMAN",
                     [](QDialog& d) {
                         auto& p = dynamic_cast<TfrmSelectEmp&>(d);
                         p.grid->setCurrentRow(0);
                         p.btnSelect->click();
                         return true;
                     }),
              QStringLiteral("赵六"));
    // One goods picker serves three filters. Choosing G3 fills the code, the name or the barcode
    // depending on which filter opened it.
    const auto goods = [](QDialog& d) {
        auto& p = dynamic_cast<TfrmSelectSp&>(d);
        for (int row = 0; row < p.dataSet().rowCount(); ++row)
            if (p.dataSet().row(row)[u"SPCODE"].toString() == u"G3")
                p.grid->setSelectedRows({row});
        p.selectClicked();
        return true;
    };
    EXPECT_EQ(choose("SPCODE", goods), QStringLiteral("G3"));
    EXPECT_EQ(choose("SPNAME", goods), QStringLiteral("毛笔"));
    EXPECT_EQ(choose("SPSN", goods), QStringLiteral("6903"));
    EXPECT_EQ(choose("SPCOLOR",
                     [](QDialog& d) {
                         auto& list = dynamic_cast<TfrmGroup&>(d);
                         // FType 1 is the list kind asked for by the colour filter, matching the
                         // TYPE of the row inserted above.
                         EXPECT_EQ(list.FType, 1);
                         for (int row = 0; row < list.data.rowCount(); ++row)
                             if (list.data.row(row)[u"TYPENAME"].toString() == u"星空蓝")
                                 list.grid->setCurrentRow(row);
                         list.btnSelect->click();
                         return true;
                     }),
              QStringLiteral("星空蓝"));
    // A cancelled picker leaves the choice as it was.
    EXPECT_EQ(choose("SPCOLOR", [](QDialog&) { return false; }), QStringLiteral("星空蓝"));
    // The warehouse list drops down the warehouses, stopped ones included.
    QComboBox* warehouses = r.filters->comboBox(QStringLiteral("CKNAME"));
    QStringList names;
    for (int i = 0; i < warehouses->count(); ++i)
        names << warehouses->itemText(i);
    // All three warehouses are listed, including the stopped 旧仓. Nothing is chosen yet, so the
    // filter's value is empty.
    EXPECT_EQ(names.size(), 3);
    EXPECT_TRUE(names.contains(QStringLiteral("旧仓")));
    EXPECT_EQ(r.filters->value(QStringLiteral("CKNAME")), QString());

    // Unticking leaves the value out.
    r.filters->checkBox(QStringLiteral("SPCOLOR"))->setChecked(false);
    // values() holds only ticked filters with a value, in filter order. Colour was just unticked
    // and the warehouse was never ticked, so neither appears.
    EXPECT_EQ(r.values(), (BillDetailKinds::Values{{Filter::Partner, QStringLiteral("客户甲")},
                                                   {Filter::Employee, QStringLiteral("赵六")},
                                                   {Filter::SpCode, QStringLiteral("G3")},
                                                   {Filter::SpName, QStringLiteral("毛笔")},
                                                   {Filter::SpSn, QStringLiteral("6903")}}));

    // Without the warehouse names the report cannot be set up.
    t.exec("DROP TABLE ZLCKINFO");
    TfrmKCPDDetail broken(t.dm);
    ui.expectErrorStartingWith(QStringLiteral("初始化失败。"));
    ui.expectNothingMore();
}

} // namespace
