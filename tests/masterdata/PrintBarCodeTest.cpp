// Barcode labels: the label tables without widgets, and the screen
// "打印条码标签" up to the data it hands to the print screen.

#include "GoodsTestData.h"
#include "data/fb/Statement.h"
#include "framework/DataGrid.h"
#include "framework/Unit_SelectSp.h"
#include "masterdata/LabelRows.h"
#include "masterdata/LabelScreen.h"
#include "masterdata/Unit_PrintBarCode.h"
#include "masterdata/Unit_ZlSp.h"
#include "support/ScriptedHost.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace GoodsTestData;

namespace {

// The warning given whenever printing is asked for with no labels to print.
const QString kNothingToPrint = "没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。";

// Builds a label goods whose name is "商品" followed by the code and whose price is 3.5. Only the
// code and the barcode vary.
LabelGoods goods(const QString& code, const QString& sn)
{
    LabelGoods g;
    g.spCode = code;
    g.spName = "商品" + code;
    g.spSn = sn;
    g.spOutPrice = Decimal::parse(u"3.5");
    return g;
}

QStringList codes(const std::vector<LabelGoods>& rows)
{
    QStringList out;
    for (const LabelGoods& g : rows)
        out << g.spCode;
    return out;
}

TEST(LabelRows, GoodsWithoutBarcodeAreLeftOutAndEachRowPrintsItsCopiesInOrder)
{
    LabelSelection selection;
    EXPECT_TRUE(selection.isEmpty());
    // add returns how many rows it took. N has an empty barcode and W has only blanks, so 2 of the
    // 4 are kept.
    EXPECT_EQ(selection.add({goods("A", "6901"), goods("N", ""), goods("B", "6902"), goods("W", "  ")}), 2);
    EXPECT_EQ(codes(selection.rows()), (QStringList{"A", "B"}));
    // A newly added row prints one copy.
    EXPECT_EQ(selection.rows()[0].spPrintQty, 1);

    selection.setQuantity(0, 3);
    // printRows repeats each row by its count and keeps the list order. A at 3 copies and B at 1
    // give A, A, A, B.
    EXPECT_EQ(codes(selection.printRows()), (QStringList{"A", "A", "A", "B"}));
    // each copy carries every column, the count included
    EXPECT_EQ(selection.printRows()[2].spPrintQty, 3);
    EXPECT_EQ(selection.printRows()[2].spSn, "6901");

    // A count of 0 or below leaves the row out of printing but keeps it in rows(). A count of 2
    // gives two copies.
    const struct {
        int copies;
        QStringList printed;
    } counts[] = {{0, {"B"}}, {-2, {"B"}}, {2, {"A", "A", "B"}}};
    for (const auto& c : counts) {
        selection.setQuantity(0, c.copies);
        EXPECT_EQ(codes(selection.printRows()), c.printed) << c.copies;
    }
    selection.setQuantity(5, 9); // no such row: nothing happens
    // Adding a code that is already listed appends a second row instead of merging the two.
    selection.add({goods("A", "6901")});
    EXPECT_EQ(codes(selection.rows()), (QStringList{"A", "B", "A"}));
    selection.clear();
    EXPECT_TRUE(selection.printRows().empty());
}

TEST(LabelRows, TheTemplateSeesEveryLabelAsALineAndTheFirstAsTheHeader)
{
    LabelGoods a = goods("A", "6901");
    a.spKg = "500ml";
    a.spPinPai = "禾岚";
    a.spColor = "红";
    a.spDw = "瓶";
    a.spNote = "冷藏";
    a.spPrintQty = 2;
    // Two copies of A followed by B. The details get one record per entry handed in, and the
    // master is taken from the first.
    const ReportData data = labelReportData({a, a, goods("B", "6902")});
    ASSERT_EQ(data.details.size(), 3u);
    // The master's field names come in this fixed order.
    EXPECT_EQ(data.master.names(), (QStringList{"SpCode", "SpName", "Spkg", "SpPinPai", "SpColor", "SpDW", "SpSn",
                                                "SpOutPrice", "SpNote", "SpPrintQty"}));
    const ReportRecord& first = data.details[0];
    // Field lookup ignores case. The names are spelled SPCODE, spname and SpOutPrice, and all of
    // them resolve.
    const std::pair<const char16_t*, fb::Value> values[] = {
        {u"SPCODE", "A"},   {u"spname", "商品A"}, {u"SPKG", "500ml"}, {u"SPPINPAI", "禾岚"},
        {u"SPCOLOR", "红"}, {u"SPDW", "瓶"},      {u"SPSN", "6901"},  {u"SPNOTE", "冷藏"}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(first.find(name)->toString(), value.toString()) << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(first.find(u"SpOutPrice")->toDecimal(), Decimal::parse(u"3.5"));
    EXPECT_EQ(first.find(u"SpPrintQty")->toInt(), 2);
    EXPECT_EQ(data.master.find(u"SpCode")->toString(), "A");
    EXPECT_EQ(data.details[2].find(u"SpCode")->toString(), "B");

    // Empty input gives an empty master, with no header record.
    EXPECT_TRUE(labelReportData({}).master.isEmpty());
}

// ------------------------------------------------------------ the screen

class PrintBarCode : public ::testing::Test {
protected:
    // Every test gets three goods. G2 has an empty barcode, so it never reaches the label list.
    PrintBarCode()
    {
        appContext().settings.iPageSize = 50;
        appContext().settings.priceSet = "0.00";
        addLabelGoods("G1", "可乐", "6901000000011", "3.5");
        addLabelGoods("G2", "雪碧", "", "3");
        addLabelGoods("G3", "橙汁", "6901000000035", "4.25");
        // The print-screen hook is replaced, so printing only counts the reports and keeps the
        // last data instead of showing anything.
        TfrmPrintBarCode::showReport = [this](Tdm&, QWidget*, ReportData data) {
            ++reports;
            printed = std::move(data);
        };
    }
    // Both hooks are reset because the lambda captures this fixture. Leaving it set would let a
    // later test call into a destroyed object.
    ~PrintBarCode() override
    {
        TfrmPrintBarCode::showReport = nullptr;
        TfrmZlSp::printLabels = nullptr;
    }

    // Inserts an active goods in class 1 with a fixed size, unit, brand and colour. Its note is
    // "备注" followed by the code, for example 备注G3.
    void addLabelGoods(const QString& code, const QString& name, const QString& sn, const char* price)
    {
        t.exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPKG, SPDW, SPPINPAI, SPCOLOR, SPOUTPRICE, SPNOTE, SPSTATE, "
            "CLASSID) VALUES (:c, :n, :sn, '330ml', '罐', '禾岚', '红', :p, '备注' || :c, TRUE, 1)",
            {{"c", code}, {"n", name}, {"sn", sn}, {"p", Decimal::parse(QString::fromLatin1(price))}});
    }

    // The picker answers with every goods it lists.
    void chooseAllGoods()
    {
        // Returning true accepts the picker, so the screen takes every goods it selected.
        ui.queueModal([](QDialog& d) {
            auto& picker = dynamic_cast<TfrmSelectSp&>(d);
            picker.selectAll();
            picker.btnSelect->click();
            return true;
        });
    }

    // Reads the text of column c in each row. Every cell must have an item.
    static QStringList column(const QTableWidget* grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, c)->text();
        return out;
    }

    ScriptedHost ui;
    TestDataModule t;
    int reports = 0;
    ReportData printed;
};

TEST_F(PrintBarCode, StartsEmptyAndRefusesToPrintNothing)
{
    TfrmPrintBarCode screen(t.dm);
    EXPECT_EQ(screen.windowTitle(), "打印条码标签");
    EXPECT_EQ(screen.btnAdd->text(), "添加商品(&A)");
    EXPECT_EQ(screen.btnClear->text(), "清空商品(&C)");
    EXPECT_EQ(screen.btnPrint->text(), "打印条码(&P)");
    EXPECT_EQ(screen.btnClose->text(), "关闭(&E)");
    EXPECT_EQ(screen.grid->rowCount(), 0);
    // The hint label shows while the list is empty.
    EXPECT_FALSE(screen.lblEmpty->isHidden());
    EXPECT_EQ(screen.lblEmpty->text(), "暂无商品信息，请点击\"添加商品\"按钮选择");

    screen.btnPrint->click();
    ui.expectWarning(kNothingToPrint);
    EXPECT_EQ(reports, 0);

    // a cancelled picker adds nothing
    ui.queueModal([](QDialog&) { return false; });
    // The cancelled picker leaves the grid and the print refusal unchanged.
    screen.btnAdd->click();
    EXPECT_EQ(screen.grid->rowCount(), 0);
    screen.btnPrint->click();
    ui.expectWarning(kNothingToPrint);
    ui.expectNothingMore();
}

TEST_F(PrintBarCode, ChosenGoodsWithBarcodeAreListedOnceEachWithTheirColumns)
{
    // A caption entry for ZLSPINFO.SPNAME is added before the screen is built. The screen reads
    // captions when it is constructed, so its name header shows the override.
    t.dm.captions().add({"ZLSPINFO", "SPNAME", "品名", ""});
    TfrmPrintBarCode screen(t.dm);
    EXPECT_EQ(screen.grid->horizontalHeaderItem(1)->text(), "品名");
    EXPECT_EQ(screen.grid->horizontalHeaderItem(TfrmPrintBarCode::quantityColumn())->text(), "打印数量");

    chooseAllGoods();
    screen.btnAdd->click();
    // The codes are sorted because the picker decides the order. G2 is dropped for having no
    // barcode.
    EXPECT_EQ(sorted(column(screen.grid, 0)), (QStringList{"G1", "G3"})) << "G2 has no barcode";
    EXPECT_TRUE(screen.lblEmpty->isHidden());
    // G3 is found by its code rather than by position, for the same reason.
    const int g3 = column(screen.grid, 0).indexOf("G3");
    const QStringList row = [&] {
        QStringList cells;
        for (int c = 0; c < screen.grid->columnCount(); ++c)
            cells << screen.grid->item(g3, c)->text();
        return cells;
    }();
    // The grid columns run: code, name, size, unit, brand, colour, barcode, price, copies
    // (starting at 1), note.
    EXPECT_EQ(row, (QStringList{"G3", "橙汁", "330ml", "罐", "禾岚", "红", "6901000000035", "4.25", "1", "备注G3"}));
    // Only the copies column can be edited.
    for (int c = 0; c < screen.grid->columnCount(); ++c)
        EXPECT_EQ(bool(screen.grid->item(g3, c)->flags() & Qt::ItemIsEditable), c == TfrmPrintBarCode::quantityColumn())
            << c;

    // adding again appends, as the list before it did
    chooseAllGoods();
    screen.btnAdd->click();
    // Two goods chosen twice give four rows.
    EXPECT_EQ(screen.grid->rowCount(), 4);

    // Clearing empties the grid and the selection together and brings the hint back.
    screen.btnClear->click();
    EXPECT_EQ(screen.grid->rowCount(), 0);
    EXPECT_TRUE(screen.selection().isEmpty());
    EXPECT_FALSE(screen.lblEmpty->isHidden());
    ui.expectNothingMore();
}

TEST_F(PrintBarCode, PrintingHandsOverOneLabelPerCopyInTheOrderOfTheList)
{
    TfrmPrintBarCode screen(t.dm);
    chooseAllGoods();
    screen.btnAdd->click();
    ASSERT_EQ(screen.grid->rowCount(), 2);
    // The listed order is kept, because the picker decides whether G1 or G3 comes first.
    const QStringList listed = column(screen.grid, 0);
    // three labels of the first goods, typed into the grid
    screen.grid->item(0, TfrmPrintBarCode::quantityColumn())->setData(Qt::EditRole, 3);

    screen.btnPrint->click();
    ASSERT_EQ(reports, 1);
    // Three copies plus one give four detail records.
    ASSERT_EQ(printed.details.size(), 4u);
    QStringList printedCodes;
    for (const ReportRecord& r : printed.details)
        printedCodes << r.find(u"SpCode")->toString();
    EXPECT_EQ(printedCodes, (QStringList{listed[0], listed[0], listed[0], listed[1]}));
    EXPECT_EQ(printed.details[0].find(u"SpPrintQty")->toInt(), 3);
    EXPECT_EQ(printed.details[3].find(u"SpPrintQty")->toInt(), 1);
    // The master is the first label in list order.
    EXPECT_EQ(printed.master.find(u"SpCode")->toString(), listed[0]);
    // printTable gives the same expanded rows that were handed over.
    EXPECT_EQ(screen.printTable().size(), 4u);

    // a count of none leaves that goods out of the next print
    screen.grid->item(0, TfrmPrintBarCode::quantityColumn())->setData(Qt::EditRole, 0);
    screen.btnPrint->click();
    ASSERT_EQ(reports, 2);
    // Only the second goods is left.
    ASSERT_EQ(printed.details.size(), 1u);
    EXPECT_EQ(printed.details[0].find(u"SpCode")->toString(), listed[1]);
    ui.expectNothingMore();
}

TEST_F(PrintBarCode, TheGoodsListOpensTheScreenModally)
{
    // The hook is cleared first, so the assertion shows that registerLabelScreen itself sets it.
    TfrmZlSp::printLabels = nullptr;
    registerLabelScreen();
    ASSERT_TRUE(TfrmZlSp::printLabels);
    QString shown;
    ui.queueModal([&shown](QDialog& d) {
        shown = d.windowTitle();
        EXPECT_NE(dynamic_cast<TfrmPrintBarCode*>(&d), nullptr);
        return false;
    });
    // Calling the hook shows the screen modally. The handler records the title and checks the
    // dialog's type.
    TfrmZlSp::printLabels(t.dm, nullptr);
    EXPECT_EQ(shown, "打印条码标签");
    ui.expectNothingMore();
}

TEST_F(PrintBarCode, AGoodsRowOfTheTableGivesItsLabelColumns)
{
    // Reads G1's full row. The commit only ends the read, and the row is already held.
    fb::Transaction tr(t.db());
    const auto row = fb::queryOne(tr, "SELECT * FROM ZLSPINFO WHERE SPCODE='G1'");
    tr.commit();
    ASSERT_TRUE(row);
    // The field order of LabelGoods is code, name, size, brand, colour, unit, barcode, price,
    // note, copies. This differs from the grid's column order.
    LabelGoods expected{"G1",     "可乐", "330ml", "禾岚", "红", "罐", "6901000000011", Decimal::parse(u"3.5"),
                        "备注G1", 1};
    EXPECT_EQ(LabelGoods::fromGoodsRow(*row), expected);
}

} // namespace
