// Laying the bill template out over its lines: page breaks, the bands
// repeated on each page, page numbers, sums and the label columns.

#include "ReportFixtures.h"

#include "common/Common.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportXml.h"
#include "support/QtPrinters.h"

#include <QPointF>

#include <gtest/gtest.h>

namespace {

// Page one: the content starts at 10, and the title (14), page header (8), master (20) and column
// titles (7) bring it to 59, leaving 279 − 59 = 220 mm, or 36 lines of 6 mm. Later pages start at
// 10 + 8 + 7 = 25, leaving 254 mm, or 42 lines. After 36 + 3 × 42 = 162 lines, 38 remain, and 25 +
// 228 + 8 + 10 = 271 still leaves room on page five for the detail footer and the summary.
TEST(ReportLayout, TwoHundredLinesBreakIntoPagesWithTheHeadersRepeated)
{
    const PreparedReport r = prepareReport(billTemplate(), billData(200));
    ASSERT_EQ(r.pageCount(), 5);
    EXPECT_EQ(r.pageSize, QSizeF(210, 297));
    const int linesPerPage[] = {36, 42, 42, 42, 38};
    int nextLine = 1;
    for (int p = 0; p < r.pageCount(); ++p) {
        SCOPED_TRACE(p);
        // Page one already shows 共5页, so the page-number text reflects the final page count.
        EXPECT_EQ(textNamed(r, p, QStringLiteral("pageNo")), QStringLiteral("第%1页/共5页").arg(p + 1));
        EXPECT_EQ(countNamed(r, p, QStringLiteral("pageHeader")), 1);
        EXPECT_EQ(textNamed(r, p, QStringLiteral("pageHeader")), QStringLiteral("单号：XS.20240305-00001"));
        EXPECT_EQ(countNamed(r, p, QStringLiteral("colName")), 1) << "column titles on every page";
        EXPECT_EQ(countNamed(r, p, QStringLiteral("title")), p == 0 ? 1 : 0);
        EXPECT_EQ(countNamed(r, p, QStringLiteral("customer")), p == 0 ? 1 : 0);
        EXPECT_EQ(countNamed(r, p, QStringLiteral("sumAmount")), p == 4 ? 1 : 0);
        EXPECT_EQ(countNamed(r, p, QStringLiteral("summary")), p == 4 ? 1 : 0);
        EXPECT_EQ(countNamed(r, p, QStringLiteral("line")), linesPerPage[p]);

        double lowest = 0;
        for (const PlacedElement& e : r.pages[static_cast<size_t>(p)].elements) {
            if (e.element.name == QStringLiteral("line")) { // every line once, in order
                EXPECT_EQ(e.text, QString::number(nextLine++));
            }
            // Footer elements sit at y ≥ 279, and everything else must end by 279, so no band
            // overlaps the footer.
            if (e.band == BandKind::PageFooter) {
                EXPECT_GE(e.element.y, 279.0) << "the footer sits at the foot of the page";
            } else {
                lowest = std::max(lowest, e.element.y + e.element.height);
            }
        }
        EXPECT_LE(lowest, 279.0) << "nothing runs into the page footer";
    }
    EXPECT_EQ(nextLine, 201);
    // Line 37 starts page 2 right under the page header and column titles.
    for (const PlacedElement& e : r.pages[1].elements)
        if (e.element.name == QStringLiteral("line") && e.text == QStringLiteral("37")) {
            EXPECT_DOUBLE_EQ(e.element.y, 10 + 8 + 7);
        }
}

TEST(ReportLayout, FooterSumsAreExactAndInWords)
{
    const ReportData data = billData(200);
    // Sums the amounts without the layout: 200 × 12345678.9 = 2469135780, plus 0.0001 × (1 + … +
    // 200) = 2.01.
    Decimal expected;
    for (const ReportRecord& line : data.details)
        expected += line.find(u"AMOUNT")->toDecimal();
    ASSERT_EQ(expected, Decimal::parse(u"2469135782.01"));

    const PreparedReport r = prepareReport(billTemplate(), data);
    const int last = r.pageCount() - 1;
    // The format #,##0.0000 groups thousands and shows four decimals; QTY sums to 1 + … + 200 =
    // 20100, shown as 20100.00 under 0.00.
    EXPECT_EQ(textNamed(r, last, QStringLiteral("sumAmount")), QStringLiteral("2,469,135,782.0100"));
    EXPECT_EQ(textNamed(r, last, QStringLiteral("sumQty")), QStringLiteral("20100.00"));
    EXPECT_EQ(textNamed(r, last, QStringLiteral("words")), QStringLiteral("大写：") + AmountInWords(expected));
    EXPECT_EQ(textNamed(r, last, QStringLiteral("words")),
              QStringLiteral("大写：贰拾肆亿陆仟玖佰壹拾叁万伍仟柒佰捌拾贰元零角壹分"));
    // 200 and 10 come from the RecordCount and SumRow variables, not from counting the laid-out
    // lines.
    EXPECT_EQ(textNamed(r, last, QStringLiteral("summary")), QStringLiteral("共200行，每页10行，电话：0571-88886666"));
    EXPECT_EQ(textNamed(r, 0, QStringLiteral("depot")), QStringLiteral("部门：门市部"));
    // DDATE is formatted with the element's own format attribute.
    EXPECT_EQ(textNamed(r, 0, QStringLiteral("date")), QStringLiteral("日期：2024年03月05日"));
    EXPECT_EQ(textNamed(r, 0, QStringLiteral("title")), QStringLiteral("禾岚商贸销售送货单"));
}

TEST(ReportLayout, AShortBillIsOnePage)
{
    // Three lines need 59 + 18 = 77 mm, so everything fits on one page. texts(0) begins with the
    // title, the page header and then the first master text, in band order.
    const PreparedReport r = prepareReport(billTemplate(), billData(3));
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(textNamed(r, 0, QStringLiteral("pageNo")), QStringLiteral("第1页/共1页"));
    EXPECT_EQ(r.texts(0).mid(0, 3),
              (QStringList{QStringLiteral("禾岚商贸销售送货单"), QStringLiteral("单号：XS.20240305-00001"),
                           QStringLiteral("客户：张三商行")}));
}

TEST(ReportLayout, ColumnTitlesMoveOnWithTheFirstLine)
{
    ReportTemplate t = billTemplate();
    // The header now ends 8 mm above the page footer: room for the titles
    // (7 mm) but not for the titles and a line.
    t.band(BandKind::Master)->height = 279 - 10 - 14 - 8 - 8;
    // The master ends at 10 + 14 + 8 + 239 = 271. The titles alone would end at 278, but with a
    // line they would need 284, so the titles are not left alone at the foot of page one and move
    // to page two with both lines.
    const PreparedReport r = prepareReport(t, billData(2));
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(countNamed(r, 0, QStringLiteral("colName")), 0);
    EXPECT_EQ(countNamed(r, 1, QStringLiteral("colName")), 1);
    EXPECT_EQ(countNamed(r, 1, QStringLiteral("line")), 2);
}

TEST(ReportLayout, ABandTallerThanAPageGetsAPageOfItsOwn)
{
    ReportTemplate t = billTemplate();
    // At 400 mm the summary is taller than the whole 297 mm page, so it is placed on a page of its
    // own, and the footer there reads page 2 of 2.
    t.band(BandKind::Summary)->height = 400;
    const PreparedReport r = prepareReport(t, billData(1));
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(countNamed(r, 1, QStringLiteral("summary")), 1);
    EXPECT_EQ(textNamed(r, 1, QStringLiteral("pageNo")), QStringLiteral("第2页/共2页"));
}

TEST(ReportLayout, LabelColumnsFillAcrossThenDown)
{
    // The usable area is 90 × 50 mm: three 30 mm columns and two 25 mm rows. A label at (1,1)
    // lands at 5 + 1 = 6 in column one, 5 + 2 × 30 + 1 = 66 in column three, and 5 + 25 + 1 = 31
    // in row two. The seventh label opens page two at (6, 6).
    const ReportTemplate t = parseReportTemplate(R"(<HolmReport version="1">
      <Page paper="Custom" width="100" height="60" marginLeft="5" marginTop="5" marginRight="5" marginBottom="5"/>
      <Band kind="Detail" height="25" columns="3"><Text name="label" x="1" y="1" width="28" height="6">[从表."SPNAME"]</Text></Band>
    </HolmReport>)");
    const PreparedReport r = prepareReport(t, billData(7));
    ASSERT_EQ(r.pageCount(), 2); // two rows of three fit a page
    std::vector<std::pair<QString, QPointF>> placed;
    for (const PreparedPage& page : r.pages)
        for (const PlacedElement& e : page.elements)
            placed.emplace_back(e.text, QPointF(e.element.x, e.element.y));
    // The template has only the Detail band, so the labels are the only placed elements: seven in
    // all.
    ASSERT_EQ(placed.size(), 7u);
    EXPECT_EQ(placed[0], (std::pair{QStringLiteral("商品1"), QPointF(6, 6)}));
    EXPECT_EQ(placed[2], (std::pair{QStringLiteral("商品3"), QPointF(66, 6)}));
    EXPECT_EQ(placed[3], (std::pair{QStringLiteral("商品4"), QPointF(6, 31)}));
    EXPECT_EQ(placed[6], (std::pair{QStringLiteral("商品7"), QPointF(6, 6)}));
}

TEST(ReportLayout, AWrongExpressionStopsThePreparationWithItsText)
{
    ReportTemplate t = billTemplate();
    t.band(BandKind::Summary)->elements[0].text = QStringLiteral("[主表.\"NOSUCH\"]");
    try {
        prepareReport(t, billData(1));
        FAIL() << "prepared";
    } catch (const ReportError& e) {
        // The message quotes the element's whole text, then names the data source and the field
        // that is missing.
        EXPECT_EQ(e.message(), QStringLiteral("“[主表.\"NOSUCH\"]”中的表达式有误：数据源“主表”中没有字段“NOSUCH”"));
    }
}

TEST(ReportLayout, LandscapeTurnsThePage)
{
    ReportTemplate t = billTemplate();
    t.page.orientation = Orientation::Landscape;
    const PreparedReport r = prepareReport(t, billData(200));
    // Landscape swaps width and height to 297 × 210. The shorter page holds fewer lines, so the
    // 200 lines need more than five pages, and the footer's total follows whatever the count is.
    EXPECT_EQ(r.pageSize, QSizeF(297, 210));
    EXPECT_GT(r.pageCount(), 5);
    EXPECT_EQ(textNamed(r, 0, QStringLiteral("pageNo")), QStringLiteral("第1页/共%1页").arg(r.pageCount()));
}

} // namespace
