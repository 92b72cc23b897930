// The list grid over real account-set data: what the cells and the totals
// show, sorting, selection, the saved column layout and the data module's
// grid services.

#include "framework/DataGrid.h"
#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/IniFile.h"
#include "framework/DmScreens.h"
#include "framework/GridLayout.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QApplication>
#include <QBrush>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Builds expected values as exact Decimals from text, so values like 0.1 and 12.3456 carry no
// binary rounding.
Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// A left click as the user makes it: press and release at one point.
void click(QWidget* target, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The global position is worked out from the target, so the press and release agree with the
    // local point.
    const QPointF global = target->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    // sendEvent delivers the event at once, so the grid's state has changed by the time click
    // returns.
    QApplication::sendEvent(target, &press);
    // After the release no button is held, hence NoButton for the buttons state.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(target, &release);
}

// Mirrors the order of a real double click: a full click, then a double-click event and a second
// release. The first click has already made the row current.
void doubleClick(QWidget* target, QPoint pos)
{
    click(target, pos);
    const QPointF global = target->mapToGlobal(pos);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Clicks the middle of the header section. sectionViewportPosition takes a logical column and
// gives its current place, so this works after columns have been moved.
void clickTitle(TDataGrid& grid, int column)
{
    QHeaderView* h = grid.header();
    click(h->viewport(), QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}

// viewRow is a row as shown after sorting, not a data-set row; the click goes to the centre of its
// first cell.
void clickRow(TDataGrid& grid, int viewRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect cell = grid.view()->visualRect(grid.model()->index(viewRow, 0));
    click(grid.view()->viewport(), cell.center(), modifiers);
}

class GridTest : public ::testing::Test {
protected:
    // Display formats are read from the shared appContext and tests change them, so each test
    // starts from these: prices with three decimals, counts whole, money with two decimals.
    GridTest()
    {
        AppContext& app = appContext();
        app.settings.priceSet = QStringLiteral("0.000");
        app.settings.countSet = QStringLiteral("0.");
        app.settings.moneySet = QStringLiteral("0.00");
    }

    // Reopening the shared DataSet with new SQL; a grid already bound to it sees the change only
    // after refresh.
    void open(const QString& sql)
    {
        data.setSql(sql);
        data.open(t.db());
    }

    // ISSH defaults to confirmed. Passing fb::Value() for any argument stores NULL.
    void addBill(const QString& code, const fb::Value& date, const fb::Value& money, const fb::Value& note,
                 const fb::Value& issh = true)
    {
        t.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, BILLMONEY, BILLNOTE, ISSH) "
                              "VALUES (:c, 'XS', :d, :m, :n, :s)"),
               {{"c", code}, {"d", date}, {"m", money}, {"n", note}, {"s", issh}});
    }

    // SPNAME is made from the code (商品 plus the code), so each line has a name without an extra
    // argument.
    void addLine(const QString& bill, const QString& sp, const fb::Value& price, const fb::Value& qty,
                 const fb::Value& money, const fb::Value& sh = 1)
    {
        t.exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPPRICE, SPQTY, SPMONEY, SH) "
                              "VALUES (:b, :s, :n, :p, :q, :m, :h)"),
               {{"b", bill},
                {"s", sp},
                {"n", QStringLiteral("商品") + sp},
                {"p", price},
                {"q", qty},
                {"m", money},
                {"h", sh}});
    }

    // Every goods row gets the same SPNOTE, 备注, which the width tests measure.
    void addGoods(const QString& code, const QString& name, const fb::Value& price)
    {
        t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPINPRICE, SPNOTE) VALUES (:c, :n, :p, '备注')"),
               {{"c", code}, {"n", name}, {"p", price}});
    }

    // Five bills whose money, date and note sort differently from their codes.
    void fiveBills()
    {
        // Ordered by code, data-set rows 0 to 4 are bills A to E. Money runs 10, 9.5, -1, NULL,
        // 100, so money order (D C B A E) differs from code order.
        addBill("A", QDate(2024, 1, 10), dec("10"), "b");
        addBill("B", QDate(2023, 12, 31), dec("9.5"), "a");
        addBill("C", QDate(2024, 2, 1), dec("-1"), fb::Value());
        addBill("D", fb::Value(), fb::Value(), "B");
        addBill("E", QDate(2024, 1, 9), dec("100"), "ab");
        open(QStringLiteral("SELECT BILLCODE, DDATE, BILLMONEY, BILLNOTE FROM BUSBILL ORDER BY BILLCODE"));
    }

    // rowAt turns a view row into a data-set row, which cellText expects; the result is the codes
    // top to bottom as shown.
    QStringList codesInViewOrder(const TDataGrid& grid, int codeColumn = 0) const
    {
        QStringList out;
        for (int v = 0; v < grid.rowCount(); ++v)
            out << grid.cellText(grid.rowAt(v), codeColumn);
        return out;
    }

    // columnsInVisualOrder gives logical indexes left to right, so hidden or moved columns show up
    // here by their titles.
    QStringList titlesInVisualOrder(const TDataGrid& grid) const
    {
        QStringList out;
        for (int index : grid.columnsInVisualOrder())
            out << grid.columnTitle(index);
        return out;
    }

    // ui takes the messages the grid raises, t is a new database per test, and data is the one
    // DataSet that open reuses.
    ScriptedHost ui;
    TestDataModule t;
    DataSet data;
};

// ------------------------------------------------------------------ cells

using DataGridCells = GridTest;

TEST_F(DataGridCells, ShowEachKindInTheDisplayFormatOfItsColumn)
{
    addBill("XS.1", QDate(2024, 3, 5), dec("37.5"), fb::Value());
    addLine("XS.1", "S1", dec("12.5"), dec("3"), dec("37.5"), 7);
    // SPSTATE FALSE, SPLOW 2 and SPHI 10.5 give a false boolean, a whole number and a fraction
    // that the count format must round.
    t.exec("INSERT INTO ZLSPINFO (SPCODE, SPLOW, SPHI, SPSTATE) VALUES ('S1', 2, 10.5, FALSE)");
    open(QStringLiteral("SELECT b.BILLCODE, b.DDATE, b.ISSH, s.SPSTATE, l.SPPRICE, l.SPQTY, l.SPMONEY, l.SH, "
                        "b.BILLNOTE, s.SPLOW, s.SPHI FROM BUSBILL b JOIN BUSBILL_2 l ON l.BILLCODE = b.BILLCODE "
                        "JOIN ZLSPINFO s ON s.SPCODE = l.SPCODE"));
    TDataGrid grid;
    grid.setDataSet(&data);
    ASSERT_EQ(grid.rowCount(), 1);

    // Each field is read under two count formats. Only quantities and plain numbers follow
    // CountSet; prices, money and whole-number columns keep their own format.
    struct Case {
        const char* field;
        const char* countDot; // CountSet "0."
        const char* countTwo; // CountSet "0.00"
        bool right;
    };
    const Case cases[] = {
        {"BILLCODE", "XS.1", "XS.1", false},
        {"DDATE", "2024-03-05", "2024-03-05", false},
        {"ISSH", "是", "是", false},
        {"SPSTATE", "否", "否", false},
        {"SPPRICE", "12.500", "12.500", true}, // PriceSet "0.000"
        {"SPQTY", "3", "3.00", true},
        {"SPMONEY", "37.50", "37.50", true}, // MoneySet "0.00"
        {"SH", "7", "7", true},              // whole numbers stay whole
        {"BILLNOTE", "", "", false},         // NULL
        {"SPLOW", "2", "2.00", true},
        {"SPHI", "11", "10.50", true}, // "0." rounds 10.5 half away from zero
    };
    // countSet changes between reads with no refresh, so cellText uses the setting in force when
    // it is called.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const int column = grid.columnIndex(QString::fromLatin1(c.field));
        ASSERT_GE(column, 0);
        EXPECT_EQ(grid.columnTitle(column), QString::fromLatin1(c.field));
        appContext().settings.countSet = QStringLiteral("0.");
        EXPECT_EQ(grid.cellText(0, column), QString::fromUtf8(c.countDot));
        appContext().settings.countSet = QStringLiteral("0.00");
        EXPECT_EQ(grid.cellText(0, column), QString::fromUtf8(c.countTwo));
        // Numbers are right-aligned; text, dates, booleans and NULL text are left-aligned.
        const auto align =
            grid.model()->data(grid.model()->index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(bool(align & Qt::AlignRight), c.right);
    }

    // a screen may name the format itself
    struct Explicit {
        const char* field;
        GridFormat format;
        const char* text;
    };
    // The format set here wins over the field's type. CountSet is still "0.00" from the last loop
    // pass, so SPPRICE 12.5 as Count shows "12.50", and SH 7 as Money shows "7.00".
    const Explicit explicitCases[] = {
        {"SPMONEY", GridFormat::Plain, "37.5"},
        {"SH", GridFormat::Money, "7.00"},
        {"SPQTY", GridFormat::Price, "3.000"},
        {"SPPRICE", GridFormat::Count, "12.50"},
    };
    for (const Explicit& c : explicitCases) {
        SCOPED_TRACE(c.field);
        const int column = grid.columnIndex(QString::fromLatin1(c.field));
        grid.setColumnFormat(column, c.format);
        EXPECT_EQ(grid.cellText(0, column), QString::fromLatin1(c.text));
    }
}

TEST_F(DataGridCells, ExplicitColumnsShowOnlyThemselvesWithTheirTitlesAndWidths)
{
    addGoods("S1", "铅笔", dec("1.25"));
    open(QStringLiteral("SELECT * FROM ZLSPINFO"));
    TDataGrid grid;
    grid.setDataSet(&data);
    // Without explicit columns the grid shows every field of the data set, titled by field name.
    EXPECT_EQ(grid.columnCount(), data.columns()->count());
    EXPECT_EQ(grid.columnTitle(0), QStringLiteral("SPCODE"));

    // Adding columns lists only these. Fields match regardless of case (SpName finds SPNAME),
    // width defaults to 100, and an unknown field gives an empty column.
    grid.addColumn("SpName", "商品名称", 150);
    grid.addColumn("SpInPrice", "进价", 80);
    grid.addColumn("NoSuchField", "无此列");
    ASSERT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(titlesInVisualOrder(grid), (QStringList{"商品名称", "进价", "无此列"}));
    EXPECT_EQ(grid.columnWidth(0), 150);
    EXPECT_EQ(grid.columnWidth(1), 80);
    EXPECT_EQ(grid.columnWidth(2), 100);
    EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("铅笔"));
    // SPINPRICE 1.25 is shown in the price format.
    EXPECT_EQ(grid.cellText(0, 1), QStringLiteral("1.250"));
    EXPECT_EQ(grid.cellText(0, 2), QString());

    // Removing the explicit columns goes back to one column per field.
    grid.clearColumns();
    EXPECT_EQ(grid.columnCount(), data.columns()->count());
}

TEST_F(DataGridCells, RefreshKeepsColumnSettingsByFieldNameAndStartsOnTheFirstRow)
{
    addGoods("S1", "铅笔", dec("1"));
    addGoods("S2", "橡皮", dec("2"));
    open(QStringLiteral("SELECT SPCODE, SPNAME, SPINPRICE FROM ZLSPINFO ORDER BY SPCODE"));
    TDataGrid grid;
    std::vector<int> currents;
    // Every change of current row is recorded, so the checks below can count how many signals a
    // refresh sends.
    QObject::connect(&grid, &TDataGrid::currentRowChanged, [&](int row) { currents.push_back(row); });
    grid.setDataSet(&data);
    EXPECT_EQ(grid.currentRow(), 0);

    const int name = grid.columnIndex(u"SPNAME");
    const int price = grid.columnIndex(u"SPINPRICE");
    grid.setColumnTitle(name, "名称");
    grid.setColumnWidth(name, 210);
    grid.setColumnWidth(price, 130);
    grid.setColumnVisible(price, false);
    // moveColumn takes visual positions, so the name column's current position is looked up first.
    grid.moveColumn(grid.visualIndex(name), 0);
    grid.setCurrentRow(1);
    grid.sortByColumn(grid.columnIndex(u"SPCODE"), Qt::DescendingOrder);
    ASSERT_EQ(grid.sortColumn(), grid.columnIndex(u"SPCODE"));

    // the next page: another query over other columns, then the same again
    data.setSql(QStringLiteral("SELECT SPNAME, SPCODE, SPINPRICE FROM ZLSPINFO WHERE SPCODE = 'S2'"));
    data.open(t.db());
    currents.clear();
    grid.refresh();
    // One signal, row 0: the refresh goes back to the first row even though row 1 was current, and
    // it drops the sort.
    EXPECT_EQ(currents, std::vector<int>{0});
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.sortColumn(), -1);
    EXPECT_EQ(titlesInVisualOrder(grid), (QStringList{"名称", "SPCODE", "SPINPRICE"}));
    EXPECT_EQ(grid.columnWidth(grid.columnIndex(u"SPNAME")), 210);
    EXPECT_FALSE(grid.isColumnVisible(grid.columnIndex(u"SPINPRICE")));
    grid.setColumnVisible(grid.columnIndex(u"SPINPRICE"), true);
    // A hidden column keeps its width for when it is shown again.
    EXPECT_EQ(grid.columnWidth(grid.columnIndex(u"SPINPRICE")), 130);

    data.close();
    currents.clear();
    grid.refresh();
    // A closed data set leaves no current row (-1) and no rows, but its three columns stay.
    EXPECT_EQ(currents, std::vector<int>{-1});
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.columnCount(), 3);
}

TEST_F(DataGridCells, TellTheEmptyGridApart)
{
    open(QStringLiteral("SELECT SPCODE, SPNAME FROM ZLSPINFO"));
    TDataGrid grid;
    grid.setDataSet(&data);
    // The empty text is a label inside the viewport; it is looked up there and nowhere else.
    const QLabel* label = grid.view()->viewport()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("暂无数据显示"));
    EXPECT_TRUE(grid.isEmptyTextShown());

    addGoods("S1", "铅笔", dec("1"));
    // Only reopening is not enough; the label goes away after refresh.
    data.open(t.db());
    grid.refresh();
    EXPECT_FALSE(grid.isEmptyTextShown());

    data.close();
    grid.refresh();
    EXPECT_TRUE(grid.isEmptyTextShown());
}

TEST_F(DataGridCells, UnconfirmedBillsAreRedOnlyWhereAsked)
{
    addBill("A", QDate(2024, 1, 1), dec("1"), "", true);
    addBill("B", QDate(2024, 1, 1), dec("1"), "", false);
    addBill("C", QDate(2024, 1, 1), dec("1"), "", fb::Value());
    open(QStringLiteral("SELECT BILLCODE, ISSH FROM BUSBILL ORDER BY BILLCODE"));
    TDataGrid grid;
    grid.setDataSet(&data);
    auto red = [&](const TDataGrid& g, int row) {
        // The data-set row is mapped to its view row before the foreground is read. An invalid
        // value means no colour was set.
        const QVariant v = g.model()->data(g.model()->index(g.viewRowOf(row), 0), Qt::ForegroundRole);
        return v.isValid() && v.value<QBrush>().color() == QColor(Qt::red);
    };
    struct Case {
        const char* code;
        bool redWhenMarked;
    };
    // ISSH true is never red. Once marking is on, false and NULL are both red.
    const Case cases[] = {{"A", false}, {"B", true}, {"C", true}}; // NULL: never confirmed
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(cases[row].code);
        ASSERT_EQ(grid.cellText(row, 0), QString::fromLatin1(cases[row].code));
        // Marking is off by default, so no row is red before it is switched on.
        EXPECT_FALSE(red(grid, row));
        grid.setMarkUnconfirmed(true);
        EXPECT_EQ(red(grid, row), cases[row].redWhenMarked);
        grid.setMarkUnconfirmed(false);
    }

    // lists without ISSH have nothing to mark
    addGoods("S1", "铅笔", dec("1"));
    // A separate grid over a query without ISSH: switching marking on must not colour its rows.
    DataSet goods(QStringLiteral("SELECT SPCODE FROM ZLSPINFO"));
    goods.open(t.db());
    TDataGrid other;
    other.setDataSet(&goods);
    other.setMarkUnconfirmed(true);
    EXPECT_FALSE(red(other, 0));
}

TEST_F(DataGridCells, FontSizeOfTheSettingsSizesGridFooterAndRows)
{
    for (int size : {14, 9}) {
        SCOPED_TRACE(size);
        appContext().settings.fontSize = size;
        // A new grid takes fontSize when it is built, for the cells and the footer, and its rows
        // and footer are taller than one line of that font.
        TDataGrid grid;
        EXPECT_EQ(grid.view()->font().pointSize(), size);
        EXPECT_EQ(grid.footer()->font().pointSize(), size);
        const int textHeight = QFontMetrics(grid.view()->font()).height();
        EXPECT_GT(grid.view()->verticalHeader()->defaultSectionSize(), textHeight);
        EXPECT_GT(grid.footer()->height(), textHeight);
    }
    TDataGrid grid;
    appContext().settings.fontSize = 20;
    // A grid that already exists keeps its old size until applyFontSize is called.
    grid.applyFontSize();
    EXPECT_EQ(grid.view()->font().pointSize(), 20);
    EXPECT_EQ(grid.footer()->font().pointSize(), 20);
}

TEST_F(DataGridCells, AutoFitMakesEachColumnItsWidestTextPlusTwenty)
{
    addGoods("S1", "一支很长很长很长名字的铅笔", dec("1"));
    addGoods("S2", "笔", dec("123456.5"));
    open(QStringLiteral("SELECT SPCODE, SPNAME, SPINPRICE FROM ZLSPINFO ORDER BY SPCODE"));
    TDataGrid grid;
    grid.setDataSet(&data);
    grid.setColumnTitle(0, "商品编码（很长的标题）");
    grid.setColumnVisible(2, false);
    // Each width is the larger of the title and the widest displayed cell, plus 20. SPINPRICE is
    // measured as "123456.500" because the price format is applied first.
    grid.AutoFitColumns();
    const QFontMetrics cells(grid.view()->font());
    const QFontMetrics titles(grid.header()->font());
    EXPECT_EQ(grid.columnWidth(0), titles.horizontalAdvance("商品编码（很长的标题）") + 20);
    EXPECT_EQ(grid.columnWidth(1), cells.horizontalAdvance("一支很长很长很长名字的铅笔") + 20);
    // A hidden column is fitted too and keeps that width when shown again.
    EXPECT_EQ(grid.columnWidth(2),
              std::max(titles.horizontalAdvance("SPINPRICE"), cells.horizontalAdvance("123456.500")) + 20);
    grid.setColumnVisible(2, true);
    EXPECT_EQ(grid.columnWidth(2),
              std::max(titles.horizontalAdvance("SPINPRICE"), cells.horizontalAdvance("123456.500")) + 20);
}

// ------------------------------------------------------------------- rows

using DataGridRows = GridTest;

TEST_F(DataGridRows, TitleClicksSortByValueAscendingThenDescending)
{
    fiveBills();
    TDataGrid grid;
    // The caption becomes the view's accessible name.
    grid.setCaption("销售出货单");
    grid.resize(600, 300);
    grid.show();
    grid.setDataSet(&data);
    EXPECT_EQ(grid.view()->accessibleName(), QStringLiteral("销售出货单"));
    // Current row is a data-set row (bill B) and must stay on B through every sort.
    grid.setCurrentRow(1); // bill B
    struct Case {
        const char* field;
        QStringList ascending;
    };
    // NULLs sort first and values compare by value: money as numbers, dates by time. Notes put "B"
    // before "a", so text is compared case by case, not case-folded.
    const Case cases[] = {
        {"BILLMONEY", {"D", "C", "B", "A", "E"}}, // NULL, -1, 9.5, 10, 100: not text order
        {"DDATE", {"D", "B", "E", "A", "C"}},
        {"BILLNOTE", {"C", "D", "B", "E", "A"}}, // NULL, "B", "a", "ab", "b"
        {"BILLCODE", {"A", "B", "C", "D", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const int column = grid.columnIndex(QString::fromLatin1(c.field));
        // The first click on a column sorts ascending; the next reverses it; a third returns to
        // ascending.
        clickTitle(grid, column);
        EXPECT_EQ(grid.sortColumn(), column);
        EXPECT_EQ(codesInViewOrder(grid), c.ascending);
        clickTitle(grid, column);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(codesInViewOrder(grid), descending);
        EXPECT_EQ(grid.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        // the cursor stays on bill B, wherever it is now
        EXPECT_EQ(grid.currentRow(), 1);
        EXPECT_EQ(grid.view()->currentIndex().row(), grid.viewRowOf(1));
        clickTitle(grid, column);
        EXPECT_EQ(codesInViewOrder(grid), c.ascending);
    }
    // Column -1 removes the sort and restores data-set order.
    grid.sortByColumn(-1, Qt::AscendingOrder);
    EXPECT_EQ(codesInViewOrder(grid), (QStringList{"A", "B", "C", "D", "E"}));
}

TEST_F(DataGridRows, ClicksSelectAndReportDataSetRows)
{
    fiveBills();
    TDataGrid grid;
    grid.resize(600, 300);
    grid.show();
    grid.setDataSet(&data);
    std::vector<int> currents;
    std::vector<int> opened;
    QObject::connect(&grid, &TDataGrid::currentRowChanged, [&](int row) { currents.push_back(row); });
    QObject::connect(&grid, &TDataGrid::rowDoubleClicked, [&](int row) { opened.push_back(row); });
    // Now view rows 0 to 4 hold data-set rows 4, 0, 1, 2, 3.
    grid.sortByColumn(grid.columnIndex(u"BILLMONEY"), Qt::DescendingOrder); // E A B C D
    ASSERT_EQ(codesInViewOrder(grid), (QStringList{"E", "A", "B", "C", "D"}));

    // one row at a time by default: a second Ctrl-click replaces the first
    clickRow(grid, 3, Qt::ControlModifier);
    clickRow(grid, 0, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedRows(), std::vector<int>{4});
    EXPECT_EQ(currents, (std::vector<int>{2, 4}));
    // View row 1 is bill A, so the double click reports data-set row 0.
    doubleClick(grid.view()->viewport(), grid.view()->visualRect(grid.model()->index(1, 0)).center());
    EXPECT_EQ(opened, std::vector<int>{0});

    // pickers: several rows, reported in the order the list shows them
    grid.setMultiSelect(true);
    grid.setSelectedRows({});
    clickRow(grid, 3, Qt::ControlModifier);
    clickRow(grid, 0, Qt::ControlModifier);
    clickRow(grid, 2, Qt::ControlModifier);
    // Ctrl-clicks on views 3, 0 and 2 select C, E and B. They are reported in list order, E B C,
    // so 4, 1, 2. Clicking B again deselects it.
    EXPECT_EQ(grid.selectedRows(), (std::vector<int>{4, 1, 2}));
    clickRow(grid, 2, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedRows(), (std::vector<int>{4, 2}));
    // The order given doesn't matter. A is above D in the list, so the result is 0, 3.
    grid.setSelectedRows({3, 0});
    EXPECT_EQ(grid.selectedRows(), (std::vector<int>{0, 3}));
    grid.setCurrentRow(1);
    // Moving the current row doesn't change a multiple selection.
    EXPECT_EQ(grid.selectedRows(), (std::vector<int>{0, 3}));
}

// The boxes in front of the rows tick and untick one row each, plain clicks,
// and always show what is selected, however it was selected.
TEST_F(DataGridRows, TheCheckColumnTicksRowsOneByOneWithoutCtrl)
{
    fiveBills();
    TDataGrid grid;
    grid.resize(600, 300);
    grid.show();
    grid.setDataSet(&data);
    // The boxes live in the vertical header, which stays hidden until a check column is allowed.
    QHeaderView* boxes = grid.view()->verticalHeader();
    // Asking for the boxes while only one row can be selected is ignored.
    grid.setCheckColumn(true); // not without multi-selection
    EXPECT_FALSE(grid.hasCheckColumn());
    EXPECT_TRUE(boxes->isHidden());

    grid.setMultiSelect(true);
    grid.setCheckColumn(true);
    EXPECT_TRUE(grid.hasCheckColumn());
    EXPECT_FALSE(boxes->isHidden());
    EXPECT_GT(boxes->width(), 0);
    EXPECT_EQ(boxes->accessibleName(), QStringLiteral("选择"));
    grid.sortByColumn(grid.columnIndex(u"BILLMONEY"), Qt::DescendingOrder); // E A B C D
    grid.setSelectedRows({});
    const auto clickBox = [&](int viewRow) {
        click(boxes->viewport(),
              QPoint(boxes->width() / 2, boxes->sectionViewportPosition(viewRow) + boxes->sectionSize(viewRow) / 2));
    };
    struct Step {
        int viewRow;
        std::vector<int> selected; // data-set rows, in list order
    };
    // Plain clicks on boxes, with the view E A B C D: C gives {2}; E adds 4; A adds 0; E again
    // removes 4; C again removes 2, leaving {0}.
    const Step steps[] = {{3, {2}}, {0, {4, 2}}, {1, {4, 0, 2}}, {0, {0, 2}}, {3, {0}}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.viewRow);
        clickBox(st.viewRow);
        EXPECT_EQ(grid.selectedRows(), st.selected);
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(grid.isRowChecked(row),
                      std::find(st.selected.begin(), st.selected.end(), row) != st.selected.end());
    }
    // Rows selected by code are ticked too.
    grid.setSelectedRows({1, 3});
    EXPECT_TRUE(grid.isRowChecked(3));
    EXPECT_FALSE(grid.isRowChecked(0));

    // Leaving multiple selection hides the boxes, and toggleRowCheck then does nothing.
    grid.setMultiSelect(false); // the boxes go with multi-selection
    EXPECT_FALSE(grid.hasCheckColumn());
    EXPECT_TRUE(boxes->isHidden());
    grid.toggleRowCheck(0);
    EXPECT_FALSE(grid.isRowChecked(0));
}

TEST_F(DataGridRows, SnapshotHoldsVisibleColumnsInTheUsersOrderAndRowsInListOrder)
{
    addBill("XS.1", QDate(2024, 3, 5), dec("1"), "");
    addLine("XS.1", "S1", dec("2"), dec("1.5"), dec("12.3456"));
    addLine("XS.1", "S2", dec("3"), dec("2"), dec("100"));
    open(QStringLiteral("SELECT SPCODE, SPNAME, SPQTY, SPMONEY, SPNOTE FROM BUSBILL_2 ORDER BY SPCODE"));
    TDataGrid grid;
    grid.setDataSet(&data);
    grid.moveColumn(grid.visualIndex(grid.columnIndex(u"SPMONEY")), 0);
    grid.setColumnVisible(grid.columnIndex(u"SPNAME"), false);
    grid.setColumnTitle(grid.columnIndex(u"SPQTY"), "数量");
    // Sorting by money descending puts S2 (100) above S1 (12.3456).
    grid.sortByColumn(grid.columnIndex(u"SPMONEY"), Qt::DescendingOrder);

    const TableSnapshot s = grid.snapshot("销售出货明细");
    EXPECT_EQ(s.sheetName, QStringLiteral("销售出货明细"));
    // Headers are the visible columns left to right with their current titles; the hidden SPNAME
    // is left out.
    EXPECT_EQ(s.headers, (QStringList{"SPMONEY", "SPCODE", "数量", "SPNOTE"}));
    struct Cell {
        const char* text;
        std::optional<Decimal> number;
    };
    // Text is the displayed cell and number the exact value: 12.3456 shows as "12.35" but stays
    // 12.3456, and SPQTY 1.5 shows "2" under the whole-number count format. Text and NULL cells
    // have no number.
    const std::vector<std::vector<Cell>> expected = {
        {{"100.00", dec("100")}, {"S2", std::nullopt}, {"2", dec("2")}, {"", std::nullopt}},
        {{"12.35", dec("12.3456")}, {"S1", std::nullopt}, {"2", dec("1.5")}, {"", std::nullopt}},
    };
    ASSERT_EQ(s.rows.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(s.rows[r].size(), expected[r].size());
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " cell " << c);
            EXPECT_EQ(s.rows[r][c].text, QString::fromLatin1(expected[r][c].text));
            EXPECT_EQ(s.rows[r][c].number, expected[r][c].number);
        }
    }
}

// ----------------------------------------------------------------- footer

using DataGridFooter = GridTest;

TEST_F(DataGridFooter, SumsTheLoadedPageExactlyInTheColumnsFormat)
{
    addBill("XS.1", QDate(2024, 3, 5), dec("1"), "");
    addLine("XS.1", "S1", dec("0.3333"), dec("1.5"), dec("0.1"), 2);
    addLine("XS.1", "S2", dec("0.3333"), dec("1.5"), dec("0.2"), 3);
    addLine("XS.1", "S3", dec("1000"), dec("1000"), dec("1000"), 1000); // not on the page
    // A window of two rows loads only S1 and S2, so the 1000s on S3 must not reach any total.
    data.setWindow(0, 2);
    open(QStringLiteral("SELECT SPCODE, SPPRICE, SPQTY, SPMONEY, SH FROM BUSBILL_2 ORDER BY SPCODE"));
    TDataGrid grid;
    grid.setDataSet(&data);
    ASSERT_EQ(grid.rowCount(), 2);
    struct Case {
        const char* field;
        const char* text;
        const char* sum;
    };
    // Exact Decimal sums: SPMONEY 0.1 + 0.2 is 0.3, shown as "0.30"; SPQTY 1.5 + 1.5 is 3; SH 2 +
    // 3 is 5. Prices give no total even when one is asked for.
    const Case cases[] = {
        {"SPMONEY", "0.30", "0.3"}, // 0.1 + 0.2, not 0.30000000000000004
        {"SPQTY", "3", "3"},
        {"SPPRICE", "", nullptr}, // prices add up to nothing: no total
        {"SH", "5", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const int column = grid.columnIndex(QString::fromLatin1(c.field));
        // A column shows nothing in the footer until a sum is switched on.
        EXPECT_EQ(grid.footerText(column), QString());
        grid.setColumnFooterSum(column, true);
        EXPECT_EQ(grid.footerText(column), QString::fromLatin1(c.text));
        if (!c.sum) {
            EXPECT_FALSE(grid.footerSum(column).has_value());
            continue;
        }
        ASSERT_TRUE(grid.footerSum(column).has_value());
        EXPECT_EQ(grid.footerSum(column)->toString(), QString::fromLatin1(c.sum));
    }
    EXPECT_EQ(grid.footerText(grid.columnIndex(u"SPCODE")), QString());
}

TEST_F(DataGridFooter, FollowsTheColumnsWidthsOrderAndVisibility)
{
    addBill("XS.1", QDate(2024, 3, 5), dec("1"), "");
    addLine("XS.1", "S1", dec("1"), dec("1.5"), dec("0.1"));
    addLine("XS.1", "S2", dec("1"), dec("1.5"), dec("0.2"));
    open(QStringLiteral("SELECT SPCODE, SPQTY, SPMONEY, SH FROM BUSBILL_2 ORDER BY SPCODE"));
    TDataGrid grid;
    grid.resize(700, 300);
    grid.show();
    grid.setDataSet(&data);
    const int qty = grid.columnIndex(u"SPQTY");
    const int money = grid.columnIndex(u"SPMONEY");
    const int sh = grid.columnIndex(u"SH");
    grid.setColumnFooterSum(qty, true);
    grid.setColumnFooterSum(money, true);
    // One footer text per visible column in visual order; columns without a sum give "".
    EXPECT_EQ(grid.footerTexts(), (QStringList{"", "3", "0.30", ""}));

    // A footer cell lines up when its left edge, mapped into grid coordinates, equals its header
    // section's left edge and the widths are equal.
    auto linedUp = [&](int column) {
        const QRect cell = grid.footerCellRect(column);
        QHeaderView* h = grid.header();
        const QPoint title = h->viewport()->mapTo(&grid, QPoint(h->sectionViewportPosition(column), 0));
        return grid.footer()->mapTo(&grid, cell.topLeft()).x() == title.x() && cell.width() == h->sectionSize(column);
    };
    EXPECT_TRUE(linedUp(money));
    grid.setColumnWidth(qty, 170);
    EXPECT_TRUE(linedUp(money));

    grid.setColumnVisible(qty, false);
    // A hidden column drops out of the footer texts and gets an empty rect.
    EXPECT_EQ(grid.footerTexts(), (QStringList{"", "0.30", ""}));
    EXPECT_TRUE(grid.footerCellRect(qty).isEmpty());
    EXPECT_TRUE(linedUp(money));

    grid.moveColumn(grid.visualIndex(sh), 0);
    // SH is now first and has no sum, so the texts are SH, SPCODE, SPMONEY: "", "", "0.30".
    EXPECT_EQ(grid.footerTexts(), (QStringList{"", "", "0.30"}));
    EXPECT_TRUE(linedUp(money));
    EXPECT_TRUE(linedUp(sh));
}

// ---------------------------------------------------------- saved layouts

class GridLayoutFiles : public GridTest {
protected:
    GridLayoutFiles()
    {
        // Every layout test works on one goods row and four columns: SPCODE, SPNAME, SPINPRICE,
        // SPNOTE.
        addGoods("S1", "铅笔", dec("1"));
        open(QStringLiteral("SELECT SPCODE, SPNAME, SPINPRICE, SPNOTE FROM ZLSPINFO"));
    }

    // Layout files live in the module's folder under GridDB, one per screen name.
    QString file(const QString& name) const { return t.folder.path() + "GridDB/" + name + ".db"; }

    // Layout written by one grid, for a fresh grid to read.
    void store(const QString& name, const std::function<void(TDataGrid&)>& arrange)
    {
        // The grid that writes the layout is thrown away, so a test can only get its layout back
        // through the file.
        TDataGrid grid;
        grid.setDataSet(&data);
        arrange(grid);
        SaveDBGridCol(t.dm, name, grid);
    }

    std::vector<int> widths(const TDataGrid& grid) const
    {
        // Widths in logical order, not visual order.
        std::vector<int> out;
        for (int i = 0; i < grid.columnCount(); ++i)
            out.push_back(grid.columnWidth(i));
        return out;
    }
};

TEST_F(GridLayoutFiles, OrderWidthsAndVisibilityComeBackOnANewGrid)
{
    store("frmZlSp", [](TDataGrid& g) {
        g.moveColumn(g.visualIndex(g.columnIndex(u"SPNOTE")), 0);
        g.setColumnWidth(g.columnIndex(u"SPNAME"), 240);
        g.setColumnWidth(g.columnIndex(u"SPINPRICE"), 130);
        g.setColumnVisible(g.columnIndex(u"SPINPRICE"), false);
    });
    IniFile ini(file("frmZlSp"));
    ASSERT_TRUE(ini.exists());
    ASSERT_TRUE(ini.load());
    // Each field is stored as visual position, width and visible flag. SPNAME is third after
    // SPNOTE moves to the front, giving "2,240,1"; the hidden SPINPRICE gives "3,130,0".
    EXPECT_EQ(ini.value(u"DBGridParams", u"SPNAME"), QStringLiteral("2,240,1"));
    EXPECT_EQ(ini.value(u"DBGridParams", u"SPINPRICE"), QStringLiteral("3,130,0"));

    TDataGrid grid;
    grid.setDataSet(&data);
    GetDBGridCol(t.dm, "frmZlSp", grid);
    EXPECT_EQ(titlesInVisualOrder(grid), (QStringList{"SPNOTE", "SPCODE", "SPNAME", "SPINPRICE"}));
    // Logical order SPCODE, SPNAME, SPINPRICE, SPNOTE. Columns left alone come back at 100.
    EXPECT_EQ(widths(grid), (std::vector<int>{100, 240, 130, 100}));
    EXPECT_TRUE(grid.isColumnVisible(grid.columnIndex(u"SPNAME")));
    EXPECT_FALSE(grid.isColumnVisible(grid.columnIndex(u"SPINPRICE")));
    grid.setColumnVisible(grid.columnIndex(u"SPINPRICE"), true);
    EXPECT_EQ(grid.columnWidth(grid.columnIndex(u"SPINPRICE")), 130);
}

TEST_F(GridLayoutFiles, ColumnsStoredWiderThan800ComeBack100Wide)
{
    struct Case {
        int stored;
        int restored;
    };
    // Anything over 800 comes back as 100; 800 itself and smaller widths come back as stored.
    const Case cases[] = {{900, 100}, {801, 100}, {800, 800}, {60, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store("frmWide", [&](TDataGrid& g) { g.setColumnWidth(1, c.stored); });
        TDataGrid grid;
        grid.setDataSet(&data);
        GetDBGridCol(t.dm, "frmWide", grid);
        EXPECT_EQ(grid.columnWidth(1), c.restored);
    }
}

TEST_F(GridLayoutFiles, WithoutFileOrDataTheColumnsFitTheirContent)
{
    store("frmStored", [](TDataGrid& g) {
        g.setColumnWidth(0, 300);
        g.moveColumn(3, 0);
    });
    // The data is closed before the long-name row is added and then reopened, so the fitting sees
    // that row.
    data.close();
    addGoods("S2", QString(40, QChar(u'长')), dec("123456.5"));
    data.open(t.db());
    struct Case {
        const char* name;
        bool dataOpen;
    };
    // A screen that never saved, with open data; a stored layout while the data is closed; no file
    // and no data.
    const Case cases[] = {{"frmNeverSaved", true}, {"frmStored", false}, {"frmNeverSaved", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dataOpen)
            data.open(t.db());
        else
            data.close();
        TDataGrid grid;
        grid.setDataSet(&data);
        for (int i = 0; i < grid.columnCount(); ++i)
            grid.setColumnWidth(i, 150 + i);
        GetDBGridCol(t.dm, QString::fromLatin1(c.name), grid);
        const QFontMetrics cells(grid.view()->font());
        const QFontMetrics titles(grid.header()->font());
        if (c.dataOpen) {
            // codes and numbers whole; the long name and the empty note as text
            EXPECT_EQ(widths(grid), (std::vector<int>{titles.horizontalAdvance("SPCODE") + 20, TDataGrid::kTextWidth,
                                                      cells.horizontalAdvance("123456.500") + 20,
                                                      std::max(titles.horizontalAdvance("SPNOTE"),
                                                               cells.horizontalAdvance("备注"))
                                                          + 20}));
        } else {
            // no rows to fit: text keeps its width, a code fits its title
            EXPECT_EQ(widths(grid), (std::vector<int>{titles.horizontalAdvance("SPCODE") + 20, 151, 152, 153}));
        }
        EXPECT_EQ(titlesInVisualOrder(grid), (QStringList{"SPCODE", "SPNAME", "SPINPRICE", "SPNOTE"}));
    }
}

TEST_F(GridLayoutFiles, ARestoredLayoutNeverCutsACodeOrANumber)
{
    store("frmNarrow", [](TDataGrid& g) {
        g.setColumnWidth(0, 40);
        g.setColumnWidth(1, 40);
        g.setColumnWidth(2, 40);
    });
    TDataGrid grid;
    grid.setDataSet(&data);
    GetDBGridCol(t.dm, "frmNarrow", grid);
    const QFontMetrics titles(grid.header()->font());
    // A code or number column stored narrower than its title is widened back to the title plus 20.
    EXPECT_EQ(grid.columnWidth(0), titles.horizontalAdvance("SPCODE") + 20);
    EXPECT_EQ(grid.columnWidth(1), 40); // a name may be cut: the user chose so
    EXPECT_EQ(grid.columnWidth(2), titles.horizontalAdvance("SPINPRICE") + 20);
}

TEST_F(GridLayoutFiles, NothingIsSavedWhileTheDataIsClosed)
{
    store("frmOld", [](TDataGrid& g) { g.setColumnWidth(0, 222); });
    // The file's bytes are kept to show later that the closed-data save didn't rewrite it.
    QFile before(file("frmOld"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray content = before.readAll();
    before.close();

    TDataGrid grid;
    grid.setDataSet(&data);
    grid.setColumnWidth(0, 333);
    data.close();
    grid.refresh();
    // Both saves happen with the data closed: the old file must be unchanged and the new one never
    // created.
    SaveDBGridCol(t.dm, "frmOld", grid);
    SaveDBGridCol(t.dm, "frmNew", grid);
    EXPECT_FALSE(QFile::exists(file("frmNew")));
    QFile after(file("frmOld"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), content);
}

TEST_F(GridLayoutFiles, ColumnsTheFileDoesNotKnowKeepTheirPlace)
{
    // a layout stored before the screen's query gained SPNAME
    GridLayout::write(file("frmOlder"),
                      {{"SPNOTE", 0, 90, true}, {"SPCODE", 1, 110, true}, {"SPINPRICE", 2, 120, false}});
    TDataGrid grid;
    grid.setDataSet(&data);
    GetDBGridCol(t.dm, "frmOlder", grid);
    // SPNAME, which the file doesn't know, keeps its own slot second, and the known columns take
    // the places around it.
    EXPECT_EQ(titlesInVisualOrder(grid), (QStringList{"SPNOTE", "SPNAME", "SPCODE", "SPINPRICE"}));
    // Logical order: SPCODE 110, SPNAME at the default 100, SPINPRICE 120, SPNOTE 90.
    EXPECT_EQ(widths(grid), (std::vector<int>{110, 100, 120, 90}));
    EXPECT_FALSE(grid.isColumnVisible(grid.columnIndex(u"SPINPRICE")));
}

// -------------------------------------------------------- data module services

using GridServices = GridTest;

TEST_F(GridServices, CustomCaptionsApplyByFieldNameWithoutRegardToCase)
{
    addGoods("S1", "铅笔", dec("1"));
    open(QStringLiteral("SELECT SPCODE, SPNAME, SPNOTE FROM ZLSPINFO"));
    // Rows with table and field names in mixed case, a caption with spaces around it, a flag, and
    // one row for another table that shares the field name SPNOTE.
    t.dm.captions().replaceAll({
        {"zlspinfo", "spname", " 商品名称 ", ""},
        {"ZLSPINFO", "SpCode", "货号", "SXCH"},
        {"ZLCUSTOM", "SPNOTE", "客户备注", ""},
    });
    struct Case {
        const char* filter;
        QStringList titles;
    };
    // The filter picks caption rows. Names and flags match regardless of case, captions are
    // trimmed, other tables' rows are ignored, and a filter that can't be read (the unclosed
    // quote) changes nothing.
    const Case cases[] = {
        {"FTABLENAME='ZLSPINFO'", {"货号", "商品名称", "SPNOTE"}},
        {"FTABLENAME='ZlSpInfo' AND FLAG='sxch'", {"货号", "SPNAME", "SPNOTE"}},
        {"FTABLENAME='ZLSPINFO' AND FFIELDNAME='SPNAME'", {"SPCODE", "商品名称", "SPNOTE"}},
        {"FTABLENAME='ZLEMPLOYEE'", {"SPCODE", "SPNAME", "SPNOTE"}},
        {"FTABLENAME='ZLSPINFO", {"SPCODE", "SPNAME", "SPNOTE"}}, // unreadable: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TDataGrid grid;
        grid.setDataSet(&data);
        GetFieldInfo(t.dm, grid, QString::fromUtf8(c.filter));
        EXPECT_EQ(titlesInVisualOrder(grid), c.titles);
    }
}

TEST_F(GridServices, FooterSumsSwitchOnUnderExactlyTheListedTitles)
{
    addBill("JH.1", QDate(2024, 3, 5), dec("0.1"), "");
    addBill("JH.2", QDate(2024, 3, 6), dec("0.2"), "");
    open(QStringLiteral("SELECT BILLCODE, BILLQTY, BILLMONEY, YSMONEY, GETEDMONEY FROM BUSBILL ORDER BY BILLCODE"));
    struct Case {
        const char* captions;
        const char* kind;
        std::vector<bool> sums; // BILLCODE, BILLQTY, BILLMONEY, YSMONEY, GETEDMONEY
    };
    // Titles are split on commas, trimmed, with empty items skipped. A title counts only if it
    // matches a whole column title regardless of case: "MONEY" matches "Money", "采购收货" matches
    // nothing. The kind must be sum in any case; other kinds switch nothing on.
    const Case cases[] = {
        {"采购收货数量,采购收货金额,", "sum", {false, true, true, false, false}},
        {",,MONEY,  采购收货金额  ", "sum", {false, false, true, true, false}},
        {"采购收货数量,采购收货", "SUM", {false, true, false, false, false}},
        {"", "sum", {false, false, false, false, false}},
        {"采购收货数量", "count", {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions);
        TDataGrid grid;
        // The footer starts hidden, to see whether DBGridEhSum shows it.
        grid.setFooterVisible(false);
        grid.setColumns({{"BILLCODE", "单据编号"},
                         {"BILLQTY", "采购收货数量"},
                         {"BILLMONEY", "采购收货金额"},
                         {"YSMONEY", "Money"},
                         {"GETEDMONEY", "采购收货金额 合计"}});
        grid.setDataSet(&data);
        DBGridEhSum(t.dm, grid, QString::fromUtf8(c.captions), QString::fromLatin1(c.kind));
        std::vector<bool> sums;
        for (int i = 0; i < grid.columnCount(); ++i)
            sums.push_back(grid.columnFooterSum(i));
        EXPECT_EQ(sums, c.sums);
    }
    TDataGrid grid;
    grid.setFooterVisible(false);
    grid.setColumns({{"BILLCODE", "单据编号"}, {"BILLMONEY", "采购收货金额"}});
    grid.setDataSet(&data);
    // Called without a kind it still sums, shows the footer and totals 0.1 + 0.2 as "0.30".
    DBGridEhSum(t.dm, grid, "采购收货金额");
    EXPECT_TRUE(grid.isFooterVisible());
    EXPECT_EQ(grid.footerTexts(), (QStringList{"", "0.30"}));
}

} // namespace
