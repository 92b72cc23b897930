// Lists say how many rows and pages they have ("共 N 条，第 i/n 页"),
// counted by one COUNT over the list's own statement and values.

#include "common/Common.h"
#include "framework/ListPager.h"
#include "framework/UnitBaseBaseInfoManager.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A warehouse list with paging. RefreshRecord rebuilds the statement from the part before WHERE,
// the given condition and a fixed order, then goes back to the first page and loads it.
class CountedWarehouses : public TfrmBaseBaseInfoNotLeftManager {
public:
    explicit CountedWarehouses(Tdm& dm) : TfrmBaseBaseInfoNotLeftManager(dm), data(QStringLiteral("SELECT * FROM ZLCKINFO"))
    {
        setDataSet(&data);
        RefreshRecord(QString());
    }
    void RefreshRecord(const QString& where) override
    {
        // An empty condition becomes " WHERE 1=1", so ORDER BY always follows a WHERE clause. For
        // example, "" gives "SELECT * FROM ZLCKINFO WHERE 1=1 ORDER BY CKNAME".
        data.setSql(SqlBeforeWhere(data.sql()) + (where.isEmpty() ? QStringLiteral(" WHERE 1=1") : where)
                    + QStringLiteral(" ORDER BY CKNAME"));
        ResetPage();
        loadPage();
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto& r : data.rows())
            out << r[u"CKNAME"].toString();
        return out;
    }
    using TfrmBaseManager::loadPage;
    DataSet data;
};

class ListCount : public ::testing::Test {
protected:
    ListCount()
    {
        // Seven warehouses, 仓1 to 仓7, all with the same CKMAN. With 3 rows to a page they make 3
        // pages of 3, 3 and 1 rows.
        for (int i = 1; i <= 7; ++i)
            t.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKMAN) VALUES (:n, '张三')"),
                   {{"n", QStringLiteral("仓%1").arg(i)}});
        appContext().settings.iPageSize = 3;
    }
    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(ListCount, TheCountIsOneStatementOverTheListsOwnConditionAndValues)
{
    struct Case {
        const char* sql;
        fb::Params params;
        qint64 rows;
    };
    // Each case pairs a statement and its values with the count expected. The case ending in ORDER
    // BY and a semicolon has three rows above 仓4. In the join, 仓1 meets all 7 rows that share its
    // CKMAN, so 1×7 = 7. UNION ALL gives 7 + 7 = 14.
    const Case cases[] = {
        {"SELECT * FROM ZLCKINFO ORDER BY CKNAME", {}, 7},
        {"SELECT * FROM ZLCKINFO WHERE CKNAME > :from ORDER BY CKNAME DESC;", {{"from", QStringLiteral("仓4")}}, 3},
        // a join repeats column names, which a derived table would refuse
        {"SELECT a.*, b.* FROM ZLCKINFO a JOIN ZLCKINFO b ON a.CKMAN = b.CKMAN WHERE a.CKNAME = :n",
         {{"n", QStringLiteral("仓1")}},
         7},
        {"SELECT CKNAME FROM ZLCKINFO UNION ALL SELECT CKMAN FROM ZLCKINFO", {}, 14},
        {"SELECT * FROM ZLCKINFO WHERE 1=0", {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListPager::countRows(t.db(), QString::fromUtf8(c.sql), c.params), c.rows) << c.sql;
}

TEST_F(ListCount, TheLabelSaysRowsAndPagesAndAPageThatWentAwayGivesWayToTheLast)
{
    CountedWarehouses w(t.dm);
    EXPECT_EQ(w.lblTotal->text(), QStringLiteral("共 7 条，第 1/3 页"));
    w.btnNext->click();
    EXPECT_EQ(w.lblTotal->text(), QStringLiteral("共 7 条，第 2/3 页"));
    w.btnNext->click();
    // A third Next on the last page stays on page 3.
    w.btnNext->click();
    EXPECT_EQ(w.lblTotal->text(), QStringLiteral("共 7 条，第 3/3 页"));
    EXPECT_EQ(w.names(), (QStringList{"仓7"}));

    // Another workstation deletes rows: the list shows its last page now.
    t.exec("DELETE FROM ZLCKINFO WHERE CKNAME IN ('仓5', '仓6', '仓7')");
    // With 4 rows left there are 2 pages, so page 3 no longer exists. loadPage moves to page 2,
    // where 仓4 is the only row.
    w.loadPage();
    EXPECT_EQ(w.lblTotal->text(), QStringLiteral("共 4 条，第 2/2 页"));
    EXPECT_EQ(w.names(), (QStringList{"仓4"}));

    w.RefreshRecord(QStringLiteral(" WHERE CKNAME = 'none'"));
    // A list with no rows is still page 1 of 1.
    EXPECT_EQ(w.lblTotal->text(), QStringLiteral("共 0 条，第 1/1 页"));
    EXPECT_EQ(w.lblCount->text(), QStringLiteral("当前0条"));
}

} // namespace
