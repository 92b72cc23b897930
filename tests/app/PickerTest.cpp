// The pickers over real account sets: what each lists, how search, category
// and paging narrow it, and what a confirmed choice hands back.

#include "common/Common.h"
#include "framework/ClassTreeWidget.h"
#include "framework/DataGrid.h"
#include "framework/PickerRegistry.h"
#include "framework/Unit_ClassSelect.h"
#include "framework/Unit_QueryPrice.h"
#include "framework/Unit_SelectBill.h"
#include "framework/Unit_SelectCustom.h"
#include "framework/Unit_SelectDBill.h"
#include "framework/Unit_SelectEmp.h"
#include "framework/Unit_SelectSp.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Values of one field, read as strings, in the data set's row order.
QStringList column(const DataSet& data, QStringView field)
{
    QStringList out;
    for (const auto& r : data.rows())
        out << r[field].toString();
    return out;
}

// Takes a copy and sorts it, so comparisons do not depend on the row order a query returns.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// What the header shows over the visible columns, left to right.
QStringList shownTitles(const TDataGrid& grid)
{
    // Columns are walked in visual order so that a column moved on screen is reported where it is
    // seen. Hidden columns are skipped.
    QStringList titles;
    for (int i : grid.columnsInVisualOrder())
        if (grid.isColumnVisible(i))
            titles << grid.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    return titles;
}

// No header reads like a column of the database, and none of `internal` shows.
void expectReadableHeader(const TDataGrid& grid, const QStringList& internal)
{
    // A title made only of ASCII letters, digits and underscores counts as a raw field name. For
    // example, "SPCODE" is rejected while "货号" passes. Because of `*`, a title that is empty after
    // trimming is rejected as well.
    static const QRegularExpression columnName(QStringLiteral("^[A-Za-z0-9_]*$"));
    const QStringList titles = shownTitles(grid);
    EXPECT_FALSE(titles.isEmpty());
    for (const QString& title : titles)
        EXPECT_FALSE(columnName.match(title.trimmed()).hasMatch()) << title.toStdString();
    for (const QString& field : internal) {
        // A field counts as kept out of sight if the grid has no such column (index below zero) or
        // if its column is hidden.
        const int column = grid.columnIndex(field);
        EXPECT_TRUE(column < 0 || !grid.isColumnVisible(column)) << field.toStdString();
    }
}

// Classes: 1 饮料 { 2 碳酸 { 4 可乐 }, 5 果汁 }, 3 食品.
void addClasses(TestDataModule& t, const QString& table)
{
    // Each pair is (ID, PARENTID), and a parent of 0 makes the class top-level. Entry i of names
    // belongs to entry i of rows.
    const std::vector<std::pair<int, int>> rows = {{1, 0}, {2, 1}, {3, 0}, {4, 2}, {5, 1}};
    const QStringList names = {"饮料", "碳酸", "食品", "可乐", "果汁"};
    for (size_t i = 0; i < rows.size(); ++i)
        t.exec(QStringLiteral("INSERT INTO %1 (ID, PARENTID, CLASSNAME) VALUES (:id, :p, :n)").arg(table),
               {{"id", rows[i].first}, {"p", rows[i].second}, {"n", names[static_cast<int>(i)]}});
    // Ids were given by hand; new classes must continue after them.
    t.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN ID RESTART WITH 5").arg(table));
}

// Clears the picker registry, so no add dialog leaks in from an earlier test, and sets the
// program-wide page size to 50. Then it loads the class tree and five goods, of which only G5 is
// not in use. G1 has stock in 主仓 and G2 only in 分仓.
class PickerGoods : public ::testing::Test {
protected:
    PickerGoods()
    {
        PickerRegistry::clear();
        // Page size lives in appContext and is shared by every picker, so each fixture sets it
        // back.
        appContext().settings.iPageSize = 50;
        addClasses(t, "ZLSPCLASS");
        struct G {
            const char* code;
            const char* name;
            const char* kg;
            const char* imcode;
            int cls;
            bool inUse;
        };
        // G4's spec holds a single quote, so key search must escape it. G5 is in a class but not
        // in use.
        const G goods[] = {
            {"G1", "可口可乐", "500ml", "KKKL", 4, true}, {"G2", "雪碧", "330ml", "XB", 2, true},
            {"G3", "橙汁", "1L", "CZ", 5, true},          {"G4", "饼干", "O'Brien", "BG", 3, true},
            {"G5", "停用饮料", "1L", "TYYL", 1, false},
        };
        // Every goods row gets an in-price of 2 and an out-price of 3.
        for (const G& g : goods)
            t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, IMCODE, CLASSID, SPSTATE, SPINPRICE, "
                                  "SPOUTPRICE) VALUES (:c, :n, :k, :i, :cl, :s, 2, 3)"),
                   {{"c", QString::fromUtf8(g.code)},
                    {"n", QString::fromUtf8(g.name)},
                    {"k", QString::fromUtf8(g.kg)},
                    {"i", QString::fromUtf8(g.imcode)},
                    {"cl", g.cls},
                    {"s", g.inUse}});
        // G2 has stock only in another warehouse, so under 主仓 its quantity must still read 0.
        t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('主仓', 'G1', 5, 1.5)");
        t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('分仓', 'G2', 9, 1)");
    }
    // Cleared again on teardown so that a registration from one test cannot outlive it.
    ~PickerGoods() override { PickerRegistry::clear(); }
    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(PickerGoods, ListsGoodsInUseWithTheStockOfTheChosenWarehouse)
{
    // FCKName is set before prepare, which uses it to join the stock of that warehouse.
    TfrmSelectSp p(t.dm);
    EXPECT_EQ(p.windowTitle(), "商品选择");
    p.FCKName = "主仓";
    p.prepare("XS");
    // Every goods in use is listed, whether it has stock or not; G5 is left out.
    EXPECT_EQ(sorted(column(p.dataSet(), u"SPCODE")), (QStringList{"G1", "G2", "G3", "G4"}));
    for (const auto& r : p.dataSet().rows()) {
        const bool g1 = r[u"SPCODE"].toString() == "G1";
        // Only G1 has a stock row in 主仓. The others show quantity 0 and an empty warehouse name
        // rather than being dropped.
        EXPECT_EQ(r[u"SPQTY"].toDecimal(), Decimal::fromInt(g1 ? 5 : 0)) << r[u"SPCODE"].toString().toStdString();
        EXPECT_EQ(r[u"CKNAME"].toString(), g1 ? "主仓" : "");
    }
    EXPECT_TRUE(p.grid->isColumnVisible(p.grid->columnIndex(u"SPQTY")));
    // Four rows on the first page: page index 0 is shown as 1, and the size is the 50 set by the
    // fixture.
    EXPECT_EQ(p.lblCount->text(), "当前4条");
    EXPECT_EQ(p.lblPage->text(), "第1页");
    EXPECT_EQ(p.lblPageSize->text(), "每页50条");
}

TEST_F(PickerGoods, AnUnreadableTreeGivesOneMessageNotTwo)
{
    // Without its class table the category tree cannot load. The picker must then report exactly
    // one error.
    t.exec(QStringLiteral("DROP TABLE ZLSPCLASS"));
    TfrmSelectSp p(t.dm);
    p.prepare("XS");
    const auto m = ui.takeMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, MessageKind::Error);
    ui.expectNothingMore();
}

TEST_F(PickerGoods, WithoutWarehouseTheStockColumnIsHiddenAndEveryQuantityIsZero)
{
    TfrmSelectSp p(t.dm);
    // An empty warehouse name hides the stock column, and each quantity is 0.
    p.prepare("");
    EXPECT_FALSE(p.grid->isColumnVisible(p.grid->columnIndex(u"SPQTY")));
    for (const auto& r : p.dataSet().rows())
        EXPECT_EQ(r[u"SPQTY"].toDecimal(), Decimal::fromInt(0));
}

// JH, RK, PD, DB and TH show the in-price; XS, CK and XT show the out-price; an empty or unknown
// kind shows neither.
TEST_F(PickerGoods, PriceColumnsFollowTheBillKind)
{
    struct Case {
        const char* kind;
        bool in;
        bool out;
    };
    // Codes of no bill of this program ("SC", "ZZ") show neither price.
    const Case cases[] = {{"JH", true, false}, {"RK", true, false},  {"PD", true, false}, {"DB", true, false},
                          {"TH", true, false}, {"XS", false, true},  {"CK", false, true}, {"XT", false, true},
                          {"", false, false},  {"SC", false, false}, {"ZZ", false, false}};
    for (const Case& c : cases) {
        TfrmSelectSp p(t.dm);
        p.prepare(QString::fromUtf8(c.kind));
        // prepare keeps the kind it was given in FBillType.
        EXPECT_EQ(p.FBillType, QString::fromUtf8(c.kind));
        EXPECT_EQ(p.grid->isColumnVisible(p.grid->columnIndex(u"SPINPRICE")), c.in) << c.kind;
        EXPECT_EQ(p.grid->isColumnVisible(p.grid->columnIndex(u"SPOUTPRICE")), c.out) << c.kind;
    }
}

TEST_F(PickerGoods, ColumnsShowCaptionsAndTheCostOnlyToPurchases)
{
    // A caption with surrounding spaces is added for SPCODE; it must appear trimmed as the first
    // title.
    t.dm.captions().add({"ZLSPINFO", "SPCODE", " 货号 ", ""});
    const QStringList internal = {"SPFIELD1", "SPFIELD2",  "SPFIELD3", "SPFIELD4", "SPFIELD5", "CLASSID",
                                  "SPSTATE",  "INPUTDATE", "LASTDATE", "OPERMAN",  "CKNAME"};
    struct Case {
        const char* kind;
        const char* warehouse;
        bool cost;
    };
    // The cost column (SPPRICE) shows only for the purchase kinds JH and RK, and only when a
    // warehouse is set. JH with no warehouse hides it.
    const Case cases[] = {{"XS", "主仓", false}, {"XT", "主仓", false}, {"CK", "主仓", false}, {"JH", "主仓", true},
                          {"RK", "主仓", true},  {"JH", "", false},     {"", "主仓", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.warehouse);
        TfrmSelectSp p(t.dm);
        p.FCKName = QString::fromUtf8(c.warehouse);
        // The header is checked inside the running dialog. Returning false closes it unchosen,
        // which is why ShowSpInfo reports false.
        ui.queueModal([&](QDialog& d) {
            const TDataGrid& grid = *static_cast<TfrmSelectSp&>(d).grid;
            expectReadableHeader(grid, internal);
            const QStringList titles = shownTitles(grid);
            EXPECT_EQ(titles.value(0), "货号");
            EXPECT_EQ(titles.value(1), "商品名称");
            EXPECT_EQ(titles.contains("成本均价"), c.cost);
            EXPECT_EQ(grid.isColumnVisible(grid.columnIndex(u"SPPRICE")), c.cost);
            return false;
        });
        EXPECT_FALSE(p.ShowSpInfo(QString::fromUtf8(c.kind)));
    }
}

// A key matches code, name, spec or IM code. "kkkl" finds KKKL, so IM code ignores case, and " xb
// " is trimmed. A quote works, and "停用" matches only G5, which is not in use. "%" lists all four
// because it is a LIKE wildcard.
TEST_F(PickerGoods, KeySearchMatchesEveryFieldAndIgnoresTheHint)
{
    struct Case {
        const char* key;
        QStringList codes;
    };
    const Case cases[] = {
        {"G3", {"G3"}},   {"可乐", {"G1"}},    {"330", {"G2"}}, {"kkkl", {"G1"}},
        {" xb ", {"G2"}}, {"O'Brien", {"G4"}}, {"停用", {}},    {"%", {"G1", "G2", "G3", "G4"}},
    };
    for (const Case& c : cases) {
        TfrmSelectSp p(t.dm);
        p.prepare("");
        // Focus-in comes first, as a user reaches the field before typing, and it takes the hint
        // away.
        p.keyFocusIn();
        p.edtKey->setText(QString::fromUtf8(c.key));
        p.keyEntered();
        EXPECT_EQ(sorted(column(p.dataSet(), u"SPCODE")), c.codes) << c.key;
    }
    // The key is trimmed and its quote doubled before it goes into each LIKE. Only the IMCode
    // comparison is wrapped in UPPER on both sides.
    EXPECT_EQ(TfrmSelectSp::keySearchCondition(" a'b "),
              " AND (a.SpCode LIKE '%a''b%' or a.SpName LIKE '%a''b%' or a.Spkg LIKE '%a''b%' OR a.SpSn LIKE "
              "'%a''b%' OR UPPER(a.IMCode) LIKE UPPER('%a''b%') OR a.SPNOTE LIKE '%a''b%' OR a.SpPinPai LIKE "
              "'%a''b%' or a.SpColor LIKE '%a''b%')");
}

// The hint is shown after prepare. Enter on the hint or on blank text keeps the current condition.
// Focus-out on an empty field brings the hint back, and Down brings it back even over typed text.
TEST_F(PickerGoods, HintComesAndGoesAndNeverSearches)
{
    TfrmSelectSp p(t.dm);
    p.prepare("");
    const QString hint = "输入编码、名称、规格、条码、拼音码等关键字按回车键搜索";
    EXPECT_EQ(p.edtKey->text(), hint);
    // A known condition is set, so that searches which must not run can be seen to leave it.
    p.RefreshRecord(" AND a.SPCODE='G2'");
    p.keyEntered(); // the hint itself
    EXPECT_EQ(p.currentCondition(), " AND a.SPCODE='G2'");
    p.keyFocusIn();
    EXPECT_EQ(p.edtKey->text(), "");
    p.edtKey->setText("   ");
    p.keyEntered();
    EXPECT_EQ(p.currentCondition(), " AND a.SPCODE='G2'");
    p.edtKey->setText("");
    p.keyFocusOut();
    EXPECT_EQ(p.edtKey->text(), hint);
    p.keyFocusIn();
    p.edtKey->setText("雪");
    p.keyDown();
    EXPECT_EQ(p.edtKey->text(), hint);
}

// idList gives a node's id followed by all its descendants. For example, node 1 gives "1,2,4,5"
// and leaf 4 gives "4". The root gives an empty list and lists everything in use.
TEST_F(PickerGoods, CategoryNodeListsItselfAndEveryDescendant)
{
    TfrmSelectSp p(t.dm);
    p.prepare("");
    struct Case {
        int id;
        QString ids;
        QStringList codes;
    };
    const Case cases[] = {{1, "1,2,4,5", {"G1", "G2", "G3"}},
                          {2, "2,4", {"G1", "G2"}},
                          {4, "4", {"G1"}},
                          {3, "3", {"G4"}},
                          {0, "", {"G1", "G2", "G3", "G4"}}};
    for (const Case& c : cases) {
        QTreeWidgetItem* item = c.id == 0 ? p.tvClass->rootItem() : p.tvClass->itemOf(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(p.tvClass->idList(item), c.ids);
        // Emitting itemClicked stands in for a user clicking the node.
        emit p.tvClass->itemClicked(item, 0);
        EXPECT_EQ(sorted(column(p.dataSet(), u"SPCODE")), c.codes) << c.id;
    }
    EXPECT_EQ(p.tvClass->rootItem()->text(0), "所有类别");
}

// One current row gives that row. Several selected rows give them in selectedRows order, even when
// the double-click lands on one of them. Cancelling gives nothing.
TEST_F(PickerGoods, ChoosingHandsBackTheSelectedRowsOrTheCurrentOne)
{
    {
        TfrmSelectSp p(t.dm);
        ui.queueModal([](QDialog& d) {
            auto& p = static_cast<TfrmSelectSp&>(d);
            // A current row with no selection is chosen on its own.
            p.grid->setCurrentRow(2);
            p.btnSelect->click();
            return true;
        });
        EXPECT_TRUE(p.ShowSpInfo("JH"));
        ASSERT_EQ(p.chosenGoods().size(), 1u);
        EXPECT_EQ(p.chosenGoods()[0].code, p.dataSet().row(2)[u"SPCODE"].toString());
        // Each goods was inserted with an in-price of 2.
        EXPECT_EQ(p.chosenGoods()[0].inPrice, Decimal::fromInt(2));
    }
    {
        TfrmSelectSp p(t.dm);
        ui.queueModal([](QDialog& d) {
            auto& p = static_cast<TfrmSelectSp&>(d);
            p.selectAll();
            EXPECT_EQ(p.selectedRows().size(), 4u);
            p.clearAll();
            EXPECT_TRUE(p.selectedRows().empty());
            // Rows are selected as {3, 1}, and the result is compared against the order
            // selectedRows() reports, not the order given.
            p.grid->setSelectedRows({3, 1});
            emit p.grid->rowDoubleClicked(1);
            return true;
        });
        EXPECT_TRUE(p.ShowSpInfo("XS"));
        const auto goods = p.chosenGoods();
        ASSERT_EQ(goods.size(), 2u);
        const std::vector<int> rows = p.selectedRows();
        EXPECT_EQ(goods[0].code, p.dataSet().row(rows[0])[u"SPCODE"].toString());
        EXPECT_EQ(goods[1].code, p.dataSet().row(rows[1])[u"SPCODE"].toString());
    }
    {
        TfrmSelectSp p(t.dm);
        // Returning false closes the dialog with nothing chosen.
        ui.queueModal([](QDialog&) { return false; });
        EXPECT_FALSE(p.ShowSpInfo("XS"));
        EXPECT_TRUE(p.chosenGoods().empty());
    }
}

// " AND 1=0" empties the list. Select-all, clear-all and select then each warn once, so three
// warnings in total, and nothing is accepted.
TEST_F(PickerGoods, EmptyListWarnsAndStaysOpen)
{
    TfrmSelectSp p(t.dm);
    p.prepare("");
    p.RefreshRecord(" AND 1=0");
    p.selectAll();
    p.clearAll();
    p.selectClicked();
    for (int i = 0; i < 3; ++i)
        ui.expectWarning("没有商品信息。");
    EXPECT_FALSE(p.FIsSelect);
    EXPECT_NE(p.result(), QDialog::Accepted);
}

// In serial-scan mode the caller has already opened the data set, and prepare must show it without
// querying again. That is why only G4 appears, with a count of 1.
TEST_F(PickerGoods, CallerFilledListIsShownAsItIs)
{
    TfrmSelectSp p(t.dm);
    p.bIsSnScan = true;
    p.dataSet().setSql("SELECT a.*, 0 AS SPQTY FROM ZLSPINFO a WHERE a.SPCODE='G4'");
    p.dataSet().open(t.db());
    p.prepare("XS");
    EXPECT_EQ(column(p.dataSet(), u"SPCODE"), (QStringList{"G4"}));
    EXPECT_EQ(p.grid->rowCount(), 1);
    EXPECT_EQ(p.lblCount->text(), "当前1条");
}

// With a page size of 3, the four goods fill page one with 3 rows and page two with 1. The third
// page is empty, after which Next stays put, and Prior stops at index 0.
TEST_F(PickerGoods, PagesAndPageSizeForTheWholeProgram)
{
    appContext().settings.iPageSize = 3;
    TfrmSelectSp p(t.dm);
    p.prepare("");
    EXPECT_EQ(p.lblPageSize->text(), "每页3条");
    p.btnNext->click();
    EXPECT_EQ(p.iPageIndex(), 1);
    EXPECT_EQ(p.lblPage->text(), "第2页");
    EXPECT_EQ(p.lblCount->text(), "当前1条");
    p.btnNext->click();
    EXPECT_EQ(p.lblCount->text(), "当前0条");
    p.btnNext->click(); // nothing more after an empty page
    EXPECT_EQ(p.iPageIndex(), 2);
    p.btnPrior->click();
    p.btnPrior->click();
    p.btnPrior->click(); // not before page 1
    EXPECT_EQ(p.iPageIndex(), 0);

    // "2" is saved program-wide and reloads two rows. "0" is refused with an info message. An
    // empty answer leaves the size at 2 without a message.
    ui.queueText("2");
    p.btnPageSize->click();
    EXPECT_EQ(appContext().settings.iPageSize, 2);
    EXPECT_EQ(p.lblPageSize->text(), "每页2条");
    EXPECT_EQ(p.dataSet().rowCount(), 2);
    ui.queueText("0");
    p.btnPageSize->click();
    ui.expectInfo("请输入一个大于1的整数");
    ui.queueText("");
    p.btnPageSize->click();
    EXPECT_EQ(appContext().settings.iPageSize, 2);
    // A list opened later takes the new size.
    TfrmSelectCustom later(t.dm);
    EXPECT_EQ(later.lblPageSize->text(), "每页2条");
}

// The add button is hidden until an add callback is registered. Clicking it calls the callback
// once, clears the current condition and reloads, so G9 shows with the four goods in use: 5 rows.
TEST_F(PickerGoods, AddIsOfferedOnlyWhenAnAddDialogIsRegistered)
{
    {
        TfrmSelectSp p(t.dm);
        EXPECT_TRUE(p.btnAdd->isHidden());
    }
    int calls = 0;
    PickerRegistry::setAddGoods([&](QWidget*) {
        ++calls;
        t.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('G9', '新品', TRUE)");
        return true;
    });
    TfrmSelectSp p(t.dm);
    p.prepare("");
    EXPECT_FALSE(p.btnAdd->isHidden());
    p.RefreshRecord(" AND a.SPCODE='G1'");
    p.btnAdd->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p.currentCondition(), "");
    EXPECT_EQ(p.dataSet().rowCount(), 5);
}

// Return in the key field searches, and Down resets it to the hint. Return in the grid view
// chooses the current row and accepts. The choice also writes the grid layout file under
// programDir's GridDB folder.
TEST_F(PickerGoods, KeysOfTheKeyFieldAndTheGridAndTheSavedLayout)
{
    TfrmSelectSp p(t.dm);
    p.prepare("");
    p.keyFocusIn();
    p.edtKey->setText("雪碧");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(p.edtKey, &enter);
    EXPECT_EQ(column(p.dataSet(), u"SPCODE"), (QStringList{"G2"}));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(p.edtKey, &down);
    EXPECT_EQ(p.edtKey->text(), p.hintText());

    const QString layout = appContext().programDir + "GridDB/frmSelectSp.db";
    // The layout file is removed first, so that its presence afterwards proves the choice wrote
    // it.
    QFile::remove(layout);
    QKeyEvent gridEnter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(p.grid->view(), &gridEnter);
    EXPECT_TRUE(p.FIsSelect);
    EXPECT_EQ(p.result(), QDialog::Accepted);
    ASSERT_EQ(p.chosenGoods().size(), 1u);
    EXPECT_EQ(p.chosenGoods()[0].name, "雪碧");
    EXPECT_TRUE(QFile::exists(layout));
}

// ------------------------------------------------------------------ partners and employees

class PickerPartners : public ::testing::Test {
protected:
    // The same five-class tree is given to customers and to employees. K3 and E3 are not in use.
    // K2's name holds a quote, and E1's name is padded with spaces.
    PickerPartners()
    {
        PickerRegistry::clear();
        appContext().settings.iPageSize = 50;
        addClasses(t, "ZLCUSTOMCLASS");
        addClasses(t, "ZLEMPLOYEECLASS");
        t.exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSMAN, CUSPHONE, CUSADDR, IMCODE, CLASSID, CUSSTATE) VALUES "
               "('K1', '华联超市', '王五', '8801', '北京路', 'HLCS', 2, TRUE)");
        t.exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSMAN, CUSPHONE, CUSADDR, IMCODE, CLASSID, CUSSTATE) VALUES "
               "('K2', 'O''Hara商行', '李四', '9902', '南京路', 'OHSH', 3, TRUE)");
        t.exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CLASSID, CUSSTATE) VALUES ('K3', '已停', 4, FALSE)");
        t.exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPPHONE, EMPADDR, IMCODE, CLASSID, EMPSTATE) VALUES "
               "('E1', ' 张三 ', '1301', '东街', 'ZS', 4, TRUE)");
        t.exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPPHONE, EMPADDR, IMCODE, CLASSID, EMPSTATE) VALUES "
               "('E2', '李四', '1302', '西街', 'LS', 3, TRUE)");
        t.exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, CLASSID, EMPSTATE) VALUES ('E3', '离职', 1, FALSE)");
    }
    ~PickerPartners() override { PickerRegistry::clear(); }
    ScriptedHost ui;
    TestDataModule t;
};

// The customer picker loads its list at construction, with no prepare call.
TEST_F(PickerPartners, CustomerPickerListsPartnersInUseAtOnce)
{
    TfrmSelectCustom p(t.dm);
    EXPECT_EQ(p.windowTitle(), "往来单位选择");
    EXPECT_EQ(sorted(column(p.dataSet(), u"CUSCODE")), (QStringList{"K1", "K2"}));
    EXPECT_EQ(p.edtKey->text(), "输入编码、名称、联系人、电话等关键字并按回车键搜索");
    EXPECT_TRUE(p.btnAdd->isHidden());
}

// Customer search also covers contact, phone and address. IMCode is compared without UPPER here,
// so "ohsh" finds nothing, unlike goods search.
TEST_F(PickerPartners, CustomerSearchAndCategory)
{
    struct Case {
        const char* key;
        QStringList codes;
    };
    const Case cases[] = {{"K2", {"K2"}},   {"华联", {"K1"}}, {"李四", {"K2"}},   {"9902", {"K2"}}, {"北京", {"K1"}},
                          {"OHSH", {"K2"}}, {"ohsh", {}},     {"O'Hara", {"K2"}}, {"已停", {}}};
    for (const Case& c : cases) {
        TfrmSelectCustom p(t.dm);
        p.keyFocusIn();
        p.edtKey->setText(QString::fromUtf8(c.key));
        p.keyEntered();
        EXPECT_EQ(sorted(column(p.dataSet(), u"CUSCODE")), c.codes) << c.key;
    }
    TfrmSelectCustom p(t.dm);
    // Class 1 expands to 1,2,4,5: K1 in class 2 is listed, K2 in class 3 is not, and K3 in class 4
    // is left out as not in use.
    p.tvClass->selectId(1);
    EXPECT_EQ(column(p.dataSet(), u"CUSCODE"), (QStringList{"K1"}));
    EXPECT_EQ(p.currentCondition(), " AND ClassID IN(1,2,4,5)");
    p.tvClass->selectId(0);
    EXPECT_EQ(sorted(column(p.dataSet(), u"CUSCODE")), (QStringList{"K1", "K2"}));
    EXPECT_EQ(TfrmSelectCustom::keySearchCondition("x"),
              " AND (CusCode LIKE '%x%' or CusName LIKE '%x%' or CusMan LIKE '%x%' OR CusPhone LIKE '%x%' OR "
              "CusAddr LIKE '%x%' OR IMCode LIKE '%x%')");
}

// codeAndName joins code and name with ')', giving "K2)O'Hara商行". The contact, phone and address
// come back with the choice.
TEST_F(PickerPartners, CustomerChoiceGivesCodeAndName)
{
    TfrmSelectCustom p(t.dm);
    // The row is found by its code because the query's row order is not fixed.
    const int k2 = static_cast<int>(column(p.dataSet(), u"CUSCODE").indexOf("K2"));
    ui.queueModal([k2](QDialog& d) {
        auto& p = static_cast<TfrmSelectCustom&>(d);
        p.grid->setCurrentRow(k2);
        p.btnSelect->click();
        return true;
    });
    ASSERT_TRUE(p.ShowMe());
    const auto chosen = p.chosen();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->codeAndName(), "K2)O'Hara商行");
    EXPECT_EQ(chosen->cusMan, "李四");
    EXPECT_EQ(chosen->cusPhone, "9902");
    EXPECT_EQ(chosen->cusAddr, "南京路");
}

// Captions added for one field of each table must replace the default title of that field only.
TEST_F(PickerPartners, ColumnsShowCaptionsAndNeverInternalOnes)
{
    t.dm.captions().add({"ZLCUSTOM", "CUSNAME", "客户名称", ""});
    t.dm.captions().add({"ZLEMPLOYEE", "EMPCODE", "员工编号", ""});
    {
        TfrmSelectCustom p(t.dm);
        ui.queueModal([](QDialog& d) {
            const TDataGrid& grid = *static_cast<TfrmSelectCustom&>(d).grid;
            expectReadableHeader(grid, {"CLASSID", "CUSSTATE", "CUSFIELD1", "CUSFIELD2", "CUSFIELD3", "CUSFIELD4",
                                        "CUSFIELD5", "INPUTDATE", "LASTDATE", "OPERMAN"});
            EXPECT_EQ(shownTitles(grid).mid(0, 3), (QStringList{"单位编码", "客户名称", "联系人"}));
            return false;
        });
        EXPECT_FALSE(p.ShowMe());
    }
    TfrmSelectEmp p(t.dm);
    ui.queueModal([](QDialog& d) {
        const TDataGrid& grid = *static_cast<TfrmSelectEmp&>(d).grid;
        expectReadableHeader(grid, {"CLASSID", "EMPSTATE", "INPUTDATE", "LASTDATE", "OPERMAN"});
        EXPECT_EQ(shownTitles(grid).mid(0, 2), (QStringList{"员工编号", "姓名"}));
        return false;
    });
    EXPECT_FALSE(p.ShowMe());
}

// Each picker warns with its own empty-list text and chooses nothing.
TEST_F(PickerPartners, EmptyListsWarnWithTheirOwnText)
{
    TfrmSelectCustom c(t.dm);
    c.RefreshRecord(" AND 1=0");
    c.selectClicked();
    ui.expectWarning("没有客户信息。");
    EXPECT_FALSE(c.FIsSelect);
    EXPECT_FALSE(c.chosen());
    TfrmSelectEmp e(t.dm);
    e.RefreshRecord(" AND 1=0");
    e.selectClicked();
    ui.expectWarning("没有职员信息。");
    EXPECT_FALSE(e.FIsSelect);
}

// A query that fails is reported as an Info message titled 友情提示, with a prefix that differs
// between the two pickers and is followed by detail. Both the data set and the grid keep the two
// rows they held before.
TEST_F(PickerPartners, QueryErrorIsReportedAndTheListStays)
{
    struct Case {
        bool employees;
        QString prefix;
    };
    for (const Case& c : {Case{false, "错误提示："}, Case{true, "错误信息："}}) {
        std::unique_ptr<TfrmSelectMasterBase> p;
        if (c.employees)
            p = std::make_unique<TfrmSelectEmp>(t.dm);
        else
            p = std::make_unique<TfrmSelectCustom>(t.dm);
        ASSERT_EQ(p->dataSet().rowCount(), 2);
        p->RefreshRecord(" AND NOSUCHCOLUMN=1");
        const auto m = ui.takeMessage();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->kind, MessageKind::Info);
        EXPECT_EQ(m->title, "友情提示");
        EXPECT_TRUE(m->text.startsWith(c.prefix)) << m->text.toStdString();
        EXPECT_GT(m->text.size(), c.prefix.size());
        EXPECT_EQ(p->dataSet().rowCount(), 2);
        EXPECT_EQ(p->grid->rowCount(), 2);
    }
}

// When the category tree cannot be read (the server went away, or here its
// table), the list is not tried as well: one action, one message.
TEST_F(PickerPartners, AnUnreadableTreeGivesOneMessageNotTwo)
{
    // Both class tables are dropped, so neither picker can read its tree.
    for (const char* table : {"ZLCUSTOMCLASS", "ZLEMPLOYEECLASS"})
        t.exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
    for (const bool employees : {false, true}) {
        std::unique_ptr<TfrmSelectMasterBase> p;
        if (employees)
            p = std::make_unique<TfrmSelectEmp>(t.dm);
        else
            p = std::make_unique<TfrmSelectCustom>(t.dm);
        // Construction alone must raise exactly one error and leave the list empty.
        const auto m = ui.takeMessage();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->kind, MessageKind::Error);
        ui.expectNothingMore();
        EXPECT_EQ(p->dataSet().rowCount(), 0);
    }
}

// Employee search covers code, name, phone, address and a case-sensitive IM code. " 张三 " is found
// by "张三" through LIKE, and the chosen name comes back trimmed.
TEST_F(PickerPartners, EmployeePickerSearchCategoryAndTrimmedName)
{
    struct Case {
        const char* key;
        QStringList codes;
    };
    const Case cases[] = {{"E2", {"E2"}}, {"张三", {"E1"}}, {"1302", {"E2"}}, {"东街", {"E1"}},
                          {"LS", {"E2"}}, {"ls", {}},       {"离职", {}}};
    for (const Case& c : cases) {
        TfrmSelectEmp p(t.dm);
        p.keyFocusIn();
        p.edtKey->setText(QString::fromUtf8(c.key));
        p.keyEntered();
        EXPECT_EQ(sorted(column(p.dataSet(), u"EMPCODE")), c.codes) << c.key;
    }
    // This expected condition begins with two spaces, while the customer one begins with one.
    EXPECT_EQ(TfrmSelectEmp::keySearchCondition("x"),
              "  AND (EmpCode LIKE '%x%' or EmpName LIKE '%x%' or EmpPhone LIKE '%x%' OR EmpAddr LIKE '%x%' OR "
              "IMCode LIKE '%x%')");

    TfrmSelectEmp p(t.dm);
    EXPECT_EQ(p.windowTitle(), "员工选择");
    // Class 2 expands to 2,4. Only E1, in class 4, is listed; E2 in class 3 and E3 in class 1 are
    // not.
    p.tvClass->selectId(2);
    EXPECT_EQ(column(p.dataSet(), u"EMPCODE"), (QStringList{"E1"}));
    ui.queueModal([](QDialog& d) {
        // Select with nothing picked takes the current row, which here is the only one.
        static_cast<TfrmSelectEmp&>(d).selectClicked();
        return true;
    });
    ASSERT_TRUE(p.ShowMe());
    ASSERT_TRUE(p.chosen());
    EXPECT_EQ(p.chosen()->empName, "张三");
    EXPECT_EQ(p.chosen()->empCode, "E1");
}

// ------------------------------------------------------------------ categories

class PickerClass : public ::testing::Test {
protected:
    // Class 4 holds the goods G1, so class 4 cannot be deleted.
    PickerClass()
    {
        addClasses(t, "ZLSPCLASS");
        t.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE) VALUES ('G1', '可乐', 4, TRUE)");
    }
    ScriptedHost ui;
    TestDataModule t;
};

// Select with nothing selected gives one info message, and the root gives another with GetClass
// left empty. Class 2 then gives "2)碳酸" and accepts, even though the callback returns false.
TEST_F(PickerClass, ChoosingGivesIdAndNameButNeverTheRoot)
{
    TfrmClassSelect p(t.dm);
    EXPECT_EQ(p.windowTitle(), "选择");
    ui.queueModal([](QDialog& d) {
        auto& p = static_cast<TfrmClassSelect&>(d);
        p.tvClass->clearSelection();
        p.btnSelect->click();
        p.tvClass->selectId(0);
        p.btnSelect->click();
        EXPECT_EQ(p.GetClass(), "");
        p.tvClass->selectId(2);
        p.btnSelect->click();
        return false;
    });
    p.ShowMe("ZlSpClass");
    ui.expectInfo("还没有选中类别，请点击列表中选中一个类别再点此按钮。");
    ui.expectInfo("最顶级类别为系统默认，不能选择。");
    EXPECT_EQ(p.GetClass(), "2)碳酸");
    EXPECT_EQ(p.result(), QDialog::Accepted);
}

// Declining the question deletes nothing. Class 2 is refused because it has a child, and class 4
// because goods use it. Leaf 5, with no goods, is removed.
TEST_F(PickerClass, DeleteAsksAndLeavesRulesToTheClassRoutines)
{
    TfrmClassSelect p(t.dm);
    p.loadTree("ZlSpClass");
    struct Case {
        int id;
        bool yes;
        QString info;
        bool gone;
    };
    const Case cases[] = {{5, false, "", false},
                          {2, true, "删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。", false},
                          {4, true, "该分类下已有基础资料不能删除。", false},
                          {5, true, "", true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(p.tvClass->selectId(c.id));
        c.yes ? ui.queueYes() : ui.queueNo();
        p.btnDelete->click();
        ui.expectQuestion("是否删除当前选中的类别？");
        if (!c.info.isEmpty())
            ui.expectInfo(c.info);
        EXPECT_EQ(p.tvClass->itemOf(c.id) == nullptr, c.gone) << c.id;
    }
    // dataTableOf ignores case and maps each class table to its data table. Any other table gives
    // an empty name.
    EXPECT_EQ(TfrmClassSelect::dataTableOf("zlspclass"), "ZlSpInfo");
    EXPECT_EQ(TfrmClassSelect::dataTableOf("ZLCUSTOMCLASS"), "ZlCustom");
    EXPECT_EQ(TfrmClassSelect::dataTableOf("ZlEmployeeClass"), "ZlEmployee");
    EXPECT_EQ(TfrmClassSelect::dataTableOf("ZlCkInfo"), "");
}

// The prompt's text becomes a child of class 3. The new id is read from the table, and the
// reloaded tree must hold it under class 3. Renaming then reports success and updates the item.
TEST_F(PickerClass, AddAndRenameReloadTheTree)
{
    TfrmClassSelect p(t.dm);
    p.loadTree("ZlSpClass");
    p.tvClass->selectId(3);
    ui.queueText("饼干");
    p.btnAddChild->click();
    EXPECT_EQ(t.scalar("SELECT PARENTID FROM ZLSPCLASS WHERE CLASSNAME='饼干'").toInt(), 3);
    const int id = static_cast<int>(t.scalar("SELECT ID FROM ZLSPCLASS WHERE CLASSNAME='饼干'").toInt());
    ASSERT_NE(p.tvClass->itemOf(id), nullptr);
    EXPECT_EQ(p.tvClass->itemOf(id)->parent(), p.tvClass->itemOf(3));
    p.tvClass->selectId(id);
    ui.queueText("曲奇");
    p.btnRename->click();
    ui.expectInfo("修改成功");
    EXPECT_EQ(p.tvClass->itemOf(id)->text(0), "曲奇");
}

// ------------------------------------------------------------------ open bills and prices

class PickerBills : public ::testing::Test {
protected:
    PickerBills()
    {
        // Today is fixed at 2024-03-15, so every default date range is 1 to 31 March.
        t.dm.today = [] { return QDate(2024, 3, 15); };
        struct B {
            const char* code;
            const char* type;
            const char* cus;
            const char* date;
            bool issh;
            bool over;
            int ys;
            int geted;
        };
        const B bills[] = {
            {"XS1", "XS", "K1", "2024-03-10", true, false, 100, 30}, // listed
            {"XS2", "XS", "K1", "2024-03-11", false, false, 100, 0}, // not confirmed
            {"XS3", "XS", "K1", "2024-03-12", true, true, 100, 100}, // settled
            {"XT1", "XT", "K1", "2024-03-31", true, false, -20, 0},  // return, listed
            {"XS4", "XS", "K'2", "2024-03-10", true, false, 70, 0},  // other partner
            {"XS5", "XS", "K1", "2024-02-28", true, false, 40, 0},   // last month
            {"JH1", "JH", "K1", "2024-03-10", true, false, 60, 0},   // payable
        };
        for (const B& b : bills)
            t.exec(
                "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, CUSNAME, DDATE, ISSH, ISOVER, BILLMONEY, YHMONEY, "
                "YSMONEY, GETEDMONEY) VALUES (:c, :t, :k, '客户', :d, :s, :o, :y, 0, :y, :g)",
                {{"c", QString::fromUtf8(b.code)},
                 {"t", QString::fromUtf8(b.type)},
                 {"k", QString::fromUtf8(b.cus)},
                 {"d", QDate::fromString(QString::fromUtf8(b.date), Qt::ISODate)},
                 {"s", b.issh},
                 {"o", b.over},
                 {"y", b.ys},
                 {"g", b.geted}});
        struct I {
            const char* code;
            int type;
            int money;
            int geted;
        };
        // Opening balances: type 1 goes with sales and type 2 with purchases. QC1 still has 30
        // open, QC2 is fully received, and QC3 is payable.
        for (const I& i : {I{"QC1", 1, 50, 20}, I{"QC2", 1, 50, 50}, I{"QC3", 2, 80, 0}})
            t.exec("INSERT INTO INITMONEY (BILLCODE, BILLTYPE, CUSCODE, DDATE, BILLMONEY, GETEDMONEY) VALUES "
                   "(:c, :t, 'K1', '2024-03-01', :m, :g)",
                   {{"c", QString::fromUtf8(i.code)}, {"t", i.type}, {"m", i.money}, {"g", i.geted}});
    }
    ScriptedHost ui;
    TestDataModule t;
};

// Sales for K1 list XS1, the March return XT1 and the open balance QC1. XS2 is unconfirmed, XS3
// settled, XS5 from February, XS4 another partner and JH1 another kind. Purchases list JH1 and
// QC3, and the quoted partner K'2 finds XS4.
TEST_F(PickerBills, OpenBillsOfThePartnerInTheMonthWithReturnsAndOpeningBalances)
{
    struct Case {
        const char* kind;
        const char* cus;
        QStringList codes;
    };
    const Case cases[] = {{"XS", "K1", {"QC1", "XS1", "XT1"}}, {"JH", "K1", {"JH1", "QC3"}}, {"XS", "K'2", {"XS4"}}};
    for (const Case& c : cases) {
        TfrmSelectBill p(t.dm);
        EXPECT_EQ(p.windowTitle(), "单据选择（双击选择）");
        EXPECT_EQ(p.dtpBegin->date(), QDate(2024, 3, 1));
        EXPECT_EQ(p.dtpEnd->date(), QDate(2024, 3, 31));
        p.FCusCode = QString::fromUtf8(c.cus);
        p.prepare(QString::fromUtf8(c.kind));
        EXPECT_EQ(sorted(column(p.dataSet(), u"BILLCODE")), c.codes) << c.kind << c.cus;
    }
    TfrmSelectBill p(t.dm);
    p.FCusCode = "K1";
    p.prepare("XS");
    const int qc1 = static_cast<int>(column(p.dataSet(), u"BILLCODE").indexOf("QC1"));
    // NOMONEY is what is still open: for QC1, 50 billed minus 20 received is 30.
    EXPECT_EQ(p.dataSet().row(qc1)[u"NOMONEY"].toDecimal(), Decimal::fromInt(30));
    EXPECT_EQ(p.dataSet().row(qc1)[u"YSMONEY"].toDecimal(), Decimal::fromInt(50));
    EXPECT_EQ(p.grid->columnFormat(p.grid->columnIndex(u"NOMONEY")), GridFormat::Money);
    // Widening the range to February brings in XS5.
    p.dtpBegin->setDate(QDate(2024, 2, 1));
    p.btnQuery->click();
    EXPECT_EQ(sorted(column(p.dataSet(), u"BILLCODE")), (QStringList{"QC1", "XS1", "XS5", "XT1"}));
}

// The sales list's own BILLMAN caption is used for XS, while JH falls back to its default title.
// Titles are read in column order, with hidden columns skipped.
TEST_F(PickerBills, ColumnsCarryTheCaptionsOfTheBillListsNotTheirFieldNames)
{
    t.dm.captions().add({"BUSBILL", "BILLMAN", "业务员", "SXCH"}); // the user's own caption in the sales list
    struct Case {
        const char* kind;
        QStringList titles;
    };
    const Case cases[] = {
        {"XS",
         {"单据编号", "单据日期", "业务员", "客户编码", "客户名称", "单据金额", "优惠金额", "应收金额", "已收金额",
          "未收金额"}},
        {"JH",
         {"单据编号", "单据日期", "经手人", "供应商编码", "供应商名称", "单据金额", "优惠金额", "应付金额",
          "已付金额", "未付金额"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TfrmSelectBill p(t.dm);
        p.FCusCode = "K1";
        p.prepare(QString::fromUtf8(c.kind));
        QStringList titles;
        for (int i = 0; i < p.grid->columnCount(); ++i)
            if (p.grid->isColumnVisible(i))
                titles << p.grid->columnTitle(i);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(p.grid->columnFormat(p.grid->columnIndex(u"YSMONEY")), GridFormat::Money);
        EXPECT_FALSE(p.dataSet().isEmpty());
    }
}

TEST_F(PickerBills, ChoosingGivesTheSelectedBillsOrTheCurrentOne)
{
    TfrmSelectBill p(t.dm);
    p.FCusCode = "K1";
    ui.queueModal([](QDialog& d) {
        auto& p = static_cast<TfrmSelectBill&>(d);
        p.grid->setCurrentRow(1);
        p.btnSelect->click();
        return true;
    });
    ASSERT_TRUE(p.ShowMe("XS"));
    ASSERT_EQ(p.chosenBills().size(), 1u);
    // A current row with nothing selected gives just that bill.
    EXPECT_EQ(p.chosenBills()[0].billCode, p.dataSet().row(1)[u"BILLCODE"].toString());

    TfrmSelectBill q(t.dm);
    q.FCusCode = "K1";
    ui.queueModal([](QDialog& d) {
        auto& q = static_cast<TfrmSelectBill&>(d);
        q.grid->setSelectedRows({0, 2});
        emit q.grid->rowDoubleClicked(0);
        return true;
    });
    ASSERT_TRUE(q.ShowMe("XS"));
    const auto bills = q.chosenBills();
    ASSERT_EQ(bills.size(), 2u);
    // Bills come back in selectedRows order.
    EXPECT_EQ(bills[0].billCode, q.dataSet().row(q.grid->selectedRows()[0])[u"BILLCODE"].toString());
    EXPECT_EQ(bills[1].billCode, q.dataSet().row(q.grid->selectedRows()[1])[u"BILLCODE"].toString());
}

TEST_F(PickerBills, RecentPricesOpenOnThisMonthAndNeedGoodsAndPartner)
{
    TfrmQueryPrice p(t.dm);
    EXPECT_EQ(p.windowTitle(), "近期价格比较");
    EXPECT_EQ(p.dtpBegin->date(), QDate(2024, 3, 1));
    EXPECT_EQ(p.dtpEnd->date(), QDate(2024, 3, 31));

    // Without goods and partner there is nothing to list or choose.
    TfrmQueryPrice empty(t.dm);
    ui.queueModal([](QDialog& d) {
        static_cast<TfrmQueryPrice&>(d).selectClicked();
        return false;
    });
    // Without goods and partner, select reports that there is no data, and ShowMe returns an empty
    // price.
    EXPECT_EQ(empty.ShowMe(), "");
    ui.expectInfo("没有数据可选择。");
}

TEST_F(PickerBills, RecentPricesOfOneGoodsAndPartnerWithTheirOwnDates)
{
    // Price lines: XS1 and XS5 belong to K1 for G'1. XS2 is other goods, XS4 another partner, and
    // XT1 a return.
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPPRICE) VALUES ('XS1', 'G''1', 3.5)");
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPPRICE) VALUES ('XS5', 'G''1', 2.5)");
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPPRICE) VALUES ('XS2', 'G2', 1)");
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPPRICE) VALUES ('XS4', 'G''1', 9)");
    t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPPRICE) VALUES ('XT1', 'G''1', 8)");
    t.dm.captions().add({"BUSBILL", "BILLMAN", "业务员", "SXCH"});
    // A caption under a purchase list's key must not reach the sales price list.
    t.dm.captions().add({"BUSBILL", "BILLMAN", "采购员", "CKJH"}); // another list's

    TfrmQueryPrice p(t.dm);
    p.setFilter("XS", "G'1", "K1");
    ui.queueModal([](QDialog& d) {
        auto& p = static_cast<TfrmQueryPrice&>(d);
        expectReadableHeader(*p.grid, {});
        EXPECT_EQ(shownTitles(*p.grid), (QStringList{"单据编号", "单据日期", "业务员", "单价"}));
        // By default only the March bill XS1 is listed.
        EXPECT_EQ(column(p.fdQueryPrice(), u"BILLCODE"), (QStringList{"XS1"})); // this month first
        p.dtpBegin->setDate(QDate(2024, 2, 1));
        p.btnQuery->click();
        // Newest first, so the second row is February's XS5 at 2.5, which ShowMe returns as text.
        EXPECT_EQ(column(p.fdQueryPrice(), u"BILLCODE"), (QStringList{"XS1", "XS5"})); // newest first
        p.grid->setCurrentRow(1);
        p.btnSelect->click();
        EXPECT_FALSE(p.fdQueryPrice().isOpen());
        return true;
    });
    EXPECT_EQ(p.ShowMe(), "2.5");

    struct Case {
        const char* goods;
        const char* partner;
        QStringList bills;
    };
    // Values carrying quotes must match only as literal text. The partner and goods strings built
    // around quotes therefore list nothing.
    const Case cases[] = {{"G'1", "K'2", {"XS4"}}, {"G'1", "' OR ''='", {}}, {"G' OR 'x'='x", "K1", {}}};
    for (const Case& c : cases) {
        TfrmQueryPrice q(t.dm);
        q.setFilter("XS", QString::fromUtf8(c.goods), QString::fromUtf8(c.partner));
        ui.queueModal([&](QDialog& d) {
            EXPECT_EQ(column(static_cast<TfrmQueryPrice&>(d).fdQueryPrice(), u"BILLCODE"), c.bills) << c.partner;
            return false;
        });
        EXPECT_EQ(q.ShowMe(), "");
    }
    ui.expectNothingMore();
}

// ------------------------------------------------------------------ lines of earlier bills

class PickerBillLines : public ::testing::Test {
protected:
    PickerBillLines()
    {
        // The same fixed today as for open bills, so the default range is March.
        t.dm.today = [] { return QDate(2024, 3, 15); };
        t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH, CUSCODE, CUSNAME, MONEYTYPE) VALUES "
               "('JH1', 'JH', '2024-03-02', TRUE, 'K1', '供应商', '现金')");
        t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH) VALUES ('JH2', 'JH', '2024-03-20', FALSE)");
        t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH) VALUES ('JH3', 'JH', '2024-02-20', TRUE)");
        t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH) VALUES ('XS1', 'XS', '2024-03-20', TRUE)");
        t.exec("INSERT INTO RKBILL (BILLCODE, BILLTYPE, DDATE, ISSH, INOUTTYPE) VALUES "
               "('RK1', 'RK', '2024-03-05', TRUE, '其它入库')");
        t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SPINPRICE) "
               "VALUES ('JH1', 'G1', '可乐', 2, 3, 90, 2.7, 5.4, 2.5)");
        t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SPINPRICE) "
               "VALUES ('JH1', 'G2', '雪碧', 1, 4, 100, 4, 4, 3)");
        t.exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES ('JH2', 'G3', '橙汁', 7, 1)");
        t.exec("INSERT INTO RKBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, SPMONEY) "
               "VALUES ('RK1', 'G4', '饼干', 3, 2, 6)");
    }
    ScriptedHost ui;
    TestDataModule t;
};

// JH and XS read BUSBILL with 19 columns, and RK and CK read RKBILL with 14. Columns are named by
// their titles, and each kind has a column the other source lacks. Unconfirmed JH2 is listed, and
// CK has no bills.
TEST_F(PickerBillLines, ListsBillsOfTheKindInTheMonthWithTitledColumns)
{
    struct Case {
        const char* kind;
        QStringList codes;
        int columns;
        const char* onlyTitle;
        const char* missingTitle;
    };
    const Case cases[] = {{"JH", {"JH1", "JH2"}, 19, "结算方式", "出入库类型"},
                          {"XS", {"XS1"}, 19, "应结算金额", "出入库类型"},
                          {"RK", {"RK1"}, 14, "出入库类型", "优惠金额"},
                          {"CK", {}, 14, "出入库类型", "送货方式"}};
    for (const Case& c : cases) {
        TfrmSelectDBill p(t.dm);
        EXPECT_EQ(p.windowTitle(), "单据选择");
        p.FstrBillType = QString::fromUtf8(c.kind);
        p.prepare();
        EXPECT_EQ(p.dtpBegin->date(), QDate(2024, 3, 1));
        EXPECT_EQ(p.dtpEnd->date(), QDate(2024, 3, 31));
        EXPECT_TRUE(p.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(sorted(column(p.bills(), u"单据编号")), c.codes) << c.kind;
        EXPECT_EQ(p.grdBill->columnCount(), c.columns) << c.kind;
        EXPECT_GE(p.grdBill->columnIndex(QString::fromUtf8(c.onlyTitle)), 0) << c.kind;
        EXPECT_LT(p.grdBill->columnIndex(QString::fromUtf8(c.missingTitle)), 0) << c.kind;
    }
    TfrmSelectDBill p(t.dm);
    p.FstrBillType = "JH";
    p.prepare();
    // Widening to February adds JH3.
    p.dtpBegin->setDate(QDate(2024, 2, 1));
    p.btnQuery->click();
    EXPECT_EQ(sorted(column(p.bills(), u"单据编号")), (QStringList{"JH1", "JH2", "JH3"}));
}

TEST_F(PickerBillLines, HeadersShowTheCaptionsOfTheKindsList)
{
    // Captions for the JH and XS lists are keyed apart, so each kind must show only its own. RK
    // has none and keeps the default title.
    t.dm.captions().add({"BUSBILL", "BILLCODE", "进货单号", "CKJH"});
    t.dm.captions().add({"BUSBILL", "BILLCODE", "销售单号", "SXCH"}); // another list's
    t.dm.captions().add({"ZLSPINFO", "SPCODE", "货号", ""});
    struct Case {
        const char* kind;
        const char* billTitle;
    };
    for (const Case& c : {Case{"JH", "进货单号"}, Case{"XS", "销售单号"}, Case{"RK", "单据编号"}}) {
        SCOPED_TRACE(c.kind);
        TfrmSelectDBill p(t.dm);
        p.FstrBillType = QString::fromUtf8(c.kind);
        ui.queueModal([&](QDialog& d) {
            auto& p = static_cast<TfrmSelectDBill&>(d);
            expectReadableHeader(*p.grdBill, {});
            // The line grid may not show SPINPRICE under any title.
            expectReadableHeader(*p.grdLine, {"SPINPRICE"});
            EXPECT_EQ(shownTitles(*p.grdBill).value(0), QString::fromUtf8(c.billTitle));
            EXPECT_EQ(shownTitles(*p.grdLine).value(0), "货号");
            // The rows keep the names the bill screens read them by.
            EXPECT_FALSE(column(p.bills(), u"单据编号").isEmpty());
            return false;
        });
        EXPECT_FALSE(p.ShowMe());
    }
}

// The lines follow the current bill. OK with no line selected warns. Double-clicking a bill
// accepts with the selected lines, and each chosen line carries its bill, code, quantity and
// prices.
TEST_F(PickerBillLines, LinesFollowTheCurrentBillAndChosenOnesComeBack)
{
    TfrmSelectDBill p(t.dm);
    p.FstrBillType = "JH";
    ui.queueModal([](QDialog& d) {
        auto& p = static_cast<TfrmSelectDBill&>(d);
        const int jh2 = static_cast<int>(column(p.bills(), u"单据编号").indexOf("JH2"));
        p.grdBill->setCurrentRow(jh2);
        EXPECT_EQ(column(p.lines(), u"商品编码"), (QStringList{"G3"}));
        // Only JH1 and JH2 are listed, so 1 - jh2 is the row of JH1.
        p.grdBill->setCurrentRow(1 - jh2);
        EXPECT_EQ(sorted(column(p.lines(), u"商品编码")), (QStringList{"G1", "G2"}));
        EXPECT_FALSE(p.grdLine->isColumnVisible(p.grdLine->columnIndex(u"SPINPRICE")));
        p.btnOk->click(); // nothing selected yet
        p.btnSelectAll->click();
        EXPECT_EQ(p.grdLine->selectedRows().size(), 2u);
        p.btnClearAll->click();
        EXPECT_TRUE(p.grdLine->selectedRows().empty());
        p.grdLine->setSelectedRows({static_cast<int>(column(p.lines(), u"商品编码").indexOf("G1"))});
        emit p.grdBill->rowDoubleClicked(1 - jh2);
        return true;
    });
    ASSERT_TRUE(p.ShowMe());
    // The warning comes from the OK click made before anything was selected.
    ui.expectWarning("请选择商品明细。");
    const auto lines = p.chosenLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].billCode, "JH1");
    EXPECT_EQ(lines[0].code, "G1");
    EXPECT_EQ(lines[0].qty, Decimal::fromInt(2));
    EXPECT_EQ(lines[0].jkPrice, Decimal::parse(u"2.7"));
    EXPECT_EQ(lines[0].inPrice, Decimal::parse(u"2.5"));

    TfrmSelectDBill rk(t.dm);
    rk.FstrBillType = "RK";
    rk.prepare();
    rk.selectAll();
    rk.okClicked();
    ASSERT_EQ(rk.chosenLines().size(), 1u);
    // RKBILL_2 rows have no JK, so jk is empty. SPINPRICE was not given, and the in-price reads 0.
    EXPECT_FALSE(rk.chosenLines()[0].jk.has_value());
    EXPECT_EQ(rk.chosenLines()[0].inPrice, Decimal::fromInt(0));
    EXPECT_EQ(rk.chosenLines()[0].money, Decimal::fromInt(6));

    TfrmSelectDBill none(t.dm);
    none.FstrBillType = "TH";
    none.prepare();
    none.okClicked();
    // TH has no bills, so OK warns and nothing is chosen.
    ui.expectWarning("没有单据信息。");
    EXPECT_FALSE(none.FIsSelect);
}

} // namespace
