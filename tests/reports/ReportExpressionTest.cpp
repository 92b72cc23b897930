// Texts with [expressions] over the bill of the fixtures: fields, variables
// of both categories, the user functions, sums, formats and every error.

#include "ReportFixtures.h"

#include "common/Common.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportExpression.h"
#include "reports/engine/ReportValueText.h"
#include "support/QtPrinters.h"
#include "support/TestDataModule.h"

#include "data/DataSet.h"

#include <gtest/gtest.h>

namespace {

// Evaluates the text on page 2 of 7, so [Page] and [TotalPages] have fixed values. A detailRow of
// -1 means no current line, and fields of the lines then read the first line, as one case shows.
// Only the text of the result is returned.
QString shown(const ReportData& data, const QString& text, const QString& format = {}, int detailRow = -1)
{
    ReportContext context;
    context.data = &data;
    context.detailRow = detailRow;
    context.page = 2;
    context.totalPages = 7;
    return ReportText::parse(text).evaluate(context, format).text;
}

// One table row: the text, the format passed to evaluate, the current line, and the expected
// output.
struct Case {
    const char* text;
    const char* format;
    int detailRow;
    const char* expected;
};

class ReportExpressionValue : public ::testing::TestWithParam<Case> {};

// Each case runs over the bill with three lines; the case text is printed when it fails.
TEST_P(ReportExpressionValue, Shows)
{
    const Case& c = GetParam();
    const ReportData data = billData(3);
    EXPECT_EQ(shown(data, QString::fromUtf8(c.text), QString::fromUtf8(c.format), c.detailRow),
              QString::fromUtf8(c.expected))
        << c.text;
}

// Field names ignore case, and their quotes and <> are optional. SUM runs over every line: QTY * 2
// sums to 12, so the quantities total 6. 0.1 + 0.2 shows exactly 0.3, a doubled quote inside
// quotes gives one quote, [[ gives a literal bracket, and an unknown depot id shows as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportExpressionValue,
    ::testing::Values(
        Case{"plain text, no brackets", "", -1, "plain text, no brackets"},
        Case{"单号：[主表.\"BILLCODE\"]", "", -1, "单号：XS.20240305-00001"},
        Case{"[主表.\"billcode\"]", "", -1, "XS.20240305-00001"}, Case{"[主表.BILLCODE]", "", -1, "XS.20240305-00001"},
        Case{"[<主表.\"CUSNAME\">]", "", -1, "张三商行"}, Case{"[从表.\"SPNAME\"]", "", 1, "商品2"},
        Case{"[从表.\"SPNAME\"]", "", -1, "商品1"}, Case{"[Line]/[Line#]", "", 2, "3/3"},
        Case{"[从表.\"AMOUNT\"]", "", 0, "12345678.9001"}, Case{"[从表.\"AMOUNT\"]", "0.00", 0, "12345678.90"},
        Case{"[从表.\"AMOUNT\"]", "#,##0.0", 0, "12,345,678.9"}, Case{"[从表.\"QTY\"]", "0.0000", 0, "1.0000"},
        Case{"[主表.\"DDATE\"]", "", -1, "2024-03-05"}, Case{"[主表.\"DDATE\"]", "yyyy年M月d日", -1, "2024年3月5日"},
        Case{"[CompanyName]", "", -1, "禾岚商贸"}, Case{"[companyname]", "", -1, "禾岚商贸"},
        Case{"[公司信息.\"CompanyPhone\"]", "", -1, "0571-88886666"}, Case{"[用户变量.SumRow]", "", -1, "10"},
        Case{"[SumRow]×[RecordCount]", "", -1, "10×3"}, Case{"第[Page]页/共[TotalPages]页", "", -1, "第2页/共7页"},
        Case{"[Page#]/[TotalPages#]", "", -1, "2/7"}, Case{"[SmallToBig(5678.9)]", "", -1, "伍仟陆佰柒拾捌元玖角零分"},
        Case{"[smalltobig(-3)]", "", -1, "负叁元零角零分"}, Case{"[GetDepotName(主表.\"DEPOTID\")]", "", -1, "门市部"},
        Case{"[GETDEPOTNAME(3)]/[getdepotname(4)]", "", -1, "门市部/"},
        Case{"[SUM(<从表.\"AMOUNT\">)]", "", -1, "37037036.7006"}, Case{"[SUM(从表.\"QTY\" * 2)]", "", -1, "12"},
        Case{"[FormatFloat('0.00', 1234.5)]", "", -1, "1234.50"},
        Case{"[1 + 2 * 3] [(1 + 2) * 3] [-4 / 8] [10 - -2]", "", -1, "7 9 -0.5 12"}, Case{"[0.1 + 0.2]", "", -1, "0.3"},
        Case{"['单价：' + 12.5]", "", -1, "单价：12.5"}, Case{"['O''Brien']", "", -1, "O'Brien"},
        Case{"[' ] inside quotes ']", "", -1, " ] inside quotes "}, Case{"[[不是表达式]", "", -1, "[不是表达式]"},
        Case{"a ] b", "", -1, "a ] b"}));

TEST(ReportExpression, SumsAreExactWhereFloatingPointIsNot)
{
    // 0.1 added 200 times in binary floating point is not 20.
    ReportData data;
    // A binary running total, kept only to show that it misses 20.
    double floating = 0;
    for (int i = 0; i < 200; ++i) {
        ReportRecord line;
        // Each amount is parsed from text as a Decimal, so each line holds exactly one tenth.
        line.set(QStringLiteral("AMOUNT"), Decimal::parse(u"0.1"));
        data.details.push_back(line);
        floating += 0.1;
    }
    ASSERT_NE(floating, 20.0);
    // The decimal sum shows as 20 with no trailing zeros, and subtracting 20 leaves exactly 0.
    EXPECT_EQ(shown(data, QStringLiteral("[SUM(从表.AMOUNT)]")), QStringLiteral("20"));
    EXPECT_EQ(shown(data, QStringLiteral("[SUM(从表.AMOUNT) - 20]")), QStringLiteral("0"));
}

TEST(ReportExpression, NumbersOfASingleBracketAreKeptForSpreadsheets)
{
    const ReportData data = billData(2);
    ReportContext context;
    context.data = &data;
    context.detailRow = 0;
    // A text made of one bracket and nothing else also yields its number, rounded as shown:
    // 12345678.9001 with format 0.00 gives 12345678.90.
    const auto one = ReportText::parse(QStringLiteral("[从表.\"AMOUNT\"]")).evaluate(context, u"0.00");
    ASSERT_TRUE(one.number.has_value());
    EXPECT_EQ(*one.number, Decimal::parse(u"12345678.90")); // as shown
    // Surrounding text, or a field that is not numeric, gives no number.
    EXPECT_FALSE(ReportText::parse(QStringLiteral("金额[从表.\"AMOUNT\"]")).evaluate(context, {}).number);
    EXPECT_FALSE(ReportText::parse(QStringLiteral("[从表.\"SPNAME\"]")).evaluate(context, {}).number);
}

struct Wrong {
    const char* text;
    const char* message;
};

class ReportExpressionError : public ::testing::TestWithParam<Wrong> {};

TEST_P(ReportExpressionError, IsReportedWithTheTextItStandsIn)
{
    const Wrong& c = GetParam();
    const ReportData data = billData(1);
    const QString text = QString::fromUtf8(c.text);
    try {
        shown(data, text);
        FAIL() << c.text << ": no error";
    } catch (const ReportError& e) {
        // The message quotes the whole text, since these texts are short, and then gives the
        // reason.
        EXPECT_EQ(e.message(), QStringLiteral("“%1”中的表达式有误：%2").arg(text, QString::fromUtf8(c.message)));
    }
}

// Covers unknown sources, fields, variables and functions, wrong argument counts, division by
// zero, non-numbers, syntax errors, malformed numbers and a product out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportExpressionError,
    ::testing::Values(Wrong{"[主表.\"NOSUCH\"]", "数据源“主表”中没有字段“NOSUCH”"},
                      Wrong{"[明细.\"X\"]", "未知的数据源“明细”"},
                      Wrong{"[公司信息.\"Nobody\"]", "变量类别“公司信息”中没有变量“Nobody”"},
                      Wrong{"[NoSuchVariable]", "未知的变量“NoSuchVariable”"},
                      Wrong{"[NoSuchFunction(1)]", "未知的函数“NoSuchFunction”"},
                      Wrong{"[SmallToBig(1, 2)]", "函数 SmallToBig 需要 1 个参数"},
                      Wrong{"[GetDepotName()]", "函数 GetDepotName 需要 1 个参数"}, Wrong{"[1 / 0]", "除数为零"},
                      Wrong{"[主表.\"CUSNAME\" * 2]", "“张三商行”不是数字"}, Wrong{"[1 +]", "表达式不完整"},
                      Wrong{"[(1 + 2]", "缺少“)”"}, Wrong{"[1 2]", "多余的“2”"}, Wrong{"['open]", "缺少“]”"},
                      Wrong{"[主表.\"BILLCODE\"", "缺少“]”"}, Wrong{"[ ]", "[] 中没有表达式"},
                      Wrong{"[1.2.3]", "数字“1.2.3”无效"},
                      Wrong{"[99999999999999 * 99999999]", "计算结果超出范围：99999999999999 × 99999999。"}));

QString repeated(const char* piece, int times)
{
    return QString::fromUtf8(piece).repeated(times);
}

// Texts far deeper than any template, as a hostile or broken file holds
// them: refused with a message instead of overflowing the stack in the
// parser, the evaluation or the freeing of the tree.
TEST(ReportExpression, NestingBeyondTheLimitIsRefused)
{
    // The limit is 200 levels.
    const QString tooDeep = QStringLiteral("表达式嵌套过深（超过 200 层）");
    struct Deep {
        const char* name;
        QString text;
        QString message;
    };
    // Brackets, chained operators, signs and nested calls each count as levels. 201 brackets or
    // 201 terms are refused, while the next test accepts 199 brackets and 200 terms. The argument
    // count has its own limit of 5000, and a SUM inside a SUM is refused.
    const Deep cases[] = {
        {"20,000 brackets", u'[' + repeated("(", 20000) + u'1' + repeated(")", 20000) + u']', tooDeep},
        {"50,000 terms", QStringLiteral("[1") + repeated("+1", 49999) + u']', tooDeep},
        {"50,000 signs", u'[' + repeated("-", 50000) + QStringLiteral("1]"), tooDeep},
        {"201 brackets", u'[' + repeated("(", 201) + u'1' + repeated(")", 201) + u']', tooDeep},
        {"201 terms", QStringLiteral("[1") + repeated("*1", 200) + u']', tooDeep},
        {"a call per level", u'[' + repeated("SmallToBig(", 300) + u'1' + repeated(")", 300) + u']', tooDeep},
        {"6,000 arguments", QStringLiteral("[FormatFloat('0'") + repeated(",1", 6000) + QStringLiteral(")]"),
         QStringLiteral("表达式过长（超过 5000 项）")},
        {"a sum in a sum", QStringLiteral("[SUM(1 + SUM(从表.\"QTY\"))]"), QStringLiteral("SUM 中不能再使用 SUM")},
    };
    const ReportData data = billData(2);
    for (const Deep& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            shown(data, c.text);
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            // The text is quoted only by its start.
            const QString start = c.text.size() > 40 ? c.text.left(40) + u'…' : c.text;
            // Texts over 40 characters are quoted by their first 40 and an ellipsis: for the
            // bracket case, a [ followed by 39 opening brackets, then the ellipsis.
            EXPECT_EQ(e.message(), QStringLiteral("“%1”中的表达式有误：%2").arg(start, c.message));
        }
    }
}

TEST(ReportExpression, NestingUpToTheLimitIsShown)
{
    struct Deep {
        const char* name;
        QString text;
        const char* expected;
    };
    const Deep cases[] = {
        {"199 brackets", u'[' + repeated("(", 199) + u'1' + repeated(")", 199) + u']', "1"},
        {"200 terms", QStringLiteral("[1") + repeated("+1", 199) + u']', "200"},
        {"199 signs", u'[' + repeated("-", 199) + QStringLiteral("1]"), "-1"},
        {"many brackets side by side", repeated("[1+1]", 3000), nullptr},
    };
    const ReportData data = billData(2);
    for (const Deep& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(data, c.text), c.expected ? QString::fromUtf8(c.expected) : repeated("2", 3000));
    }
}

TEST(ReportExpression, FieldsOfASourceWithoutRowsPrintEmpty)
{
    // With no header row and no lines, fields print empty and a SUM over no lines is 0.
    const ReportData data; // no header row, no lines
    EXPECT_EQ(shown(data, QStringLiteral("[主表.\"BILLCODE\"]|[从表.\"SPNAME\"]|[SUM(从表.\"AMOUNT\")]")),
              QStringLiteral("||0"));
}

TEST(ReportValueText, ShowsEachKindOfValue)
{
    EXPECT_EQ(reportValueText(fb::Value()), QString());
    EXPECT_EQ(reportValueText(true), QStringLiteral("是"));
    EXPECT_EQ(reportValueText(false), QStringLiteral("否"));
    // A double is rounded when shown: 12.3456789 appears as 12.3457.
    EXPECT_EQ(reportValueText(12.3456789), QStringLiteral("12.3457"));
    EXPECT_EQ(reportValueText(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10))), QStringLiteral("2024-03-05 08:09:10"));
    EXPECT_EQ(reportValueText(Decimal::parse(u"-1234567.5"), u"#,##0.00"), QStringLiteral("-1,234,567.50"));
    // A number format has no effect on text.
    EXPECT_EQ(reportValueText(QStringLiteral("文字"), u"0.00"), QStringLiteral("文字"));
}

// A printed figure rounds as the screen beside it shows it: half away from zero.
TEST(ReportValueText, NumberFormatsRoundHalfAwayFromZero)
{
    struct Case {
        const char16_t* value;
        const char16_t* format;
        const char16_t* text;
    };
    // 0.125 gives 0.13, not 0.12 as half-to-even would. A value rounding to zero shows no sign,
    // and the last case carries .5807 up in a 15-digit integer part.
    const Case cases[] = {
        {u"2.5", u"0", u"3"},
        {u"2.5", u"0.", u"3"},
        {u"-2.5", u"0", u"-3"},
        {u"0.125", u"0.00", u"0.13"},
        {u"0.135", u"0.00", u"0.14"},
        {u"-0.004", u"0.00", u"0.00"}, // a shown zero has no sign
        {u"1234.5", u"#,##0", u"1,235"},
        {u"-999999.995", u"#,##0.00", u"-1,000,000.00"},
        {u"1.23456", u"0.000000", u"1.2346"}, // no more places than the value has
        {u"922337203685477.5807", u"0", u"922337203685478"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.value).toStdString() + " " + QString::fromUtf16(c.format).toStdString());
        EXPECT_EQ(reportValueText(Decimal::parse(c.value), c.format), QString::fromUtf16(c.text));
    }
}

// The print screen binds the program's own data sets.
TEST(ReportData, FromDataSetsTakesTheCurrentHeaderRowAndEveryLine)
{
    TestDataModule t;
    // Adds depot class 77 so the depot lookup finds its name.
    t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (77, 0, '批发部')"));
    // Two header rows sorted by code; row index 1 is XS.2.
    DataSet master(QStringLiteral("SELECT 'XS.1' AS BILLCODE, 77 AS DEPOTID FROM RDB$DATABASE UNION ALL "
                                  "SELECT 'XS.2', 77 FROM RDB$DATABASE ORDER BY 1"));
    master.open(t.db());
    DataSet lines(QStringLiteral("SELECT CAST(1.25 AS NUMERIC(18,4)) AS AMOUNT FROM RDB$DATABASE UNION ALL "
                                 "SELECT CAST(2.5 AS NUMERIC(18,4)) FROM RDB$DATABASE"));
    lines.open(t.db());

    // Takes header row 1 and every line, so the SUM is 1.25 + 2.5 = 3.75.
    ReportData data = reportDataFromDataSets(&master, 1, &lines);
    // The depot lookup goes to the test data module.
    data.setDepotNameLookup([&t](qint64 id) { return t.dm.GetDepotName(static_cast<int>(id)); });
    EXPECT_EQ(shown(data, QStringLiteral("[主表.\"BILLCODE\"] [GetDepotName(主表.\"DEPOTID\")] [SUM(从表.AMOUNT)]")),
              QStringLiteral("XS.2 批发部 3.75"));

    // Null data sets give an empty header record and no lines.
    const ReportData none = reportDataFromDataSets(nullptr, 0, nullptr);
    EXPECT_TRUE(none.master.isEmpty());
    EXPECT_TRUE(none.details.empty());
}

} // namespace
