// The data module's services against a real account set.

#include "data/fb/Error.h"
#include "framework/DmScreens.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The fixture holds a scripted message host and a TestDataModule, and dm refers to that module's
// Tdm so tests call its services directly.
class TdmServices : public ::testing::Test {
protected:
    ScriptedHost ui;
    TestDataModule t;
    Tdm& dm = t.dm;

    // Inserts a bill with only its code and type set, both bound as parameters; the type defaults
    // to "XS".
    void addBill(const QString& code, const QString& type = QStringLiteral("XS"))
    {
        t.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (:c, :t)"), {{"c", code}, {"t", type}});
    }
};

TEST_F(TdmServices, BillNumbersCountPerPrefixAndRestartEachDay)
{
    // today can be replaced, so bill numbers are computed for a fixed day instead of the clock.
    dm.today = [] { return QDate(2024, 3, 5); };
    // With no bills yet, the first number of the day ends in 00001. The field name here differs in
    // case from the later calls, and both work.
    EXPECT_EQ(dm.GetBillCode(QStringLiteral("BUSBILL"), QStringLiteral("BillCode"), QStringLiteral("XS.")),
              QStringLiteral("XS.20240305-00001"));
    for (int i = 1; i <= 9; ++i)
        addBill(QStringLiteral("XS.20240305-%1").arg(i, 5, 10, QLatin1Char('0')));
    // Neither the XT bill nor the XS bill from the day before may raise the XS count for 20240305.
    addBill(QStringLiteral("XT.20240305-00004"), QStringLiteral("XT"));
    addBill(QStringLiteral("XS.20240304-00042"));

    struct Case {
        QDate day;
        const char* prefix;
        const char* expected;
    };
    // Numbers take the form prefix, yyyyMMdd, '-' and five digits, one past the highest for that
    // prefix and day. For example, nine XS bills on 20240305 give 00010, and the single XS bill
    // 00042 on 20240304 gives 00043.
    const Case cases[] = {
        {QDate(2024, 3, 5), "XS.", "XS.20240305-00010"}, // the tenth of the day
        {QDate(2024, 3, 5), "XT.", "XT.20240305-00005"}, // returns count on their own
        {QDate(2024, 3, 6), "XS.", "XS.20240306-00001"}, // the next day starts again
        {QDate(2024, 3, 4), "XS.", "XS.20240304-00043"},
    };
    for (const Case& c : cases) {
        // c is captured by reference and the lambda is only called within this iteration.
        dm.today = [&] { return c.day; };
        EXPECT_EQ(dm.GetBillCode(QStringLiteral("BUSBILL"), QStringLiteral("BILLCODE"), QString::fromLatin1(c.prefix)),
                  QString::fromLatin1(c.expected));
    }
    // A blank field name gives an empty code, and like every call above it shows no message to the
    // user.
    EXPECT_EQ(dm.GetBillCode(QStringLiteral("BUSBILL"), QStringLiteral(" "), QStringLiteral("XS.")), QString());
    ui.expectNothingMore();
}

TEST_F(TdmServices, AutoCodesFollowTheHighestCodeOfTheirLetter)
{
    // The result is the letter plus five digits, one past the highest existing code with that
    // letter. An empty table gives S00001, S00007 leads to S00008, and K00100 under another letter
    // is ignored.
    EXPECT_EQ(GetAutoCode(dm, QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S")),
              QStringLiteral("S00001"));
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE) VALUES ('S00007')"));
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE) VALUES ('K00100')"));
    EXPECT_EQ(GetAutoCode(dm, QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S")),
              QStringLiteral("S00008"));
    ui.expectNothingMore();

    // a hand-made code with letters where the digits go
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE) VALUES ('SABC12')"));
    // 'SABC12' sorts above 'S00007', so the highest S code now has letters where the digits go. No
    // code is made, and an info message tells the user to enter codes by hand.
    EXPECT_EQ(GetAutoCode(dm, QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S")), QString());
    ui.expectInfo(QStringLiteral("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。"));
    // An empty table name also returns an empty code, without any further message.
    EXPECT_EQ(GetAutoCode(dm, QStringLiteral(""), QStringLiteral("SpCode"), QStringLiteral("S")), QString());
    ui.expectNothingMore();
}

TEST_F(TdmServices, StockCheckComparesWithTheStockOnHand)
{
    t.exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓库', 'S1', 5)"));
    t.exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓库', 'S2', NULL)"));
    struct Case {
        const char* sp;
        const char* ck;
        const char* qty;
        bool more;
    };
    // CheckStock is true when the asked quantity exceeds the stock on hand for that goods item and
    // warehouse: 5.0001 against 5 is more, while 5 and -1 are not. Goods or a warehouse with no
    // row count as no stock, and a NULL quantity behaves as zero, so any positive amount is more.
    const Case cases[] = {
        {"S1", "主仓库", "5", false},     {"S1", "主仓库", "5.0001", true}, {"S1", "主仓库", "-1", false},
        {"S9", "主仓库", "1", true},      {"S1", "二号库", "1", true},      {"S2", "主仓库", "0", false},
        {"S2", "主仓库", "0.0001", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            dm.CheckStock(QString::fromUtf8(c.sp), QString::fromUtf8(c.ck), Decimal::parse(QString::fromUtf8(c.qty))),
            c.more)
            << c.sp << " " << c.ck << " " << c.qty;
}

TEST_F(TdmServices, HaveValueFindsExactValues)
{
    t.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME) VALUES ('主仓库')"));
    // The value is trimmed before matching, but a mere prefix does not match, and quoted text is
    // compared as a plain value, not run as SQL.
    EXPECT_TRUE(dm.HaveValue(QStringLiteral("ZLCKINFO"), QStringLiteral("CKNAME"), QStringLiteral(" 主仓库 ")));
    EXPECT_FALSE(dm.HaveValue(QStringLiteral("ZLCKINFO"), QStringLiteral("CKNAME"), QStringLiteral("主仓")));
    EXPECT_FALSE(dm.HaveValue(QStringLiteral("ZLCKINFO"), QStringLiteral("CKNAME"), QStringLiteral("x' OR '1'='1")));
    // The admin user is not inserted here; it is already in the test account set.
    EXPECT_TRUE(dm.HaveValue(QStringLiteral("ZLUSERINFO"), QStringLiteral("USERCODE"), QStringLiteral("admin")));
}

TEST_F(TdmServices, PagesOfAListComeFromTheDatabase)
{
    for (int i = 1; i <= 7; ++i)
        addBill(QStringLiteral("XS.20240305-%1").arg(i, 5, 10, QLatin1Char('0')));
    // The page size comes from the shared settings. Seven rows at three per page give pages 0 to 2
    // with 3, 3 and 1 rows, and page 3 is empty.
    appContext().settings.iPageSize = 3;
    DataSet list(QStringLiteral("SELECT BILLCODE FROM BUSBILL WHERE BILLTYPE='XS' ORDER BY BILLCODE DESC"));
    struct Case {
        int page;
        QStringList codes;
    };
    const Case cases[] = {
        {0, {"XS.20240305-00007", "XS.20240305-00006", "XS.20240305-00005"}},
        {2, {"XS.20240305-00001"}},
        {3, {}},
    };
    for (const Case& c : cases) {
        // PageQuery returns the page it was asked for, and the data set stays open even when the
        // page is empty.
        EXPECT_EQ(PageQuery(dm, list, c.page), c.page);
        QStringList got;
        for (const auto& r : list.rows())
            got << r[0].toString();
        EXPECT_EQ(got, c.codes) << "page " << c.page;
        EXPECT_TRUE(list.isOpen());
    }
    // Every wait shown while paging has been closed again, and at least one wait text was shown.
    EXPECT_EQ(ui.waitDepth(), 0);
    EXPECT_FALSE(ui.waitTexts().empty());

    // With an unknown column, the requested page is still returned, an error naming the column is
    // shown, and the set is left closed.
    DataSet broken(QStringLiteral("SELECT NOPE FROM BUSBILL"));
    EXPECT_EQ(PageQuery(dm, broken, 4), 4);
    ui.expectErrorStartingWith(QString());
    EXPECT_TRUE(ui.allMessages().back().text.contains(QStringLiteral("NOPE")));
    EXPECT_FALSE(broken.isOpen());
}

TEST_F(TdmServices, UnsettledAmountIsCalculatedExactly)
{
    t.exec(QStringLiteral(
        "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, YSMONEY, GETEDMONEY) VALUES ('a', 'XS', 100.1, 30.05)"));
    t.exec(QStringLiteral(
        "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, YSMONEY, GETEDMONEY) VALUES ('b', 'XS', 12.3456, NULL)"));
    t.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, YSMONEY, GETEDMONEY) VALUES ('c', 'XS', NULL, 5)"));
    DataSet list(QStringLiteral("SELECT * FROM BUSBILL WHERE BILLTYPE='XS' ORDER BY BILLCODE"));
    // CalcFields is applied before opening. NOGET is YSMONEY less GETEDMONEY in exact decimals:
    // 100.1 − 30.05 = 70.05, a NULL paid amount leaves 12.3456, and a NULL amount due gives NULL.
    dm.CalcFields(list);
    list.open(dm.db());
    list.open(dm.db()); // a second opening keeps one NOGET column
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.row(0)[u"NOGET"].toDecimal(), Decimal::parse(u"70.05"));
    EXPECT_EQ(list.row(1)[u"NOGET"].toDecimal(), Decimal::parse(u"12.3456"));
    EXPECT_TRUE(list.row(2)[u"NOGET"].isNull());
    EXPECT_EQ(list.columns()->names().count(QStringLiteral("NOGET")), 1);
}

TEST_F(TdmServices, LogRowsRecordOperatorTimeAndAction)
{
    appContext().op.name = QStringLiteral("张三");
    // WriteLog adds a row to TABLE_EX2. FIELD01 is filled, FIELD02 holds the operator name from
    // the app context, FIELD03 the time as yyyy-MM-dd hh:mm:ss text, and FIELD04 the trimmed
    // action text.
    dm.WriteLog(QStringLiteral("  执行账套恢复操作 "));
    fb::Transaction tr(dm.db());
    const auto row = fb::queryOne(tr, QStringLiteral("SELECT FIELD01, FIELD02, FIELD03, FIELD04 FROM TABLE_EX2"));
    ASSERT_TRUE(row);
    EXPECT_FALSE((*row)[0].isNull());
    EXPECT_EQ((*row)[1].toString(), QStringLiteral("张三"));
    EXPECT_TRUE(QDateTime::fromString((*row)[2].toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
    EXPECT_EQ((*row)[3].toString(), QStringLiteral("执行账套恢复操作"));
}

TEST_F(TdmServices, CaptionsMatchTheirFilterWithoutRegardToCase)
{
    // Each row is table, field, caption and flag. The two BUSBILL rows differ only by flag, and
    // the SXCH one is listed first.
    dm.captions().replaceAll(
        {{QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE"), QStringLiteral(" 货号 "), QString()},
         {QStringLiteral("BUSBILL"), QStringLiteral("CUSNAME"), QStringLiteral("客户"), QStringLiteral("SXCH")},
         {QStringLiteral("BUSBILL"), QStringLiteral("CUSNAME"), QStringLiteral("供应商"), QStringLiteral("CKJH")}});
    struct Case {
        const char* filter;
        const char* expected;
    };
    // The filter over FTABLENAME, FFIELDNAME and FLAG matches without regard to case, and the
    // caption comes back untrimmed. No match or a malformed filter returns the default passed in.
    // A filter that fits several rows returns the first in list order, here 客户.
    const Case cases[] = {
        {"FTABLENAME='ZLSPINFO' AND FFIELDNAME='SPCODE'", " 货号 "},
        {"ftablename='zlspinfo' and ffieldname='spcode'", " 货号 "},
        {"FTABLENAME='ZLSPINFO' AND FFIELDNAME='SPNAME'", "商品名称"},
        {"FTABLENAME='BUSBILL' AND FLAG='CKJH' AND FFIELDNAME='CUSNAME'", "供应商"},
        {"FTABLENAME='BUSBILL' AND FLAG='SXCH' AND FFIELDNAME='CUSNAME'", "客户"},
        {"FTABLENAME='BUSBILL'", "客户"},
        {"FTABLENAME=", "商品名称"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dm.GetFieldInfoOnlyOne(QStringLiteral("商品名称"), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.expected))
            << c.filter;
    // GetFieldInfo gives an empty string when no caption row matches.
    EXPECT_EQ(dm.GetFieldInfo(QStringLiteral("FTABLENAME='ZLCUSTOM'")), QString());
}

TEST_F(TdmServices, ClassAndDepartmentLookups)
{
    t.exec(QStringLiteral("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (12, 0, ' 饮料 ')"));
    t.exec(QStringLiteral("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (3, 0, '销售部 ')"));
    // The result is id, ')' and the trimmed class name, so 12 with ' 饮料 ' gives '12)饮料'; an
    // unknown id gives an empty string.
    EXPECT_EQ(dm.GetZlClassCodeAndName(QStringLiteral("ZlSpClass"), 12), QStringLiteral("12)饮料"));
    EXPECT_EQ(dm.GetZlClassCodeAndName(QStringLiteral("ZlSpClass"), 13), QString());
    // The name is read from ZLEMPLOYEECLASS by id and trimmed; an unknown id gives an empty
    // string.
    EXPECT_EQ(dm.GetDepotName(3), QStringLiteral("销售部"));
    EXPECT_EQ(dm.GetDepotName(4), QString());
}

TEST_F(TdmServices, StockWarningListsOnlyGoodsInUseOutsideTheirLimits)
{
    struct Goods {
        const char* code;
        bool inUse;
        const char* low;
        const char* high;
        const char* qty;
        bool warned;
    };
    // Goods in use warn when stock is below a non-zero low limit or above a non-zero high limit. A
    // limit of 0 means none, stock equal to the low limit does not warn, stopped goods never warn,
    // and a NULL quantity warns against a low limit of 1.
    const Goods goods[] = {
        {"below", true, "10", "0", "9", true},     {"at-low", true, "10", "0", "10", false},
        {"above", true, "0", "100", "101", true},  {"no-limits", true, "0", "0", "-5", false},
        {"stopped", false, "10", "0", "1", false}, {"null-qty", true, "1", "0", nullptr, true},
    };
    for (const Goods& g : goods) {
        t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPSTATE, SPLOW, SPHI) VALUES (:c, :s, :l, :h)"),
               {{"c", QString::fromLatin1(g.code)},
                {"s", g.inUse},
                {"l", Decimal::parse(QString::fromLatin1(g.low))},
                {"h", Decimal::parse(QString::fromLatin1(g.high))}});
        t.exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓库', :c, :q)"),
               {{"c", QString::fromLatin1(g.code)},
                {"q", g.qty ? fb::Value(Decimal::parse(QString::fromLatin1(g.qty))) : fb::Value()}});
    }
    // The result is true here because some goods warn. The list order is not checked, so both
    // sides are sorted before comparing.
    EXPECT_TRUE(dm.IfShowStockWarning());
    QStringList warned;
    for (const auto& r : dm.stockWarning().rows())
        warned << r[u"SPCODE"].toString();
    warned.sort();
    QStringList expected;
    for (const Goods& g : goods)
        if (g.warned)
            expected << QString::fromLatin1(g.code);
    expected.sort();
    EXPECT_EQ(warned, expected);
}

TEST(TdmSettingsLoad, CreatesSettingsLoadsCompanyAndForgetsVanishedDefaults)
{
    ScriptedHost ui;
    TestDataModule t;
    // Removing the settings file makes InitVar create it, which is why countSet then holds the
    // created "0." instead of the read default.
    QFile::remove(SysSettings::filePath(t.folder.path()));
    t.exec(QStringLiteral("UPDATE ZLCOMPANY SET COMPANYNAME=' 禾岚商行 ', COMPANYPHONE='0571-1234'"));
    t.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME) VALUES ('主仓库')"));
    t.exec(QStringLiteral(
        "INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME) VALUES ('ZLSPINFO', 'SPCODE', '货号')"));
    {
        // The wait is closed at the end of this block; waitDepth of 0 later shows every wait
        // opened during loading was closed.
        DataModuleWait wait(t.dm);
        t.dm.InitVar();
    }
    EXPECT_TRUE(QFile::exists(SysSettings::filePath(t.folder.path())));
    EXPECT_EQ(appContext().settings.countSet, QStringLiteral("0."));
    // The company name is trimmed on load.
    EXPECT_EQ(appContext().company.name, QStringLiteral("禾岚商行"));
    EXPECT_EQ(appContext().company.phone, QStringLiteral("0571-1234"));
    EXPECT_EQ(t.dm.GetFieldInfoOnlyOne(QStringLiteral("商品编码"),
                                       QStringLiteral("FTABLENAME='ZLSPINFO' AND FFIELDNAME='SPCODE'")),
              QStringLiteral("货号"));

    SysSettings::writeKey(t.folder.path(), SettingKeys::SysSet, SettingKeys::DefaultCK, QStringLiteral("主仓库"));
    // The warehouse exists in ZLCKINFO, but no employee by this name is added. InitVar keeps the
    // warehouse but clears the employee in the loaded settings, while the file still holds it.
    SysSettings::writeKey(t.folder.path(), SettingKeys::SysSet, SettingKeys::DefaultEmp, QStringLiteral("离职员工"));
    {
        DataModuleWait wait(t.dm);
        t.dm.InitVar();
    }
    EXPECT_EQ(appContext().settings.defaultCK, QStringLiteral("主仓库"));
    EXPECT_EQ(appContext().settings.defaultEmp, QString());
    EXPECT_EQ(SysSettings::load(t.folder.path()).defaultEmp, QStringLiteral("离职员工")); // the file keeps it
    EXPECT_EQ(ui.waitDepth(), 0);
    for (const char* step : {"正在载入软件环境信息...", "正在载入全局信息...", "正在载入自定义字段信息..."})
        EXPECT_NE(std::find(ui.waitTexts().begin(), ui.waitTexts().end(), QString::fromUtf8(step)),
                  ui.waitTexts().end())
            << step;
}

TEST(TdmConnection, LocalAccountSetMustExistAndOpen)
{
    ScriptedHost ui;
    TestDataModule t;
    // The module is torn down first, so each connection attempt below starts from scratch with a
    // different account set name.
    t.dm.DataModuleDestroy();
    appContext().accountSetName = QStringLiteral("missing");
    try {
        // A name with no data file throws fb::Error with a fixed message.
        t.dm.ConnToLocalFireBird();
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("账套文件不存在，不能启动应用程序！"));
    }
    // A file that exists but is not a database fails on connect, with a fixed prefix followed by
    // further detail.
    QFile junk(t.folder.dataDir() + QStringLiteral("junk.FDB"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    appContext().accountSetName = QStringLiteral("junk");
    try {
        t.dm.ConnToLocalFireBird();
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("连接到账套文件失败。"))) << e.message().toStdString();
        EXPECT_GT(e.message().size(), QStringLiteral("连接到账套文件失败。").size());
    }
    appContext().accountSetName = QStringLiteral("test");
    // With the test account set restored, DataModuleCreate connects again.
    t.dm.DataModuleCreate();
    EXPECT_TRUE(t.dm.isConnected());
}

} // namespace
