// The template document: what is read, what is written back, and what is
// refused (with the message the user sees, the engine left as it was).

#include "ReportFixtures.h"

#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportXml.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parses the fixture and samples each kind of attribute: element kinds and their order, the
// barcode type, a custom date format, font size and bold, alignment, frames, fractional
// coordinates and line widths, and a boolean attribute. The logo's base64 must decode back to
// exactly smallPng's bytes.
TEST(ReportFormat, ReadsEveryBandAndElementKind)
{
    const ReportTemplate t = billTemplate();
    EXPECT_EQ(t.name, QStringLiteral("销售送货单"));
    // One band of each kind; the loop then requires band k to have kind k, so the parser must
    // return bands in enumeration order whatever order the file lists them in.
    ASSERT_EQ(t.bands.size(), 8u);
    for (int k = 0; k < kBandKindCount; ++k)
        EXPECT_EQ(t.bands[static_cast<size_t>(k)].kind, static_cast<BandKind>(k)) << "band order " << k;

    const ReportBand& master = *t.band(BandKind::Master);
    ASSERT_EQ(master.elements.size(), 5u);
    EXPECT_EQ(master.elements[0].kind, ElementKind::Rect);
    EXPECT_EQ(master.elements[4].kind, ElementKind::Barcode);
    EXPECT_EQ(master.elements[4].barcode, BarcodeType::Code128);
    // Element 3 is the date text; its format string is kept verbatim, Chinese characters included.
    EXPECT_EQ(master.elements[3].format, QStringLiteral("yyyy年MM月dd日"));

    const ReportElement& logo = t.band(BandKind::ReportTitle)->elements[0];
    EXPECT_EQ(logo.kind, ElementKind::Image);
    EXPECT_EQ(logo.image, smallPng());

    const ReportElement& title = t.band(BandKind::ReportTitle)->elements[1];
    EXPECT_EQ(title.font.size, 16);
    EXPECT_TRUE(title.font.bold);
    EXPECT_EQ(title.hAlign, HAlign::Center);
    EXPECT_EQ(title.text, QStringLiteral("[CompanyName]销售送货单"));

    const ReportElement& amount = t.band(BandKind::Detail)->elements[3];
    // frame="LTRB" reads as FrameAll, and the entities in the cell's text come back as < and >.
    EXPECT_EQ(amount.frame, FrameAll);
    EXPECT_EQ(amount.text, QStringLiteral("[<从表.\"AMOUNT\">]"));

    const ReportElement& rule = t.band(BandKind::PageHeader)->elements[1];
    EXPECT_EQ(rule.kind, ElementKind::Line);
    EXPECT_DOUBLE_EQ(rule.y, 7.5);
    EXPECT_DOUBLE_EQ(rule.lineWidth, 0.3);
    // showText="0" on the EAN barcode reads as false.
    EXPECT_FALSE(t.band(BandKind::Summary)->elements[1].showText);
}

// Write, parse, write again: an equal template and byte-identical second output mean the writer is
// stable, so saving an unchanged template rewrites the same bytes.
TEST(ReportFormat, SaveAndLoadGiveTheSameTemplateAndBytes)
{
    ReportTemplate t = billTemplate();
    // Values the file leaves out by default, to see they survive as well.
    t.page.orientation = Orientation::Landscape;
    t.page.paper = QStringLiteral("Custom");
    t.page.width = 100.25;
    t.band(BandKind::Detail)->columns = 3;
    ReportElement& e = t.band(BandKind::Detail)->elements[1];
    // Family, a fractional size of 10.5, then three flags set to true; the size checks that
    // fractions survive without rounding.
    e.font = {QStringLiteral("Noto Serif CJK SC"), 10.5, true, true, true};
    e.vAlign = VAlign::Bottom;
    e.wordWrap = true;
    e.color = QColor(0x12, 0x34, 0x56);
    e.fill = QColor(0xEE, 0xEE, 0xEE);
    e.frame = FrameLeft | FrameBottom;
    // A newline, XML special characters, both quote kinds and a doubled bracket, all of which must
    // come back unchanged after escaping.
    e.text = QStringLiteral("两行\n<特殊> & \"字符\" 'x' [[不是表达式]");
    t.band(BandKind::ReportTitle)->elements[0].keepAspect = false;

    const QByteArray first = writeReportTemplate(t);
    const ReportTemplate back = parseReportTemplate(first);
    EXPECT_EQ(back, t);
    EXPECT_EQ(writeReportTemplate(back), first);

    // Through files as the print screen does, via the engine.
    QTemporaryDir dir;
    ReportEngine engine;
    engine.setReportTemplate(t);
    // Saving to a file and loading it into a fresh engine must give the same template, and
    // saveToBytes there must match writeReportTemplate's output.
    engine.saveToFile(dir.filePath(QStringLiteral("temp.fr3")));
    ReportEngine other;
    other.loadFromFile(dir.filePath(QStringLiteral("temp.fr3")));
    EXPECT_EQ(other.reportTemplate(), t);
    EXPECT_EQ(other.saveToBytes(), first);
}

// The \x01 and \x1F are dropped while the tab survives; XML 1.0 cannot hold control characters
// below 0x20 other than tab, newline and carriage return, so writing them would give a file the
// reader refuses.
TEST(ReportFormat, ControlCharactersAreDroppedSoTheFileStaysReadable)
{
    ReportTemplate t = billTemplate();
    t.band(BandKind::Detail)->elements[1].text = QStringLiteral("粘贴\x01的\x1F文字\t制表");
    const ReportTemplate back = parseReportTemplate(writeReportTemplate(t));
    EXPECT_EQ(back.band(BandKind::Detail)->elements[1].text, QStringLiteral("粘贴的文字\t制表"));
}

// A minimal document: A5 paper with no width or height gives 148×210, margins default to 10, the
// band kind "detail" matches Detail regardless of case, and a Text with only content equals a
// default-constructed element holding that text.
TEST(ReportFormat, LeftOutAttributesTakeTheirDefaults)
{
    const ReportTemplate t = parseReportTemplate(
        "<HolmReport version=\"1\"><Page paper=\"A5\"/><Band kind=\"detail\"><Text>x</Text></Band></HolmReport>");
    EXPECT_EQ(t.fontFamily, kDefaultFontFamily);
    EXPECT_DOUBLE_EQ(t.page.width, 148);
    EXPECT_DOUBLE_EQ(t.page.height, 210);
    EXPECT_DOUBLE_EQ(t.page.marginLeft, 10);
    ASSERT_EQ(t.bands.size(), 1u);
    EXPECT_EQ(t.bands[0].kind, BandKind::Detail);
    const ReportElement& e = t.bands[0].elements.at(0);
    ReportElement expected;
    expected.text = QStringLiteral("x");
    EXPECT_EQ(e, expected);
}

// One refused document with the part of the message expected after the common prefix.
struct Malformed {
    const char* what;
    const char* document;
    const char* message; // after "报表格式文件无法读取：第 n 行："
};

class ReportFormatRefusal : public ::testing::TestWithParam<Malformed> {};

// Loads the valid fixture first and records its saved bytes; after the bad load throws, saving
// again must give the same bytes, so a refused load may not replace or partly change the current
// template.
TEST_P(ReportFormatRefusal, IsRefusedWithAClearMessageAndChangesNothing)
{
    const Malformed& c = GetParam();
    ReportEngine engine;
    engine.loadFromBytes(billTemplateXml());
    const QByteArray before = engine.saveToBytes();
    try {
        engine.loadFromBytes(QByteArray(c.document));
        // Reached only when loadFromBytes returns normally; FAIL ends the test here, skipping the
        // comparison below.
        FAIL() << c.what << ": accepted";
    } catch (const ReportFormatError& e) {
        // Every refusal shares this prefix, and a line marker such as 第 1 行： can sit between it
        // and the case's text, so the case text is searched for anywhere in the message.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("报表格式文件无法读取："))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.message().toStdString();
    }
    EXPECT_EQ(engine.saveToBytes(), before) << c.what;
}

// Every document here is a single line, so where the XML itself is broken (cut short, an element
// inside Text, content after the root) the case asserts only the 第 1 行： marker and not the wording
// after it. In the margins case 30 + 30 = 60 mm exceeds the 50 mm paper width.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFormatRefusal,
    ::testing::Values(
        Malformed{"empty", "", "文件为空或不是报表格式文件"},
        Malformed{"other program's file", "PK\x03\x04 binary", "文件为空或不是报表格式文件"},
        Malformed{"other XML", "<FastReport/>", "不是报表格式文件（根元素为“FastReport”）"},
        Malformed{"no version", "<HolmReport><Page/></HolmReport>", "缺少格式版本"},
        Malformed{"newer version", "<HolmReport version=\"2\"><Page/></HolmReport>",
                  "格式版本 2 比本程序能读的版本 1 新"},
        Malformed{"cut short", "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\">", "第 1 行："},
        Malformed{"no page", "<HolmReport version=\"1\"></HolmReport>", "缺少页面设置"},
        Malformed{"unknown band", "<HolmReport version=\"1\"><Page/><Band kind=\"Footer\"/></HolmReport>",
                  "未知的区域类型“Footer”"},
        Malformed{"band twice",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"/><Band kind=\"Detail\"/></HolmReport>",
                  "区域“Detail”重复"},
        Malformed{"unknown element",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Chart/></Band></HolmReport>",
                  "未知的元素“Chart”"},
        Malformed{"bad number",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Text x=\"1,5\"/></Band></HolmReport>",
                  "属性 x 的值“1,5”不是有效的数字"},
        Malformed{"negative size",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Text width=\"-3\"/></Band></HolmReport>",
                  "属性 width 不能为负数"},
        Malformed{"zero band height",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\" height=\"0\"/></HolmReport>",
                  "属性 height 必须大于零"},
        Malformed{"margins wider than paper",
                  "<HolmReport version=\"1\"><Page width=\"50\" marginLeft=\"30\" marginRight=\"30\"/></HolmReport>",
                  "页边距大于纸张"},
        Malformed{"bad frame",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Text frame=\"LX\"/></Band></HolmReport>",
                  "边框“LX”无效"},
        Malformed{
            "bad alignment",
            "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Text hAlign=\"Middle\"/></Band></HolmReport>",
            "属性 hAlign 的值“Middle”无效"},
        Malformed{"bad colour",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Text color=\"#12\"/></Band></HolmReport>",
                  "属性 color 的颜色“#12”无效"},
        Malformed{"bad flag",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Text bold=\"yes\"/></Band></HolmReport>",
                  "属性 bold 的值“yes”应为 0 或 1"},
        Malformed{"image not base64",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Image>@@@</Image></Band></HolmReport>",
                  "图片数据不是有效的 base64 文本"},
        Malformed{"image not an image",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Image>aGVsbG8=</Image></Band></HolmReport>",
                  "图片数据无法识别"},
        Malformed{"text inside an element",
                  "<HolmReport version=\"1\"><Page/><Band kind=\"Detail\"><Text><b/></Text></Band></HolmReport>",
                  "第 1 行："},
        Malformed{"garbage after the end", "<HolmReport version=\"1\"><Page/></HolmReport><x/>", "第 1 行："}));

// The path in the message is the one that was passed in, so the user sees which file could not be
// opened.
TEST(ReportFormat, AMissingFileIsRefusedAsUnreadable)
{
    ReportEngine engine;
    try {
        engine.loadFromFile(QStringLiteral("/nonexistent/temp.fr3"));
        FAIL() << "loaded";
    } catch (const ReportFormatError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("报表格式文件无法读取：无法打开文件 /nonexistent/temp.fr3")))
            << e.message().toStdString();
    }
}

// The parent directory does not exist, so the file cannot be created; the check asks only that a
// ReportError is thrown.
TEST(ReportFormat, SavingToAnUnwritablePlaceThrowsAndLeavesNoFile)
{
    ReportEngine engine;
    engine.loadFromBytes(billTemplateXml());
    EXPECT_THROW(engine.saveToFile(QStringLiteral("/nonexistent/dir/temp.fr3")), ReportError);
}

} // namespace
