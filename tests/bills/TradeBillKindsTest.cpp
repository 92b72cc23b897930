// The bill kinds as one table, and the sales return, purchase and purchase
// return screens on a real account set: what each shows, how its lines fill
// and work, and save, confirm and reverse into stock.

#include "TradeBillFixture.h"
#include "common/BillKinds.h"
#include "bills/Unit_CKJHBill.h"
#include "bills/Unit_CKTHBill.h"
#include "bills/Unit_SXTHBill.h"
#include "bills/Unit_BillList.h"
#include "framework/Unit_SelectDBill.h"
#include "reports/print/PrintScreens.h"
#include "reports/print/Unit_BillReport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

using BillKinds::FillPrice;
using BillKinds::Layout;
using BillKinds::Movement;
using StockPosting::CostRule;

// Pins every kind's numbering prefix, head table, grid layout, price fill, stock movement, cost
// rule, module and print type in one table.
TEST(BillKindTable, EveryKindSaysHowItIsNumberedLaidOutFilledAndPosted)
{
    struct Case {
        const char* code;
        const char* prefix;
        const char* head;
        Layout layout;
        FillPrice fill;
        Movement movement;
        CostRule cost;
        const char* module;
        std::optional<TBillType> print;
    };
    const Case cases[] = {
        {"XS", "XS.", "BUSBILL", Layout::Trade15, FillPrice::SaleOrCost, Movement::Out, CostRule::Keep, "mmSXCH",
         TBillType::btSXCH},
        {"XT", "XT.", "BUSBILL", Layout::Simple12, FillPrice::Sale, Movement::In, CostRule::Keep, "mmSXTH",
         TBillType::btSXTH},
        {"JH", "JH.", "BUSBILL", Layout::Trade15, FillPrice::PurchaseOrCost, Movement::In, CostRule::AddAmount,
         "mmCKJH", TBillType::btCKJH},
        {"TH", "TH.", "BUSBILL", Layout::Simple12, FillPrice::Purchase, Movement::Out, CostRule::SubtractAmount,
         "mmCKTH", TBillType::btCKTH},
        {"RK", "RK.", "RKBILL", Layout::Simple12, FillPrice::PurchaseOrCost, Movement::In, CostRule::AddAmount,
         "mmSPRK", TBillType::btSPRK},
        {"CK", "CK.", "RKBILL", Layout::Simple12, FillPrice::SaleOrCost, Movement::Out, CostRule::Keep, "mmSPCK",
         TBillType::btSPCK},
        {"DB", "DB.", "DBBILL", Layout::Simple12, FillPrice::PurchaseOrCost, Movement::Transfer, CostRule::AddAmount,
         "mmCKDB", TBillType::btCKDB},
        {"PD", "PD.", "PDBILL", Layout::Count, FillPrice::StockQty, Movement::Count, CostRule::Keep, "mmCKPD",
         TBillType::btKCPD},
        {"SK", "SK.", "SKFKBILL", Layout::None, FillPrice::None, Movement::None, CostRule::Keep, "mmSXSK",
         TBillType::btSXSK},
        {"FK", "FK.", "SKFKBILL", Layout::None, FillPrice::None, Movement::None, CostRule::Keep, "mmJHFK",
         TBillType::btJHFK},
    };
    // The counts must match, so a kind added to BillKinds without a case here fails the test.
    ASSERT_EQ(BillKinds::all().size(), std::size(cases));
    for (const Case& c : cases) {
        // Looks each kind up by its lowercased code plus a trailing space. BillKinds::of must
        // therefore normalise case and spacing, while k.code still equals the upper-case code.
        const BillKinds::Kind& k = BillKinds::of(QString::fromLatin1(c.code).toLower() + QStringLiteral(" "));
        EXPECT_EQ(k.code, QLatin1String(c.code));
        EXPECT_EQ(k.prefix, QLatin1String(c.prefix)) << c.code;
        EXPECT_EQ(k.headTable, QLatin1String(c.head)) << c.code;
        EXPECT_EQ(k.layout, c.layout) << c.code;
        EXPECT_EQ(k.fill, c.fill) << c.code;
        EXPECT_EQ(k.movement, c.movement) << c.code;
        EXPECT_EQ(k.cost, c.cost) << c.code;
        EXPECT_EQ(k.module, QLatin1String(c.module)) << c.code;
        EXPECT_EQ(k.print, c.print) << c.code;
        // BillTypes::ofKind must agree with each kind's print type, including SK and FK.
        EXPECT_EQ(BillTypes::ofKind(k.code), c.print) << c.code;
    }
    // For an unknown code, find returns null and of throws std::out_of_range.
    EXPECT_EQ(BillKinds::find(QStringLiteral("ZZ")), nullptr);
    EXPECT_THROW((void)BillKinds::of(QStringLiteral("ZZ")), std::out_of_range);
}

class TradeKinds : public TradeBillFixture {
protected:
    // Purchase screens use the same partner field as deliveries; the text is a code, ")" and then
    // a name.
    void supplier(TfrmTradeBillForm& f) { f.edtCustom->setText(QStringLiteral("C001)客户甲")); }
    QString labelText(TfrmTradeBillForm& f, QWidget* field)
    {
        // A field's caption is the label whose buddy is that field. An empty string means no label
        // points at it.
        for (QLabel* l : f.findChildren<QLabel*>())
            if (l->buddy() == field)
                return l->text();
        return {};
    }
    // Saves the open bill and confirms it when asked; returns its number.
    QString saveAndConfirm(TfrmTradeBillForm& f)
    {
        // The Yes is queued before the click because the question is asked during the save. Both
        // infos must then follow, in this order.
        ui.queueYes();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        ui.expectInfo(QStringLiteral("审核成功"));
        ui.expectInfo(QStringLiteral("单据信息已审核入账成功。"));
        return f.edtBillCode->text();
    }
    Decimal cost(const char* code)
    {
        return t.scalar("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME='主仓库' AND SPCODE=:c", {{"c", code}}).toDecimal();
    }
    bool hasStockRow(const char* code)
    {
        // Counts rows instead of reading SPQTY, so a row that holds 0 is told apart from no row at
        // all.
        return t.scalar("SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME='主仓库' AND SPCODE=:c", {{"c", code}}).toInt()
               == 1;
    }
    // Reverses a confirmed bill from its list.
    void reverseFromList(TfrmBillList& list, const QString& billCode)
    {
        // If no row has the bill code, the current row stays where it was and another bill may be
        // reversed.
        for (int r = 0; r < list.bills().rowCount(); ++r)
            if (list.bills().row(r)[u"BILLCODE"].toString() == billCode)
                list.grid->setCurrentRow(r);
        // The list's cancel button reverses the current bill's confirmation, which is followed by
        // the "去审核成功" info.
        list.btnCancel->click();
        ui.expectInfo(QStringLiteral("去审核成功"));
    }
};

TEST_F(TradeKinds, EachScreenShowsItsOwnCaptionsLabelsAndLayout)
{
    struct Case {
        std::function<std::unique_ptr<TfrmTradeBillForm>(Tdm&)> make;
        const char* title;
        const char* partner;
        const char* warehouse;
        const char* order;
        int columns;
        bool rebate;
        QStringList more; // "更多" after "表格列设置"
    };
    const Case cases[] = {
        {[](Tdm& dm) { return std::make_unique<TfrmSXTHBill>(dm); },
         "销售退货单",
         "客户名称",
         "收货仓库",
         "订单号码",
         12,
         false,
         {"从销售送货单中选择"}},
        {[](Tdm& dm) { return std::make_unique<TfrmCKJHBill>(dm); },
         "采购进货单",
         "供应商",
         "收货仓库",
         "订单号",
         15,
         true,
         {}},
        {[](Tdm& dm) { return std::make_unique<TfrmCKTHBill>(dm); },
         "采购退货单",
         "供应商",
         "退货仓库",
         "订单号码",
         12,
         false,
         {"从采购进货单中选择"}},
        {[](Tdm& dm) { return std::make_unique<TfrmSXCHBill>(dm); },
         "销售送货单",
         "客户名称",
         "发货仓库",
         "订单号",
         15,
         true,
         {"从采购进货单中选择", "从其它入库单中选择"}},
    };
    for (const Case& c : cases) {
        // Each screen is created, inspected inside inScreen, and then opened by AddRecord, which
        // runs the queued body.
        auto f = c.make(t.dm);
        const QString title = QString::fromUtf8(c.title);
        inScreen([&] {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("新建") + title);
            EXPECT_EQ(f->lblTitle->text(), title);
            EXPECT_EQ(labelText(*f, f->edtCustom), QString::fromUtf8(c.partner));
            EXPECT_EQ(labelText(*f, f->cbbCK), QString::fromUtf8(c.warehouse));
            EXPECT_EQ(labelText(*f, f->edtDBillCode), QString::fromUtf8(c.order));
            // Returns use the 12-column layout with no rebate fields; purchases and deliveries use
            // 15 columns with rebate and discount.
            EXPECT_EQ(f->grid->columnCount(), c.columns) << c.title;
            EXPECT_EQ(!f->edtYhMoney->isHidden(), c.rebate) << c.title;
            EXPECT_EQ(!f->edtDiscount->isHidden(), c.rebate) << c.title;
            QStringList more;
            // The column-settings action is left out, so only the "更多" commands for choosing lines
            // from other bills are compared.
            for (QAction* a : f->mnuMore->actions())
                if (a->objectName() != u"miColSet")
                    more << a->text();
            EXPECT_EQ(more, c.more) << c.title;
        });
        f->AddRecord();
    }
    // Fails if any dialog or message came up that the test did not expect.
    ui.expectNothingMore();
}

TEST_F(TradeKinds, SalesReturnTakesTheDiscountedPriceOfADeliveryAndPostsIntoStock)
{
    // A confirmed delivery: 3 of G1 sold at 12.5 with JK 0.8, giving a line price of 10 and money
    // of 30.
    t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH) VALUES ('XS-1', 'XS', '2024-03-02', TRUE)");
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SPNOTE, SH) "
           "VALUES ('XS-1', 'G1', '钢笔', 3, 12.5, 0.8, 10, 30, '破损', 1)");
    TfrmSXTHBill f(t.dm);
    QString code;
    inScreen([&] {
        chooseCustomer(f);
        // The source picker must open filtered to deliveries ("XS"). All its lines are taken, and
        // it is queued before the command is triggered.
        ui.queueModal([](QDialog& d) {
            auto& p = dynamic_cast<TfrmSelectDBill&>(d);
            EXPECT_EQ(p.FstrBillType, QStringLiteral("XS"));
            p.selectAll();
            p.okClicked();
            return true;
        });
        f.linesFromCommand(QStringLiteral("XS"))->trigger();
        EXPECT_EQ(cell(f, 0, ColCode), QStringLiteral("G1"));
        // The return takes the delivery's discounted price of 10, not the list price 12.5.
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("10.00"));
        EXPECT_EQ(cell(f, 0, ColMoney12), QStringLiteral("30.00"));
        EXPECT_EQ(cell(f, 0, ColNote12), QStringLiteral("破损"));
        ASSERT_TRUE(f.typeCell(0, ColQty, QStringLiteral("2")));
        // Changing the quantity to 2 gives 2 × 10 = 20 on the line and as the bill total.
        EXPECT_EQ(cell(f, 0, ColMoney12), QStringLiteral("20.00"));
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("20.00"));
        code = saveAndConfirm(f);
    });
    f.AddRecord();
    ui.expectNothingMore();
    EXPECT_TRUE(code.startsWith(QStringLiteral("XT.")));
    EXPECT_EQ(header(code, "BILLTYPE").toString(), QStringLiteral("XT"));
    EXPECT_EQ(header(code, "BILLMONEY").toDecimal(), Decimal::parse(u"20"));
    EXPECT_EQ(header(code, "YHMONEY").toDecimal(), Decimal());
    EXPECT_EQ(header(code, "YSMONEY").toDecimal(), Decimal::parse(u"20"));
    // A return stores JK 1 and the line price 10 as JKPRICE, with no in-price.
    EXPECT_EQ(stored(code, "JK"), QStringList{"1"});
    EXPECT_EQ(stored(code, "JKPRICE"), QStringList{"10"});
    EXPECT_EQ(stored(code, "SPINPRICE"), QStringList{"0"});
    // The return brings 2 back: 10 + 2 = 12. The table gives XT CostRule::Keep.
    EXPECT_EQ(stock("G1"), Decimal::parse(u"12"));
    EXPECT_EQ(cost("G1"), Decimal::parse(u"7.5")) << "a return leaves the cost alone";

    TfrmSXTH list(t.dm);
    reverseFromList(list, code);
    // Reversing the return from the XT list takes stock back from 12 to 10.
    EXPECT_EQ(stock("G1"), Decimal::parse(u"10"));
}

TEST_F(TradeKinds, ReturnOfGoodsNeverStockedCreatesTheRowWithoutCost)
{
    TfrmSXTHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        // G2 has no stock row, so the line is filled from the goods' sale price of 2.
        line(f, 0, QStringLiteral("G2"), QStringLiteral("3"));
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("2.00")) << "the sale price, whatever the cost setting";
        // An amount typed on the line sets its price.
        ASSERT_TRUE(f.typeCell(0, ColQty, QStringLiteral("4")));
        ASSERT_TRUE(f.typeCell(0, ColMoney12, QStringLiteral("30")));
        // An amount of 30 over quantity 4 gives a price of 30 ÷ 4 = 7.50.
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("7.50"));
        EXPECT_EQ(cell(f, 0, ColMoney12), QStringLiteral("30.00"));
        (void)saveAndConfirm(f);
    });
    f.AddRecord();
    ui.expectNothingMore();
    // Confirming creates G2's row with quantity 4. Under Keep, the cost is a default Decimal
    // rather than the line price.
    ASSERT_TRUE(hasStockRow("G2"));
    EXPECT_EQ(stock("G2"), Decimal::parse(u"4"));
    EXPECT_EQ(cost("G2"), Decimal());
}

TEST_F(TradeKinds, PurchaseRaisesStockAndTheAverageCost)
{
    TfrmCKJHBill f(t.dm);
    QString code;
    inScreen([&] {
        // The goods picker needs no supplier first; the save does.
        line(f, 0, QStringLiteral("G1"), QStringLiteral("10"));
        // A purchase fills G1's in-price of 8 with discount 1. Typing 9.5 then gives 10 × 9.5 =
        // 95.
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("8.00"));
        EXPECT_EQ(cell(f, 0, ColDiscount), QStringLiteral("1"));
        ASSERT_TRUE(f.typeCell(0, ColPrice, QStringLiteral("9.5")));
        EXPECT_EQ(cell(f, 0, ColMoney), QStringLiteral("95.00"));
        f.edtYhMoney->setText(QStringLiteral("5"));
        f.rebateEdited();
        // A rebate of 5 lowers the amount payable to 95 − 5 = 90.
        EXPECT_EQ(f.edtYsMoney->text(), QStringLiteral("90.00"));
        // Saving without a supplier first opens the partner picker; closing it leads to the
        // warning.
        ui.queueModal([](QDialog&) { return false; }); // the partner picker opens; closed
        f.btnSave->click();
        ui.expectWarning(QStringLiteral("请选择供应商。"));
        supplier(f);
        code = saveAndConfirm(f);
    });
    f.AddRecord();
    EXPECT_TRUE(code.startsWith(QStringLiteral("JH.")));
    EXPECT_EQ(header(code, "YSMONEY").toDecimal(), Decimal::parse(u"90"));
    // SPINPRICE and SPINMONEY hold G1's in-price of 8 and 10 × 8 = 80, not the typed 9.5.
    EXPECT_EQ(stored(code, "SPINPRICE"), QStringList{"8"});
    EXPECT_EQ(stored(code, "SPINMONEY"), QStringList{"80"});
    EXPECT_EQ(stock("G1"), Decimal::parse(u"20"));
    EXPECT_EQ(cost("G1"), Decimal::parse(u"8.5")); // (10 × 7.5 + 95) ÷ 20

    TfrmCKJH list(t.dm);
    reverseFromList(list, code);
    EXPECT_EQ(stock("G1"), Decimal::parse(u"10"));
    // The reversal undoes the average: (20 × 8.5 − 95) ÷ 10 = 7.5.
    EXPECT_EQ(cost("G1"), Decimal::parse(u"7.5"));
}

TEST_F(TradeKinds, PurchaseReturnAsksAboutStockAndMayGoNegative)
{
    // With iStockTip set to 1, saving asks about each line whose outflow exceeds stock. The three
    // Yes answers cover the two stock questions and then the confirm question.
    appContext().settings.iStockTip = 1;
    TfrmCKTHBill f(t.dm);
    inScreen([&] {
        supplier(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("12"));
        line(f, 1, QStringLiteral("G3"), QStringLiteral("1"));
        // A purchase return fills the goods' in-price, 8 for G1, as on the purchase screen.
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("8.00"));
        ui.queueYes();
        ui.queueYes();
        ui.queueYes();
        f.btnSave->click();
        ui.expectQuestion(QStringLiteral("商品【G1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"));
        ui.expectQuestion(QStringLiteral("商品【G3】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"));
        ui.expectQuestion(kAskConfirm);
        ui.expectInfo(QStringLiteral("审核成功"));
        ui.expectInfo(QStringLiteral("单据信息已审核入账成功。"));
    });
    f.AddRecord();
    ui.expectNothingMore();
    // 10 − 12 leaves G1 at −2. The return is posted even though stock was too low.
    EXPECT_EQ(stock("G1"), Decimal::parse(u"-2"));
    ASSERT_TRUE(hasStockRow("G3"));
    // G3 had no stock row, so confirming creates one at −1.
    EXPECT_EQ(stock("G3"), Decimal::parse(u"-1"));
    EXPECT_EQ(cost("G3"), Decimal::parse(u"5")) << "goods without stock take the line price as cost";
}

TEST_F(TradeKinds, ACodeOvertypedAndLeftIsLookedUpLikeEnter)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        line(f, 0, QStringLiteral("G1"), QStringLiteral("2"));
        // One match: the line takes the new goods, its name and its price.
        ASSERT_TRUE(f.typeCellAndLeave(0, ColCode, QStringLiteral("G3")));
        EXPECT_EQ(cell(f, 0, ColCode), QStringLiteral("G3"));
        EXPECT_EQ(cell(f, 0, ColName), QStringLiteral("毛笔"));
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("9.00"));
        // No match: a warning and the line keeps its goods.
        ASSERT_TRUE(f.typeCellAndLeave(0, ColCode, QStringLiteral("无此商品")));
        ui.expectWarning(QStringLiteral("找不到与“无此商品”相符的商品，请重新输入或选择商品。"));
        EXPECT_EQ(cell(f, 0, ColCode), QStringLiteral("G3"));
        // Several: the picker; closing it keeps the goods too.
        ui.queueModal([](QDialog& d) {
            // "G" matches all five goods, so the picker lists 5 rows. Closing it with false keeps
            // G3 on the line.
            EXPECT_EQ(dynamic_cast<TfrmSelectSp&>(d).dataSet().rowCount(), 5);
            return false;
        });
        ASSERT_TRUE(f.typeCellAndLeave(0, ColCode, QStringLiteral("G")));
        EXPECT_EQ(cell(f, 0, ColCode), QStringLiteral("G3"));
        EXPECT_EQ(cell(f, 0, ColName), QStringLiteral("毛笔"));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

TEST_F(TradeKinds, TotalsTooLargeToStoreAreRefusedAtTheLineThatPassesThem)
{
    TfrmSXCHBill f(t.dm);
    inScreen([&] {
        chooseCustomer(f);
        for (int row : {0, 1}) {
            // Each of these lines is 40000000000 × 1000 = 40000000000000, which makes
            // 80000000000000 for the two.
            line(f, row, QStringLiteral("G1"), QStringLiteral("40000000000"));
            ASSERT_TRUE(f.typeCell(row, ColPrice, QStringLiteral("1000")));
            EXPECT_EQ(cell(f, row, ColMoney), QStringLiteral("40000000000000.00"));
        }
        // a third such line would pass what a bill's total can hold
        line(f, 2, QStringLiteral("G1"), QStringLiteral("1"));
        // A price of 40000000000000 on the third line would push the total to 120000000000012.50,
        // past the limit. The edit is refused, and the warning counts rows from 1.
        EXPECT_FALSE(f.typeCell(2, ColPrice, QStringLiteral("40000000000000")));
        ui.expectWarning(QStringLiteral("第3行的数字太大：数量、单价、金额和单据合计都不能超过99999999999999.99。"));
        // The refused line keeps G1's sale price of 12.5 for quantity 1, so the total is
        // 80000000000000 + 12.50.
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("80000000000012.50"));
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(QStringLiteral("单据保存成功，审核后单据正式生效，是否审核？"));
    });
    f.AddRecord();
    ui.expectNothingMore();
    // The stored BILLMONEY matches the total shown, so the refused price was never saved.
    EXPECT_EQ(t.scalar("SELECT BILLMONEY FROM BUSBILL").toDecimal(), Decimal::parse(u"80000000000012.5"));
}

TEST_F(TradeKinds, EachKindPrintsFromItsScreenWithItsStartingTemplates)
{
    // Registers the print screens, so btnPrint can open the bill report dialog.
    registerPrintScreens();
    struct Case {
        std::function<std::unique_ptr<TfrmTradeBillForm>(Tdm&)> make;
        const char* firstTemplate;
    };
    const Case cases[] = {
        {[](Tdm& dm) { return std::make_unique<TfrmSXCHBill>(dm); }, "销售送货单(A4标准)"},
        {[](Tdm& dm) { return std::make_unique<TfrmSXTHBill>(dm); }, "销售退货单(A4标准)"},
        {[](Tdm& dm) { return std::make_unique<TfrmCKJHBill>(dm); }, "采购进货单(A4标准)"},
        {[](Tdm& dm) { return std::make_unique<TfrmCKTHBill>(dm); }, "采购退货单(A4标准)"},
    };
    for (const Case& c : cases) {
        auto f = c.make(t.dm);
        // Tags every failure inside this iteration with the kind code.
        SCOPED_TRACE(f->kind().code.toStdString());
        inScreen([&] {
            chooseCustomer(*f);
            line(*f, 0, QStringLiteral("G1"), QStringLiteral("1"));
            ui.queueNo();
            f->btnSave->click();
            ui.expectQuestion(kAskConfirm);
            ui.queueModal([&](QDialog& d) {
                // The dialog pointer is checked before use, so a wrong dialog type fails the test
                // without crashing it. Only the first template's name is checked.
                auto* report = dynamic_cast<TfrmBillReport*>(&d);
                EXPECT_NE(report, nullptr);
                if (report) {
                    EXPECT_FALSE(report->entries().empty());
                    if (!report->entries().empty())
                        EXPECT_EQ(report->entries()[0].name, QString::fromUtf8(c.firstTemplate));
                }
                return false;
            });
            f->btnPrint->click();
        });
        f->AddRecord();
    }
    // Checks that the four saves and prints raised no dialog beyond the ones queued.
    ui.expectNothingMore();
}

} // namespace
