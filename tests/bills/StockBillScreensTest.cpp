// The stock bills' entry screens and lists through the scripted host: the
// main paths from entry to stock, and the refusals.

#include "TradeBillFixture.h"

#include "bills/StockBillScreens.h"
#include "bills/Unit_BillList.h"
#include "framework/Unit_SelectDBill.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// Each test starts as operator admin with rights loaded after the operator is set. saveAndSh and
// savedPopPrint are zeroed, so a save only asks whether to confirm and prints nothing.
class StockBillScreens : public TradeBillFixture {
protected:
    StockBillScreens()
    {
        appContext().op.code = QStringLiteral("admin");
        t.dm.loadRights();
        appContext().settings.saveAndSh = 0;
        appContext().settings.savedPopPrint = 0;
    }
    // Goods `code` on line `row` at `qty`.
    void line(TfrmStockBillForm& f, int row, const QString& code, const QString& qty)
    {
        // The code cell is clicked first so the picked goods fill `row`, taken from 主仓库.
        // ASSERT_TRUE inside this void helper records the failure and returns from the helper
        // only, not from the calling test.
        f.clickCell(row, ColCode);
        f.FillSpToGrid({goods(code)}, f.billType(), QStringLiteral("主仓库"));
        ASSERT_TRUE(f.typeCell(row, ColQty, qty));
    }
    // findText gives -1 for a text the combo lacks, which clears the selection instead of failing
    // the test.
    static void choose(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text)); }
    // Saves with the confirmation question answered yes.
    void saveAndConfirm(TfrmStockBillForm& f)
    {
        // The yes is queued before the click because the question comes up while the save runs.
        // The checks after the click expect the confirmation question and both success messages.
        ui.queueYes();
        f.btnSave->click();
        ui.expectQuestion(kAskConfirm);
        ui.expectInfo(QStringLiteral("审核成功"));
        ui.expectInfo(QStringLiteral("单据信息已审核入账成功。"));
    }
    // Reads SPQTY of one warehouse's stock row, so the two warehouses of a transfer can be checked
    // apart.
    Decimal stockIn(const char* warehouse, const char* code)
    {
        return t
            .scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:w AND SPCODE=:c",
                    {{"w", QString::fromUtf8(warehouse)}, {"c", code}})
            .toDecimal();
    }
};

// The first save is refused for the missing stock-in type and the second for incomplete lines.
// Goods then go on grid rows 0 and 2, leaving row 1 empty.
TEST_F(StockBillScreens, AStockInIsCheckedSavedAndConfirmedIntoStock)
{
    TfrmSPRKBill f(t.dm);
    inScreen([&] {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("新建其它入库单"));
        EXPECT_EQ(f.cbbCK->currentText(), QStringLiteral("主仓库"));
        f.btnSave->click();
        ui.expectWarning(QStringLiteral("请选择入库类型。"));
        f.edtType->setText(QStringLiteral("赠品入库"));
        f.btnSave->click();
        ui.expectWarning(kIncomplete);
        line(f, 0, QStringLiteral("G2"), QStringLiteral("5"));
        line(f, 2, QStringLiteral("G3"), QStringLiteral("2"));
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("1.00")); // the purchase price
        // G2 gives 5 × 1.00 = 5, so the two G3 make up the other 10 of 15.00.
        EXPECT_EQ(f.edtBillMoney->text(), QStringLiteral("15.00"));
        saveAndConfirm(f);
    });
    f.AddRecord();
    EXPECT_EQ(stockIn("主仓库", "G2"), Decimal::fromInt(5));
    EXPECT_EQ(stockIn("主仓库", "G3"), Decimal::fromInt(2));
    const QString code = f.edtBillCode->text();
    EXPECT_EQ(t.scalar("SELECT INOUTTYPE FROM RKBILL WHERE BILLCODE=:c", {{"c", code}}).toString(),
              QStringLiteral("赠品入库"));
    EXPECT_EQ(t.scalar("SELECT BILLTYPE FROM RKBILL WHERE BILLCODE=:c", {{"c", code}}).toString(),
              QStringLiteral("RK"));
    // The saved lines keep their grid positions as SH: rows 0 and 2 become 1 and 3, and the empty
    // row is not stored.
    EXPECT_EQ(t.scalar("SELECT LIST(SH) FROM (SELECT SH FROM RKBILL_2 WHERE BILLCODE=:c ORDER BY SH)", {{"c", code}})
                  .toString(),
              QStringLiteral("1,3"));
}

TEST_F(StockBillScreens, AStockOutAsksBeforeGoingBelowStockAndCanTakeStockInLines)
{
    // With iStockTip at 1, saving a stock-out larger than the stock asks before going on.
    appContext().settings.iStockTip = 1;
    TfrmSPCKBill f(t.dm);
    inScreen([&] {
        EXPECT_TRUE(f.linesFromCommand(QStringLiteral("RK")));
        EXPECT_TRUE(f.linesFromCommand(QStringLiteral("JH")));
        f.edtType->setText(QStringLiteral("报损"));
        line(f, 0, QStringLiteral("G1"), QStringLiteral("12")); // 10 in stock
        // Answering no to the stock question stops the save, so no bill code is given.
        ui.queueNo();
        f.btnSave->click();
        ui.expectQuestion(QStringLiteral("商品【G1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"));
        EXPECT_TRUE(f.edtBillCode->text().isEmpty());
        // Two yeses: the first answers the stock question again, the second the confirmation
        // question.
        ui.queueYes().queueYes();
        f.btnSave->click();
        ui.expectQuestion(QStringLiteral("商品【G1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"));
        ui.expectQuestion(kAskConfirm);
        ui.expectInfo(QStringLiteral("审核成功"));
        ui.expectInfo(QStringLiteral("单据信息已审核入账成功。"));
    });
    f.AddRecord();
    // 10 in stock less the 12 taken out gives -2.
    EXPECT_EQ(stock("G1"), Decimal::fromInt(-2));
    EXPECT_EQ(t.scalar("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME='主仓库' AND SPCODE='G1'").toDecimal(),
              Decimal::parse(u"7.5")); // a stock-out leaves the cost
}

TEST_F(StockBillScreens, ATransferNeedsTwoDifferentWarehouses)
{
    // A second warehouse holding 8 of G2, so the transfer has a source other than the default one.
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES ('分仓', 'G2', '铅笔', 8, 3)");
    TfrmCKDBBill f(t.dm);
    inScreen([&] {
        EXPECT_EQ(f.cbbOutCK->currentIndex(), -1); // no default warehouse
        f.btnGoods->click();
        ui.expectInfo(QStringLiteral("请选择调出仓库。"));
        choose(f.cbbOutCK, QStringLiteral("分仓"));
        f.btnGoods->click();
        ui.expectInfo(QStringLiteral("请选择调入仓库。"));
        f.btnSave->click();
        ui.expectWarning(QStringLiteral("请选择调入仓库"));
        choose(f.cbbInCK, QStringLiteral("分仓"));
        f.btnSave->click();
        ui.expectWarning(QStringLiteral("调出与调入仓库不能相同"));
        choose(f.cbbInCK, QStringLiteral("主仓库"));
        f.clickCell(0, ColCode);
        // The goods are taken from 分仓, the chosen source, not from the default warehouse.
        f.FillSpToGrid({goods(QStringLiteral("G2"))}, f.billType(), QStringLiteral("分仓"));
        ASSERT_TRUE(f.typeCell(0, ColQty, QStringLiteral("5")));
        ASSERT_TRUE(f.typeCell(0, ColPrice, QStringLiteral("4")));
        saveAndConfirm(f);
    });
    f.AddRecord();
    // 分仓 keeps 8 − 5 = 3, and 主仓库 receives 5 at the typed price 4.
    EXPECT_EQ(stockIn("分仓", "G2"), Decimal::fromInt(3));
    EXPECT_EQ(stockIn("主仓库", "G2"), Decimal::fromInt(5));
    EXPECT_EQ(t.scalar("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME='主仓库' AND SPCODE='G2'").toDecimal(),
              Decimal::fromInt(4));
}

TEST_F(StockBillScreens, ACountTakesTheDeviceRowsAndPostsTheDifferences)
{
    // A G3 stock row in the counted warehouse lets device row 4 be imported; 6902 has none, so
    // device row 3 is rejected.
    t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES ('主仓库', 'G3', '毛笔', 4, 5)");
    TfrmKCPDBill f(t.dm);
    inScreen([&] {
        EXPECT_FALSE(f.edtBillMoney); // a count has no totals
        // Each device row is its number, a barcode and the counted quantity. Device row n lands on
        // grid row n − 1, so the rejected rows 2 and 3 leave blank grid rows.
        f.fillFromDevice({{1, QStringLiteral("6901"), QStringLiteral("7")},
                          {2, QStringLiteral("0000"), QStringLiteral("1")},
                          {3, QStringLiteral("6902"), QStringLiteral("2")}, // no stock row in the warehouse
                          {4, QStringLiteral("6903"), QStringLiteral("6.5")}});
        ui.expectWarning(QStringLiteral("以下条形码找不到商品，或该商品在盘点仓库没有库存记录，没有导入：\n"
                                        "第2行 0000\n第3行 6902"));
        EXPECT_EQ(cell(f, 0, ColBook), QStringLiteral("10"));
        EXPECT_EQ(cell(f, 0, ColCounted), QStringLiteral("7"));
        EXPECT_EQ(cell(f, 0, ColDifference), QStringLiteral("-3"));
        EXPECT_EQ(cell(f, 1, ColCode), QString());
        // G3 counted 6.5 against a book of 4 gives 2.5.
        EXPECT_EQ(cell(f, 3, ColDifference), QStringLiteral("2.5"));
        saveAndConfirm(f);
    });
    f.AddRecord();
    // Posting adds each difference to the book: G1 10 − 3 = 7, G3 4 + 2.5 = 6.5. Only the filled
    // grid rows are stored, as SH 1 and 4.
    EXPECT_EQ(stockIn("主仓库", "G1"), Decimal::fromInt(7));
    EXPECT_EQ(stockIn("主仓库", "G3"), Decimal::parse(u"6.5"));
    EXPECT_EQ(t.scalar("SELECT LIST(SH) FROM (SELECT SH FROM PDBILL_2 WHERE BILLCODE=:c ORDER BY SH)",
                       {{"c", f.edtBillCode->text()}})
                  .toString(),
              QStringLiteral("1,4"));
}

TEST_F(StockBillScreens, TheListsShowTheirKindAndGuardTheirCommands)
{
    BillScreens::EntryScreen noEntry;
    // On each empty list, deleting warns and confirming informs, whatever the kind.
    for (const char* kind : {"RK", "CK", "DB", "PD"}) {
        SCOPED_TRACE(kind);
        TfrmBillList list(t.dm, QString::fromLatin1(kind));
        EXPECT_EQ(list.windowTitle(), BillKinds::of(QString::fromLatin1(kind)).listCaption);
        EXPECT_FALSE(list.kind().searchFields.empty());
        list.DelRecord();
        ui.expectWarning(QStringLiteral("当前没有记录。"));
        list.ConfirRecord();
        ui.expectInfo(QStringLiteral("当前没有单据。"));
    }

    // a confirmed stock-out can be neither deleted nor confirmed again; cancelled from the list
    t.exec("INSERT INTO RKBILL (BILLCODE, BILLTYPE, DDATE, CKNAME, ISSH) VALUES ('CK.1', 'CK', '2024-03-15', '主仓库', "
           "FALSE)");
    // One line of 4 × G1 on an unconfirmed stock-out, so the list's commands have a bill to act
    // on.
    t.exec("INSERT INTO RKBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, SPMONEY, SH) "
           "VALUES ('CK.1', 'G1', '钢笔', 4, 1, 4, 1)");
    TfrmSPCK list(t.dm);
    list.RefreshRecord();
    ASSERT_EQ(list.bills().rowCount(), 1);
    // Confirming from the list takes 4 of G1, leaving 6; cancelling later returns it to 10.
    list.ConfirRecord();
    ui.expectInfo(QStringLiteral("审核成功"));
    EXPECT_EQ(stock("G1"), Decimal::fromInt(6));
    list.DelRecord();
    ui.expectWarning(QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
    list.ConfirRecord();
    ui.expectWarning(QStringLiteral("单据已经处于审核状态，不需执行此操作。"));
    list.CancelRecord();
    ui.expectInfo(QStringLiteral("去审核成功"));
    EXPECT_EQ(stock("G1"), Decimal::fromInt(10));
    // Only after cancelling can the bill be deleted, and only once the delete question is answered
    // yes.
    ui.queueYes();
    list.DelRecord();
    ui.expectQuestion(QStringLiteral("是否真的要删除当前选中的单据？"));
    EXPECT_EQ(list.bills().rowCount(), 0);
}

} // namespace

namespace {

TEST_F(StockBillScreens, PickedGoodsLeaveTheCursorWhereTheUserTypesNext)
{
    // Each case pairs a label, a factory for the form and the column the cursor must end in.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TfrmStockBillForm>()> make;
        int column;
    };
    const Case cases[] = {
        {"a count: what was found", [this] { return std::make_unique<TfrmKCPDBill>(t.dm); }, ColCounted},
        {"a stock-in: the quantity", [this] { return std::make_unique<TfrmSPRKBill>(t.dm); }, ColQty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The factory lets one loop build different form types behind the common
        // TfrmStockBillForm.
        const auto f = c.make();
        inScreen([&] {
            f->clickCell(0, ColCode);
            // Queues G1 as the answer to the goods picker that the next click opens.
            pickNext({QStringLiteral("G1")});
            f->btnGoods->click();
            EXPECT_EQ(cell(*f, 0, ColCode), QStringLiteral("G1"));
            EXPECT_EQ(f->grid->currentColumn(), c.column);
            EXPECT_TRUE(f->grid->isEditableColumn(f->grid->currentColumn()));
        });
        f->AddRecord();
        // Fails if any dialog was shown that the test did not expect.
        ui.expectNothingMore();
    }
}

TEST_F(StockBillScreens, AStockOutTakesAPurchasesUnitPriceAndTheUsersCaptions)
{
    // A confirmed purchase whose line has price 5, jk 0.8, jkPrice 4 and in-price 4, so the copied
    // price shows which field is used.
    t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH) VALUES ('JH-1', 'JH', '2024-03-02', TRUE)");
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SPNOTE, SPINPRICE, "
           "SH) VALUES ('JH-1', 'G3', '毛笔', 4, 5, 0.8, 4, 16, '', 4, 1)");
    // The captions are stored under RKBILL with the stock-out's caption flag; the screen must find
    // them there to show them.
    const QString flag = BillKinds::of(QStringLiteral("CK")).captionFlag;
    for (const auto& [field, caption] : {std::pair{"BILLCODE", "出库单号"}, std::pair{"DDATE", "出库日期"},
                                         std::pair{"BILLQTY", "出库件数"}, std::pair{"BILLMONEY", "出库金额"}})
        t.dm.captions().add({QStringLiteral("RKBILL"), QString::fromLatin1(field), QString::fromUtf8(caption), flag});
    TfrmSPCKBill f(t.dm);
    inScreen([&] {
        QStringList labels;
        for (QLabel* l : f.findChildren<QLabel*>())
            labels << l->text();
        for (const char* caption : {"出库单号", "出库日期", "出库件数", "出库金额"})
            EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;

        // The queued handler answers the selection dialog by selecting every line and pressing OK;
        // returning true marks it handled.
        ui.queueModal([](QDialog& d) {
            auto& p = dynamic_cast<TfrmSelectDBill&>(d);
            p.selectAll();
            p.okClicked();
            return true;
        });
        f.linesFromCommand(QStringLiteral("JH"))->trigger();
        // The line takes SPPRICE 5, not the jkPrice or in-price of 4.
        EXPECT_EQ(cell(f, 0, ColPrice), QStringLiteral("5.00"));
        EXPECT_EQ(cell(f, 0, ColQty), QStringLiteral("4"));
    });
    f.AddRecord();
    ui.expectNothingMore();
}

} // namespace
