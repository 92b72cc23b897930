// Search and paging rules of the list screens.

#include "framework/ListSearch.h"
#include "framework/ListPager.h"
#include "support/ScriptedHost.h"
#include "support/TestProgramFolder.h"

#include "data/AppContext.h"

#include <gtest/gtest.h>

namespace {

// A blank key gives an empty condition instead of a refusal. Only the impossible date below makes
// the host warn.
TEST(ListSearch, KeywordConditionsQuoteTheKeyAndCheckDates)
{
    // ScriptedHost records each message the code under test shows, so the expect calls can require
    // none or exactly one.
    ScriptedHost ui;
    struct Case {
        TFieldObj field;
        const char* key;
        bool exact;
        std::optional<QString> condition;
    };
    const TFieldObj name{QStringLiteral("SPNAME"), QStringLiteral("商品名称")};
    const TFieldObj date{QStringLiteral("EMPINDATE"), QStringLiteral("入职日期")};
    // Keys are trimmed, so " 可乐 " becomes '%可乐%'. Each single quote is doubled, so O'Brien and the
    // quoted OR text each stay one literal. A date field gives a BETWEEN over that one day.
    const Case cases[] = {
        {name, "  ", false, QString()},
        {name, " 可乐 ", false, QStringLiteral(" WHERE SPNAME LIKE '%可乐%'")},
        {name, "O'Brien", true, QStringLiteral(" WHERE SPNAME = 'O''Brien'")},
        {name, "x' OR '1'='1", false, QStringLiteral(" WHERE SPNAME LIKE '%x'' OR ''1''=''1%'")},
        {date, "2024-02-29", false, QStringLiteral(" WHERE EMPINDATE BETWEEN '2024-02-29' AND '2024-02-29'")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListSearch::keywordCondition(c.field, QString::fromUtf8(c.key), c.exact), c.condition) << c.key;
    // None of the five cases above may have shown a message.
    ui.expectNothingMore();
    // 2023 is no leap year, so its February 29 is refused and the date-format warning follows.
    EXPECT_FALSE(ListSearch::keywordCondition(date, QStringLiteral("2023-02-29"), false).has_value());
    ui.expectWarning(QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"));
}

// The two extra words of the field are its values. The key is only matched against them and never
// copied into the SQL.
TEST(ListSearch, ABooleanFieldIsSearchedByTheWordsOfItsValues)
{
    ScriptedHost ui;
    const TFieldObj state{QStringLiteral("EmpState"), QStringLiteral("职员状态"), QStringLiteral("在职"),
                          QStringLiteral("离职")};
    struct Case {
        const char* key;
        bool exact;
        const char* condition; // nullptr: refused
    };
    // A part found in one word picks that value. "职" is in both words, so it matches any non-null
    // row. An empty key gives an empty condition. An exact key must equal a whole word, and a key
    // matching no word is refused.
    const Case cases[] = {
        {"在职", true, " WHERE EmpState = TRUE"},  {" 离职 ", true, " WHERE EmpState = FALSE"},
        {"在", false, " WHERE EmpState = TRUE"},   {"离", false, " WHERE EmpState = FALSE"},
        {"职", false, " WHERE EmpState IS NOT NULL"}, {"", false, ""},
        {"职", true, nullptr},                     {"x' OR '1'='1", false, nullptr},
        {"TRUE", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto condition = ListSearch::keywordCondition(state, QString::fromUtf8(c.key), c.exact);
        if (c.condition) {
            EXPECT_EQ(condition, QString::fromUtf8(c.condition));
            ui.expectNothingMore();
        } else {
            EXPECT_FALSE(condition.has_value());
            // Each refusal shows one warning naming both words.
            ui.expectWarning(QStringLiteral("请输入“在职”或“离职”。"));
        }
    }
}

TEST(ListSearch, YearAndMonthEntriesSelectTheirRanges)
{
    const QDate today(2024, 3, 15);
    // currentMonth starts from the whole month of the given day, with bills of every state.
    TSearchObj s = TSearchObj::currentMonth(today);
    EXPECT_EQ(s.FBeginDate, QDate(2024, 3, 1));
    EXPECT_EQ(s.FEndDate, QDate(2024, 3, 31));
    EXPECT_EQ(s.FBs, TBillState::bsAll);
    EXPECT_EQ(ListSearch::monthEntryOf(today), QStringLiteral("3月份"));

    struct Step {
        const char* entry;
        bool year;
        QDate begin, end;
    };
    // "上一年" and "下一年" step from the selected year (2024 to 2023 to 2022, and 2024 to 2025), while
    // 今年, 去年 and 前年 count from today. Month entries keep the selected year, so 2月份 ends on the
    // 29th in 2024 but the 28th in 2022.
    const Step steps[] = {
        {"2月份", false, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"上一年", true, QDate(2023, 1, 1), QDate(2023, 12, 31)},
        {"上一年", true, QDate(2022, 1, 1), QDate(2022, 12, 31)},
        {"2月份", false, QDate(2022, 2, 1), QDate(2022, 2, 28)},
        {"今年", true, QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"下一年", true, QDate(2025, 1, 1), QDate(2025, 12, 31)},
        {"前年", true, QDate(2022, 1, 1), QDate(2022, 12, 31)},
        {"去年", true, QDate(2023, 1, 1), QDate(2023, 12, 31)},
        {"11月份", false, QDate(2023, 11, 1), QDate(2023, 11, 30)},
        {"12月份", false, QDate(2023, 12, 1), QDate(2023, 12, 31)},
        {"上半年", false, QDate(2023, 1, 1), QDate(2023, 6, 30)},
        {"下半年", false, QDate(2023, 7, 1), QDate(2023, 12, 31)},
        {"全年", false, QDate(2023, 1, 1), QDate(2023, 12, 31)},
    };
    for (const Step& st : steps) {
        const QString entry = QString::fromUtf8(st.entry);
        // Only applyYear is given today, since only its entries count from today.
        EXPECT_TRUE(st.year ? ListSearch::applyYear(s, entry, today) : ListSearch::applyMonth(s, entry)) << st.entry;
        EXPECT_EQ(s.FBeginDate, st.begin) << st.entry;
        EXPECT_EQ(s.FEndDate, st.end) << st.entry;
    }
    EXPECT_FALSE(ListSearch::applyMonth(s, QStringLiteral("13月份")));
}

TEST(ListSearch, BillConditionsKeepTheStateThroughAMonthChange)
{
    TSearchObj s = TSearchObj::currentMonth(QDate(2024, 3, 15));
    // bsCancel adds IsSH=FALSE and bsComfir adds IsSH=TRUE, each with a trailing space. bsAll adds
    // nothing.
    s.FBs = TBillState::bsCancel;
    ListSearch::applyMonth(s, QStringLiteral("2月份"));
    // The state set before the month change survives it. The condition is the date range, then any
    // field test, then the state.
    EXPECT_EQ(ListSearch::billCondition(QStringLiteral("DDATE"), s),
              QStringLiteral(" WHERE DDATE BETWEEN '2024-02-01' AND '2024-02-29' AND IsSH=FALSE "));
    s.FFieldName = QStringLiteral("CUSNAME");
    s.FFieldValue = QStringLiteral("李'记");
    s.FLike = true;
    s.FBs = TBillState::bsComfir;
    EXPECT_EQ(ListSearch::billCondition(QStringLiteral("DDATE"), s),
              QStringLiteral(
                  " WHERE DDATE BETWEEN '2024-02-01' AND '2024-02-29' AND CUSNAME LIKE '%李''记%' AND IsSH=TRUE "));
    // Without FLike the field test is an exact match, written with no spaces around the equals
    // sign.
    s.FLike = false;
    s.FBs = TBillState::bsAll;
    EXPECT_EQ(ListSearch::billCondition(QStringLiteral("DDATE"), s),
              QStringLiteral(" WHERE DDATE BETWEEN '2024-02-01' AND '2024-02-29' AND CUSNAME='李''记'"));
    // A value of blanks only drops the field test.
    s.FFieldValue = QStringLiteral("  ");
    EXPECT_EQ(ListSearch::billCondition(QStringLiteral("DDATE"), s),
              QStringLiteral(" WHERE DDATE BETWEEN '2024-02-01' AND '2024-02-29'"));
}

// pageIndex counts from 0 while the label counts from 1.
TEST(ListPaging, StepsStopAtTheFirstAndAfterAnEmptyPage)
{
    ListPager pager;
    EXPECT_FALSE(pager.previous());
    EXPECT_EQ(pager.pageLabel(), QStringLiteral("第1页"));
    EXPECT_TRUE(pager.next(true)); // from a partly filled page one step on
    EXPECT_EQ(pager.pageLabel(), QStringLiteral("第2页"));
    EXPECT_FALSE(pager.next(false)); // an empty page goes no further
    EXPECT_EQ(pager.pageIndex(), 1);
    EXPECT_TRUE(pager.previous());
    EXPECT_EQ(pager.pageIndex(), 0);
}

// The page size is kept in the program's settings, so the shared context is pointed at a fresh
// folder with default settings.
TEST(ListPaging, PageSizePromptChecksAndStoresTheSizeForEveryList)
{
    ScriptedHost ui;
    TestProgramFolder folder;
    resetAppContext();
    appContext().programDir = folder.path();
    appContext().settings = SysSettings::readDefaults(folder.path());
    ListPager pager;
    // Starting on the second page shows that only an accepted size returns the list to page one.
    pager.next(true);

    struct Case {
        const char* answer; // nullptr: cancelled
        bool changed;
    };
    ui.queueCancel();
    EXPECT_FALSE(pager.askPageSize());
    ui.queueText(QStringLiteral(" "));
    EXPECT_FALSE(pager.askPageSize());
    ui.queueText(QStringLiteral("abc"));
    EXPECT_FALSE(pager.askPageSize());
    ui.expectError(QStringLiteral("设置错误：“abc”不是有效的整数。"));
    ui.queueText(QStringLiteral("0"));
    EXPECT_FALSE(pager.askPageSize());
    ui.expectInfo(QStringLiteral("请输入一个大于1的整数"));
    // After the four refusals the pager is still on its second page, and the size is still the
    // default 50.
    EXPECT_EQ(pager.pageIndex(), 1);
    EXPECT_EQ(ListPager::pageSize(), 50);

    ui.queueText(QStringLiteral("120"));
    EXPECT_TRUE(pager.askPageSize());
    ui.expectNothingMore();
    EXPECT_EQ(ui.requests().back(),
              QStringLiteral("askText:修改页记录|请输入每页显示的行数,"
                             "视个人电脑网络环境而定\n\r建议取值500以下，大于此数值容易造成加载过慢或死机等"));
    EXPECT_EQ(pager.pageIndex(), 0);
    EXPECT_EQ(ListPager::sizeLabel(), QStringLiteral("每页120条"));
    EXPECT_EQ(SysSettings::load(folder.path()).iPageSize, 120);
    // pageSize is shared by every pager, so one made afterwards uses 120 as well.
    ListPager another; // every other list follows
    EXPECT_EQ(another.pageSize(), 120);
    // Resetting again keeps this folder out of later tests.
    resetAppContext();
}

} // namespace
